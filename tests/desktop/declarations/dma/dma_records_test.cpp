// The DMA records of one branch as pure functions of its context: lines
// worked out by hand, the length of every record type, the rules of which
// lines are written, the faults mended (the "ZZ" sums, record 15's previous
// balance, one line per municipality) and the refusals of values that do
// not fit.
#include "dma/dma_records.h"

#include "testsupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::dma;
using test::money;

namespace {

// The regions combine as bit flags: Record13TakesTheThreeMainRegions ORs all three into one mask
// and uses it as a single acf key. A figure under that mask is a separate entry from the figures
// keyed by one region.
constexpr unsigned kIn = core::RegionEstado, kOut = core::RegionForaEstado, kAbroad = core::RegionExterior;

// Amounts are decimal text, so a test can write 0.01 or 1.005 as typed. The order is accounting
// value, base, exempt, others. The tax comes last and defaults to zero, because only the last
// amount of record 17 is tested with it.
core::MovementTotals totals(const char* contabil, const char* base, const char* isentas, const char* outras,
                            const char* imposto = "0")
{
    core::MovementTotals t;
    t.contabil = money(contabil);
    t.base = money(base);
    t.isentas = money(isentas);
    t.outras = money(outras);
    t.imposto = money(imposto);
    return t;
}

// A branch of March 2024 with nothing but its identity, the accountant and
// the codes of its municipalities.
DmaContext plain()
{
    // Month and registration set the prefix shared by the records from 01 to 88: two digits of
    // type, 202403, then the registration padded to nine digits, 012345678. Those 17 characters
    // are why the amounts below are read from offset 17, or a little later where a letter or code
    // comes first.
    DmaContext c;
    c.month = QDate(2024, 3, 1);
    c.branch.company = 73;
    c.branch.branch = 1;
    c.branch.name = QStringLiteral("LOJA MENSAL");
    c.branch.municipality = 2927408;
    c.branch.infaz = 973;
    c.branch.registration = QStringLiteral("12345678");
    c.branch.activity = QStringLiteral("4711301");
    // The balance date is written day first, so 31 March 2024 appears in record 01 as 31032024,
    // while the month in the prefix is written year first.
    c.typed.balance = QDate(2024, 3, 31);
    c.typed.rectifying = c.typed.closing = c.typed.singleRegistration = c.typed.change = QStringLiteral("N");
    c.accountant.cpf = QStringLiteral("12345678901");
    c.accountant.name = QStringLiteral("JOSE DA SILVA");
    c.accountant.crc = QStringLiteral("12345");
    c.accountant.uf = QStringLiteral("BA");
    c.accountant.municipality = 2927408;
    c.accountant.municipalityName = QStringLiteral("SALVADOR");
    // This is the only municipality with a state code, and it serves both the branch and the
    // accountant. Any other municipality that reaches records 30 or 31 under state BA needs its
    // own entry here, or the composition is refused.
    c.stateCodes.insert(2927408, QStringLiteral("27400"));
    return c;
}

// Everything a block can hold, so that every record type is written.
DmaContext full()
{
    DmaContext c = plain();
    // The activity has to change because the 4711301 of plain() does not qualify for records 30
    // and 31, which would then be missing from the block.
    c.branch.activity = QStringLiteral("6201500");
    // One amount in the opening stock and one in the closing stock are enough for record 12. They
    // sit in the first and last of the seven lines and in the first and third columns, so both
    // ends of the table are touched.
    c.opening.amounts[0][0] = money("10");
    c.closing.amounts[6][2] = money("20");
    DmaStateRow se;
    se.uf = QStringLiteral("SE");
    se.contabilContrib = money("100");
    c.figures.entriesByState = {se};
    c.figures.exitsByState = {se};
    c.figures.acf[{0, QStringLiteral("00"), kIn}] = totals("1", "1", "0", "0");
    c.figures.acf[{1, QStringLiteral("00"), kIn}] = totals("1", "1", "0", "0");
    // Class 11 is the source of records 40, 50, 60, 66, 77 and 88. Three regions times two
    // directions, 0 for entries and 1 for exits, give the six of them.
    for (unsigned r : {kIn, kOut, kAbroad}) {
        c.figures.acf[{0, QStringLiteral("11"), r}] = totals("1", "1", "0", "0");
        c.figures.acf[{1, QStringLiteral("11"), r}] = totals("1", "1", "0", "0");
    }
    c.figures.entriesByMunicipality = {{2927408, QStringLiteral("BA"), money("1"), {}, {}}};
    c.figures.exitsByMunicipality = {{2927408, QStringLiteral("BA"), money("1"), {}, {}}};
    return c;
}

// Matches on the leading characters of the line and keeps the order of the block. The type has to
// be given with both digits, since a single "1" would match every type from 10 to 19.
QStringList ofType(const QStringList& lines, const char* type)
{
    QStringList out;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String(type))) out << l;
    return out;
}

