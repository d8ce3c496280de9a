// The records 60M, 60A and 61 on rows made by hand: the observation's
// tags, the fields of each record, their place and counts in the file, the
// state filter, the cancel and the refusals, with no database.
#include "sintegra/sintegra_layout.h"
#include "sintegra_generator/sintegra_composer.h"
#include "sintegra_generator/sintegra_consumer.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fiscal;
using namespace fiscal::sintegra;
using fiscal::test::money;

namespace {

// The period the writers are run on. The state is left as SintegraOptions sets it; the filter test
// fills it in itself.
SintegraOptions march()
{
    SintegraOptions o;
    o.first = QDate(2024, 3, 1);
    o.last = QDate(2024, 3, 31);
    return o;
}

// The register-day of the example: receipts 100 to 250 on the 15th, 500.00,
// no register, the reduction's figures and one 17 % rate of base 400.00.
CashRegisterRow exampleDay()
{
    CashRegisterRow r;
    r.posting = 10;
    r.first = 100;
    r.last = 250;
    r.species = "ECF";
    r.date = QDate(2024, 3, 15);
    r.total = money("500");
    r.state = "BA";
    // Amounts typed without separators are hundredths: DESC=150 is 1.50, CANC=1000 is 10.00 and
    // GT=12345678 is 123456.78. Z= is a plain number, here 42.
    r.observation = "DESC=150 CANC=1000 GT=12345678 Z=0042";
    // The figures go by position: rate, base, tax, then the two amounts without tax that end in
    // the records 60A of codes N and I.
    r.rates = {CashRegisterRate{money("17"), money("400"), money("68"), {}, {}}};
    return r;
}

// Invoice D 1 to 50 of the 20th, 300.00, one ICMS line.
ConsumerDocumentRow seriesD(const char* rate, const char* base)
{
    ConsumerDocumentRow d;
    d.posting = 20;
    d.first = 1;
    d.last = 50;
    d.species = "NF";
    d.series = "D";
    d.date = QDate(2024, 3, 20);
    d.total = money("300");
    d.state = "BA";
    // writeRecords61 passes over a row of another tax, so a test that wants a row skipped changes
    // this field.
    d.taxKind = kTaxIcms;
    d.rate = money(rate);
    d.base = money(base);
    // The tax follows from the two arguments, so a row cannot contradict itself: 17 % of 100.00
    // gives the 17.00 expected in the record 61.
    d.tax = Currency::percentOf(d.base, d.rate);
    return d;
}

// An output kept in memory in place of the file. types and lines grow together, so the same index
// in both is the same record, and checkCancel can be told to stop the run at a chosen call.
struct Lines : SintegraOutput {
    void write(const QString& type, const QString& line) override
    {
        types << type;
        lines << line;
    }
    void checkCancel() override
    {
        // Counted before the comparison, so cancelAt = 1 throws on the very first call.
        ++checks;
        if (cancelAt == checks) throw SintegraCancelled();
    }
    QStringList types, lines;
    int checks = 0;
    // checks starts from 1 at the first call, so -1 is never reached and the run is not cancelled.
    int cancelAt = -1;
};

// Columns counted from 1 with both ends included, as a record layout numbers them, while mid()
// takes an index from 0 and a length: cols(l, 12, 31) is l.mid(11, 20).
QString cols(const QString& line, int first, int last) { return line.mid(first - 1, last - first + 1); }

// Passes when run throws a SintegraFieldError whose message contains part. A return without a
// throw reaches ADD_FAILURE, and an exception of another type leaves the function and fails the
// test in GoogleTest.
void expectRefusal(const std::function<void()>& run, const QString& part)
{
    try {
        run();
        ADD_FAILURE() << "no refusal";
    } catch (const SintegraFieldError& e) {
        EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString();
    }
}

}  // namespace

