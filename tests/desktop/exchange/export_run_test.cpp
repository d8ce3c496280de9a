// The export file for the accounting system over the shared fiscal seed with
// March 2026 posted and assessed (tests/data/exchange/export/marco.sql).
#include "exchange/export_run.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "writer/declaration_writer.h"

#include "import_seed.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace fiscal::exchange {
namespace {

// A file that can't be opened gives a marker text instead of an empty result, so a comparison can
// tell a missing file from an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives each test a seeded database with March 2026 posted and assessed for two branches. The
// order in SetUp matters: the postings come first, then the accumulators computed from them, then
// the assessment results, with a commit after each script.
class ExportRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = test::seed::kCompany;
        control.branch = test::seed::kBranch;
        control.year = 2026;
        control.month = 3;
        control.user = 2;
        data.TarvelServer().connection().open(test::seededFiscalDatabase(QStringLiteral("exportacao.fdb")));
        test::runFixture(db(), QStringLiteral("exchange/export/marco.sql"));
        db().commitIfActive();
        fm.RefreshCache(0);
        fm.LoadCurrentRegime();
        // The month's accumulators, then its results, as the assessment
        // leaves them.
        for (int branch : {1, 2}) fm.CalculaApuracao(test::seed::kCompany, branch, QDate(2026, 3, 1));
        test::runFixture(db(), QStringLiteral("exchange/export/marco_apuracao.sql"));
        // Committed so that no transaction of the setup is still open when a test starts. Two
        // tests check that the run leaves none behind, which would mean nothing otherwise.
        db().commitIfActive();
        target = QDir(test::tempDir()).filePath(QStringLiteral("Fiscal.exp"));
        // A file left here by an earlier test would break the checks that a cancelled run leaves
        // nothing at this path.
        QFile::remove(target);
    }

    db::Connection& db() { return data.database(); }

    // The tests share these choices and switch off what they don't need. The check boxes are not
    // set here, so they keep the defaults of ExportChoices.
    ExportChoices marco() const
    {
        ExportChoices c;
        c.first = QDate(2026, 3, 1);
        c.last = QDate(2026, 3, 31);
        c.workingMonth = QDate(2026, 3, 1);
        c.written = QDate(2026, 4, 6);
        c.branches = {{2, 1, QStringLiteral("COMERCIO EXEMPLO LTDA"), QStringLiteral("1 - EXEMPLO MATRIZ")},
                      {2, 2, QStringLiteral("COMERCIO EXEMPLO LTDA"), QStringLiteral("2 - EXEMPLO LOJA")}};
        return c;
    }

    // Members are constructed in the order they are declared, and each of the next two takes the
    // ones before it, so these three must not be reordered.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    QString target;
};

