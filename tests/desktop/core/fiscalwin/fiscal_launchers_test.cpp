// The fiscal main window's launchers against stand-ins that record what
// they were given, the validity warnings, the EFD-Reinf folders and the
// income-nature refresh on a real database.
#include "fiscalwin/fiscal_launchers.h"

#include "table/sys_dataset.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <gtest/gtest.h>

using namespace fiscal::core;

namespace {

// A fixed day keeps the expected distances independent of the clock. Being in mid-December, it
// also makes the short distances cross a year end: 20 days ahead is 5 January 2027.
const QDate kToday(2026, 12, 16);

// One row of the table below. An invalid QDate stands for a date that is not set, and an empty
// expected list means no warning. The name labels a failure and also becomes part of the test's
// name, so two rows must not share one.
struct ValidityCase {
    const char* name;
    QDate output;
    QDate service;
    QStringList expected;
};

class ValidityWarnings : public ::testing::TestWithParam<ValidityCase> {};

// The whole list is compared, so the number of warnings and their order count as well as their
// wording.
TEST_P(ValidityWarnings, TextsForTheDistanceToTheValidity)
{
    const ValidityCase& c = GetParam();
    EXPECT_EQ(InvoiceValidityWarnings(kToday, c.output, c.service), c.expected) << c.name;
}

// The expiry texts carry no distance, so 1 day past, 10 days past and today itself share one
// string.
const QString kOutputExpired = QStringLiteral("A Nota fiscal de saída VENCEU A VALIDADE !");
const QString kServiceExpired = QStringLiteral("A Nota fiscal de serviço VENCEU A VALIDADE !");

// The rows mark out where a warning appears. 3 months and 10 days ahead still warns while 4 months
// ahead is silent, and 10 days past is expired while 5 months past is silent. One year ahead has 0
// months and 0 days left over, so it catches a rule that forgets to look at the years. The day
// 1899-12-30 is the zero of the day count and is treated like a date not set.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidityWarnings,
    ::testing::Values(
        ValidityCase{"20 days ahead", kToday.addDays(20), {},
                     {QStringLiteral("Faltam exatamente 0 mes(es) e 20 dia(s) para o término da validade da nota "
                                     "fiscal desta empresa!")}},
        ValidityCase{"10 days past", kToday.addDays(-10), {}, {kOutputExpired}},
        ValidityCase{"4 months ahead", kToday.addMonths(4), {}, {}},
        ValidityCase{"5 months past", kToday.addMonths(-5), {}, {}},
        ValidityCase{"today", kToday, {}, {kOutputExpired}},
        ValidityCase{"3 months and 10 days ahead", kToday.addMonths(3).addDays(10), {},
                     {QStringLiteral("Faltam exatamente 3 mes(es) e 10 dia(s) para o término da validade da nota "
                                     "fiscal desta empresa!")}},
        ValidityCase{"one year ahead", kToday.addYears(1), {}, {}},
        ValidityCase{"day zero is unset", QDate(1899, 12, 30), {}, {}},
        ValidityCase{"both dates, output first", kToday.addDays(-1), kToday.addDays(5),
                     {kOutputExpired,
                      QStringLiteral("Faltam exatamente 0 mes(es) e 5 dia(s) para o término da validade da nota "
                                     "fiscal de serviço desta empresa!")}},
        ValidityCase{"service expired", {}, kToday.addDays(-30), {kServiceExpired}}),
    [](const ::testing::TestParamInfo<ValidityCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "20 days
        // ahead" becomes "20_days_ahead" and the comma and blank in "both dates, output first"
        // give two underscores.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(CalendarDiff, CountsWholeMonthsThenDays)
{
    const CalendarDifference d = CalendarDiff(QDate(2026, 1, 31), QDate(2026, 3, 1));
    EXPECT_EQ(d.years, 0);
    EXPECT_EQ(d.months, 1);
    EXPECT_EQ(d.days, 1);  // Jan 31 + 1 month = Feb 28, then one day
    // With the later date first the parts still come out positive: from 10 January 2026, one year,
    // one month and ten days lead to 20 February 2027. The result carries no direction, so a
    // caller that needs past or future has to compare the dates itself.
    const CalendarDifference back = CalendarDiff(QDate(2027, 2, 20), QDate(2026, 1, 10));
    EXPECT_EQ(back.years, 1);
    EXPECT_EQ(back.months, 1);
    EXPECT_EQ(back.days, 10);
}

// A short text is a length byte followed by the characters, so element 0 is the length in use and
// the text starts at element 1. Each input here that is longer than its field loses its tail: 70
// characters of server become 60, and the 15-digit number keeps its first 14.
TEST(EventsRecord, TextsAreWindows1252ShortTextsCutToTheirWidth)
{
    LaunchContext c;
    c.root = QStringLiteral("/opt/instalação/");
    c.server = QString(70, QLatin1Char('s'));
    c.database = QStringLiteral("/dados/fiscal.fdb");
    c.version = QStringLiteral("2.5.2.9-teste-longo");
    c.branchTaxNumber = QStringLiteral("123456780001950");
    const TDadosFB d = MakeDadosFB(c);
    EXPECT_EQ(d.Server[0], 60);
    EXPECT_EQ(fiscal::records::ShortText(d.Server), QString(60, QLatin1Char('s')));
    EXPECT_EQ(d.Database[0], 17);
    // The "ç" is character 12 of "/opt/instalação/" counting from zero, and the length byte moves
    // it one further. In UTF-8 it would take two bytes and shift the rest of the path.
    EXPECT_EQ(d.Schemas[1 + 12], 0xE7);  // "ç" in Windows-1252, one byte
    EXPECT_EQ(fiscal::records::ShortText(d.Schemas), QStringLiteral("/opt/instalação/ZoltuFiscal/EFD-Reinf/Schemas/"));
    EXPECT_EQ(fiscal::records::ShortText(d.VersaoFiscal), QStringLiteral("2.5.2.9-te"));
    EXPECT_EQ(fiscal::records::ShortText(d.Nr_Insc), QStringLiteral("12345678000195"));
}

// Gives the distinct values that the tests below look for. The server is two characters too long
// for a 60-character field, and the database repeats it before a colon, so a test can tell whether
// the prefix was taken off. The root gets a closing slash here, while the tests build their own
// paths from the bare folder.
LaunchContext sampleContext(const QString& root)
{
    LaunchContext c;
    c.root = root + QLatin1Char('/');
    c.server = QStringLiteral("servidor-de-banco-de-dados-da-matriz.escritorio.exemplo.com.br");  // 62 chars
    c.database = c.server + QStringLiteral(":/dados/fiscal.fdb");
    c.version = QStringLiteral("2.5.2.9");
    c.branchTaxNumber = QStringLiteral("12345678000195");
    c.company = 7;
    c.branch = 3;
    c.exercise = QDate(2026, 12, 1);
    c.hostName = QStringLiteral("dbhost");
    c.hostPath = QStringLiteral("/srv/dados/fiscal.fdb");
    c.magneticFolder = QStringLiteral("/home/escritorio/arquivos magnéticos/");
    c.clientCode = QStringLiteral("C042");
    return c;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a record that was not written shows up as a
    // failed size check in the caller.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LibraryStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fiscal::test::tempDir();
        // QFile::copy does not create folders, so the target folder must exist before a test puts
        // a library in it.
        QDir().mkpath(root + QStringLiteral("/Dll"));
        out = root + QStringLiteral("/record.bin");
        qputenv("FISCAL_STUB_RECORD", QFile::encodeName(out));
    }
    // The variable belongs to the whole process and would otherwise still be set for the tests
    // that run after this one.
    void TearDown() override { qunsetenv("FISCAL_STUB_RECORD"); }
    QString root;
    QString out;
};

// Checks the call twice: once through the record's fields, then through raw offsets. The first
// alone would still pass if the structure's layout changed, because this test and the launcher
// share its declaration.
TEST_F(LibraryStandIn, EventsLibraryGetsTheRecordWithThePathAloneAndTheServerCut)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_STUB), QuillonLibraryPath(root)));
    const LaunchContext c = sampleContext(root);
    ASSERT_TRUE(ShowEfdReinf(c));

    const QByteArray bytes = readAll(out);
    ASSERT_EQ(bytes.size(), qsizetype(5 * sizeof(int32_t) + sizeof(TDadosFB)));
    int32_t ints[5];
    std::memcpy(ints, bytes.constData(), sizeof ints);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[1], 3);
    EXPECT_EQ(ints[2], 1);
    EXPECT_EQ(ints[3], 0);
    EXPECT_EQ(ints[4], -1);
    TDadosFB d;
    // The record starts 20 bytes into the buffer, which need not suit the alignment of its double,
    // so it is copied out and not read in place.
    std::memcpy(&d, bytes.constData() + sizeof ints, sizeof d);
    using fiscal::records::ShortText;
    // The server has 62 characters and the field holds 60, so the final "br" is lost. The database
    // field gets the path without the server prefix.
    EXPECT_EQ(ShortText(d.Server), c.server.left(60));
    EXPECT_EQ(ShortText(d.Database), QStringLiteral("/dados/fiscal.fdb"));
    const QString reinf = root + QStringLiteral("/ZoltuFiscal/EFD-Reinf/");
    EXPECT_EQ(ShortText(d.Schemas), reinf + QStringLiteral("Schemas/"));
    EXPECT_EQ(ShortText(d.Envio_Resposta), reinf + QStringLiteral("Envio_Resposta/"));
    EXPECT_EQ(ShortText(d.Arq_Quillon), reinf + QStringLiteral("Evento/"));
    EXPECT_EQ(ShortText(d.Logs), reinf + QStringLiteral("Logs/"));
    EXPECT_EQ(ShortText(d.VersaoFiscal), QStringLiteral("2.5.2.9"));
    EXPECT_EQ(ShortText(d.Nr_Insc), QStringLiteral("12345678000195"));
    EXPECT_EQ(DateFromDouble(d.Exercicio), QDate(2026, 12, 1));

    // The raw bytes at the offsets the library reads; what the call leaves
    // zero is zero.
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData() + sizeof ints);
    // The server takes bytes 0 to 60, a length and 60 characters. The database therefore has its
    // length at 61 and its text from 62, and with a width of 255 it ends at 316, which puts the
    // length of the schemas folder at 317.
    EXPECT_EQ(raw[0], 60);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raw + 1), 9), QByteArray("servidor-"));
    EXPECT_EQ(raw[61], 17);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raw + 62), 6), QByteArray("/dados"));
    // The expected length is the folder's size plus the 8 characters of "Schemas/".
    EXPECT_EQ(int(raw[317]), int(reinf.size() + 8));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raw + 1353), 7), QByteArray("2.5.2.9"));
    EXPECT_EQ(raw[1368], 14);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raw + 1369), 14), QByteArray("12345678000195"));
    double exercicio = 0;
    std::memcpy(&exercicio, raw + 1384, sizeof exercicio);
    // The date travels as days since 30 December 1899. 1 January 2026 is day 46023, and 1 December
    // comes 334 days later, giving 46357.
    EXPECT_EQ(exercicio, 46357.0);
    EXPECT_EQ(raw[1341], 0);  // VersaoFolha
    int32_t kind = -1;
    std::memcpy(&kind, raw + 1364, sizeof kind);
    EXPECT_EQ(kind, 0);  // Tp_Insc
    EXPECT_EQ(raw[1392], 0);  // Decimo13
}