TEST(SintegraConsumer, TheExampleDayWritesItsRecordsInOrderAndRecord90CountsThem)
{
    SintegraSource s;
    s.branch = {{"FL_CGC", "12345678000195"}, {"FL_INSCRICAOESTADUAL", "067012345"}};
    s.consumer.cashRegister.push_back(exampleDay());
    ConsumerRecordsWriter writer(s.consumer);
    SintegraComposer c(s, march());
    // The composer is handed the writer's address, so the writer and the source it was built on
    // have to outlive compose().
    c.consumerRecords = &writer;
    const QStringList lines = c.compose();
    // Two records before the 60s, one 60M, three 60A and the closing record 90. The ASSERT guards
    // the fixed indexes below.
    ASSERT_EQ(lines.size(), 7);
    // The sale is 511.50, not the 500.00 of the row: the discount of 1.50 and the cancellations of
    // 10.00 are added back. Without a register the serial is twenty zeros and the order number
    // 001. The 89 columns filled and the 37 blanks make 126.
    EXPECT_EQ(lines[2], "60M20240315000000000000000000000012D00010000025000004200000000000000511500000000012345678" +
                            QString(37, ' '));
    // The code is the rate in hundredths, 17 % as 1700, followed by the base of 400.00 in twelve
    // digits. The rate's record comes before those of DESC and CANC.
    EXPECT_EQ(lines[3], "60A20240315000000000000000000001700000000040000" + QString(79, ' '));
    EXPECT_EQ(lines[4], "60A2024031500000000000000000000DESC000000000150" + QString(79, ' '));
    EXPECT_EQ(lines[5], "60A2024031500000000000000000000CANC000000001000" + QString(79, ' '));
    // Record 90 holds a type and an eight-digit count for the 60s, 60M and 60A together, then 99
    // with the count of the whole file, itself included.
    EXPECT_EQ(cols(lines[6], 31, 50), "6000000004" "9900000007");
    for (const QString& l : lines) EXPECT_EQ(l.size(), 126) << l.toStdString();
}

TEST(SintegraConsumer, ObservationCases)
{
    // The amounts are written as money() reads them, in units and not in the hundredths of the
    // tags: GT=5 is expected as 0.05.
    struct Case {
        const char* observation;
        const char* grandTotal;
        const char* cancellations;
        const char* discounts;
        const char* serviceTax;
        int counter;
    } cases[] = {
        {"DESC=150 CANC=1000 GT=12345678 Z=0042", "123456.78", "10", "1.5", "0", 42},
        {"DESC=150 CANC=1000 ISS=250 GT=12345678 Z=0042", "123456.78", "10", "1.5", "2.5", 42},
        {"GT=12345678 Z=0042", "123456.78", "0", "0", "0", 42},
        {"gt=5 z=7", "0.05", "0", "0", "0", 7},
        {"GT=12345678", "123456.78", "0", "0", "0", 0},
        {"GT=99 Z=", "0.99", "0", "0", "0", 0},
        {"ISS=1 GT=100 Z=1", "1", "0", "0", "0.01", 1},
        // a tag of value zero keeps its own digits: the discount stays 1.50
        {"DESC=150 CANC=0 GT=100 Z=3", "1", "0", "1.5", "0", 3},
        // the tags in another order
        {"Z=0009 GT=1.234,56 CANC=10", "1234.56", "0.1", "0", "0", 9},
        // the counter is the five characters after "Z=": a note may follow
        {"GT=12345678 Z=0042 CAIXA 2", "123456.78", "0", "0", "0", 42},
        {"GT=100 Z=1234567", "1", "0", "0", "0", 12345},
        {"GT=100 Z=X", "1", "0", "0", "0", 0},
        {"", "0", "0", "0", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.observation);
        // The second argument names the document in a refusal; these cases are accepted, so its
        // text does not matter here.
        const CashRegisterTotals t = parseCashRegisterObservation(c.observation, "ECF 1");
        EXPECT_EQ(t.grandTotal, money(c.grandTotal));
        EXPECT_EQ(t.cancellations, money(c.cancellations));
        EXPECT_EQ(t.discounts, money(c.discounts));
        EXPECT_EQ(t.serviceTax, money(c.serviceTax));
        // A counter that is missing or is not a number gives 0 and no refusal, unlike the amounts.
        // Of Z=1234567 the first five characters count, 12345.
        EXPECT_EQ(t.reductionCounter, c.counter);
    }
    // An amount tag that is present must carry a number: an empty value, letters, a tag without
    // its equals sign and a grand total of 17 digits, one more than its columns in the 60M, are
    // refused instead of read as zero.
    for (const char* bad : {"GT= Z=0042", "DESC= GT=100 Z=1", "CANC=X GT=100", "ISS GT=100", "GT=12345678901234567 Z=1"}) {
        SCOPED_TRACE(bad);
        // The message names the document and quotes the whole observation, so the user can find
        // the posting and see the text that was typed.
        expectRefusal([bad] { parseCashRegisterObservation(bad, "ECF 100 a 250 de 15/03/2024"); },
                      QStringLiteral("documento ECF 100 a 250 de 15/03/2024: a observação \"") + bad + "\"");
    }
}