// Runs f and hands back the text of the DmaError it throws. An empty result means nothing was
// refused, so a test that expects a refusal must compare with a text or check that the result is
// not empty. Other exceptions pass through and fail the test by themselves.
template <typename F>
QString refusal(F f)
{
    try {
        f();
    } catch (const DmaError& e) {
        return e.message();
    }
    return QString();
}

TEST(DmaRecords, HeaderAsWorkedOutByHand)
{
    // The accountant, not the branch, is named here: the CPF takes 11 characters from offset 8 and
    // the name 35 from offset 19, filled with blanks on the right. Trailing blanks count, so the
    // total stays at 74.
    const QString h = dmaHeader(plain());
    EXPECT_EQ(h, QStringLiteral("00DMA  O12345678901JOSE DA SILVA                      2000            510w"));
    EXPECT_EQ(h.size(), 74);
}

TEST(DmaRecords, AssessmentTakesTheRateDifferenceOffTheOtherDebits)
{
    DmaContext c = plain();
    c.figures.icmsExits = money("1000");
    c.figures.icmsEntries = money("300");
    c.figures.outros.outroDebito = money("100");
    c.figures.difAliquota.valor = money("30");
    // Both previous balances differ, so that the one record 15 takes shows.
    c.figures.icms.saldoAnterior = money("50");
    c.figures.difAliquota.saldoAnterior = money("7");
    // Record 14 is the 17-character prefix and seven amounts of 12 digits in cents, 17 + 84 = 101.
    // The offsets therefore go up by 12: 17, 29, 41, 53, 65, 77, 89.
    const QString r14 = dmaRecord14(c);
    EXPECT_EQ(r14.size(), 101);
    // D 1,000.00, other debits 70.00 after the rate difference, credit 300.00,
    // previous balance of the rate difference 7.00
    EXPECT_EQ(r14.mid(17, 12), QStringLiteral("000000100000"));
    // 100.00 of other debits less 30.00 of rate difference gives 70.00, written in cents as 7000.
    EXPECT_EQ(r14.mid(29, 12), QStringLiteral("000000007000"));
    EXPECT_EQ(r14.mid(53, 12), QStringLiteral("000000030000"));
    EXPECT_EQ(r14.mid(89, 12), QStringLiteral("000000000700"));

    // Record 15 is built from the same context, not from the text of record 14. That is how it can
    // show the 30.00 on its own and still count the other debits in full.
    const QString r15 = dmaRecord15(c);
    EXPECT_EQ(r15.size(), 101);
    EXPECT_EQ(r15.mid(17, 12), QStringLiteral("000000000000"));
    EXPECT_EQ(r15.mid(29, 12), QStringLiteral("000000003000"));  // DA
    EXPECT_EQ(r15.mid(41, 12), QStringLiteral("000000110000"));  // TD keeps the 100.00
    // TC = the ICMS previous balance 50.00 + 300.00, though the rate
    // difference's balance was read after it
    EXPECT_EQ(r15.mid(53, 12), QStringLiteral("000000035000"));
    // 1,100.00 less 350.00 leaves 750.00. Had the 7.00 of the rate difference been taken as
    // previous balance, TC would be 307.00 and this field 793.00, so the two balances must stay
    // different for the test to mean anything.
    EXPECT_EQ(r15.mid(65, 12), QStringLiteral("000000075000"));  // TD - TC
    EXPECT_EQ(r15.mid(89, 12), QStringLiteral("000000003000"));
}