TEST_F(ExportRunTest, TwoBranchesOfAnAssessedMonthMatchTheGoldenFile)
{
    ExportRun run(fm);
    ASSERT_TRUE(run.Executa(target, marco()));
    test::expectGolden(readAll(target), QStringLiteral("exchange/export/marco.exp"));
    // Only the file is left in the folder; the run's snapshot is over.
    EXPECT_EQ(QDir(test::tempDir()).entryList({QStringLiteral("Fiscal.exp*")}, QDir::Files),
              QStringList{QStringLiteral("Fiscal.exp")});
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(ExportRunTest, AnticipationOfAPurchaseIsLeftOutButNotOfASale)
{
    // Linhas returns the lines without writing a file, so the records can be inspected directly.
    const QStringList lines = ExportRun(fm).Linhas(marco());
    int purchases = 0, sales = 0;
    for (const QString& l : lines) {
        // Offset 129 holds the two digits of the tax kind. The branch is at offset 8, after two
        // characters of record type, one of flag and five of company.
        const QString kind = l.mid(129, 2);
        if (l.startsWith(u"01")) {
            ++purchases;
            EXPECT_NE(kind, QStringLiteral("13")) << l.toStdString();
        }
        if (l.startsWith(u"02") && l.mid(8, 5) == u"00001") {
            ++sales;
        }
    }
    // The count also shows that the loop did meet a purchase. Without one, the check on kind 13
    // would pass without having looked at anything.
    EXPECT_EQ(purchases, 1);
    EXPECT_EQ(sales, 2);  // ICMS and the anticipation of the sale
}

TEST_F(ExportRunTest, EveryBoxUncheckedGivesHeaderAndBranchRecordsOnly)
{
    ExportChoices c = marco();
    c.comprasVendas = c.servicos = c.servicosTomados = c.apuracao = false;
    const QStringList lines = ExportRun(fm).Linhas(c);
    ASSERT_EQ(lines.size(), 3);
    // The header starts with the date it was written, so its record type stands at offset 8 and
    // not at the start of the line as in the branch records.
    EXPECT_EQ(lines[0].mid(8, 2), QStringLiteral("00"));
    // Record type 00, company 00002 and branch 00001, followed at once by the company name.
    EXPECT_TRUE(lines[1].startsWith(u"000000200001COMERCIO EXEMPLO LTDA"));
    EXPECT_TRUE(lines[2].startsWith(u"000000200002COMERCIO EXEMPLO LTDA"));
}

TEST_F(ExportRunTest, AMonthNotAssessedStopsAndLeavesThePreviousFile)
{
    // Only branch 2 loses its assessed state, which shows that one branch is enough to stop the
    // export of both.
    db().execute(QStringLiteral("update SITUACAO_APURACAO set ST_APURADO = '0' where ID_FILIAL = 2"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("arquivo anterior\r\n");
    old.close();

    try {
        ExportRun(fm).Executa(target, marco());
        FAIL() << "the export went on";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O mês 03 deve estar apurado !"));
    }
    EXPECT_EQ(readAll(target), QByteArray("arquivo anterior\r\n"));
    // The pattern also matches names that begin with the target's, so a partly written file left
    // beside it would raise the count.
    EXPECT_EQ(QDir(test::tempDir()).entryList({QStringLiteral("Fiscal.exp*")}, QDir::Files).size(), 1);
    EXPECT_FALSE(db().inTransaction());

    // With the assessment unchecked the month needs no state.
    ExportChoices c = marco();
    c.apuracao = false;
    EXPECT_TRUE(ExportRun(fm).Executa(target, c));
}

TEST_F(ExportRunTest, ACancelLeavesNoFile)
{
    ExportRun run(fm);
    int rows = 0;
    // Returning false cancels the run. The callback agrees to the first row and refuses the
    // second, so a final count of exactly 2 shows that it was not called again after refusing.
    run.onRow = [&](int) { return ++rows < 2; };
    EXPECT_FALSE(run.Executa(target, marco()));
    EXPECT_EQ(rows, 2);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(QDir(test::tempDir()).entryList({QStringLiteral("Fiscal.exp*")}, QDir::Files).isEmpty());
}

TEST_F(ExportRunTest, AnUnwritableFolderNamesTheFile)
{
    // Not even root can create a folder under /proc, so the write fails whichever user runs the
    // test.
    const QString bad = QStringLiteral("/proc/sem-pasta/Fiscal.exp");
    try {
        ExportRun(fm).Executa(bad, marco());
        FAIL() << "nothing refused the file";
    } catch (const declarations::DeclarationFileError& e) {
        EXPECT_TRUE(e.message().contains(bad)) << e.message().toStdString();
    }
}

TEST_F(ExportRunTest, ASalePostedDuringTheRunStaysOutOfIt)
{
    // A second connection to the same database, so that the insert below belongs to another
    // transaction than the one the export reads in.
    db::Connection other;
    other.open(db().coordinates());
    ExportRun run(fm);
    bool posted = false;
    run.onRow = [&](int) {
        // The callback runs for every row, but the sale may be posted only once. The flag is set
        // before the insert, so later rows just let the run go on.
        if (posted) return true;
        posted = true;
        // Another user posts a sale of the month while the purchases are read.
        db::Transaction tx(other);
        tx.start();
        db::Query(tx, QStringLiteral("insert into LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, "
                                     "LA_NOTA_FISCAL_INICIAL, LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, "
                                     "ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO, DT_UPDATE) "
                                     "values (2, 1, 2, 777, 777, 'NF', '1', 3, date '2026-03-11', 10, '0', 2, "
                                     "current_timestamp)"))
            .execute();
        db::Query(tx, QStringLiteral("insert into ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, "
                                     "ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, "
                                     "IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, "
                                     "IT_VALOR_CONTABIL) values (2, 1, 2, '5.102', 5, 10, 17, 1.7, 0, 0, 1, 1, 10)"))
            .execute();
        // The commit is what makes the test meaningful: from here on the sale is visible to any
        // new transaction, and only the snapshot the run already holds keeps it out.
        tx.commit();
        return true;
    };
    ExportChoices c = marco();
    c.apuracao = false;
    ASSERT_TRUE(run.Executa(target, c));
    // Had the callback never run, the sale would be missing from the file for the wrong reason.
    ASSERT_TRUE(posted);
    const QByteArray file = readAll(target);
    EXPECT_FALSE(file.contains("0000000777")) << "the sale posted meanwhile was exported";
    // The next run sees it.
    run.onRow = {};
    // Finding note 777, written with ten digits, in a fresh run shows that the sale does qualify
    // for export and was left out before only because of when it was posted.
    EXPECT_TRUE(ExportRun(fm).Linhas(c).join(u'\n').contains(QStringLiteral("0000000777")));
}

TEST(PeriodoVenceNoMes, QuartersCloseInTheirLastMonthOnly)
{
    // A quarter closes when the month is three times its number: quarter 2 closes in month 6 and
    // not in month 3. Kinds M, D and Q close in the month given whatever the sub-period, and an
    // unknown or empty kind never closes, not even in month 12.
    const struct {
        const char* kind;
        const char* sub;
        int month;
        bool closes;
    } cases[] = {
        {"M", "1", 5, true},  {"D", "2", 7, true},  {"Q", "1", 1, true},  {"T", "1", 3, true},
        {"T", "1", 2, false}, {"T", "2", 3, false}, {"T", "2", 6, true},  {"T", "3", 9, true},
        {"T", "4", 12, true}, {"T", "4", 11, false}, {"A", "1", 12, false}, {"", "1", 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeriodoVenceNoMes(QString::fromLatin1(c.kind), QString::fromLatin1(c.sub), c.month), c.closes)
            << c.kind << c.sub << " " << c.month;
}

}  // namespace
}  // namespace fiscal::exchange
