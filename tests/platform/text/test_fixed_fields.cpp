// The field formatters of the fixed-width files: widths in characters,
// zeros and fills, money as digits with implied cents.
#include "text/fixed_fields.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::text;

namespace {

Currency money(const char* text) { return *Currency::parse(QString::fromUtf8(text)); }

struct PadCase {
    const char* text;
    char fill;
    int width;
    const char* left;
    const char* right;
    const char* centre;
};

TEST(FieldFormatting, PadsAndCutsToTheWidth)
{
    const PadCase cases[] = {
        {"AB", '*', 6, "****AB", "AB****", "**AB**"},
        {"ABC", '*', 6, "***ABC", "ABC***", "**ABC*"},  // odd blank goes left
        {"ABCDEF", '*', 6, "ABCDEF", "ABCDEF", "ABCDEF"},
        {"ABCDEFG", '*', 6, "ABCDEF", "ABCDEF", "ABCDE*"},  // one too long: two lost, one fill
        {"ABCDEFGH", '*', 6, "ABCDEF", "ABCDEF", "ABCDEF"},
        {"123", '0', 5, "00123", "12300", "01230"},
        {"ABCDEF", ' ', 4, "ABCD", "ABCD", "ABCD"},
        {"", '-', 3, "---", "---", "---"},
        {"A", ' ', 0, "", "", ""},
    };
    for (const PadCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PadLeft(text, QChar(c.fill), c.width), QString::fromUtf8(c.left));
        EXPECT_EQ(PadRight(text, QChar(c.fill), c.width), QString::fromUtf8(c.right));
        EXPECT_EQ(PadCenter(text, QChar(c.fill), c.width), QString::fromUtf8(c.centre));
    }
}

TEST(FieldFormatting, WidthsCountCharactersNotBytes)
{
    EXPECT_EQ(PadRight(QStringLiteral("Ação"), u' ', 6), QStringLiteral("Ação  "));
    EXPECT_EQ(PadLeft(QStringLiteral("São Paulo"), u' ', 5), QStringLiteral("São P"));
    EXPECT_EQ(PadCenter(QStringLiteral("çã"), u'*', 6), QStringLiteral("**çã**"));
}

TEST(FieldFormatting, MoneyAsDigitsWithImpliedCents)
{
    struct Case { const char* value; int width; const char* digits; } cases[] = {
        {"1234.5", 10, "0000123450"},
        {"12.5", 13, "0000000001250"},
        {"0", 5, "00000"},
        {"0.05", 3, "005"},
        {"0.125", 5, "00013"},   // rounded half away from zero
        {"0.1249", 5, "00012"},
        {"-0.125", 6, "00-013"}, // "-0,13" without its comma, then the zeros
        {"-1234.5", 9, "00-123450"},
        {"1234567.89", 4, "123456789"},  // never cut
        {"-0.004", 4, "0000"},   // rounds to zero: no sign
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MoneyDigits(money(c.value), c.width), QString::fromUtf8(c.digits));
    }
}

TEST(FieldFormatting, FloatDigitsCutsInsteadOfRounding)
{
    struct Case { const char* value; int a; int b; const char* digits; } cases[] = {
        {"12.3456", 3, 2, "01234"},
        {"12.3456", 12, 2, "00000000001234"},  // 12 and 2 give 14 digits
        {"12.999", 2, 2, "1299"},
        {"0.5", 1, 0, "0"},
        {"12.9996", 2, 0, "13"},  // formatted at three decimals first
        {"-1.55", 2, 1, "-015"},
        {"7", 0, 2, "700"},
        {"1.2345", 1, 6, "1234500"},
        // a negative value cut to zero keeps the sign its formatting wrote
        {"-0.0001", 1, 1, "-00"},
        {"-0.0001", 1, 0, "0"},     // -0.000 at three decimals is zero: no sign
        {"-0.0005", 1, 0, "-0"},    // -0.001 at three decimals
        {"-0.0009", 2, 0, "-00"},
        {"-0.5", 0, 0, "-"},
        // the type's extremes round at b + 3 decimals without overflow
        {"922337203685477.5807", 1, 0, "922337203685477"},
        {"922337203685477.5807", 1, 2, "92233720368547758"},
        {"-922337203685477.5808", 1, 0, "-922337203685477"},
        {"-922337203685477.5808", 20, 4, "-000009223372036854775808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FloatDigits(money(c.value), c.a, c.b), QString::fromUtf8(c.digits));
    }
}

TEST(FieldFormatting, DdmmyyyyDates)
{
    EXPECT_EQ(DateFromDDMMYYYY(QStringLiteral("29022024")), QDate(2024, 2, 29));
    EXPECT_FALSE(DateFromDDMMYYYY(QStringLiteral("29022023")).isValid());
    EXPECT_FALSE(DateFromDDMMYYYY(QStringLiteral("  022024")).isValid());
    EXPECT_FALSE(DateFromDDMMYYYY(QStringLiteral("3112202A")).isValid());
    EXPECT_TRUE(IsValidDDMMYYYY(QStringLiteral("31122024")));
    EXPECT_FALSE(IsValidDDMMYYYY(QStringLiteral("00000000")));
}

}  // namespace