TEST(DmaRecords, Record14OfTheWorkedExample)
{
    DmaContext c = plain();
    c.figures.icmsExits = money("1000");
    c.figures.icmsEntries = money("300");
    c.figures.outros.outroDebito = money("100");
    c.figures.difAliquota.valor = money("30");
    // The whole line is compared here, which also pins the fields the previous test skips: with no
    // figures behind them they are filled with zeros, not blanks. No previous balance is set, so
    // the last amount is zero too.
    EXPECT_EQ(dmaRecord14(c), QStringLiteral("14202403012345678000000100000000000007000000000000000000000030000000000000000"
                                             "000000000000000000000000"));
    EXPECT_EQ(dmaRecord15(c).mid(41, 12), QStringLiteral("000000110000"));
}

TEST(DmaRecords, WithoutOtherDebitsTheCreditsStartFromTheIcmsBalance)
{
    DmaContext c = plain();
    c.figures.icmsExits = money("200");
    c.figures.icmsEntries = money("300");
    c.figures.icms.saldoAnterior = money("40");
    c.figures.icms.saldo = money("140");
    // The rate difference is set although there are no other debits to take it from. Subtracting
    // it anyway would give -30.00, and a negative amount is refused; the expected field is zero.
    c.figures.difAliquota.valor = money("30");
    c.figures.difAliquota.saldoAnterior = money("9");
    const QString r14 = dmaRecord14(c);
    EXPECT_EQ(r14.mid(29, 12), QStringLiteral("000000000000"));
    const QString r15 = dmaRecord15(c);
    EXPECT_EQ(r15.mid(41, 12), QStringLiteral("000000020000"));  // TD
    // The 9.00 of the rate difference's balance stays out of the credits; with it in place of the
    // 40.00 the field would read 309.00.
    EXPECT_EQ(r15.mid(53, 12), QStringLiteral("000000034000"));  // 40.00 + 300.00
    // 200.00 less 340.00 is -140.00. The debtor side is held at zero instead of being refused as
    // negative, and the 140.00 shows up in the next field as a creditor balance.
    EXPECT_EQ(r15.mid(65, 12), QStringLiteral("000000000000"));  // TD - TC below zero
    EXPECT_EQ(r15.mid(77, 12), QStringLiteral("000000014000"));
}

TEST(DmaRecords, EveryRecordTypeHasTheLengthOfItsLayout)
{
    // The lengths are typed out here and not taken from the layouts, so three sources have to
    // agree: this table, the lines composed and the length each layout declares. A change of
    // layout needs a change in this table as well.
    const struct {
        const char* type;
        int length;
    } cases[] = {{"00", 74}, {"01", 94}, {"08", 79}, {"09", 91}, {"10", 69}, {"11", 69}, {"12", 68},
                 {"13", 102}, {"14", 101}, {"15", 101}, {"16", 89}, {"17", 101}, {"18", 101}, {"19", 101},
                 {"20", 89}, {"21", 96}, {"22", 101}, {"30", 59}, {"31", 59}, {"40", 53}, {"50", 53},
                 {"60", 53}, {"66", 53}, {"77", 53}, {"88", 53}, {"99", 7}};
    // The block of a branch ends before record 99, so the trailer is appended by hand to have a
    // line of that type to measure.
    const QStringList block = composeDmaBlock(full()) << dmaTrailer(1);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.type);
        const QStringList lines = ofType(block, k.type);
        // Without this check a type that was never written would pass, because the loop over its
        // lines would have nothing to measure.
        ASSERT_FALSE(lines.isEmpty());
        for (const QString& l : lines) EXPECT_EQ(l.size(), k.length) << l.toStdString();
        const DmaRecord* r = dmaRecord(QString::fromLatin1(k.type));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->length, k.length);
    }
    // Each layout's fields follow one another from column 1 to its end.
    for (const DmaRecord* r : dmaRecords()) {
        SCOPED_TRACE(r->code);
        // Layout columns count from 1 while mid() counts from 0: the field whose first column is
        // 18 is the one read with mid(17, ...). A gap or an overlap between two fields shows as a
        // first column that differs from the running sum.
        int next = 1;
        for (const DmaField& f : r->fields) {
            EXPECT_EQ(f.first, next) << f.name;
            next += f.width;
        }
        EXPECT_EQ(next - 1, r->length);
    }
}

TEST(DmaRecords, BlockOrder)
{
    QStringList types;
    for (const QString& l : composeDmaBlock(full())) {
        const QString t = l.left(2);
        // Only neighbours of the same type are merged. A type that came back after another one
        // would be listed twice and break the comparison, so this checks that the lines of each
        // type stay together as well as their order.
        if (types.isEmpty() || types.last() != t) types << t;
    }
    EXPECT_EQ(types.join(u' '), QStringLiteral("00 01 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 30 31 40 50 60 66 77 88"));
}