TEST(SintegraConsumer, TheRegisterTheModelAndTheColumnsWithoutTotals)
{
    CashRegisterRow r = exampleDay();
    // An empty observation is accepted: the day still gives its 60M and the 60A of its rate.
    r.observation.clear();
    r.orderNumber = "1";
    r.serial = "BEMA123";
    const QStringList lines = cashRegisterRecords(r);
    ASSERT_EQ(lines.size(), 2);  // no DESC nor CANC without the totals
    const QString& m = lines[0];
    // The serial is filled with zeros on the right up to 20 columns, seven characters and thirteen
    // zeros here, while the order number is filled on the left up to three.
    EXPECT_EQ(cols(m, 12, 31), "BEMA1230000000000000");
    EXPECT_EQ(cols(m, 32, 34), "001");
    // Columns 49 to 89 are the counter, three more digits, the sale and the grand total. With no
    // totals the sale is zero too, although the row's total is 500.00.
    EXPECT_EQ(cols(m, 49, 89), "000000" "000" + QString(32, '0'));
    EXPECT_EQ(cols(lines[1], 12, 31), "BEMA1230000000000000");

    r.orderNumber = "12";
    EXPECT_EQ(cols(cashRegisterRecords(r)[0], 32, 34), "012");
    // The model follows the species whatever its letter case: ECF and CF give 2D, PDV gives 2C,
    // and PV, which is none of them, gives 01.
    for (const auto& [species, model] : std::vector<std::pair<QString, QString>>{
             {"ECF", "2D"}, {"CF", "2D"}, {"cf", "2D"}, {"PDV", "2C"}, {"PV", "01"}}) {
        r.species = species;
        EXPECT_EQ(cols(cashRegisterRecords(r)[0], 35, 36), model) << species.toStdString();
    }
}

TEST(SintegraConsumer, TheRatesAddTheirExemptAndOtherAmountsEvenWithoutBase)
{
    CashRegisterRow r = exampleDay();
    r.observation = "ISS=250 GT=1 Z=1";
    r.rates = {CashRegisterRate{{}, {}, {}, money("30"), money("5")},
               CashRegisterRate{money("7"), money("100"), money("7"), money("20"), {}},
               CashRegisterRate{money("17"), money("400"), money("68"), {}, money("1")}};
    const QStringList lines = cashRegisterRecords(r);
    QStringList codes;
    // mid(1) leaves out the 60M. Each 60A is reduced to its code and amount, so one comparison
    // checks the values and also the order: rates, N, I, ISS.
    for (const QString& l : lines.mid(1)) codes << cols(l, 32, 35) + ":" + cols(l, 36, 47);
    EXPECT_EQ(codes, QStringList({"0700:000000010000", "1700:000000040000", "N   :000000005000",
                                  "I   :000000000600", "ISS :000000000250"}));
    EXPECT_EQ(cols(lines[0], 58, 73), "0000000000050250");  // 500.00 + ISS 2.50
}

TEST(SintegraConsumer, TheRecords61OfSeriesDTicketsAndCfe)
{
    ConsumerSource s;
    // Two rates of one invoice make two records 61, and each repeats the invoice's total of 300.00
    // beside its own base.
    s.seriesD = {seriesD("17", "100"), seriesD("12", "200")};
    ConsumerDocumentRow ipi = seriesD("10", "300");
    ipi.taxKind = kTaxIpi;
    s.seriesD.push_back(ipi);
    ConsumerDocumentRow ticket = seriesD("12", "80");
    // The species chooses the model in columns 39 and 40: NF is written as 02, BPR as 13 and CFe
    // as 65.
    ticket.species = "BPR";
    ticket.first = ticket.last = 123456789;
    s.seriesD.push_back(ticket);
    ConsumerDocumentRow cfe = seriesD("0", "0");
    cfe.species = "CFe";
    cfe.series.clear();
    cfe.first = cfe.last = 5001;
    // The record's total column shows this 80.00 and not the 300.00 that seriesD() left in the
    // row's total.
    cfe.other = money("80");
    s.cfe.push_back(cfe);

    Lines out;
    ConsumerRecordsWriter(s).writeRecords61(march(), out);
    ASSERT_EQ(out.lines.size(), 4);  // not the IPI line
    EXPECT_EQ(out.types, QStringList({"61", "61", "61", "61"}));
    // Field by field: type, 28 blanks, date, model, series in three and two columns, first and
    // last number, total, base, tax in twelve digits, two amounts, rate and a closing blank. The
    // tests below cut their columns from this layout.
    EXPECT_EQ(out.lines[0], "61" + QString(28, ' ') + "20240320" "02" "D  " "1 " "000001" "000050" "0000000030000"
                                "0000000010000" "000000001700" "0000000000000" "0000000000000" "1700" " ");
    EXPECT_EQ(cols(out.lines[1], 58, 70), "0000000030000");
    EXPECT_EQ(cols(out.lines[1], 71, 83), "0000000020000");
    EXPECT_EQ(cols(out.lines[1], 122, 125), "1200");
    EXPECT_EQ(cols(out.lines[2], 39, 57), "13D  1 345678345678");
    EXPECT_EQ(cols(out.lines[3], 39, 70), "65" "     " "005001" "005001" "0000000008000");
    for (const QString& l : out.lines) EXPECT_EQ(l.size(), 126);
}

