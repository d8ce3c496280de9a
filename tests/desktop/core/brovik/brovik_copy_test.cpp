// The copy of the fiscal companies into the Brovik database, on two scratch
// embedded databases: the fiscal schema and the stand-in Brovik database,
// each with a small fixture of tests/data/brovik_copy.
#include "brovik/brovik_copy.h"

#include "dialogs/message_boxes.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// The constructor opens both databases and loads their fixtures, so every test, or block of a
// test, that makes a Databases starts from the same rows. run() may be called again on the same
// object, with rows changed by hand in between. Messages the copy reports pile up in errors over
// all the runs until a test clears them.
struct Databases {
    db::Connection fiscal;
    db::Connection brovik;
    QStringList errors;
    Databases()
    {
        fiscal.open(test::schemaDatabase());
        brovik.open(test::brovikDatabase());
        test::runFixture(fiscal, QStringLiteral("brovik_copy/fiscal.sql"));
        test::runFixture(brovik, QStringLiteral("brovik_copy/brovik.sql"));
    }
    // Builds a new copy object for each call, so nothing held in memory passes from one run to the
    // next: what a later run skips, it has to find in the databases.
    BrovikCopyResult run()
    {
        BrovikCompanyCopy copy(fiscal, brovik, [this](const QString& m) { errors << m; });
        return copy.CopyCompaniesToBrovik();
    }
    // Gives the first column of the one row as a number, so it serves for COUNT(*) and also for
    // reading a single numeric field.
    int count(const QString& sql, const db::Params& params = {})
    {
        return brovik.selectOne(sql, params).at(0).toInt();
    }
    // The table name is put into the SQL text, because a parameter can stand for a value but not
    // for a table. The company is bound as :E. The table must have an ID_EMPRESA column.
    int rowsOf(const char* table, int company)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_EMPRESA = :E").arg(QLatin1String(table)),
                     {{"E", company}});
    }
};

}  // namespace

TEST(BrovikCopy, AccountantsOnlyStartAnEmptyTable)
{
    {
        // CONTADOR starts empty here, so both fiscal accountants are copied.
        Databases d;
        const BrovikCopyResult r = d.run();
        EXPECT_EQ(r.accountants, 2);
        const auto rows = d.brovik.selectAll(
            QStringLiteral("SELECT ID_CONTADOR, CO_NOME, CO_CRC, CO_CPF, CO_CNPJ, ID_MUNICIPIO, ID_USUARIO FROM CONTADOR "
                           "ORDER BY ID_CONTADOR"));
        // The rows are indexed below, so a wrong number of them has to end the test here.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].value("CO_NOME").toString(), QStringLiteral("ANA CONTADORA"));
        EXPECT_EQ(rows[0].value("CO_CRC").toString(), QStringLiteral("BA-012345/O-1"));
        EXPECT_EQ(rows[0].value("CO_CPF").toString(), QStringLiteral("12345678909"));
        EXPECT_EQ(rows[0].value("CO_CNPJ").toString(), QStringLiteral("11444777000161"));
        EXPECT_EQ(rows[0].value("ID_MUNICIPIO").toInt(), 2927408);
        EXPECT_EQ(rows[1].value("CO_NOME").toString(), QStringLiteral("BRUNO PERITO CONTABIL"));
        EXPECT_EQ(rows[1].value("CO_CNPJ").toString(), QStringLiteral("22333444000105"));
        EXPECT_EQ(rows[1].value("ID_USUARIO").toInt(), 6);
    }
    {
        // A new pair of databases, as the first one has its accountants by now. A single
        // accountant of Brovik's own is enough to keep the fiscal ones out: none is copied and the
        // count stays 1 instead of rising to 3.
        Databases d;
        d.brovik.execute(QStringLiteral("INSERT INTO CONTADOR (ID_CONTADOR, CO_NOME) VALUES (50, 'PROPRIO DA AUTOMACAO')"));
        EXPECT_EQ(d.run().accountants, 0);
        EXPECT_EQ(d.count(QStringLiteral("SELECT COUNT(*) FROM CONTADOR")), 1);
    }
}

