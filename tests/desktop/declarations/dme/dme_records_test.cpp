// The DME records of one branch as pure functions of its context: a block
// worked out by hand, the figure table the report reads, the "Enviar com
// serviço" and transport rules, the period's dates, the lines by
// municipality (each document once, the state's own codes) and the refusals
// of values that do not fit, none of which shows the company's password.
#include "dme/dme_records.h"

#include "testsupport.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::dme;
using test::money;

namespace {

constexpr int kEntries = 0, kExits = 1;

// Sets the answer to one question put to the accumulators; the key is the whole triple of
// movement, classes and regions. A second call with the same triple replaces the first: the
// refusal test turns the 50.00 of exits "06", region 2, into 250.01 this way.
void acf(DmeContext& c, int movement, const char* classes, unsigned regions, const char* value)
{
    c.figures.acf[DmeAcfKey{movement, QString::fromLatin1(classes), regions}] = money(value);
}

// A small company of Salvador in December 2024 with every figure filled.
DmeContext december()
{
    // withService is not set here. The worked block carries 15.00 and 60.00, the two amounts a run
    // without the services writes as zero, so the default has to count the services.
    DmeContext c;
    c.month = QDate(2024, 12, 1);
    c.branch.company = 73;
    c.branch.branch = 1;
    c.branch.name = QStringLiteral("MICRO TESTE LTDA");
    c.branch.municipality = 2927408;
    c.branch.registration = QStringLiteral("12345678");
    c.branch.activity = QStringLiteral("4711302");
    c.accountant.cpf = QStringLiteral("12345678909");
    c.accountant.name = QStringLiteral("MARIA CONTADORA");
    c.accountant.phone = QStringLiteral("7133334444");
    c.typed.layout = 1;
    c.typed.balance = QDate(2024, 12, 31);
    c.typed.rectifying = c.typed.closing = c.typed.change = QStringLiteral("N");
    c.typed.transport = c.typed.auxiliaryUnit = QStringLiteral("N");
    c.typed.productiveUnit = QStringLiteral("S");
    c.typed.openingStock = money("1000.50");
    c.typed.closingStock = money("2000.00");
    c.typed.openingCash = money("300.00");
    c.typed.closingCash = money("450.75");
    c.typed.password = QStringLiteral("ABC1234");
    c.figures.accumulatedTax = money("123.45");
    // The values go in by position, so a field added or moved in the struct shifts the figures
    // after it. The third and fourth add up to 15.00 in row 2 of the table, and the sixth, 1.50,
    // lands in row 4.
    c.figures.revenues = {money("100.00"), money("200.00"), money("10.00"), money("5.00"), money("50.00"),
                          money("1.50")};
    acf(c, kExits, "03", 1, "5000.00");
    acf(c, kExits, "03", 2, "700.00");
    acf(c, kEntries, "03", 1, "3000.00");
    acf(c, kEntries, "03", 2, "400.00");
    // Exits of class "06" are taken off these entries: 900.00 - 100.00 = 800.00 for region 1 and
    // 250.00 - 50.00 = 200.00 for region 2. The entries must stay at least as large as the exits,
    // or record 03 refuses the negative amount.
    acf(c, kEntries, "00", 1, "900.00");
    acf(c, kExits, "06", 1, "100.00");
    acf(c, kEntries, "00", 2, "250.00");
    acf(c, kExits, "06", 2, "50.00");
    acf(c, kEntries, "00", 4, "80.00");
    acf(c, kEntries, "07", 3, "60.00");
    // A question about several classes has the joined string as its key, so this is one answer and
    // not a sum. The 11.00 and 22.00 of "01" and "02" are answers of their own that go to record
    // 04, while 1234.56 closes the first column of record 03.
    acf(c, kEntries, "0102040508091011", 3, "1234.56");
    acf(c, kEntries, "01", 3, "11.00");
    acf(c, kEntries, "02", 3, "22.00");
    // Record 01 writes the state's code, not the seven-digit one the branch carries. Without this
    // entry the block is refused at that record.
    c.stateCodes.insert(2927408, QStringLiteral("27400"));
    return c;
}

const QString kZeros12 = QStringLiteral("000000000000");

// A zero amount takes twelve characters, so zeros(5) stands for 60 characters of a line.
QString zeros(int amounts)
{
    return kZeros12.repeated(amounts);
}

// Composes a block only to see it refused and hands back the message. An empty string means
// nothing was refused, and the callers' checks for an expected text then fail.
QString message(const DmeContext& c)
{
    try {
        DmeTable t{};
        composeDmeBlock(c, t);
    } catch (const RecordError& e) {
        return e.message();
    }
    return {};
}

}  // namespace