TEST(DmaRecords, BranchWithoutMovement)
{
    const QStringList block = composeDmaBlock(plain());
    EXPECT_TRUE(ofType(block, "08").isEmpty());
    EXPECT_TRUE(ofType(block, "09").isEmpty());
    EXPECT_TRUE(ofType(block, "12").isEmpty());
    EXPECT_TRUE(ofType(block, "30").isEmpty());
    // 48 zeros are the four amounts of a total line. The 999 lines of records 10 and 11 are
    // written even when no group line precedes them.
    const QString zeros = QString(48, u'0');
    EXPECT_EQ(ofType(block, "10"), QStringList{QStringLiteral("10202403012345678E999") + zeros});
    EXPECT_EQ(ofType(block, "11"), QStringList{QStringLiteral("11202403012345678S999") + zeros});
    for (const char* t : {"40", "50", "60", "66", "77", "88"}) EXPECT_TRUE(ofType(block, t).isEmpty()) << t;
    // record 13 "S" opens with four zero amounts
    EXPECT_EQ(ofType(block, "13").value(1), QStringLiteral("13202403012345678S") + QString(84, u'0'));
}

TEST(DmaRecords, StocksOnlyWithAnAmountAboveZero)
{
    DmaContext c = plain();
    EXPECT_TRUE(dmaStocks(c).isEmpty());
    c.closing.amounts[3][1] = money("12.5");
    c.opening.amounts[2][0] = money("-1");  // no amount above zero: no lines
    const QStringList lines = dmaStocks(c);
    // One amount in the closing stock brings all seven lines, F01 to F07, the empty ones included.
    // The opening stock is judged by itself and adds none; its negative amount is not even
    // refused, since no line is composed from it.
    ASSERT_EQ(lines.size(), 7);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(lines[k].mid(17, 3), QStringLiteral("F0%1").arg(k + 1)) << k;
    // Row index 3 is line F04 and column index 1 the second amount. The fourth amount is the sum
    // of the three before it, here 0 + 12.50 + 0 = 12.50, written 1250.
    EXPECT_EQ(lines[3], QStringLiteral("12202403012345678F04") + QStringLiteral("000000000000000000001250000000000000"
                                                                               "000000001250"));
}

TEST(DmaRecords, MunicipalRecordsByStateActivity)
{
    // The codes are compared from the left and may be of different lengths. Under 64 the third
    // digit decides: 642 and 6420 qualify, 6430 does not, and 64 alone is too short to tell. An
    // empty activity never qualifies.
    const struct {
        const char* activity;
        bool written;
    } cases[] = {{"6200", true}, {"6420", true}, {"6430", false}, {"6010", true}, {"6110", true},
                 {"6201500", true}, {"4711301", false}, {"", false}, {"642", true}, {"64", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.activity);
        DmaContext c = full();
        // The figures of full() stay the same in every case, so the presence of lines depends on
        // the activity alone, and the predicate and the composer must give the same answer.
        c.branch.activity = QString::fromLatin1(k.activity);
        EXPECT_EQ(dmaHasMunicipalRecords(c.branch.activity), k.written);
        EXPECT_EQ(!dmaByMunicipality(c).isEmpty(), k.written);
    }
}