TEST(BrovikCopy, CompaniesWithTheirStartingRegistrations)
{
    Databases d;
    // One run gives all that is checked below; the messages are printed if there are any, since a
    // failed company would otherwise show only as a wrong count.
    const BrovikCopyResult r = d.run();
    EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join(u'\n').toStdString();
    // Companies 2 and 3; 1 is the office's own and 4's legal name is taken.
    EXPECT_EQ(r.companies, 2);
    EXPECT_EQ(d.rowsOf("EMPRESA", 4), 0);
    // Four in all: the two just copied and the two Brovik had before, its companies 1 and 9.
    EXPECT_EQ(d.count(QStringLiteral("SELECT COUNT(*) FROM EMPRESA")), 4);
    // The number 1 is in use on both sides, and Brovik's row must keep its own name.
    EXPECT_EQ(d.brovik.selectOne(QStringLiteral("SELECT EM_NOMERAZAO FROM EMPRESA WHERE ID_EMPRESA = 1")).at(0).toString(),
              QStringLiteral("AUTOMACAO MODELO"));

    // The apostrophe would end a literal if the name were put into the SQL text as it is, and the
    // accent and the ampersand must come through unchanged too.
    const db::Row davila = d.brovik.selectOne(
        QStringLiteral("SELECT EM_NOMERAZAO, EM_FANTASIA, ID_USUARIO, DT_UPDATE FROM EMPRESA WHERE ID_EMPRESA = 3"));
    EXPECT_EQ(davila.value("EM_NOMERAZAO").toString(), QStringLiteral("D'ÁVILA & FILHOS"));
    EXPECT_EQ(davila.value("EM_FANTASIA").toString(), QStringLiteral("D'ÁVILA"));
    EXPECT_EQ(davila.value("ID_USUARIO").toInt(), 6);
    // A fixed moment, which a copy that stamped the time of its own run could not match.
    EXPECT_EQ(davila.value("DT_UPDATE").toDateTime(), QDateTime(QDate(2026, 1, 4), QTime(10, 0)));
    // A copied company starts with two persons. The order by number makes the consumer the first
    // row and the general manufacturer, number 3, the second; the test of the failed company uses
    // that number 3 for its clash.
    const auto persons = d.brovik.selectAll(QStringLiteral(
        "SELECT ID_REPRESENTANTE, RE_NOME, RE_TIPO, ID_MUNICIPIO, RE_SITUACAO FROM REPRESENTANTE WHERE ID_EMPRESA = 3 "
        "ORDER BY ID_REPRESENTANTE"));
    ASSERT_EQ(persons.size(), 2u);
    EXPECT_EQ(persons[0].value("RE_NOME").toString(), QStringLiteral("CONSUMIDOR"));
    EXPECT_EQ(persons[0].value("RE_TIPO").toString(), QStringLiteral("C"));
    EXPECT_EQ(persons[1].value("ID_REPRESENTANTE").toInt(), 3);
    EXPECT_EQ(persons[1].value("RE_NOME").toString(), QStringLiteral("FABRICANTE GERAL"));
    EXPECT_EQ(persons[1].value("RE_TIPO").toString(), QStringLiteral("B"));
    EXPECT_EQ(persons[1].value("ID_MUNICIPIO").toInt(), 27400);
    EXPECT_EQ(d.brovik.selectOne(QStringLiteral("SELECT GR_NOME FROM GRUPO WHERE ID_EMPRESA = 3 AND ID_GRUPO = 1")).at(0).toString(),
              QStringLiteral("GERAL"));
    EXPECT_EQ(d.brovik.selectOne(QStringLiteral("SELECT SU_NOME FROM SUB_GRUPO WHERE ID_EMPRESA = 3")).at(0).toString(),
              QStringLiteral("GERAL"));
    const db::Row cost =
        d.brovik.selectOne(QStringLiteral("SELECT CU_DESCRICAO, ID_CUSTO_FOLHA FROM CENTRO_CUSTO WHERE ID_EMPRESA = 3"));
    EXPECT_EQ(cost.value("CU_DESCRICAO").toString(), QStringLiteral("MIGRACAO"));
    EXPECT_EQ(cost.value("ID_CUSTO_FOLHA").toInt(), 3);
    // The IBGE codes of the municipalities come from the fiscal table.
    EXPECT_EQ(d.count(QStringLiteral("SELECT MU_CODIGO_IBGE FROM MUNICIPIO WHERE ID_MUNICIPIO = 2919207")), 2919207);
}