TEST(DmeRecords, TheWorkedBlockOfDecember)
{
    DmeTable t{};
    const QStringList lines = composeDmeBlock(december(), t);
    // Amounts are twelve digits counted in cents, so 1000.50 becomes 000000100050. Record 02 takes
    // 100.00, the exits of 5000.00, 10.00 + 5.00 = 15.00, 1.50 and the exits of 700.00. Record 03
    // starts with the difference 800.00 and has the other one, 200.00, in third place.
    const QStringList expected{
        QStringLiteral("00DME  O12345678909MARIA CONTADORA                    00000071333344440001"),
        QStringLiteral("01202412345678NNMICRO TESTE LTDA                                  27400  31122024N"
                       "000000100050000000200000000000012345NNSABC1234"),
        QStringLiteral("02202412345678000000010000000000500000000000001500000000000150000000070000") + zeros(5) +
            QStringLiteral("4711302"),
        QStringLiteral("03202412345678000000080000000000300000000000020000000000040000000000008000"
                       "000000006000000000123456") +
            zeros(7),
        QStringLiteral("04202412345678000000001100000000002200") + zeros(2) + zeros(4) +
            QStringLiteral("0101202400000003000031122024000000045075"),
        QStringLiteral("0520241234567800000000000000000000000000003"),
    };
    // This has to stop the test: the loop below indexes both six-entry lists by the number of
    // lines composed and would read past their ends if there were more.
    ASSERT_EQ(lines.size(), expected.size());
    const int lengths[] = {74, 128, 141, 182, 150, 43};
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
        EXPECT_EQ(lines[i].size(), lengths[i]) << "line " << i;
    }
    // The number is filled with zeros to five digits after the code 99, so 12 gives 99 and 00012.
    EXPECT_EQ(dmeTrailer(1), QStringLiteral("9900001"));
    EXPECT_EQ(dmeTrailer(12), QStringLiteral("9900012"));
}

// A short password is filled with blanks on the right, its case is kept, and blanks already stored
// stay where they are: trimming " A B 1 " would move its characters inside the field. Column 122
// is index 121 for mid().
TEST(DmeRecords, ThePasswordSitsAt122To128OfRecord01)
{
    struct Case {
        const char* stored;
        const char* written;
    };
    const Case cases[] = {{"ABC1234", "ABC1234"}, {"abc1234", "abc1234"}, {"AB", "AB     "}, {"", "       "},
                          {" A B 1 ", " A B 1 "}};
    for (const Case& k : cases) {
        DmeContext c = december();
        c.typed.password = QString::fromLatin1(k.stored);
        const QString line = dmeIdentification(c);
        ASSERT_EQ(line.size(), 128) << k.stored;
        EXPECT_EQ(line.mid(121, 7), QString::fromLatin1(k.written)) << k.stored;
    }
}

// Column 0 is the total of columns 1 and 2, and with column 2 at zero it equals column 1. Rows 1
// and 3 keep the revenues 200.00 and 50.00, which have no amount of their own in record 02; rows 7
// and 8 hold the differences 800.00 and 200.00.
TEST(DmeRecords, TheFigureTableTheReportReads)
{
    DmeTable t{};
    composeDmeBlock(december(), t);
    // Column 1 of each row; rows 5 and 6 end with the entries, not the
    // exits record 02 wrote.
    const char* filled[16] = {"100.00", "200.00", "15.00", "50.00", "1.50",  "3000.00", "400.00", "800.00",
                              "200.00", "80.00",  "60.00", "1234.56", "11.00", "22.00", "0",     "0"};
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(t[row][1], money(filled[row])) << "row " << row;
        EXPECT_EQ(t[row][2], Currency()) << "row " << row;
        EXPECT_EQ(t[row][0], t[row][1]) << "row " << row;
    }
}