// sampleContext leaves both modes off, and then the path in the database setting is used. Hosted
// mode takes the client's own database, and several aliases take the host path. The first flag is
// cleared before the second is set, so each is seen alone.
TEST_F(LibraryStandIn, EventsLibraryDatabaseFollowsTheConnectionMode)
{
    LaunchContext c = sampleContext(root);
    c.hostedMode = true;
    c.clientDatabase = QStringLiteral("/clientes/C042/fiscal.fdb");
    EXPECT_EQ(fiscal::records::ShortText(MakeDadosFB(c).Database), c.clientDatabase);
    c.hostedMode = false;
    c.multiAlias = true;
    EXPECT_EQ(fiscal::records::ShortText(MakeDadosFB(c).Database), c.hostPath);
}

TEST_F(LibraryStandIn, ContributionsLibraryGetsItsRecord)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENNICK_STUB), FennickLibraryPath(root)));
    LaunchContext c = sampleContext(root);
    ASSERT_TRUE(ShowSpedContribuicoes(c));
    const QByteArray bytes = readAll(out);
    // This call passes two integers before its record, company and branch, where the events
    // library gets five.
    ASSERT_EQ(bytes.size(), qsizetype(2 * sizeof(int32_t) + sizeof(TDadosSPED)));
    int32_t ints[2];
    std::memcpy(ints, bytes.constData(), sizeof ints);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[1], 3);
    TDadosSPED d;
    std::memcpy(&d, bytes.constData() + sizeof ints, sizeof d);
    // The server and the database go padded with blanks to their widths.
    EXPECT_EQ(d.Server[0], 60);
    // Unlike the events record, the length byte here gives the full width, and the blanks are part
    // of the text. "dbhost" is therefore followed by 54 blanks, and a comparison with the bare
    // name would fail.
    EXPECT_EQ(fiscal::records::ShortText(d.Server), QStringLiteral("dbhost").leftJustified(60));
    EXPECT_EQ(d.Database[0], 255);
    EXPECT_EQ(fiscal::records::ShortText(d.Database), QStringLiteral("/srv/dados/fiscal.fdb").leftJustified(255));
    EXPECT_EQ(d.Layout[0], 0);
    EXPECT_EQ(fiscal::records::ShortText(d.Nr_Insc), QStringLiteral("12345678000195"));
    EXPECT_EQ(fiscal::records::ShortText(d.DataTexto), QStringLiteral("01/12/2026"));
    EXPECT_EQ(DateFromDouble(d.Exercicio), QDate(2026, 12, 1));
    EXPECT_EQ(d.TipoSped, tpSpedPisCofis);
    // The raw bytes at the offsets the library reads.
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData() + sizeof ints);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raw + 1), 6), QByteArray("dbhost"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raw + 62), 6), QByteArray("/srv/d"));
    double exercicio = 0;
    // The double fills bytes 336 to 343 of the record and holds the same day number as in the
    // events record.
    std::memcpy(&exercicio, raw + 336, sizeof exercicio);
    EXPECT_EQ(exercicio, 46357.0);
    EXPECT_EQ(raw[355], tpSpedPisCofis);
}