TEST(DmaRecords, ZzLineSumsTheStateLinesWrittenOnly)
{
    // Three states are given and three lines are expected: SE, TO and the sum. EX gets no line,
    // and its 900.00 must not reach the sum either, or ZZ would no longer equal the lines above
    // it.
    DmaContext c = plain();
    DmaStateRow ex, se, to;
    ex.uf = QStringLiteral("EX");
    ex.contabilContrib = money("900");
    ex.baseContrib = money("900");
    se.uf = QStringLiteral("SE");
    se.contabilContrib = money("100");
    se.contabilNContrib = money("10");
    se.baseContrib = money("80");
    se.outrasNContrib = money("5");
    se.substOutros = money("3");
    to.uf = QStringLiteral("TO");
    to.contabilNContrib = money("50");
    to.baseNContrib = money("50");
    c.figures.entriesByState = {ex, se, to};
    c.figures.exitsByState = {ex, se, to};
    const QStringList e = dmaEntriesByState(c);
    ASSERT_EQ(e.size(), 3);
    // Entries join contributors and non-contributors in one amount: 100.00 + 10.00 = 110.00 of
    // accounting value, then the base 80.00, others 5.00, a zero and 3.00 of substitution.
    EXPECT_EQ(e[0], QStringLiteral("08202403012345678SE000000011000000000008000000000000500000000000000000000000300"));
    EXPECT_EQ(e[1].mid(17, 2), QStringLiteral("TO"));
    // 110 + 50, 80 + 50, 5, 0, 3: the 900.00 abroad stays out
    EXPECT_EQ(e[2], QStringLiteral("08202403012345678ZZ000000016000000000013000000000000500000000000000000000000300"));
    const QStringList s = dmaExitsByState(c);
    ASSERT_EQ(s.size(), 3);
    // Exits keep the two apart, non-contributors first: accounting value 10.00 + 50.00 = 60.00
    // against 100.00, base 50.00 against 80.00. The order matters, because swapped fields would
    // still have the right length.
    EXPECT_EQ(s[2], QStringLiteral("09202403012345678ZZ") + QStringLiteral("000000006000") +
                        QStringLiteral("000000010000") + QStringLiteral("000000005000") +
                        QStringLiteral("000000008000") + QStringLiteral("000000000500") +
                        QStringLiteral("000000000300"));
}

TEST(DmaRecords, GroupsFollowTheClassTableByRegion)
{
    DmaContext c = plain();
    // entries: class 01 in-state and abroad, class 02 abroad, class 11 abroad
    c.figures.acf[{0, QStringLiteral("01"), kIn}] = totals("100", "90", "5", "5");
    c.figures.acf[{0, QStringLiteral("04"), kIn}] = totals("10", "10", "0", "0");
    c.figures.acf[{0, QStringLiteral("01"), kAbroad}] = totals("30", "30", "0", "0");
    c.figures.acf[{0, QStringLiteral("02"), kAbroad}] = totals("7", "0", "7", "0");
    c.figures.acf[{0, QStringLiteral("11"), kAbroad}] = totals("4", "0", "0", "4");
    // exits: class 06 abroad is group 2, class 11 abroad group 4; class 02
    // is not read for the exits
    c.figures.acf[{1, QStringLiteral("06"), kAbroad}] = totals("8", "8", "0", "0");
    c.figures.acf[{1, QStringLiteral("11"), kAbroad}] = totals("6", "6", "0", "0");
    c.figures.acf[{1, QStringLiteral("02"), kIn}] = totals("999", "999", "0", "0");
    const QStringList e = dmaEntriesByGroup(c);
    QStringList heads;
    // The four characters are the direction, a digit for the region (0 in-state, 2 abroad) and the
    // group in two digits. 999 marks the total of the record.
    for (const QString& l : e) heads << l.mid(17, 4);
    EXPECT_EQ(heads.join(u' '), QStringLiteral("E007 E204 E205 E206 E999"));
    // classes 01 and 04 add into group 07
    EXPECT_EQ(e[0].mid(21), QStringLiteral("000000011000000000010000000000000500000000000500"));
    // The total covers every group line: 110 + 30 + 7 + 4 = 151.00 of accounting value, 100 + 30 =
    // 130.00 of base, 5 + 7 = 12.00 exempt and 5 + 4 = 9.00 of others.
    EXPECT_EQ(e[4].mid(21), QStringLiteral("000000015100000000013000000000001200000000000900"));
    const QStringList s = dmaExitsByGroup(c);
    heads.clear();
    for (const QString& l : s) heads << l.mid(17, 4);
    EXPECT_EQ(heads.join(u' '), QStringLiteral("S202 S204 S999"));
    // 8.00 + 6.00 = 14.00. The 999.00 of class 02 is large on purpose: if the exits read that
    // class, the total would show it at once.
    EXPECT_EQ(s[2].mid(21, 12), QStringLiteral("000000001400"));
}

