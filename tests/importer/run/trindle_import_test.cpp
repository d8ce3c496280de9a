// trindle-import, the command-line importer, on a copy of the seeded fiscal
// database: the S2 note posted with its party, tax line and PIS/COFINS row,
// its counts and log printed, and the exit status telling whether anything
// was logged.

#include "db/database.h"
#include "import_seed.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace fiscal;
namespace seed = fiscal::test::seed;

namespace {

struct Saida {
    int codigo = -1;
    QString out;
    QString err;
};

Saida rodar(const QStringList& argumentos)
{
    QProcess p;
    p.start(QStringLiteral(TRINDLE_IMPORT_PROGRAM), argumentos);
    Saida s;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

TEST(TrindleImport, S2IsPostedWithItsRowsAndAnErrorFreeRunEndsWithZero)
{
    const db::Coordinates banco = test::seededFiscalDatabase();
    {
        db::Connection c;
        c.open(banco);
        test::runFixture(c, QStringLiteral("import/ibge_parcial.sql"));
        // The provider is not a party yet.
        c.execute(QStringLiteral("delete from representante where id_empresa = 2 and id_representante = :id"),
                  {{QStringLiteral("id"), seed::kServiceTaker}});
        c.commitIfActive();
    }
    const QString log = test::tempDir();
    const QStringList base{QStringLiteral("--database"), banco.database, QStringLiteral("--company"),
                           QString::number(seed::kCompany), QStringLiteral("--branch"), QString::number(seed::kBranch),
                           QStringLiteral("--layout"), QStringLiteral("Salvador"), QStringLiteral("--kind"),
                           QStringLiteral("taken"), QStringLiteral("--service"),
                           QString::number(seed::kServiceProduct), QStringLiteral("--cost-centre"),
                           QString::number(seed::kCostCentre), QStringLiteral("--log-folder"), log};
    const Saida s = rodar(base + QStringList{test::testDataPath(QStringLiteral("import/trindle_s2.xml"))});
    ASSERT_EQ(s.codigo, 0) << s.out.toStdString() << s.err.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("Notas: 1\nGravadas: 1\n"))) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("Log de erros: ") + QDir(log).filePath(QStringLiteral("LogErrosNFSe.txt")) +
                               QStringLiteral(" (0 linhas)")))
        << s.out.toStdString();

    db::Connection c;
    c.open(banco);
    const db::Row p = c.selectOne(QStringLiteral("select id_representante, id_municipio, id_usuario from representante "
                                                 "where id_empresa = 2 and re_cgc = '11444777000161'"));
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.at(1).toInt(), seed::kLauroDeFreitas);
    EXPECT_EQ(p.at(2).toInt(), 6);
    const db::Row h = c.selectOne(QStringLiteral("select id_lancamento, id_representante, la_situacao, la_tot_iss, "
                                                 "la_valor_contabil, la_nota_fiscal_inicial, id_usuario "
                                                 "from lancamento_servico_ent where id_empresa = 2 and id_filial = 1 "
                                                 "and la_chave_nfe = 'S2TOMADO'"));
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.at(1).toInt(), p.at(0).toInt());
    EXPECT_EQ(h.at(2).toString().trimmed(), QStringLiteral("R"));
    EXPECT_EQ(h.at(3).toCurrency(), test::money("50"));
    EXPECT_EQ(h.at(4).toCurrency(), test::money("1000"));
    EXPECT_EQ(h.at(5).toInt(), 321);
    EXPECT_EQ(h.at(6).toInt(), 6);
    const int id = h.at(0).toInt();
    const auto linhas = c.selectAll(QStringLiteral("select id_imposto, it_valor_base, it_valor_imposto, it_valor_contabil "
                                                   "from item_lancamento_servico_ent where id_empresa = 2 and "
                                                   "id_filial = 1 and id_lancamento = :id"),
                                    {{QStringLiteral("id"), id}});
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].at(0).toInt(), 12);
    EXPECT_EQ(linhas[0].at(1).toCurrency(), test::money("1000"));
    EXPECT_EQ(linhas[0].at(2).toCurrency(), test::money("50"));
    EXPECT_EQ(linhas[0].at(3).toCurrency(), test::money("1000"));
    const auto pis = c.selectAll(QStringLiteral("select id_produto, it_valor, it_valor_pis, it_valor_cofins from "
                                                "item_servico_ent where id_empresa = 2 and id_filial = 1 and "
                                                "id_lancamento = :id"),
                                 {{QStringLiteral("id"), id}});
    ASSERT_EQ(pis.size(), 1u);
    EXPECT_EQ(pis[0].at(0).toInt(), seed::kServiceProduct);
    EXPECT_EQ(pis[0].at(1).toCurrency(), test::money("1000"));
    EXPECT_EQ(pis[0].at(2).toCurrency(), test::money("6.5"));
    EXPECT_EQ(pis[0].at(3).toCurrency(), test::money("30"));
    c.close();

    // The same file again: already posted, nothing logged, still 0. A file
    // whose note is not of the branch stops with 1 and the log named.
    EXPECT_EQ(rodar(base + QStringList{test::testDataPath(QStringLiteral("import/trindle_s2.xml"))}).codigo, 0);
    const Saida outro = rodar(base + QStringList{test::testDataPath(QStringLiteral("import/trindle_outro_tomador.xml"))});
    EXPECT_EQ(outro.codigo, 1);
    EXPECT_TRUE(outro.err.contains(QStringLiteral("Layout do XML Não é de Tomador de Serviço"))) << outro.err.toStdString();
    EXPECT_TRUE(outro.out.contains(QStringLiteral("Gravadas: 1\n"))) << outro.out.toStdString();

    // Bad use: said, nothing run.
    const Saida uso = rodar({QStringLiteral("--database"), banco.database});
    EXPECT_EQ(uso.codigo, 2);
    EXPECT_TRUE(uso.err.contains(QStringLiteral("uso: trindle-import"))) << uso.err.toStdString();
}

}  // namespace