TEST(ContributionsRecord, TextsAreWindows1252AndCutToTheirWidth)
{
    LaunchContext c;
    // The fixed part has 18 characters, so with 300 more the path is 318 long and is cut to 255.
    // The "ó" is character 13 from zero, one further on after the length byte.
    c.hostPath = QStringLiteral("/dados/escritório/") + QString(300, QLatin1Char('x'));
    c.branchTaxNumber = QStringLiteral("123456780001950");
    c.exercise = QDate(2024, 2, 1);
    const TDadosSPED d = MakeDadosSPED(c);
    EXPECT_EQ(d.Database[0], 255);
    EXPECT_EQ(d.Database[1 + 13], 0xF3);  // "ó" in Windows-1252
    EXPECT_EQ(fiscal::records::ShortText(d.Database).left(18), QStringLiteral("/dados/escritório/"));
    EXPECT_EQ(fiscal::records::ShortText(d.Nr_Insc), QStringLiteral("12345678000195"));
    // No host name was set, and an empty name is still padded to 60 blanks.
    EXPECT_EQ(fiscal::records::ShortText(d.Server), QString(60, QLatin1Char(' ')));
}

TEST_F(LibraryStandIn, MissingLibraryDoesNothingAndMissingExportStopsSilently)
{
    const LaunchContext c = sampleContext(root);
    EXPECT_FALSE(ShowEfdReinf(c));
    EXPECT_FALSE(ShowSpedContribuicoes(c));
    // A library without the export: the contributions stand-in in the events library's place.
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENNICK_STUB), QuillonLibraryPath(root)));
    EXPECT_THROW(ShowEfdReinf(c), SilentAbort);
    EXPECT_FALSE(QFile::exists(out));
}