TEST(DmeRecords, ATableOfAnEarlierRunIsClearedBeforeTheBlock)
{
    DmeTable t{};
    // Every column starts with a different leftover, so the value in a failure tells which one
    // survived. December has nothing for rows 14 and 15, where an old 8.88 or 9.99 would show, and
    // an old 7.77 in column 2 would spoil the totals as well.
    for (auto& row : t) row = {money("9.99"), money("8.88"), money("7.77")};
    composeDmeBlock(december(), t);
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(t[row][2], Currency()) << "row " << row;
        EXPECT_EQ(t[row][0], t[row][1] + t[row][2]) << "row " << row;
    }
    EXPECT_EQ(t[14][1], Currency());
    EXPECT_EQ(t[15][0], Currency());
}

TEST(DmeRecords, WithoutTheServicesTheFuelAndTakenServicesAreZeroAlsoAfterARunWithThem)
{
    DmeTable t{};
    DmeContext c = december();
    c.withService = true;
    QStringList with = composeDmeBlock(c, t);
    EXPECT_EQ(with[2].mid(38, 12), QStringLiteral("000000001500"));
    EXPECT_EQ(with[3].mid(74, 12), QStringLiteral("000000006000"));

    c.withService = false;
    // The table is the one the run above filled, so rows 2 and 10 hold 15.00 and 60.00 when this
    // run starts. Both must come out as zero in the table as well as in the lines.
    const QStringList without = composeDmeBlock(c, t);
    EXPECT_EQ(without[2].mid(38, 12), kZeros12);  // record 02, third amount
    EXPECT_EQ(without[3].mid(74, 12), kZeros12);  // record 03, sixth amount
    EXPECT_EQ(t[2][1], Currency());
    EXPECT_EQ(t[10][1], Currency());
    EXPECT_EQ(t[2][0], Currency());
    EXPECT_EQ(t[10][0], Currency());
    // Everything else is as before.
    EXPECT_EQ(without[2].left(38), with[2].left(38));
    // The comparison resumes after the twelve digits skipped: 38 + 12 = 50 here and 74 + 12 = 86
    // in record 03. Only those two amounts may depend on the flag.
    EXPECT_EQ(without[2].mid(50), with[2].mid(50));
    EXPECT_EQ(without[3].left(74), with[3].left(74));
    EXPECT_EQ(without[3].mid(86), with[3].mid(86));
}

// Each of these records has a prefix of 14 characters (code, year, registration), then its first
// column, then its second. That puts the second column at 14 + 5 x 12 = 74, 14 + 7 x 12 = 98 and
// 14 + 4 x 12 = 62. The 5 + 7 + 4 amounts are the 16 rows of the table.
TEST(DmeRecords, EveryColumnTwoAmountIsZero)
{
    DmeTable t{};
    const QStringList lines = composeDmeBlock(december(), t);
    EXPECT_EQ(lines[2].mid(74, 60), zeros(5));
    EXPECT_EQ(lines[3].mid(98, 84), zeros(7));
    EXPECT_EQ(lines[4].mid(62, 48), zeros(4));
}

// The start stays on the first of January whatever the month, and the end follows the calendar: 29
// February in 2024, 28 in 2023. In record 04 the dates sit at indexes 110 and 130, with the twelve
// digits of the opening cash between them (110 + 8 + 12).
TEST(DmeRecords, ThePeriodRunsFromJanuaryToTheMonthsLastDay)
{
    struct Case {
        QDate month;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        {QDate(2024, 12, 1), "01012024", "31122024"},
        {QDate(2024, 2, 1), "01012024", "29022024"},
        {QDate(2023, 2, 1), "01012023", "28022023"},
        {QDate(2025, 4, 1), "01012025", "30042025"},
        {QDate(2025, 1, 1), "01012025", "31012025"},
    };
    for (const Case& k : cases) {
        DmeContext c = december();
        c.month = k.month;
        DmeTable t{};
        const QString line = dmeClassesRecord(c, t);
        EXPECT_EQ(line.mid(110, 8), QString::fromLatin1(k.start)) << k.end;
        EXPECT_EQ(line.mid(130, 8), QString::fromLatin1(k.end)) << k.end;
        EXPECT_EQ(line.mid(2, 4), QString::fromLatin1(k.start).right(4));
    }
}