TEST(BrovikCopy, BranchesNewestDataFirstWithTheChartAndSettingsOfCompanyOne)
{
    Databases d;
    const BrovikCopyResult r = d.run();
    // One branch each for companies 2 and 3, their head offices.
    EXPECT_EQ(r.branches, 2);
    // Company 2's head office: once, with its 2024 data.
    const auto data = d.brovik.selectAll(
        QStringLiteral("SELECT FL_NOME, FL_EXERCICIO, ID_USUARIO FROM FILIAL_DADOS WHERE ID_EMPRESA = 2"));
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].value("FL_NOME").toString(), QStringLiteral("EXEMPLO MATRIZ"));
    EXPECT_EQ(data[0].value("FL_EXERCICIO").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(d.rowsOf("FILIAL", 2), 1);
    // Company 3's head office bears the legal name just copied, and is still copied.
    EXPECT_EQ(d.rowsOf("FILIAL_DADOS", 3), 1);
    EXPECT_EQ(d.brovik.selectOne(QStringLiteral("SELECT ID_FILIAL_CONTABIL FROM FILIAL WHERE ID_EMPRESA = 3")).at(0).toInt(), 1);

    // What is expected is the same for both copied companies, except for the accountant: 1 for
    // company 2 and 2 for company 3. The company number is printed on failure, as the loop hides
    // which one it was.
    for (int company : {2, 3}) {
        EXPECT_EQ(d.rowsOf("PLANO_CONTA", company), 2) << company;
        const db::Row settings = d.brovik.selectOne(
            QStringLiteral("SELECT EM_ATU_PRC_VENDA, EM_CREDITA_SUBST, TIPO_REGIME, EM_ENVIAR_NFCE, ID_CONTADOR FROM "
                           "PROPRIEDADE_EMPRESA WHERE ID_EMPRESA = :E"),
            {{"E", company}});
        // A company without a settings row would fail each of the comparisons below, so the test
        // ends here and names the company.
        ASSERT_FALSE(settings.isEmpty()) << company;
        EXPECT_EQ(settings.value("EM_ATU_PRC_VENDA").toString(), QStringLiteral("S"));
        EXPECT_EQ(settings.value("EM_ENVIAR_NFCE").toString(), QStringLiteral("S"));
        EXPECT_EQ(settings.value("TIPO_REGIME").toInt(), 1);
        // The company's own accountant of the fiscal settings.
        EXPECT_EQ(settings.value("ID_CONTADOR").toInt(), company == 2 ? 1 : 2);
    }
    // Company 4 stayed out (its legal name is Brovik's company 9): so do its
    // head office, chart and settings.
    for (const char* table : {"FILIAL_DADOS", "FILIAL", "PLANO_CONTA", "PROPRIEDADE_EMPRESA"})
        EXPECT_EQ(d.rowsOf(table, 4), 0) << table;
    // The copied account still points to its parent by the order code 1, now within company 3's
    // own chart.
    const db::Row caixa =
        d.brovik.selectOne(QStringLiteral("SELECT PL_DESCRICAO, PL_COD_ORDEM_PARENTE FROM PLANO_CONTA WHERE ID_EMPRESA = 3 AND ID_PLANO = 2"));
    EXPECT_EQ(caixa.value("PL_DESCRICAO").toString(), QStringLiteral("CAIXA"));
    EXPECT_EQ(caixa.value("PL_COD_ORDEM_PARENTE").toString(), QStringLiteral("1"));
}

