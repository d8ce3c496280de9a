// The fills of the SPED line writer, case by case: how each typed value is
// spelled as a "|" field.
#include "fis_decimal.h"
#include "fis_txt_class.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fiscal;
using namespace fiscal::sped;

namespace {

// The case receives the writer itself and not just a value, so it can change a setting before it
// fills.
struct FillCase {
    const char* name;
    std::function<QString(TFisTXTClass&)> fill;
    const char* expected;
};

// One writer serves the whole table. The four settings are put back on every call, so a case that
// turns on trimming or sets a mask does not affect the next one.
TFisTXTClass& writer()
{
    static TFisTXTClass w;
    w.SetDelimitador(QStringLiteral("|"));
    w.SetReplaceDelimitador(false);
    w.SetTrimString(false);
    w.SetCurMascara(QString());
    return w;
}

// The result of parse is dereferenced without a test, so the text has to be a valid amount.
Currency money(const char* text)
{
    return *Currency::parse(QString::fromUtf8(text));
}

}  // namespace

TEST(SpedFills, EveryCaseOfTheFills)
{
    // Without a mask the decimals are implied: 1234.5 with two decimals becomes 123450, and 0.5
    // becomes 050, or 50 in the null form. With a mask the comma is written and the size is
    // ignored, so a size of 12 adds no zeros to 1234,50. A lone "#" does not count as a mask.
    const FillCase cases[] = {
        // Text fill.
        {"left fill", [](TFisTXTClass& w) { return w.LFill("ABC", 5, false, '0'); }, "|00ABC"},
        {"cut to size", [](TFisTXTClass& w) { return w.LFill("ABCDEF", 3); }, "|ABC"},
        {"empty null", [](TFisTXTClass& w) { return w.LFill("", 0, true); }, "|"},
        {"empty filled", [](TFisTXTClass& w) { return w.LFill("", 4, false); }, "|0000"},
        {"delimiter kept", [](TFisTXTClass& w) { return w.LFill("A|B"); }, "|A|B"},
        {"delimiter removed",
         [](TFisTXTClass& w) {
             // This has to be set before the fill, which otherwise keeps a delimiter found inside
             // the text, as the case above shows.
             w.SetReplaceDelimitador(true);
             return w.LFill("A|B");
         },
         "|AB"},
        {"blanks trimmed then filled",
         [](TFisTXTClass& w) {
             // The blanks are trimmed to an empty text before the size is applied. With a size of
             // 3 the result is three zeros, even though the third argument is true.
             w.SetTrimString(true);
             return w.LFill(" \t ", 3, true, '0');
         },
         "|000"},
        {"control characters trimmed",
         [](TFisTXTClass& w) {
             // The trim takes control characters as well as blanks from both ends. The blank after
             // \x01 also ends the escape: written directly before the A, the letter would be read
             // as another hexadecimal digit.
             w.SetTrimString(true);
             return w.LFill(QStringLiteral("\x01 Ação\r\n"), 0);
         },
         "|Ação"},
        // Right fill.
        {"right fill", [](TFisTXTClass& w) { return w.RFill("AB", 4, ' '); }, "|AB  "},
        {"question marks", [](TFisTXTClass& w) { return w.RFill("A B", 4, '?'); }, "|A?B?"},
        {"right fill cut", [](TFisTXTClass& w) { return w.RFill("ABCDE", 2); }, "|AB"},
        // Decimal fill without a mask.
        {"implied decimals", [](TFisTXTClass& w) { return w.LFill(1234.5, 0, 2); }, "|123450"},
        {"half filled", [](TFisTXTClass& w) { return w.LFill(0.5, 0, 2); }, "|050"},
        {"half null form", [](TFisTXTClass& w) { return w.LFill(0.5, 0, 2, true); }, "|50"},
        {"zero null form", [](TFisTXTClass& w) { return w.LFill(0.0, 0, 2, true); }, "|"},
        {"rounded", [](TFisTXTClass& w) { return w.LFill(1234.567, 0, 2); }, "|123457"},
        {"sized", [](TFisTXTClass& w) { return w.LFill(12.3, 8, 2); }, "|00001230"},
        {"no decimals", [](TFisTXTClass& w) { return w.LFill(2.5, 0, 0); }, "|3"},
        {"negative half away", [](TFisTXTClass& w) { return w.LFill(-0.125, 0, 2); }, "|-013"},
        {"money", [](TFisTXTClass& w) { return w.LFill(money("1234.5"), 0, 2); }, "|123450"},
        {"money rounded", [](TFisTXTClass& w) { return w.LFill(money("0.125"), 0, 2); }, "|013"},
        // Decimal fill with a mask: the comma, no thousands separator, no size.
        {"mask zero", [](TFisTXTClass& w) { return w.LFill(0.0, 0, 2, false, '0', "###0.00"); }, "|0,00"},
        {"mask value", [](TFisTXTClass& w) { return w.LFill(1234.5, 0, 2, false, '0', "###0.00"); }, "|1234,50"},
        {"mask ignores size", [](TFisTXTClass& w) { return w.LFill(1234.5, 12, 2, false, '0', "###0.00"); },
         "|1234,50"},
        {"mask millions", [](TFisTXTClass& w) { return w.LFill(1234567.891, 0, 2, false, '0', "#0.00"); },
         "|1234567,89"},
        {"default mask",
         [](TFisTXTClass& w) {
             // A call that names no mask uses this one. The value -7.005 is halfway and is rounded
             // away from zero, to -7,01.
             w.SetCurMascara(QStringLiteral("#0.00"));
             return w.LFill(money("-7.005"), 0, 2);
         },
         "|-7,01"},
        {"mask decimal form", [](TFisTXTClass& w) { return w.LFill(2.675, 0, 2, false, '0', "#0.00"); }, "|2,68"},
        {"hash mask is no mask", [](TFisTXTClass& w) { return w.LFill(1.5, 0, 2, false, '0', "#"); }, "|150"},
        // Integer fill.
        {"integer", [](TFisTXTClass& w) { return w.LFill(42, 5); }, "|00042"},
        {"integer null", [](TFisTXTClass& w) { return w.LFill(0, 5, true); }, "|"},
        {"integer 64 bits", [](TFisTXTClass& w) { return w.LFill(qint64(12345678901LL), 0); }, "|12345678901"},
        // Date fill.
        {"date", [](TFisTXTClass& w) { return w.LFill(QDate(2024, 3, 7)); }, "|07032024"},
        {"no date null", [](TFisTXTClass& w) { return w.LFill(QDate(), QStringLiteral("ddmmyyyy"), true); }, "|"},
        {"no date is day zero", [](TFisTXTClass& w) { return w.LFill(QDate()); }, "|30121899"},
        // Fixed-decimal fills.
        {"dfill", [](TFisTXTClass& w) { return w.DFill(1234.5, 2); }, "|1234,50"},
        {"dfill decimal form", [](TFisTXTClass& w) { return w.DFill(2.675, 2); }, "|2,68"},
        {"dfill 1.005", [](TFisTXTClass& w) { return w.DFill(1.005, 2); }, "|1,01"},
        {"dfill null", [](TFisTXTClass& w) { return w.DFill(0.0, 2, true); }, "|"},
        {"dfill whole", [](TFisTXTClass& w) { return w.DFill(1234.5, 0); }, "|1235"},
        {"dfill money", [](TFisTXTClass& w) { return w.DFill(money("0.0049"), 4); }, "|0,0049"},
        {"vdfill null", [](TFisTXTClass& w) { return w.VDFill(TFisVariant::Null()); }, "|"},
        {"vdfill unassigned", [](TFisTXTClass& w) { return w.VDFill(TFisVariant()); }, "|"},
        {"vdfill zero", [](TFisTXTClass& w) { return w.VDFill(TFisVariant(0)); }, "|0,00"},
        {"vdfill money", [](TFisTXTClass& w) { return w.VDFill(TFisVariant(money("12.345"))); }, "|12,35"},
        {"vdfill numeric text", [](TFisTXTClass& w) { return w.VDFill(TFisVariant("1,5")); }, "|1,50"},
        {"vlfill unassigned", [](TFisTXTClass& w) { return w.VLFill(TFisVariant(), 5); }, "|"},
        {"vlfill number", [](TFisTXTClass& w) { return w.VLFill(TFisVariant(0.0), 4); }, "|0000"},
        {"vlfill mask", [](TFisTXTClass& w) { return w.VLFill(TFisVariant(3.5), 0, 2, '0', "#0.00"); }, "|3,50"},
    };
    // The writer is fetched anew for each case, which is what resets its settings.
    for (const FillCase& c : cases)
        EXPECT_EQ(c.fill(writer()), QString::fromUtf8(c.expected)) << c.name;
}

