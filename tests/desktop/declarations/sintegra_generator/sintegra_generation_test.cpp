// The Sintegra file of the fixture month read from a real database, with no
// window in the process: the loader's one transaction, the golden file, the
// runs a bad posting stops, and the previous file kept by a failed or
// cancelled run.
#include "sintegra/sintegra_layout.h"
#include "sintegra_generator/sintegra_generation.h"
#include "sintegra_generator/sintegra_loader.h"
#include "sintegra_month.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::sintegra;
using namespace fiscal::sintegra::testing;

namespace {

// The period of the fixture's postings, which the tests below narrow or spoil as they need.
SintegraOptions march()
{
    SintegraOptions o;
    o.first = QDate(2024, 3, 1);
    o.last = QDate(2024, 3, 31);
    return o;
}

}  // namespace

TEST(SintegraFile, TheRowsAreReadInOneTransaction)
{
    Month m;
    // Building the month already ran its scripts on this connection, so the count is taken as a
    // difference.
    const long before = m.db.counters().transactions;
    const SintegraSource s =
        loadSintegra(m.db, SintegraPeriod{kCompany, kBranch, QDate(2024, 3, 1), QDate(2024, 3, 31)});
    // The whole load is one transaction, however many queries it makes. A query moved outside it
    // would raise the difference.
    EXPECT_EQ(m.db.counters().transactions - before, 1);
    EXPECT_EQ(s.branch.value("FL_CGC"), "12345678000195");
    EXPECT_EQ(s.branch.value("MU_DESCRICAO"), "SALVADOR");
    EXPECT_EQ(s.branch.value("EM_NOMERAZAO"), "COMERCIAL SINTEGRA LTDA");
    const auto& entries = s.rows(Movement::Entries, kTaxIcms);
    ASSERT_EQ(entries.size(), 6u);  // April's entry left out
    // Two postings with number 42 on one day stay apart, each whole.
    EXPECT_EQ(entries[0].posting, 1);
    // Told apart by the posting and not by number and date, which are the same in both; merging on
    // those would lose a supplier.
    EXPECT_EQ(entries[1].posting, 2);
    EXPECT_EQ(entries[1].party.state, "SP");
    const auto& exits = s.rows(Movement::Exits, kTaxIcms);
    ASSERT_EQ(exits.size(), 9u);
    const TaxLineRow& ctr = exits[2];
    EXPECT_EQ(ctr.species, "CTR");
    // carried is optional, and the ASSERT stops the test before the lines below dereference an
    // empty one.
    ASSERT_TRUE(ctr.carried.has_value());
    EXPECT_EQ(ctr.carried->cgc, "44555666000103");
    EXPECT_EQ(ctr.carried->state, "SP");
    EXPECT_EQ(ctr.carriedValue, test::money("1500.5"));
    // rows() answers one movement and one tax at a time, so the substitution and IPI lines are not
    // among the ICMS rows counted above.
    EXPECT_EQ(s.rows(Movement::Exits, kTaxSubst).size(), 1u);
    EXPECT_EQ(s.rows(Movement::Entries, kTaxIpi).size(), 1u);

    // The cash-register days: the one without a register nor totals, and
    // register 1's with its rates summed by SP_LIST_REGISTRO_61A.
    const auto& days = s.consumer.cashRegister;
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].posting, 4);
    // The loader already supplies the twenty zeros and the order number 001 of a day without a
    // register.
    EXPECT_EQ(days[0].serial, QString(20, '0'));
    EXPECT_EQ(days[0].orderNumber, "001");
    EXPECT_TRUE(days[0].observation.isEmpty());
    EXPECT_EQ(days[1].posting, 5);
    // A registered serial and order number come as they were typed; the writer of the records 60
    // fills them up to their columns.
    EXPECT_EQ(days[1].serial, "BEMATECH123");
    EXPECT_EQ(days[1].orderNumber, "1");
    EXPECT_EQ(days[1].observation, "DESC=150 CANC=1000 GT=12345678 Z=0042");
    EXPECT_EQ(days[1].state, "BA");
    ASSERT_EQ(days[1].rates.size(), 2u);
    EXPECT_EQ(days[1].rates[0].exempt, test::money("100"));
    EXPECT_EQ(days[1].rates[1].base, test::money("400"));
    ASSERT_EQ(s.consumer.seriesD.size(), 2u);
    EXPECT_EQ(s.consumer.seriesD[0].last, 50);
    ASSERT_EQ(s.consumer.cfe.size(), 1u);
    EXPECT_EQ(s.consumer.cfe[0].other, test::money("80"));
}

