/*
 * Tests Currency, an amount held as a 64-bit integer count of ten-thousandths, so 1.5 has the raw
 * value 15000. The tables compare raw values, which keeps binary fractions out of the checks. One
 * rounding rule runs through parsing, arithmetic and formatting: halves go away from zero. The
 * failures differ by operation: parse returns an empty optional, division by zero throws
 * std::domain_error, and a result outside the range throws CurrencyRangeError.
 */
#include "text/currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>

using fiscal::Currency;

namespace {

// Builds an amount straight from ten-thousandths, bypassing parse, so that raw(1) is 0.0001.
Currency raw(std::int64_t r) { return Currency::fromRaw(r); }

TEST(Currency, Parse)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> raw;
    };
    // When both separators occur, the last one marks the decimals, so "1.234,56" and "1,234.56"
    // both give 12345600. One kind repeated is grouping, as in "1.234.567", and a single separator
    // is the decimal mark, as in "12345.678". Blank text is zero and not an error, while a sign or
    // a separator without digits is refused.
    const Case cases[] = {
        {"1.234,56", 12345600},
        {"-0,5", -5000},
        {"12345.678", 123456780},
        {"1,234.56", 12345600},
        {"1.234.567", 12345670000},
        {"0.1", 1000},
        {",5", 5000},
        {"  7 ", 70000},
        {"+3", 30000},
        {"- 2,25", -22500},
        {"", 0},
        {"   ", 0},
        // Beyond four decimals the fifth decides, halves away from zero.
        {"0,00005", 1},
        {"-0,00005", -1},
        {"0.000049999", 0},
        {"2.99995", 30000},
        {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.5807", -std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min()},  // the type's own minimum
        {"-922.337.203.685.477,5808", std::numeric_limits<std::int64_t>::min()},
        {"-922337203685477.5809", std::nullopt},
        {"-922337203685478", std::nullopt},
        {"922337203685478", std::nullopt},
        {"922337203685477.5808", std::nullopt},
        {"922337203685477.9999", std::nullopt},
        {"9223372036854775807", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1e5", std::nullopt},
        {"1,5,6", std::nullopt},
        {"1.234,5,6", std::nullopt},
        {"--5", std::nullopt},
        {"12 34", std::nullopt},
        {"\xD9\xA3", std::nullopt},  // an Arabic-Indic digit three
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Currency> got = Currency::parse(QString::fromUtf8(c.text));
        // Stops here when only one side has a value, so that c.raw can be dereferenced below
        // whenever got holds an amount.
        ASSERT_EQ(got.has_value(), c.raw.has_value());
        if (got) {
            EXPECT_EQ(got->raw(), *c.raw);
        }
    }
}

TEST(Currency, RoundsHalvesAwayFromZeroAndTruncatesTowardsZero)
{
    struct Case {
        std::int64_t raw;
        int decimals;
        std::int64_t rounded;
        std::int64_t truncated;
    };
    // Rounding to d decimals works in steps of 10^(4-d) raw units. With two decimals the step is
    // 100, so 1250 is 12.5 steps and rounds to 13, giving 1300, while truncating keeps 12 and
    // gives 1200. With three decimals -5 is half a step, so it rounds to -10 and truncates to 0.
    // Four decimals leave the amount as it is.
    const Case cases[] = {
        {1250, 2, 1300, 1200},        // 0.125
        {-1250, 2, -1300, -1200},     // -0.125
        {11250, 2, 11300, 11200},     // 1.125
        {-25000, 0, -30000, -20000},  // -2.5
        {25000, 0, 30000, 20000},
        {1249, 2, 1200, 1200},
        {-1251, 2, -1300, -1200},
        {11290, 2, 11300, 11200},
        {-11290, 2, -11300, -11200},
        {12345, 4, 12345, 12345},
        {12345, 3, 12350, 12340},
        {-5, 3, -10, 0},
        {49, 2, 0, 0},
        {-49, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.raw << " to " << c.decimals);
        EXPECT_EQ(raw(c.raw).rounded(c.decimals).raw(), c.rounded);
        EXPECT_EQ(raw(c.raw).truncated(c.decimals).raw(), c.truncated);
    }
}

TEST(Currency, ScaledIntegersOfNumericColumns)
{
    struct FromCase {
        std::int64_t value;
        int scale;
        std::int64_t raw;
    };
    // The value stands for value / 10^scale. Below scale 4 it is multiplied up, so 12345 at scale
    // 2 is 123.45, raw 1234500. Above 4 it is divided with rounding, so 123455 at scale 5 is
    // 12345.5 raw and becomes 12346. At scale 18, eighteen nines fall just short of one and round
    // up to 10000.
    const FromCase from[] = {
        {12345, 2, 1234500},      {-5, 0, -50000},          {123456789, 4, 123456789},
        {123455, 5, 12346},       {-123455, 5, -12346},     {123454, 5, 12345},
        {1, 18, 0},               {999999999999999999, 18, 10000},
        {-1234567890123456, 2, -123456789012345600},
    };
    for (const FromCase& c : from) {
        SCOPED_TRACE(::testing::Message() << c.value << " scale " << c.scale);
        EXPECT_EQ(Currency::fromScaled(c.value, c.scale).raw(), c.raw);
    }
    struct ToCase {
        std::int64_t raw;
        int scale;
        std::int64_t value;
    };
    // The way back divides by 10^(4-scale) with the same rounding, so raw 11250 at scale 2 is
    // 112.5 and becomes 113.
    const ToCase to[] = {
        {11250, 2, 113}, {-11250, 2, -113}, {11249, 2, 112}, {25000, 0, 3},
        {-25000, 0, -3}, {12345, 4, 12345}, {12345, 3, 1235}, {-123456789012345600, 2, -1234567890123456},
    };
    for (const ToCase& c : to) {
        SCOPED_TRACE(::testing::Message() << c.raw << " scale " << c.scale);
        EXPECT_EQ(raw(c.raw).scaled(c.scale), c.value);
    }
}

TEST(Currency, ExactArithmetic)
{
    // With doubles this equality fails, because 0.1 and 0.2 have no exact binary form. Here it is
    // 1000 + 2000 = 3000.
    EXPECT_EQ(*Currency::parse("0.1") + *Currency::parse("0.2"), *Currency::parse("0.3"));
    Currency sum;
    // A thousand additions of raw 100 make exactly 100000, which is ten units, with no drift.
    // Taking away 99900 leaves the 100 expected below.
    for (int i = 0; i < 1000; ++i) sum += *Currency::parse("0,01");
    EXPECT_EQ(sum, Currency::fromUnits(10));
    sum -= *Currency::parse("9,99");
    EXPECT_EQ(sum.raw(), 100);

    struct Case {
        std::int64_t a, b;
        std::int64_t product;
        std::optional<std::int64_t> quotient;
    };
    // A product is a * b / 10000 and a quotient is a * 10000 / b, each rounded once at the end.
    // For the first row, 15000 * 3333 / 10000 is 4999.5, so 5000, and 150000000 / 3333 is just
    // over 45004.5, so 45005.
    const Case cases[] = {
        {15000, 3333, 5000, 45005},      // 1.5 * 0.3333 = 0.49995 -> 0.5000
        {-15000, 3333, -5000, -45005},
        {100000, 30000, 300000, 33333},  // 10 / 3 = 3.3333
        {20000, -30000, -60000, -6667},  // 2 / -3 = -0.6667
        {1, 5000, 1, 2},                 // 0.0001 * 0.5 = 0.00005 -> 0.0001
        {-1, 5000, -1, -2},
        {123456789, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " and " << c.b);
        EXPECT_EQ((raw(c.a) * raw(c.b)).raw(), c.product);
        if (c.quotient) {
            EXPECT_EQ((raw(c.a) / raw(c.b)).raw(), *c.quotient);
        } else {
            EXPECT_THROW(raw(c.a) / raw(c.b), std::domain_error);
        }
    }
    // An integer divisor is a plain number, not an amount, so the raw value is divided directly:
    // 10000 / 8 is 1250. The halves below round away from zero as well, with -7 / -2 = 3.5
    // becoming 4.
    EXPECT_EQ((Currency::fromUnits(1) / 8).raw(), 1250);
    EXPECT_EQ((raw(1) / 2).raw(), 1);
    EXPECT_EQ((raw(-1) / 2).raw(), -1);
    EXPECT_EQ((raw(-7) / -2).raw(), 4);
    EXPECT_THROW(raw(1) / std::int64_t(0), std::domain_error);
    EXPECT_EQ((raw(12345) * 3).raw(), 37035);
    EXPECT_EQ(raw(-5).abs().raw(), 5);
    EXPECT_LT(raw(-1), raw(0));
}

TEST(Currency, PercentOf)
{
    struct Case {
        const char* base;
        const char* rate;
        std::int64_t raw;
    };
    // The rate is in percent and both operands carry four decimals, so the raw result is base *
    // rate / 1000000. For 1234,56 at 18 that is 12345600 * 180000 / 1000000 = 2222208. For 0,01 at
    // 0,5 it is 100 * 5000 / 1000000 = 0.5, which rounds to 1, while a rate of 0,49 gives 0.49 and
    // falls to 0.
    const Case cases[] = {
        {"1234,56", "18", 2222208},  // 222.2208, four decimals kept
        {"100", "0,65", 6500},
        {"0,01", "0,5", 1},          // 0.00005 -> 0.0001
        {"-0,01", "0,5", -1},
        {"0,01", "0,49", 0},
        {"1000", "0", 0},
        {"2500,00", "7,6", 1900000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " at " + c.rate);
        EXPECT_EQ(Currency::percentOf(*Currency::parse(c.base), *Currency::parse(c.rate)).raw(), c.raw);
    }
}

TEST(Currency, Format)
{
    struct Case {
        std::int64_t raw;
        int decimals;
        char16_t dec, thou;
        const char* text;
    };
    // Rounding comes before grouping, so 9999950, which is 999.995, carries into a new group and
    // prints 1.000,00. An amount that rounds to zero loses its minus sign, as -40 does. A zero
    // thousands character means no grouping. The minimum must print in full even though its
    // absolute value does not fit in 64 bits.
    const Case cases[] = {
        {12345678910, 2, u',', u'.', "1.234.567,89"},
        {-12345000, 2, u',', u'.', "-1.234,50"},
        {50, 2, u',', u'.', "0,01"},
        {-50, 2, u',', u'.', "-0,01"},
        {-40, 2, u',', u'.', "0,00"},
        {9999950, 2, u',', u'.', "1.000,00"},
        {120000, 0, u',', u'.', "12"},
        {1234567890000, 0, u',', u'.', "123.456.789"},
        {12340000, 2, u',', 0, "1234,00"},
        {12345678, 4, u'.', u',', "1,234.5678"},
        {1000000, 2, u',', u'.', "100,00"},
        {std::numeric_limits<std::int64_t>::min(), 4, u',', u'.', "-922.337.203.685.477,5808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(raw(c.raw).format(c.decimals, QChar(c.dec), QChar(c.thou)), QString::fromUtf8(c.text));
    }
    // toString takes no separators: it writes a decimal point, leaves out grouping and defaults to
    // two decimals, rounding 1234.5678 to 1234.57.
    EXPECT_EQ(raw(15000).toString(), "1.50");
    EXPECT_EQ(raw(-15000).toString(4), "-1.5000");
    EXPECT_EQ(raw(12345678).toString(), "1234.57");
}

// Past the range an amount never wraps around: the operation throws with the
// user's message and the operands.
TEST(Currency, OperationsBeyondTheRangeThrow)
{
    const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const Currency max = raw(kMax);
    const Currency min = raw(kMin);
    struct Case {
        const char* name;
        std::function<Currency()> op;
    };
    // The range reaches one raw unit further below zero than above it, so negating the minimum,
    // taking its absolute value or dividing it by -1 has no result that fits. Rounding can leave
    // the range too: the minimum rounded to whole units would be -922337203685478. Dividing by 0.5
    // doubles the amount, and a NaN has no amount at all.
    const Case cases[] = {
        {"units times two", [] { return Currency::fromUnits(922337203685477) * 2; }},
        {"max plus one", [&] { return max + raw(1); }},
        {"min minus one", [&] { return min - raw(1); }},
        {"max minus -1", [&] { return max - raw(-1); }},
        {"min negated", [&] { return -min; }},
        {"min abs", [&] { return min.abs(); }},
        {"max += 1", [&] { Currency c = max; c += raw(1); return c; }},
        {"min -= 1", [&] { Currency c = min; c -= raw(1); return c; }},
        {"max times 1.0001", [&] { return max * raw(10001); }},
        {"max times -2", [&] { return max * std::int64_t(-2); }},
        {"min by -1", [&] { return min / std::int64_t(-1); }},
        {"max by 0.5", [&] { return max / raw(5000); }},
        {"min by -0.0001", [&] { return min / raw(-1); }},
        {"max rounded to cents", [&] { return max.rounded(0); }},
        {"min rounded to units", [&] { return min.rounded(0); }},
        {"percent of above 100", [&] { return Currency::percentOf(max, Currency::fromUnits(200)); }},
        {"units beyond", [] { return Currency::fromUnits(922337203685478); }},
        {"scaled beyond", [] { return Currency::fromScaled(922337203685478, 0); }},
        {"scaled cents beyond", [] { return Currency::fromScaled(kMax, 2); }},
        {"double beyond", [] { return Currency::fromDouble(1e20); }},
        {"double not a number", [] { return Currency::fromDouble(std::nan("")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The operation is stored as a function and run only here, so that its exception is
            // raised inside the try and under the right trace name.
            c.op();
            ADD_FAILURE() << "no error";
        } catch (const fiscal::CurrencyRangeError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Valor fora da faixa: ")) << e.what();
        }
    }
    try {
        (void)(Currency::fromUnits(922337203685477) * 2);
        FAIL();
    } catch (const std::overflow_error& e) {
        // The same failure can be caught as std::overflow_error. The amount appears with Brazilian
        // separators and all four decimals, the integer factor as it is.
        EXPECT_STREQ(e.what(), "Valor fora da faixa: 922.337.203.685.477,0000 * 2");
    }

    // The edges themselves still hold.
    EXPECT_EQ((max - raw(1) + raw(1)).raw(), kMax);
    EXPECT_EQ((min + raw(1) - raw(1)).raw(), kMin);
    EXPECT_EQ((-max).raw(), -kMax);
    EXPECT_EQ((min / std::int64_t(1)).raw(), kMin);
    // To two decimals the step is 100 and the maximum ends in 807, so it rounds down to 800 and
    // still fits. Truncating to whole units drops the last four digits, 5807.
    EXPECT_EQ(max.rounded(2).raw(), 9223372036854775800);
    EXPECT_EQ(max.truncated(0).raw(), 9223372036854770000);
    EXPECT_EQ(min.truncated(2).raw(), -9223372036854775800);
    // Multiplying by 1.0 passes through a raw product ten thousand times the maximum, far beyond
    // 64 bits. Only the final result has to fit, so this must not throw.
    EXPECT_EQ((max * raw(10000)).raw(), kMax);
    EXPECT_EQ((min / raw(10000)).raw(), kMin);
    EXPECT_EQ(Currency::percentOf(max, Currency::fromUnits(100)).raw(), kMax);
    EXPECT_EQ(Currency::fromDouble(-922337203685.25).raw(), -9223372036852500);
}

TEST(Currency, FromDoubleRoundsAsWritten)
{
    struct Case {
        double value;
        std::int64_t raw;
    };
    // The double nearest to 1.005 lies slightly below it, yet 10050 is expected: what counts is
    // the decimal as written, not its binary approximation. A fifth decimal of 5 rounds away from
    // zero here too, so 0.12345 gives 1235.
    const Case cases[] = {{0.125, 1250}, {1.005, 10050}, {-2.5, -25000}, {0.00005, 1}, {-0.00005, -1},
                          {0.12345, 1235}, {1234.5678, 12345678}, {0.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Currency::fromDouble(c.value).raw(), c.raw);
    }
}

}  // namespace