TEST(Importer, StandInReceivesItsArgumentsInOrder)
{
    const QString root = fiscal::test::tempDir();
    QDir().mkpath(root + QStringLiteral("/Dll"));
    const QString program = TrindleProgramPath(root);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ARGS_STUB), program));
    // The file must be executable by its owner to be started, so the right is added to those the
    // copy already has.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    const LaunchContext c = sampleContext(root);
    ASSERT_TRUE(StartTrindle(c));

    const QString written = program + QStringLiteral(".args");
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(written) && clock.elapsed() < 15000) QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(written));
    // The last line ends in a newline, which would leave an empty piece at the end of the split.
    const QStringList lines = QString::fromUtf8(readAll(written)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The server arrives whole, as the 60-character limit belongs to the records and not to the
    // command line. The last argument contains a blank and must still arrive as one, with the
    // client code appended to the folder.
    EXPECT_EQ(lines, (QStringList{c.server, QStringLiteral("/dados/fiscal.fdb"), QStringLiteral("7"),
                                  QStringLiteral("3"),
                                  QStringLiteral("/home/escritorio/arquivos magnéticos/C042")}));
}

TEST(Importer, NfeImporterGetsServerPathAndCompany)
{
    const QString root = fiscal::test::tempDir();
    QString program;
    QStringList arguments;
    QString folder;
    // The starter is passed in and only notes what it is given, so nothing is run and no program
    // file is needed. Its true result is what the launcher hands back.
    const bool started = StartPelmora(sampleContext(root), [&](const QString& p, const QStringList& a, const QString& f) {
        program = p;
        arguments = a;
        folder = f;
        return true;
    });
    EXPECT_TRUE(started);
    EXPECT_EQ(program, root + QStringLiteral("/Dll/ZoltuPelmora"));
    EXPECT_EQ(folder, root + QStringLiteral("/Dll"));
    EXPECT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments.value(1), QStringLiteral("/dados/fiscal.fdb"));
    EXPECT_EQ(arguments.value(2), QStringLiteral("7"));
}