TEST(SintegraFile, TheFixtureMonthMatchesItsGoldenFile)
{
    Month m;
    SintegraGeneration generation(m.db, kCompany, kBranch, march());
    const QString target = test::tempDir() + QStringLiteral("/SINTEGRA.TXT");
    QStringList told;
    // Set before write() so that a notice given during the run is caught; this month is expected
    // to give none.
    generation.onBlankColumn = [&told](const QString& t) { told << t; };
    ASSERT_EQ(generation.write(target), SintegraGeneration::Outcome::Written);
    EXPECT_TRUE(told.isEmpty());
    const QByteArray bytes = readAll(target);
    test::expectGolden(bytes, QStringLiteral("desktop/declarations/sintegra_file/march.txt"));
    const QStringList lines = linesOf(bytes);
    // linesOf() drops the empty piece after the last line break, so the two counts agree only if
    // the last record is closed by one as well.
    EXPECT_EQ(bytes.count("\r\n"), lines.size());
    int fortyTwo = 0;
    QStringList cnpjs;
    for (const QString& l : lines) {
        EXPECT_EQ(l.size(), 126) << l.toStdString();
        // In a record 50 the number is in columns 46 to 51 and the CNPJ in columns 3 to 16; mid()
        // counts them from 0.
        if (l.startsWith("50") && l.mid(45, 6) == "000042") {
            ++fortyTwo;
            cnpjs << l.mid(2, 14);
        }
    }
    // Two suppliers' invoices 42 of the same day are two records 50.
    EXPECT_EQ(fortyTwo, 2);
    EXPECT_EQ(cnpjs, QStringList({"12345678000195", "22333444000190"}));
    // After the records 53 the two register-days, then the invoice D's two
    // rates and the CF-e; record 90 counts them.
    QStringList types;
    // The 60s keep their third character, so that 60M and 60A can be told apart in the sequence.
    for (const QString& l : lines) types << (l.startsWith("60") ? l.left(3) : l.left(2));
    // The search finds the first 53 and the next line must be a 60M, which holds because the month
    // has a single 53. The eleven types are seven 60s, three 61s and the 70 that comes after them.
    EXPECT_EQ(types.mid(types.indexOf("53") + 1, 11),
              QStringList({"60M", "60A", "60M", "60A", "60A", "60A", "60A", "61", "61", "61", "70"}));
    // The serial is filled with zeros to 20 columns and the order number 1 to 001. The sale is
    // 511.50 and the grand total 123456.78.
    EXPECT_TRUE(lines.contains("60M20240315BEMATECH123000000000" "001" "2D" "000100" "000250" "000042" "000"
                               "0000000000051150" "0000000012345678" + QString(37, ' ')));
    EXPECT_TRUE(lines.last().contains("6000000007" "6100000003"));
}

TEST(SintegraFile, TwoTotalsLinesOfOneRegisterDayStopTheRun)
{
    Month m;
    // Puts a second GT= on posting 5, in the line of its exempt amount, beside the one the fixture
    // already has.
    m.db.execute(QStringLiteral(
        "UPDATE ITEM_LANCAMENTO_SAIDA SET IT_OBSERVACAO = 'GT=12345999 Z=0043' WHERE ID_EMPRESA = 72 AND "
        "ID_LANCAMENTO = 5 AND IT_VALOR_ISENTAS = 100"));
    const QString target = test::tempDir() + QStringLiteral("/SINTEGRA.TXT");
    writeOld(target);
    try {
        SintegraGeneration(m.db, kCompany, kBranch, march()).write(target);
        ADD_FAILURE() << "no refusal";
    } catch (const SintegraFieldError& e) {
        EXPECT_TRUE(e.message().contains("ECF 100 a 250 de 15/03/2024")) << e.message().toStdString();
    }
    // The refusal leaves the earlier file byte for byte as it was.
    EXPECT_EQ(readAll(target), "ARQUIVO ANTERIOR\r\n");
}