TEST(DmaRecords, Record13TakesTheThreeMainRegions)
{
    DmaContext c = plain();
    const unsigned all = kIn | kOut | kAbroad;
    // Class 01 adds base, exempt and others, 10 + 1 + 2 = 13.00. Class 02 gives only its 3.00
    // exempt and class 10 only its 4.00 of others, and the last field is the sum, 20.00.
    c.figures.acf[{0, QStringLiteral("01"), all}] = totals("0", "10", "1", "2");
    c.figures.acf[{0, QStringLiteral("02"), all}] = totals("0", "99", "3", "0");  // base left out
    c.figures.acf[{0, QStringLiteral("10"), all}] = totals("0", "50", "0", "4");
    c.figures.acf[{1, QStringLiteral("11"), all}] = totals("0", "70", "6", "0");
    const QStringList r = dmaRecord13(c);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].mid(17), QStringLiteral("E") + QStringLiteral("000000001300") + QStringLiteral("000000000300") +
                                QString(24, u'0') + QStringLiteral("000000000400") + QString(12, u'0') +
                                QStringLiteral("000000002000"));
    // For the exits class 11 fills the sixth amount with its exempt 6.00, and the total repeats
    // it. The base of 70.00 is left out.
    EXPECT_EQ(r[1].mid(17), QStringLiteral("S") + QString(60, u'0') + QStringLiteral("000000000600") +
                                QStringLiteral("000000000600"));
}

TEST(DmaRecords, OneLinePerMunicipality)
{
    DmaContext c = plain();
    c.branch.activity = QStringLiteral("6200");
    // State codes shorter than five digits are padded with zeros on the left, so 9000 is written
    // 09000 and 123 is written 00123.
    c.stateCodes.insert(2910800, QStringLiteral("9000"));
    c.stateCodes.insert(2900108, QStringLiteral("123"));
    c.figures.entriesByMunicipality = {
        {0, QString(), money("5"), {}, {}},  // no municipality: the branch's
        {2800308, QStringLiteral("SE"), money("0.5"), {}, {}},  // another state: the branch's
        {2900108, QStringLiteral("BA"), money("1"), money("2"), money("3")},
        {2927408, QStringLiteral("BA"), money("10"), {}, {}},
        {2900108, QStringLiteral("BA"), money("1"), {}, {}},
    };
    c.figures.exitsByMunicipality = {
        {2910800, QStringLiteral("BA"), money("7"), {}, {}},
        {2800308, QStringLiteral("SE"), money("20"), {}, {}},  // another state: the branch's
        {2910800, QStringLiteral("BA"), money("1"), {}, {}},
        {2927408, QStringLiteral("BA"), money("4"), {}, money("1")},
    };
    // The branch's entries add up to 5.00 + 0.50 + 10.00 = 15.50 and its exits to 20.00 + 4.00 =
    // 24.00. Repeated municipalities are merged amount by amount, and the lines come out by
    // ascending code although the branch was given before 00123 in the entries.
    const QStringList lines = dmaByMunicipality(c);
    const QString p = QStringLiteral("202403012345678");
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("30") + p + QStringLiteral("E00123000000000200000000000200000000000300"),
                         QStringLiteral("30") + p + QStringLiteral("E27400000000001550000000000000000000000000"),
                         QStringLiteral("31") + p + QStringLiteral("S09000000000000800000000000000000000000000"),
                         QStringLiteral("31") + p + QStringLiteral("S27400000000002400000000000000000000000100"),
                     }));
}

TEST(DmaRecords, Class11ByRegionOnlyWithAnAmount)
{
    DmaContext c = plain();
    // The accounting value does not appear in these records, which carry base, exempt and others.
    // A class 11 with nothing but an accounting value therefore writes no line, whereas one cent
    // of exempt value is enough for record 40.
    c.figures.acf[{0, QStringLiteral("11"), kOut}] = totals("9", "0", "0", "0");  // accounting value only
    c.figures.acf[{1, QStringLiteral("11"), kAbroad}] = totals("0", "1", "2", "3");
    c.figures.acf[{0, QStringLiteral("11"), kIn}] = totals("0", "0", "0.01", "0");
    EXPECT_EQ(dmaClass11(c), (QStringList{QStringLiteral("40202403012345678000000000000000000000001000000000000"),
                                          QStringLiteral("88202403012345678000000000100000000000200000000000300")}));
}