TEST(ReinfFolders, CreatedOnlyWhenTheFolderIsMissing)
{
    const QString root = fiscal::test::tempDir();
    CreateReinfFolders(root);
    const QString reinf = root + QStringLiteral("/ZoltuFiscal/EFD-Reinf/");
    for (const char* sub : {"Schemas", "Envio_Resposta", "Evento", "Logs", "Schemas/Reinf"})
        EXPECT_TRUE(QDir(reinf + QLatin1String(sub)).exists()) << sub;
    ASSERT_TRUE(QDir(reinf + QStringLiteral("Logs")).removeRecursively());
    // The rest of the tree still exists, so the second call leaves the removed "Logs" missing. The
    // check is therefore not made folder by folder.
    CreateReinfFolders(root);
    EXPECT_FALSE(QDir(reinf + QStringLiteral("Logs")).exists());
}

// Starts each test from a table holding one known old row, so that a replaced table and an
// untouched one are easy to tell apart.
class IncomeNatures : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.open(fiscal::test::schemaDatabase());
        connection.execute(QStringLiteral("DELETE FROM NATREND"));
        connection.execute(QStringLiteral("INSERT INTO NATREND (ID_NATREND, NATREND, TRIBUTO) VALUES (1, 'antiga', 'IR')"));
    }
    // Reads the table in order of its number, joining text and tax with a bar, so tests can
    // compare rows by position.
    std::vector<std::pair<int, QString>> table()
    {
        std::vector<std::pair<int, QString>> out;
        for (const auto& row : connection.selectAll(QStringLiteral("SELECT ID_NATREND, NATREND, TRIBUTO FROM NATREND ORDER BY 1")))
            out.emplace_back(int(row.at(0).toInt()), row.at(1).toString() + QLatin1Char('|') + row.at(2).toString());
        return out;
    }
    fiscal::db::Connection connection;
};