TEST(SintegraFile, AMonthWithoutPostingsIsThreeRecords)
{
    // Only the branch is loaded, so the header and the closing record have their data and there is
    // nothing between them.
    Month m(false);
    const QString target = test::tempDir() + QStringLiteral("/vazio.txt");
    ASSERT_EQ(SintegraGeneration(m.db, kCompany, kBranch, march()).write(target), SintegraGeneration::Outcome::Written);
    const QStringList lines = linesOf(readAll(target));
    ASSERT_EQ(lines.size(), 3);
    // The header closes with the first and last day of the period and three one-digit codes.
    EXPECT_TRUE(lines[0].endsWith("2024030120240331331"));
    // With no other records there is no count by type: 99 and the total of 3 follow the
    // registration directly. The nine digits of the registration are filled with blanks to 14
    // columns, and the line ends in 1 at column 126.
    EXPECT_EQ(lines[2], QStringLiteral("9012345678000195067012345     9900000003") + QString(85, ' ') + "1");
}

TEST(SintegraFile, AFailedOrCancelledRunKeepsThePreviousFile)
{
    Month m;
    const QString target = test::tempDir() + QStringLiteral("/SINTEGRA.TXT");
    writeOld(target);
    {
        SintegraGeneration generation(m.db, kCompany, kBranch, march());
        // Asks to stop at the first question. write() reports this as an outcome and not as an
        // exception, unlike a refused posting.
        generation.cancelRequested = [] { return true; };
        EXPECT_EQ(generation.write(target), SintegraGeneration::Outcome::Cancelled);
    }
    EXPECT_EQ(readAll(target), "ARQUIVO ANTERIOR\r\n");
    // Added after the cancelled run, so that run has no bad posting in it. The sender 999 is not
    // registered, and the message must name the document CTR 78.
    m.addBrokenTransport();
    try {
        SintegraGeneration(m.db, kCompany, kBranch, march()).write(target);
        ADD_FAILURE() << "no refusal";
    } catch (const SintegraFieldError& e) {
        EXPECT_TRUE(e.message().contains("CTR 78")) << e.message().toStdString();
    }
    EXPECT_EQ(readAll(target), "ARQUIVO ANTERIOR\r\n");
    // The pattern also catches a temporary whose name begins with the target's.
    EXPECT_EQ(QDir(test::tempDir()).entryList({"SINTEGRA*"}, QDir::Files), QStringList({"SINTEGRA.TXT"}));  // no temporary left
}

TEST(SintegraFile, APeriodThatIsNoneStopsTheRunBeforeTheFile)
{
    Month m;
    const QString target = test::tempDir() + QStringLiteral("/SINTEGRA.TXT");
    writeOld(target);
    // A missing end and a reversed period have different messages. They are compared whole, since
    // no document is named in them.
    const struct {
        QDate first, last;
        const char* message;
    } cases[] = {
        {QDate(), QDate(2024, 3, 31), "Informe o período do arquivo !"},
        {QDate(2024, 3, 1), QDate(), "Informe o período do arquivo !"},
        {QDate(2024, 3, 2), QDate(2024, 3, 1), "A data inicial do período é maior que a data final !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        SintegraOptions o = march();
        o.first = c.first;
        o.last = c.last;
        try {
            SintegraGeneration(m.db, kCompany, kBranch, o).write(target);
            ADD_FAILURE() << "no refusal";
        } catch (const SintegraFieldError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        // Checked after every case, as the refusal must come before the old file is touched.
        EXPECT_EQ(readAll(target), "ARQUIVO ANTERIOR\r\n");
    }
    // A single day is a period.
    SintegraOptions day = march();
    // The same day at both ends is accepted, which puts the limit at last before first. The header
    // then carries that date twice.
    day.last = day.first;
    EXPECT_EQ(SintegraGeneration(m.db, kCompany, kBranch, day).write(target), SintegraGeneration::Outcome::Written);
    EXPECT_TRUE(linesOf(readAll(target)).first().endsWith("2024030120240301331"));
}