TEST(SpedFills, AFieldThatIsNoNumberRaises)
{
    TFisTXTClass w;
    w.SetDelimitador(QStringLiteral("|"));
    // VLFill refuses text even when it looks like a number, so "12" fails as "abc" does. VDFill
    // does read numeric text: the table above accepts "1,5".
    for (const TFisVariant& v : {TFisVariant("abc"), TFisVariant("12")}) {
        try {
            w.VLFill(v, 5);
            // Reached only if nothing was raised; without it a fill that accepts the text would
            // pass unnoticed. The catch is there to compare the message as well as the type.
            ADD_FAILURE() << "no error";
        } catch (const EFisTXTClassErro& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Parâmetro \"Value\" não possui um valor numérico."));
        }
    }
    EXPECT_THROW(w.VDFill(TFisVariant("abc")), EFisTXTClassErro);
    // Neither value can be written with fixed decimals: a NaN has no digits, and 1e300 is far
    // beyond what a 64-bit scaled integer can hold.
    EXPECT_THROW(w.DFill(std::numeric_limits<double>::quiet_NaN()), EFisTXTClassErro);
    EXPECT_THROW(w.DFill(1e300), EFisTXTClassErro);
}

TEST(SpedFills, DecimalFormAndDates)
{
    // The nearest double to 2.675 is slightly below it, so rounding the stored value would give
    // 267. Rounding works on the decimal form, where 267.5 goes away from zero to 268, and to -268
    // for the negative.
    EXPECT_EQ(scaledHalfAway(2.675, 2), 268);
    EXPECT_EQ(scaledHalfAway(-2.675, 2), -268);
    // The sum is stored as 0.30000000000000004; at 15 decimals that excess is too small to change
    // the result.
    EXPECT_EQ(scaledHalfAway(0.1 + 0.2, 15), 300000000000000);
    EXPECT_EQ(scaledHalfAway(1e-20, 2), 0);
    // The smallest 64-bit value has no positive counterpart in the same type, so simply negating
    // it to get its digits would overflow.
    EXPECT_EQ(scaledText(INT64_MIN, 2, u','), QStringLiteral("-92233720368547758,08"));
    // The whole part counts the days and the fraction is the time of day, which is dropped: .75
    // does not move the date to the next day.
    EXPECT_EQ(dateFromDays(45358.75), QDate(2024, 3, 7));
    EXPECT_EQ(daysFromDate(QDate(2024, 3, 7)), 45358.0);
    // Day zero stands for no date in both directions. That matches the table above, where an unset
    // date written without the null form comes out as 30121899.
    EXPECT_TRUE(dateFromDays(0).isNull());
    EXPECT_EQ(daysFromDate(QDate()), 0.0);
    // Characters of the mask that are not day, month or year letters are copied as they are, and
    // yy gives the last two digits of the year.
    EXPECT_EQ(formatDateMask(QDate(2024, 3, 7), QStringLiteral("dd/mm/yy")), QStringLiteral("07/03/24"));
}