// The old row has number 1, and so has the first new one: finding the new text there, and four
// rows in total, shows that the old row was replaced and not kept alongside.
TEST_F(IncomeNatures, RefreshReplacesTheTableFromTheFile)
{
    const auto rows = ReadIncomeNatures(fiscal::test::testDataPath(QStringLiteral("desktop/core/fiscalwin/natureza_rendimentos.csv")));
    EXPECT_EQ(RefreshIncomeNatures(connection, rows), 4);
    const auto got = table();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::make_pair(1, QStringLiteral("10001 - Rendimento decorrente de decisão da Justiça Federal|IR")));
    // The semicolon separates the fields of the file, so this row checks that one inside a quoted
    // text stays in the text.
    EXPECT_EQ(got[3], std::make_pair(4, QStringLiteral("20001 - Rendimento; com ponto e vírgula|PP")));
}

// The published table the installation lays out: the refresh gives the rows
// a new database was seeded with, quoted texts unquoted.
TEST(IncomeNatureTable, RefreshFromThePublishedTableKeepsTheSeededRows)
{
    fiscal::db::Connection connection;
    connection.open(fiscal::test::schemaDatabase());
    auto table = [&connection] {
        QStringList out;
        for (const auto& row : connection.selectAll(QStringLiteral("SELECT ID_NATREND, NATREND, TRIBUTO FROM NATREND ORDER BY 1")))
            out << row.at(0).toString() + QLatin1Char('|') + row.at(1).toString() + QLatin1Char('|') + row.at(2).toString();
        return out;
    };
    // The rows are noted before the refresh, as the refresh overwrites them. Checking for 234
    // keeps the final comparison from passing on two empty lists.
    const QStringList seeded = table();
    ASSERT_EQ(seeded.size(), 234);
    const auto rows = ReadIncomeNatures(fiscal::test::referenceDataPath(QStringLiteral("natureza_rendimentos.csv")));
    ASSERT_EQ(rows.size(), 234u);
    // This row has both commas and inner quotation marks. The outer quotes must go, while those
    // around 17017 stay.
    const auto quoted = std::find_if(rows.begin(), rows.end(), [](const IncomeNature& n) { return n.id == 17006; });
    ASSERT_NE(quoted, rows.end());
    EXPECT_EQ(quoted->text, QStringLiteral("Transporte de cargas, exceto os relacionados na natureza de rendimento \"17017\""));
    EXPECT_EQ(quoted->tax, QStringLiteral("IR, CSLL, COFINS, PP, Agreg"));
    EXPECT_EQ(RefreshIncomeNatures(connection, rows), 234);
    EXPECT_EQ(table(), seeded);
}

// The third row repeats number 10 and is refused after two rows were accepted. Finding the old row
// alone afterwards shows that the deletion and the first two insertions were undone together.
TEST_F(IncomeNatures, AFailingRowLeavesTheTableAsItWas)
{
    const std::vector<IncomeNature> rows{{10, QStringLiteral("a"), QStringLiteral("IR")},
                                         {11, QStringLiteral("b"), QStringLiteral("CSLL")},
                                         {10, QStringLiteral("repetida"), QStringLiteral("PP")}};
    EXPECT_THROW(RefreshIncomeNatures(connection, rows), fiscal::db::Error);
    const auto got = table();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(1, QStringLiteral("antiga|IR")));
}

TEST(IncomeNatureFile, MissingFileAndMalformedLinesAreRefused)
{
    const QString dir = fiscal::test::tempDir();
    EXPECT_THROW(ReadIncomeNatures(dir + QStringLiteral("/none.csv")), std::runtime_error);
    // The cases are a line with two fields, a number that is not one, an empty text, and a tax
    // list of 33 characters. In the second a good line follows the bad one, so a bad line refuses
    // the file and is not skipped.
    for (const char* text : {"1;texto\n", "x;texto;IR\n2;b;IR\n", "1;;IR\n", "1;texto;IR, CSLL, COFINS, PP, AGREGADO, X\n"}) {
        QFile f(dir + QStringLiteral("/bad.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("ID_NATREND;NATREND;TRIBUTO\n") + text);
        // Closing flushes the buffered text, so that the reader opening the same file finds it
        // complete.
        f.close();
        EXPECT_THROW(ReadIncomeNatures(f.fileName()), std::runtime_error) << text;
    }
}

}  // namespace