// The prefix takes only the year of the month and the registration, which is trimmed and then
// filled with zeros on the left: "123456" gives 00123456. The company and the name are changed
// too, to show that neither reaches the line.
TEST(DmeRecords, Record05IsTheSameForEveryBranchApartFromItsPrefix)
{
    struct Case {
        const char* registration;
        int year;
        const char* line;
    };
    const Case cases[] = {
        {"12345678", 2024, "0520241234567800000000000000000000000000003"},
        {"123456", 2024, "0520240012345600000000000000000000000000003"},
        {" 87654321 ", 2025, "0520258765432100000000000000000000000000003"},
    };
    for (const Case& k : cases) {
        DmeContext c = december();
        c.month = QDate(k.year, 6, 1);
        c.branch.registration = QString::fromLatin1(k.registration);
        c.branch.company = 5;
        c.branch.name = QStringLiteral("OUTRA");
        EXPECT_EQ(dmeFixedRecord(c), QString::fromLatin1(k.line)) << k.registration;
    }
}

// Only a capital "S" turns the lines on; an empty flag, a small "n" or an unknown letter leaves
// the block at its six records. With "S" one entry and one exit add a record 30 and a record 31,
// making eight.
TEST(DmeRecords, OnlyATransportCompanyHasLinesByMunicipality)
{
    DmeContext c = december();
    // Stored with four digits on purpose: the line must show it filled to five, as 08800.
    c.stateCodes.insert(2910800, QStringLiteral("8800"));
    c.figures.entries = {{2927408, QStringLiteral("BA"), money("10.00")}};
    c.figures.exits = {{2910800, QStringLiteral("BA"), money("20.00")}};
    for (const char* flag : {"N", "", "n", "X"}) {
        c.typed.transport = QString::fromLatin1(flag);
        EXPECT_TRUE(dmeByMunicipality(c).isEmpty()) << flag;
        DmeTable t{};
        EXPECT_EQ(composeDmeBlock(c, t).size(), 6) << flag;
    }
    c.typed.transport = QStringLiteral("S");
    DmeTable t{};
    const QStringList lines = composeDmeBlock(c, t);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[1].mid(118, 1), QStringLiteral("S"));
    EXPECT_EQ(lines[6], QStringLiteral("30202412345678E27400000000001000"));
    EXPECT_EQ(lines[7], QStringLiteral("31202412345678S08800000000002000"));
}

// Amounts are added up per municipality, 100.10 + 0.90 = 101.00 for 27400, and the lines come out
// by ascending code although the documents arrive as 27400, 08800, 05700. Neither the document
// from "SE" nor the one with municipality 0 has a state code here; both are left out instead of
// being refused.
TEST(DmeRecords, LinesByMunicipalityCountEachDocumentOnceByTheStatesCode)
{
    DmeContext c = december();
    c.typed.transport = QStringLiteral("S");
    c.stateCodes.insert(2910800, QStringLiteral("08800"));
    c.stateCodes.insert(2905701, QStringLiteral("05700"));
    // Each document as the loader gives it, once whatever its tax lines.
    c.figures.entries = {
        {2927408, QStringLiteral("BA"), money("100.10")},
        {2910800, QStringLiteral("BA"), money("50.00")},
        {2927408, QStringLiteral("BA"), money("0.90")},
        {2805307, QStringLiteral("SE"), money("999.00")},  // another state: not counted
        {0, QStringLiteral("BA"), money("888.00")},        // a person without a municipality
        {2905701, QStringLiteral("BA"), money("1.00")},
    };
    c.figures.exits = {
        {2910800, QStringLiteral("BA"), money("12345.67")},
    };
    const QStringList expected{
        QStringLiteral("30202412345678E05700000000000100"),
        QStringLiteral("30202412345678E08800000000005000"),
        QStringLiteral("30202412345678E27400000000010100"),
        QStringLiteral("31202412345678S08800000001234567"),
    };
    EXPECT_EQ(dmeByMunicipality(c), expected);
    for (const QString& line : dmeByMunicipality(c)) EXPECT_EQ(line.size(), 32);
}