TEST(DmaRecords, IdentificationAndAccountantRecords)
{
    DmaContext c = plain();
    c.typed.rectifying = QStringLiteral("S");
    c.typed.closing = QString();  // an empty flag is written "N"
    // The name is cut at 50 characters, in the middle of ROUPAS, and accented letters count as one
    // position each. The fields after it would shift if the text were measured in UTF-8 bytes.
    c.branch.name = QStringLiteral("CONFECÇÕES SÃO JOÃO DE DEUS E FILHOS COMÉRCIO DE ROUPAS LTDA");
    // The field has two positions and takes the last two digits: 7 becomes 07 and, further down,
    // 973 becomes 73. Unlike the amounts, a longer number is shortened here and not refused.
    c.branch.infaz = 7;
    c.accountant.name = QStringLiteral("JOSÉ DA SILVA PEREIRA DOS SANTOS NETO JUNIOR");
    c.accountant.crc = QStringLiteral("BA12345");
    c.accountant.address = QStringLiteral("RUA DAS FLORES");
    c.accountant.district = QStringLiteral("BARRA");
    c.accountant.number = QStringLiteral("12");
    c.accountant.phone = QStringLiteral("7133334444");
    c.accountant.cep = QStringLiteral("40000000");
    const QString r01 = dmaIdentification(c);
    EXPECT_EQ(r01, QStringLiteral("01202403012345678SNNN31032024CONFECÇÕES SÃO JOÃO DE DEUS E FILHOS COMÉRCIO DE R"
                                  "27400471130107N"));
    EXPECT_EQ(r01.size(), 94);
    EXPECT_EQ(dmaHeader(c).mid(19, 35), QStringLiteral("JOSÉ DA SILVA PEREIRA DOS SANTOS NE"));
    EXPECT_EQ(dmaRecord21(c), QStringLiteral("21202403012345678BA12345BAJOSÉ DA SILVA PEREIRA DOS SANTOS NER  "
                                             "RUA DAS FLORES                BA"));
    EXPECT_EQ(dmaRecord22(c), QStringLiteral("22202403012345678BARRA           000000012713333444400000040000000"
                                             "27400SALVADOR                      "));
    c.branch.infaz = 973;
    EXPECT_EQ(dmaIdentification(c).mid(91, 2), QStringLiteral("73"));
}

TEST(DmaRecords, TypedFiguresOfRecords16To20)
{
    DmaContext c = plain();
    c.typed.employees = 12;
    c.typed.kwh = 1500;
    c.typed.diferimento = money("1.005");  // rounded to cents: 1.01
    c.typed.exportaTransTerceiro = money("2");
    c.typed.reduzBaseOutros = money("3");
    c.typed.transferidoOutros = money("4");
    c.figures.tax04.valor = money("5");
    c.figures.icms.valor = money("6");
    // The only typed-tax case: class 0205 of this region supplies the last amount of record 17
    // from its imposto, 8.00, while its other four amounts are zero.
    c.figures.acf[{0, QStringLiteral("0205"), core::RegionNorteCentroOeste}] = totals("0", "0", "0", "0", "8");
    // The 1.01 comes from the typed figures and the 6.00 after it from the computed ICMS value, so
    // record 16 mixes both sources.
    EXPECT_EQ(dmaRecord16(c).mid(65), QStringLiteral("000000000101000000000600"));
    // The first three fields are narrower than an amount: 6 for the employees, 7 for the kWh and
    // 11 for the tax of type 04. With 48 zeros and the last 12 digits that makes 17 + 24 + 60 =
    // 101.
    EXPECT_EQ(dmaRecord17(c).mid(17), QStringLiteral("000012") + QStringLiteral("0001500") + QStringLiteral("00000000500") +
                                          QString(48, u'0') + QStringLiteral("000000000800"));
    EXPECT_EQ(dmaRecord18(c).right(12), QStringLiteral("000000000200"));
    EXPECT_EQ(dmaRecord19(c).right(12), QStringLiteral("000000000300"));
    EXPECT_EQ(dmaRecord20(c).right(12), QStringLiteral("000000000400"));
    EXPECT_EQ(dmaRecord20(c).size(), 89);
}