TEST(SintegraConsumer, TheStateFilterAndACancelAtEveryRow)
{
    ConsumerSource s;
    CashRegisterRow other = exampleDay();
    // Another posting number keeps this row from being a second totals line of posting 10, which
    // would be refused.
    other.posting = 11;
    other.state = "SP";
    s.cashRegister = {exampleDay(), other};
    ConsumerDocumentRow d = seriesD("17", "100");
    d.state = "SP";
    s.seriesD = {d};
    SintegraOptions o = march();
    o.state = "BA";
    Lines out;
    ConsumerRecordsWriter writer(s);
    // Both calls write to the same output, so the counts below are those of the two together.
    writer.writeRecords60(o, out);
    writer.writeRecords61(o, out);
    EXPECT_EQ(out.lines.size(), 4);  // the day of BA only
    EXPECT_EQ(out.checks, 3);        // a turn for every row, skipped or not

    Lines cancelled;
    // The second turn comes before the second row is written: the four records of the first day
    // are already out, and nothing follows them.
    cancelled.cancelAt = 2;
    EXPECT_THROW(ConsumerRecordsWriter(s).writeRecords60(march(), cancelled), SintegraCancelled);
    EXPECT_EQ(cancelled.lines.size(), 4);
}

TEST(SintegraConsumer, BadInputStopsTheRunNamingThePosting)
{
    const QString name = "ECF 100 a 250 de 15/03/2024";
    // change spoils one good row and part is the text its refusal has to contain.
    struct Bad {
        std::function<void(CashRegisterRow&)> change;
        QString part;
    };
    // The limits are the widths of the columns. 1000000 has seven digits for six; a base of
    // 10000000000.00 is 13 digits in hundredths for twelve; an order number has three columns and
    // must be digits. In the first case the document's own name changes with the number.
    const std::vector<Bad> cases = {
        {[](CashRegisterRow& r) { r.last = 1000000; }, "campo COOFinal, documento ECF 100 a 1000000 de 15/03/2024"},
        {[](CashRegisterRow& r) { r.observation = "GT=1 Z=1"; r.rates[0].base = money("10000000000"); },
         "campo ValorAcumulado, documento " + name},
        {[](CashRegisterRow& r) { r.orderNumber = "1234"; }, "campo NumeroOrdem, documento " + name},
        {[](CashRegisterRow& r) { r.orderNumber = "A1"; }, "campo NumeroOrdem, documento " + name},
        {[](CashRegisterRow& r) { r.observation = "DESC= GT=1 Z=1"; }, "documento " + name + ": a observação"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.part.toStdString());
        ConsumerSource s;
        s.cashRegister = {exampleDay()};
        b.change(s.cashRegister[0]);
        Lines out;
        expectRefusal([&] { ConsumerRecordsWriter(s).writeRecords60(march(), out); }, b.part);
    }
    // Two "GT=" lines of one posting would be two 60M of one register and day.
    ConsumerSource s;
    // Same posting, register and day as the first row, with another grand total and counter, so
    // neither line could be preferred.
    CashRegisterRow second = exampleDay();
    second.observation = "GT=12345999 Z=0043";
    s.cashRegister = {exampleDay(), second};
    Lines out;
    expectRefusal([&] { ConsumerRecordsWriter(s).writeRecords60(march(), out); },
                  "Registro 60, documento " + name + ": mais de uma linha do lançamento traz \"GT=\"");
    ConsumerSource d;
    ConsumerDocumentRow wide = seriesD("17", "100");
    // In hundredths this is 14 digits, one more than the 13 columns of the total. The refusal of a
    // record 61 also names the series.
    wide.total = money("100000000000");
    d.seriesD = {wide};
    expectRefusal([&] { ConsumerRecordsWriter(d).writeRecords61(march(), out); },
                  "campo ValorTotal, documento NF 1 a 50 de 20/03/2024 série D");
}