TEST(DmeRecords, ValuesThatDoNotFitAreRefusedNamingTheBranchRecordAndField)
{
    // The change is a plain function pointer, so the lambdas below cannot capture anything; each
    // one starts from a fresh December and spoils what it needs by itself.
    struct Case {
        const char* what;
        void (*change)(DmeContext&);
        const char* record;
        const char* field;
    };
    // The widest amount that fits twelve digits is 9999999999.99; 10000000000.00 needs thirteen
    // and must be refused, not cut. In the class "06" case 250.00 - 250.01 = -0.01, and it is the
    // negative result that is refused.
    const Case cases[] = {
        {"stock too wide", [](DmeContext& c) { c.typed.openingStock = money("10000000000.00"); }, "01",
         "Estoque inicial"},
        {"negative closing stock", [](DmeContext& c) { c.typed.closingStock = money("-0.01"); }, "01",
         "Estoque final"},
        {"no balance date", [](DmeContext& c) { c.typed.balance = QDate(); }, "01", "Data do balanço"},
        {"branch without state code", [](DmeContext& c) { c.stateCodes.clear(); }, "01", "Município"},
        {"branch with a code too wide",
         [](DmeContext& c) { c.stateCodes.insert(2927408, QStringLiteral("2927408")); }, "01", "Município"},
        {"revenue too wide", [](DmeContext& c) { c.figures.revenues.irrf = money("10000000000.00"); }, "02",
         "IRRF"},
        {"exits above entries of class 06", [](DmeContext& c) { acf(c, kExits, "06", 2, "250.01"); }, "03",
         "Entradas de outros estados"},
        {"closing cash too wide", [](DmeContext& c) { c.typed.closingCash = money("99999999999.99"); }, "04",
         "Saldo final de caixa"},
        {"layout too wide", [](DmeContext& c) { c.typed.layout = 12345; }, "00", "Layout"},
        {"municipality of a document without code",
         [](DmeContext& c) {
             // December is no transport company, so without this flag no record 31 would be made
             // and the missing code would go unnoticed.
             c.typed.transport = QStringLiteral("S");
             c.figures.exits = {{2914802, QStringLiteral("BA"), money("1.00")}};
         },
         "31", "Município"},
    };
    for (const Case& k : cases) {
        DmeContext c = december();
        k.change(c);
        const QString m = message(c);
        EXPECT_TRUE(m.startsWith(QStringLiteral("DME da empresa [ (73,1) - MICRO TESTE LTDA ]"))) << k.what << ": " << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("registro %1").arg(QString::fromLatin1(k.record)))) << k.what << ": " << m.toStdString();
        // The field names have accents and are read as UTF-8; the record codes above are plain
        // digits, for which Latin-1 is enough.
        EXPECT_TRUE(m.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(k.field)))) << k.what << ": " << m.toStdString();
        EXPECT_FALSE(m.contains(QStringLiteral("ABC1234"))) << k.what;
    }
}

TEST(DmeRecords, AnEmptyFlagIsWrittenAsNo)
{
    DmeContext c = december();
    c.typed.rectifying = c.typed.closing = c.typed.change = QString();
    c.typed.transport = c.typed.auxiliaryUnit = c.typed.productiveUnit = QString();
    const QString line = dmeIdentification(c);
    // The positions count from one, as in the layout, hence the pos - 1. December has "S" at 121,
    // so that column shows the empty flag taking effect.
    for (int pos : {15, 16, 82, 119, 120, 121}) EXPECT_EQ(line.at(pos - 1), u'N') << pos;
}