TEST(DmaRecords, ValuesThatDoNotFitStopTheComposition)
{
    const QString label = QStringLiteral("DMA da empresa [ (73,1) - LOJA MENSAL ]");
    DmaContext c = plain();
    // The limit is counted in cents: 9,999,999,999.99 is twelve nines and just fills the field,
    // and one cent more needs thirteen digits. The value is then refused, never cut, since a
    // shortened amount would still look valid.
    c.figures.icmsExits = money("9999999999.99");
    EXPECT_EQ(dmaRecord14(c).mid(17, 12), QStringLiteral("999999999999"));
    c.figures.icmsExits = money("10000000000");
    EXPECT_EQ(refusal([&] { dmaRecord14(c); }),
              label + QStringLiteral(": registro 14, campo \"Débito do imposto\": o valor 10.000.000.000,00 é maior "
                                     "que o campo (12 posições)."));
    c = plain();
    c.figures.outros.estornoCredito = money("-0.5");
    EXPECT_EQ(refusal([&] { dmaRecord14(c); }),
              label + QStringLiteral(": registro 14, campo \"Estorno de crédito\": valor negativo (-0,50)."));
    // the third field of record 17 has 11 positions
    c = plain();
    c.figures.tax04.valor = money("999999999.99");
    EXPECT_EQ(dmaRecord17(c).mid(30, 11), QStringLiteral("99999999999"));
    c.figures.tax04.valor = money("1000000000");
    EXPECT_TRUE(refusal([&] { dmaRecord17(c); }).contains(QStringLiteral("registro 17, campo \"Imposto do tipo 04\"")));
    c = plain();
    // Plain numbers follow the same rule as amounts, with a message of their own: 1000000 has
    // seven digits for six positions.
    c.typed.employees = 1000000;
    EXPECT_EQ(refusal([&] { dmaRecord17(c); }),
              label + QStringLiteral(": registro 17, campo \"Empregados\": o número 1000000 não cabe em 6 posições."));
    c = plain();
    c.typed.layout = 20000;
    EXPECT_TRUE(refusal([&] { dmaHeader(c); }).contains(QStringLiteral("campo \"Layout\"")));
    // a stock amount refused names its record
    c = plain();
    // The positive amount is what makes the opening stock be written at all. Without it the
    // negative one would be passed over in silence, as in StocksOnlyWithAnAmountAboveZero.
    c.opening.amounts[0][0] = money("1");
    c.opening.amounts[1][2] = money("-1");
    EXPECT_EQ(refusal([&] { dmaStocks(c); }),
              label + QStringLiteral(": registro 12, campo \"Outras\": valor negativo (-1,00)."));
}

TEST(DmaRecords, MunicipalityWithoutTheStateCodeStops)
{
    DmaContext c = plain();
    // Branch and accountant share the municipality, so clearing the codes stops both records. Each
    // message says whose municipality it is and which record needs it, so that the user knows what
    // to correct.
    c.stateCodes.clear();
    EXPECT_EQ(refusal([&] { dmaIdentification(c); }),
              QStringLiteral("DMA da empresa [ (73,1) - LOJA MENSAL ]: o município 2927408 do estabelecimento não "
                             "tem o código estadual de 5 posições (registro 01, campo \"Município\").\nInforme-o em Cadastro → \"Municípios\", campo \"Código Estadual\" (o código do município na tabela do estado)."));
    EXPECT_EQ(refusal([&] { dmaRecord22(c); }),
              QStringLiteral("DMA da empresa [ (73,1) - LOJA MENSAL ]: o município 2927408 do contador JOSE DA SILVA "
                             "não tem o código estadual de 5 posições (registro 22, campo \"Município\").\nInforme-o em Cadastro → \"Municípios\", campo \"Código Estadual\" (o código do município na tabela do estado)."));
    c = plain();
    c.stateCodes.insert(2927408, QStringLiteral("2927408"));  // never cut to five positions
    EXPECT_FALSE(refusal([&] { dmaIdentification(c); }).isEmpty());
    c = plain();
    c.branch.activity = QStringLiteral("6200");
    // The municipality belongs to the branch's own state, so it is not moved to the branch's line
    // as one from another state would be. It needs a code of its own, and its absence is reported.
    c.figures.entriesByMunicipality = {{2910800, QStringLiteral("BA"), money("1"), {}, {}}};
    EXPECT_TRUE(refusal([&] { dmaByMunicipality(c); })
                    .contains(QStringLiteral("o município 2910800 das entradas não tem o código estadual")));
}

TEST(DmaRecords, Trailer)
{
    // The number given follows the 99 in five digits, filled with zeros on the left, which makes
    // the 7 characters of the layout.
    EXPECT_EQ(dmaTrailer(1), QStringLiteral("9900001"));
    EXPECT_EQ(dmaTrailer(3), QStringLiteral("9900003"));
}

}  // namespace