TEST(BrovikCopy, ALaterRunAddsOnlyWhatIsMissing)
{
    Databases d;
    // This run does the copying, so the next one finds everything in place and must count zero for
    // accountants, companies and branches alike.
    d.run();
    const BrovikCopyResult again = d.run();
    EXPECT_EQ(again.accountants, 0);
    EXPECT_EQ(again.companies, 0);
    EXPECT_EQ(again.branches, 0);

    // A new branch of a company copied before: that branch only, and the
    // chart and settings the company has already are left alone.
    d.brovik.execute(QStringLiteral("UPDATE PROPRIEDADE_EMPRESA SET EM_CREDITA_IPI = 'S' WHERE ID_EMPRESA = 2"));
    // The new branch needs a row in FILIAL and another in FILIAL_DADOS, both under company 2 and
    // branch 2. FL_MATRIZ is 'N', so it is not a head office like those copied so far.
    d.fiscal.execute(QStringLiteral(
        "insert into FILIAL (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, FL_NOME, "
        "FL_EXERCICIO, FL_MATRIZ, ID_FILIAL_CONTABIL) values (2, 2, 1, 1, 2919207, 2, current_timestamp, 'EXEMPLO LOJA', "
        "date '2026-01-01', 'N', 1)"));
    d.fiscal.execute(QStringLiteral(
        "insert into FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, "
        "FL_NOME, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) values (2, 2, 1, 1, 2919207, 2, "
        "current_timestamp, 'EXEMPLO LOJA', 'MARIA', 'JOAO', date '2026-01-01', 'N')"));
    const BrovikCopyResult branch = d.run();
    EXPECT_EQ(branch.branches, 1);
    EXPECT_EQ(branch.companies, 0);
    // The head office from the first run and the new branch make two.
    EXPECT_EQ(d.rowsOf("FILIAL_DADOS", 2), 2);
    // Still two accounts, not four: a second branch must not bring the chart in again.
    EXPECT_EQ(d.rowsOf("PLANO_CONTA", 2), 2);
    // The 'S' set by hand between the runs has to survive the third one.
    EXPECT_EQ(d.brovik.selectOne(QStringLiteral("SELECT EM_CREDITA_IPI FROM PROPRIEDADE_EMPRESA WHERE ID_EMPRESA = 2"))
                  .at(0)
                  .toString(),
              QStringLiteral("S"));
}

TEST(BrovikCopy, AFailedCompanyLeavesNothingAndTheNextIsCopied)
{
    Databases d;
    // Brovik holds a person 3 of company 2 already: its registration fails.
    d.brovik.execute(QStringLiteral("INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, RE_NOME) VALUES (2, 3, 'OUTRO')"));
    const BrovikCopyResult r = d.run();
    // One message for the failed company and none for its head office, which is passed over
    // silently. It must be an assertion, because errors[0] is read next.
    ASSERT_EQ(d.errors.size(), 1);
    EXPECT_TRUE(d.errors[0].startsWith(QStringLiteral("Erro ao Gravar Empresa :"))) << d.errors[0].toStdString();
    EXPECT_EQ(r.companies, 1);
    // These tables belong to a company's registration. Whatever was written to them before person
    // 3 clashed has to be undone with the rest, or the company would stay half made and a later
    // run could take it for copied.
    for (const char* table : {"EMPRESA", "GRUPO", "SUB_GRUPO", "CENTRO_CUSTO"}) EXPECT_EQ(d.rowsOf(table, 2), 0) << table;
    // The one person is 'OUTRO', inserted above; none of the starting persons stayed.
    EXPECT_EQ(d.rowsOf("REPRESENTANTE", 2), 1);
    // The failure of company 2 must not undo or stop company 3.
    EXPECT_EQ(d.rowsOf("EMPRESA", 3), 1);
    // Its head office waits for the company, and the next company's is copied.
    EXPECT_EQ(r.branches, 1);
    // A head office copied without its company would leave rows here that belong to no company.
    for (const char* table : {"FILIAL_DADOS", "FILIAL", "PLANO_CONTA", "PROPRIEDADE_EMPRESA"})
        EXPECT_EQ(d.rowsOf(table, 2), 0) << table;
    EXPECT_EQ(d.rowsOf("FILIAL_DADOS", 3), 1);

    // Once the clash is gone, the next run completes the company.
    d.brovik.execute(QStringLiteral("DELETE FROM REPRESENTANTE WHERE ID_EMPRESA = 2"));
    // The messages of the first run are still in the list and would fail the check for none below.
    d.errors.clear();
    // Only company 2 is left to do, so one company and one branch are counted; company 3 is there
    // since the first run.
    const BrovikCopyResult again = d.run();
    EXPECT_EQ(again.companies, 1);
    EXPECT_EQ(again.branches, 1);
    EXPECT_TRUE(d.errors.isEmpty());
    // With 'OUTRO' deleted, these two are the starting persons.
    EXPECT_EQ(d.rowsOf("REPRESENTANTE", 2), 2);
    EXPECT_EQ(d.rowsOf("FILIAL_DADOS", 2), 1);
    EXPECT_EQ(d.rowsOf("PLANO_CONTA", 2), 2);
    EXPECT_EQ(d.rowsOf("PROPRIEDADE_EMPRESA", 2), 1);
}