// Walks the fields in order and asks each to begin where the one before ended. A gap or an overlap
// fails at the field that causes it, and the last check makes the final field end exactly at the
// record's length: for a length of 7, next must finish at 8.
TEST(DmeRecords, EveryLayoutCoversItsLineFieldByField)
{
    const std::pair<const char*, int> lengths[] = {{"00", 74}, {"01", 128}, {"02", 141}, {"03", 182}, {"04", 150},
                                                   {"05", 43}, {"30", 32},  {"31", 32},  {"99", 7}};
    // The count fails when a record is added to the layouts without a length in this list, which
    // the loop alone would not notice.
    ASSERT_EQ(dmeRecords().size(), std::size(lengths));
    for (const auto& [code, length] : lengths) {
        const FixedRecord* r = dmeRecord(QString::fromLatin1(code));
        ASSERT_NE(r, nullptr) << code;
        EXPECT_EQ(r->length, length) << code;
        int next = 1;
        for (const FixedField& f : r->fields) {
            EXPECT_EQ(f.first, next) << code << " " << f.name;
            next = f.first + f.width;
        }
        EXPECT_EQ(next, length + 1) << code;
    }
    EXPECT_EQ(dmeRecord(QStringLiteral("06")), nullptr);
}

// Guards the agreement between the list of questions and the writers. A key that no writer looks
// up, for instance after a change of its classes string on one side only, would leave the block
// equal to the silent one.
TEST(DmeRecords, EveryQuestionAskedOfTheLoaderIsReadByTheWriters)
{
    // With the accumulators answering one question alone, the block differs
    // from the block of a silent month (or refuses a figure gone negative).
    DmeContext silent = december();
    // Questions without an answer count as zero, so this context still composes a whole block.
    silent.figures.acf.clear();
    DmeTable t{};
    const QStringList none = composeDmeBlock(silent, t);
    const std::vector<DmeAcfKey> keys = dmeAcfKeys();
    EXPECT_EQ(keys.size(), 14u);
    for (const DmeAcfKey& k : keys) {
        DmeContext one = silent;
        one.figures.acf[k] = money("1.00");
        const QString what = QStringLiteral("%1 %2 %3").arg(k.movement).arg(k.classes).arg(k.regions);
        try {
            EXPECT_NE(composeDmeBlock(one, t), none) << what.toStdString();
        } catch (const RecordError& e) {
            // A figure that is only ever subtracted cannot show up in a line by itself: exits "06"
            // alone give 0 - 1.00 = -1.00. The refusal is proof enough that the answer was read.
            EXPECT_TRUE(e.message().contains(QStringLiteral("valor negativo"))) << what.toStdString();
        }
    }
}

// "012345678" has nine characters but drops a zero and fits the eight columns. "102345678" would
// have to lose a digit that counts, so it is refused like "123456789".
TEST(DmeRecords, ARegistrationWiderThanItsFieldLosesOnlyLeadingZeros)
{
    struct Case {
        const char* stored;
        const char* written;  // nullptr: refused
    };
    const Case cases[] = {
        {"12345678", "12345678"}, {"123", "00000123"},   {"012345678", "12345678"},
        {"0012345678", "12345678"}, {"123456789", nullptr}, {"102345678", nullptr},
        // An exempt branch has no number for the field: never "00ISENTO".
        {"ISENTO", nullptr},
    };
    for (const Case& k : cases) {
        DmeContext c = december();
        c.branch.registration = QString::fromLatin1(k.stored);
        if (k.written) {
            EXPECT_EQ(dmeFixedRecord(c).mid(6, 8), QString::fromLatin1(k.written)) << k.stored;
        } else {
            const QString m = message(c);
            // Record 00 does not carry the registration, so record 01 is the first that can refuse
            // it; the message also has to quote the value as stored.
            EXPECT_TRUE(m.contains(QStringLiteral("registro 00")) == false && m.contains(QStringLiteral("registro 01")))
                << k.stored << ": " << m.toStdString();
            EXPECT_TRUE(m.contains(QStringLiteral("\"Inscrição Estadual\""))) << k.stored << ": " << m.toStdString();
            EXPECT_TRUE(m.contains(QString::fromLatin1(k.stored))) << k.stored;
        }
    }
}
