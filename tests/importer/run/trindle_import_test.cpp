// trindle-import, the command-line importer, on a copy of the seeded fiscal
// database: the S2 note posted with its party, tax line and PIS/COFINS row,
// its counts and log printed, and the exit status telling whether anything
// was logged.

#include "db/database.h"
#include "firebird_server.h"
#include "import_seed.h"
#include "notas_carga.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace fiscal;
namespace seed = fiscal::test::seed;

namespace {

// The code starts at -1, a value none of the tests accepts, so a run that never ended properly
// cannot pass for one that ended with 0, 1 or 2.
struct Saida {
    int codigo = -1;
    QString out;
    QString err;
};

// Runs the importer with the given arguments, blocks until it ends and hands back its exit code
// and both streams. A program that cannot be started, or that needs more than two minutes, comes
// back as the untouched default: code -1 and empty texts.
Saida rodar(const QStringList& argumentos)
{
    QProcess p;
    p.start(QStringLiteral(TRINDLE_IMPORT_PROGRAM), argumentos);
    Saida s;
    if (!p.waitForFinished(120000)) {
        // The second wait lets the killed child really end before the QProcess is destroyed, which
        // must not happen while its process still runs.
        p.kill();
        p.waitForFinished();
        return s;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into -1
    // here.
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

// The importer is a separate process, so the test prepares the database, runs the program, and
// then reads the rows back over a connection of its own. The provider is removed first, so that
// finding it afterwards shows that the run registered it.
TEST(TrindleImport, S2IsPostedWithItsRowsAndAnErrorFreeRunEndsWithZero)
{
    const db::Coordinates banco = test::seededFiscalDatabase();
    {
        // This connection has a block of its own, so that it is gone before the importer opens the
        // same database from another process.
        db::Connection c;
        c.open(banco);
        test::runFixture(c, QStringLiteral("import/ibge_parcial.sql"));
        // The provider is not a party yet.
        c.execute(QStringLiteral("delete from representante where id_empresa = 2 and id_representante = :id"),
                  {{QStringLiteral("id"), seed::kServiceTaker}});
        // The importer sees only committed rows: without this commit it would run against a
        // database lacking the municipalities and still holding the provider.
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
    // Both counts are matched as one text, so they must be printed on consecutive lines and in
    // this order.
    EXPECT_TRUE(s.out.contains(QStringLiteral("Notas: 1\nGravadas: 1\n"))) << s.out.toStdString();
    // The log is named with its full path even when the run put no line in it.
    EXPECT_TRUE(s.out.contains(QStringLiteral("Log de erros: ") + QDir(log).filePath(QStringLiteral("LogErrosNFSe.txt")) +
                               QStringLiteral(" (0 linhas)")))
        << s.out.toStdString();

    db::Connection c;
    c.open(banco);
    // The party is looked up by its CNPJ because its id is only given out during the run.
    const db::Row p = c.selectOne(QStringLiteral("select id_representante, id_municipio, id_usuario from representante "
                                                 "where id_empresa = 2 and re_cgc = '11444777000161'"));
    // An empty row means that nothing was found. ASSERT leaves the test here, before the columns
    // are read by position.
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.at(1).toInt(), seed::kLauroDeFreitas);
    EXPECT_EQ(p.at(2).toInt(), 6);
    const db::Row h = c.selectOne(QStringLiteral("select id_lancamento, id_representante, la_situacao, la_tot_iss, "
                                                 "la_valor_contabil, la_nota_fiscal_inicial, id_usuario "
                                                 "from lancamento_servico_ent where id_empresa = 2 and id_filial = 1 "
                                                 "and la_chave_nfe = 'S2TOMADO'"));
    ASSERT_FALSE(h.isEmpty());
    // The posting has to point to the party registered by the same run, whatever id that party
    // got.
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
    // The size is asserted before the row is indexed, and it also rules out a second tax line. The
    // line repeats the header's figures: 50 of tax on 1000, which is 5%.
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
    // On the note's 1000, PIS at 0.65% gives 6.50 and COFINS at 3% gives 30.00.
    EXPECT_EQ(pis[0].at(2).toCurrency(), test::money("6.5"));
    EXPECT_EQ(pis[0].at(3).toCurrency(), test::money("30"));
    // Closed before the importer is started again on the same database.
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

// The options of a run on the seed's branch, services taken.
QStringList opcoes(const db::Coordinates& banco, const QString& log)
{
    // The list is returned by value, so each caller can append its file, or a "--" and a file,
    // without touching another run's options.
    QStringList o{QStringLiteral("--database"), banco.database, QStringLiteral("--company"),
                  QString::number(seed::kCompany), QStringLiteral("--branch"), QString::number(seed::kBranch),
                  QStringLiteral("--layout"), QStringLiteral("Salvador"), QStringLiteral("--kind"),
                  QStringLiteral("taken"), QStringLiteral("--service"), QString::number(seed::kServiceProduct),
                  QStringLiteral("--cost-centre"), QString::number(seed::kCostCentre), QStringLiteral("--log-folder"),
                  log};
    // The user is passed only when the coordinates carry one. The password is not among the
    // options; the test that runs against the server hands it over in the environment.
    if (!banco.user.isEmpty()) o << QStringLiteral("--user") << banco.user;
    return o;
}

// Makes a seeded database with the municipalities loaded and committed. It returns the coordinates
// rather than a connection, because the importer has to connect by itself.
db::Coordinates bancoComIbge()
{
    const db::Coordinates banco = test::seededFiscalDatabase();
    db::Connection c;
    c.open(banco);
    test::runFixture(c, QStringLiteral("import/ibge_parcial.sql"));
    c.commitIfActive();
    return banco;
}

// Writes the bytes and returns the full path, or an empty string when the file cannot be opened.
// The QFile closes itself on return, so the content is written out before the caller starts a
// program on it.
QString gravarArquivo(const QString& pasta, const QString& nome, const QByteArray& bytes)
{
    const QString caminho = QDir(pasta).filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return caminho;
}

// A query without a row gives -1, which no count can be. A check against 0, or for a multiple of
// 1000, then fails instead of passing by accident.
int contar(db::Connection& c, const QString& sql)
{
    const db::Row r = c.selectOne(sql);
    return r.isEmpty() ? -1 : r.at(0).toInt();
}

TEST(TrindleImport, DoubleDashEndsTheOptionsAndAFifoIsRefusedAtOnce)
{
    const db::Coordinates banco = bancoComIbge();
    const QString pasta = test::tempDir();
    const QString log = test::tempDir();
    // A file whose name begins with "--" is a file after "--".
    QFile::copy(test::testDataPath(QStringLiteral("import/trindle_s2.xml")), QDir(pasta).filePath(QStringLiteral("--s2.xml")));
    QProcess p;
    // The file has to be given by its bare name to begin with "--"; a full path would begin with a
    // slash. The program therefore runs inside the folder, which the helper for plain runs does
    // not offer.
    p.setWorkingDirectory(pasta);
    p.start(QStringLiteral(TRINDLE_IMPORT_PROGRAM), opcoes(banco, log) << QStringLiteral("--") << QStringLiteral("--s2.xml"));
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Gravadas: 1\n"))) << out.toStdString();
    // Without it, the name is an unknown option.
    EXPECT_EQ(rodar(opcoes(banco, log) << QStringLiteral("--s2.xml")).codigo, 2);

    // A pipe named .xml neither blocks the run nor is read: refused at once,
    // and said in the log too.
    const QString fifo = QDir(pasta).filePath(QStringLiteral("pipe.xml"));
    // Nobody opens the pipe for writing, so a program that simply opened it to read would wait for
    // ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer t;
    t.start();
    const Saida s = rodar(opcoes(banco, log) << fifo);
    // Half of the two minutes after which the helper gives up, so a slow refusal is caught as well
    // as a run that hangs.
    EXPECT_LT(t.elapsed(), 60000);
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.err.contains(QStringLiteral("O arquivo \"pipe.xml\" não pode ser lido: não é um arquivo comum.")))
        << s.err.toStdString();
    // The earlier runs used the same log folder, so the text is searched for the entry and not
    // compared as a whole.
    QFile f(QDir(log).filePath(QStringLiteral("LogErrosNFSe.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("=============< Erro no Arquivo >===================\nArquivo              : pipe.xml\n"
                                              "Erro                 : O arquivo \"pipe.xml\" não pode ser lido: não é um "
                                              "arquivo comum.\n")))
        << texto.toStdString();
}

// The load has to be large enough to be caught in the middle. After the signal the test compares
// two things: the rows found in the database and the number the program states on its way out.
TEST(TrindleImport, SigtermEndsARunAtOnceKeepingWhatWasCommitted)
{
    const db::Coordinates banco = bancoComIbge();
    const QString pasta = test::tempDir();
    // 9990 is not a multiple of 1000, so a run that got to its end before the signal would leave a
    // remainder of 990 and fail the check on whole thousands.
    const QString arquivo = gravarArquivo(pasta, QStringLiteral("carga.xml"), test::arquivoDeNotas(9990));
    QProcess p;
    // Started directly, because the helper returns only after the program has ended and here it
    // must be signalled while running.
    p.start(QStringLiteral(TRINDLE_IMPORT_PROGRAM), opcoes(banco, test::tempDir()) << arquivo);
    ASSERT_TRUE(p.waitForStarted());
    // Into the run: its file is named, its notes are being written (a
    // thousand take a few tenths of a second).
    p.waitForReadyRead(60000);
    // The pause makes a half-done load likely but is no guarantee. The checks below also hold when
    // nothing was committed yet, since 0 is a multiple of 1000.
    QThread::msleep(500);
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(p.waitForFinished(10000)) << "SIGTERM was ignored";
    EXPECT_LT(t.elapsed(), 10000);
    db::Connection c;
    c.open(banco);
    // Only whole commits stay: every thousand notes, or the whole file.
    const int postadas = contar(c, QStringLiteral("select count(*) from lancamento_servico_ent where la_chave_nfe "
                                                  "starting with 'CARGA'"));
    // 3000 rows pass; 3417 would leave 417 and show that part of an uncommitted batch had stayed.
    EXPECT_EQ(postadas % 1000, 0) << postadas;
    // And what stayed is said before the end.
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The first number is captured for the comparison below. Only one file was given, so the count
    // of files read may be 0 or 1, depending on when the signal arrives.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Importação interrompida \\(SIGTERM\\)\\. Ficaram gravadas as notas confirmadas "
                                          "até a interrupção: (\\d+) \\(de \\d+ notas lidas; arquivos lidos: [01]\\)"))
            .match(err);
    ASSERT_TRUE(m.hasMatch()) << err.toStdString() << " posted: " << postadas;
    EXPECT_EQ(m.captured(1).toInt() % 1000, 0) << err.toStdString();
    // The number said may lag behind the rows but not exceed them: 3000 said with 4000 posted is
    // accepted, while 4000 said with 3000 posted would promise notes that the database lacks.
    EXPECT_LE(m.captured(1).toInt(), postadas) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Log de erros: "))) << err.toStdString();
}

// --document nfcom imports the window's "Importar [NFS-e Modelo 62]": the
// branch's NFCom becomes its exit, with no layout given.
TEST(TrindleImport, TheDocumentKindOnTheCommandLineImportsAnNfcom)
{
    const db::Coordinates banco = bancoComIbge();
    {
        db::Connection c;
        c.open(banco);
        test::runFixture(c, QStringLiteral("import/nfcom_configuracao.sql"));
        c.commitIfActive();
    }
    QFile f(test::testDataPath(QStringLiteral("nfcom/c1_autorizada.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray texto = f.readAll();
    // Replacing a text that is not there changes nothing and gives no error, so its presence is
    // asserted first. Otherwise the import would run on a document of another company.
    ASSERT_TRUE(texto.contains("<CNPJ>12345678000195</CNPJ>"));
    texto.replace("<CNPJ>12345678000195</CNPJ>", QByteArray("<CNPJ>") + seed::kBranchCnpj + "</CNPJ>");
    const QString arquivo = gravarArquivo(test::tempDir(), QStringLiteral("c1.xml"), texto);
    const QString log = test::tempDir();
    // A list of its own, since the common options name a layout, a cost centre and services taken,
    // none of which belongs to this run.
    QStringList o{QStringLiteral("--database"), banco.database, QStringLiteral("--company"),
                  QString::number(seed::kCompany), QStringLiteral("--branch"), QString::number(seed::kBranch),
                  QStringLiteral("--document"), QStringLiteral("nfcom"), QStringLiteral("--kind"),
                  QStringLiteral("provided"), QStringLiteral("--service"), QString::number(seed::kServiceProduct),
                  QStringLiteral("--log-folder"), log};
    if (!banco.user.isEmpty()) o << QStringLiteral("--user") << banco.user;
    // The operator appends to the list itself, so from here on it also holds the file, and the
    // copy made below for the wrong kind needs only one word changed.
    const Saida s = rodar(o << arquivo);
    EXPECT_EQ(s.codigo, 0) << s.out.toStdString() << s.err.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("Notas: 1\nGravadas: 1\n"))) << s.out.toStdString();
    db::Connection c;
    c.open(banco);
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from lancamento_saida where la_especie = 'NFC'")), 1);
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from lancamento_servico_ent")), 0);
    c.close();
    // Another kind is said, nothing run.
    QStringList outro = o;
    // The search matches whole elements, so it finds the value after --document. Everything else
    // stays valid, which leaves the unknown kind as the only reason for the refusal.
    outro[outro.indexOf(QStringLiteral("nfcom"))] = QStringLiteral("cte");
    const Saida u = rodar(outro);
    EXPECT_EQ(u.codigo, 2);
    EXPECT_TRUE(u.err.contains(QStringLiteral("Documento desconhecido (nfse ou nfcom): cte"))) << u.err.toStdString();
}

// Two imports of one file at once, on the embedded file and on the server.
class ImportacoesSimultaneas : public ::testing::TestWithParam<bool> {};

// The parameter chooses how the database is reached: false opens the file directly, true goes
// through the server. Both processes get the same file of notes, and the checks look at the rows
// they left together and at the sum of the counts they printed.
TEST_P(ImportacoesSimultaneas, PostEveryNoteOnceAndRegisterEveryPartyOnce)
{
    const bool servidor = GetParam();
    db::Coordinates banco = bancoComIbge();
    if (servidor) banco = test::FirebirdServer::shared().coordinates(banco.database);
    const QString pasta = test::tempDir();
    // With ten notes to each provider, 5000 notes must give 500 parties, so the two runs compete
    // for parties as well as for notes.
    constexpr int kNotas = 5000;
    const QString arquivo = gravarArquivo(pasta, QStringLiteral("carga.xml"), test::arquivoDeNotas(kNotas));
    std::unique_ptr<QProcess> processos[2];
    for (auto& p : processos) {
        p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (servidor) env.insert(QStringLiteral("FISCAL_DB_PASSWORD"), banco.password);
        p->setProcessEnvironment(env);
        // Both processes are started before either is waited for, otherwise they would run one
        // after the other. Each has its own log folder.
        p->start(QStringLiteral(TRINDLE_IMPORT_PROGRAM), opcoes(banco, test::tempDir()) << arquivo);
    }
    QString saidas;
    for (auto& p : processos) {
        ASSERT_TRUE(p->waitForFinished(280000));
        saidas += QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
        // Meeting a note that the other process has posted is no error, so both must end with 0.
        EXPECT_EQ(p->exitCode(), 0) << saidas.toStdString();
    }
    db::Connection c;
    c.open(banco);
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from lancamento_servico_ent where la_chave_nfe starting with "
                                       "'CARGA'")),
              kNotas)
        << saidas.toStdString();
    // The total alone is not enough: one note posted twice and another one missing would still add
    // up to 5000.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from (select la_chave_nfe from lancamento_servico_ent "
                                       "group by id_empresa, id_filial, la_chave_nfe having count(*) > 1)")),
              0);
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from representante where re_razao_social starting with "
                                       "'Prestador '")),
              kNotas / 10);
    // Grouping puts all nulls together, so parties without a CNPJ would look like one repeated
    // value if they were not left out.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from (select re_cgc from representante where id_empresa = 2 "
                                       "and re_cgc is not null group by re_cgc having count(*) > 1)")),
              0);
    // Between them the two runs posted each note once and found the rest.
    int gravadas = 0;
    int jaImportadas = 0;
    for (const QString& linha : saidas.split(u'\n')) {
        // The numbers start right after the labels, which are 10 and 15 characters long, counting
        // the colon and the space.
        if (linha.startsWith(QStringLiteral("Gravadas: "))) gravadas += linha.mid(10).toInt();
        if (linha.startsWith(QStringLiteral("Já importadas: "))) jaImportadas += linha.mid(15).toInt();
    }
    // Each run reads all 5000 notes, so together they account for 10000. If one posts 3000 and the
    // other 2000, they find 2000 and 3000 already there: 5000 of each.
    EXPECT_EQ(gravadas, kNotas);
    EXPECT_EQ(jaImportadas, kNotas);
}

INSTANTIATE_TEST_SUITE_P(TrindleImport, ImportacoesSimultaneas, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NoServidor" : "NoArquivo"; });

}  // namespace