namespace {

// Replaces the whole file, so a later call leaves nothing of the earlier text. The bytes are
// surely on disk only when f is destroyed on return. A failed open ends this function alone, not
// the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

// Takes aliases.ini through three states: no [Automacao] section, a section with an empty
// ServerName, and a complete one whose database does not exist. The same control and modules serve
// all three, so the test also needs each rewrite of the file to be noticed.
TEST(BrovikCopy, TheAliasAndAnUnreachableDatabase)
{
    const QString root = test::tempDir() + QStringLiteral("/inst");
    QDir().mkpath(root + QStringLiteral("/Fiscal"));
    QDir().mkpath(root + QStringLiteral("/ZoltuFiscal"));
    writeFile(root + QStringLiteral("/ZoltuFiscal/aliases.ini"), "[Fiscal]\nServerName=/x/fiscal.fdb\n");
    // The control is given the Fiscal folder, while the alias file lies in ZoltuFiscal next to it;
    // the message checked below must name that path.
    TsysControl control(root + QStringLiteral("/Fiscal"));
    control.hostName = QStringLiteral("localhost");
    // The password is set here only and never written to the alias file, so where it turns up
    // later shows where it came from.
    control.databasePassword = QStringLiteral("segredo-99");
    TsysDataModules modules(control);
    try {
        BrovikCoordinates(control, modules);
        // Reached only if nothing was thrown; the same pattern is used for the other two states.
        FAIL() << "no alias, no coordinates";
    } catch (const db::Error& e) {
        // The file, the section and the key to write, and where to read how.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Alias Automacao não encontrado em ") + root +
                                           QStringLiteral("/ZoltuFiscal/aliases.ini\n")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Falta nesse arquivo a seção [Automacao] com ServerName, o "
                                                        "caminho do banco de dados do sistema Brovik")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("[Automacao]\nServerName=")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("README (\"Primeiros passos\")")));
    }
    // An alias without its database is missing as well, and the central's
    // own connection says the same.
    writeFile(root + QStringLiteral("/ZoltuFiscal/aliases.ini"), "[Fiscal]\nServerName=/x/fiscal.fdb\n[Automacao]\nServerName=\n");
    // Only the alias name is set, so the database has to come from the file, where ServerName is
    // empty.
    AliasConnection automacao;
    automacao.aliasName = QStringLiteral("Automacao");
    try {
        modules.openAlias(automacao);
        FAIL() << "an alias without its database opens nothing";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), missingAliasMessage(QStringLiteral("Automacao"), control.aliasesFilePath()));
    }

    writeFile(root + QStringLiteral("/ZoltuFiscal/aliases.ini"),
              "[Fiscal]\nServerName=/x/fiscal.fdb\n[Automacao]\nServerName=" +
                  (test::tempDir() + QStringLiteral("/nao-existe/BROVIK.FDB")).toUtf8() + "\nUserName=BROVIKADM\n");
    // The coordinates are worked out without opening anything: this succeeds although the folder
    // of the database was never made. The user comes from the alias and the password from the
    // control.
    const db::Coordinates where = BrovikCoordinates(control, modules);
    EXPECT_EQ(where.user, QStringLiteral("BROVIKADM"));
    EXPECT_EQ(where.password, QStringLiteral("segredo-99"));
    try {
        RunBrovikCompanyCopy(control, modules);
        FAIL() << "an unreachable database copies nothing";
    } catch (const db::Error& e) {
        // Whatever the message tells about the failed connection, it must not carry the password.
        EXPECT_FALSE(e.message().contains(QStringLiteral("segredo-99")));
    }
}
