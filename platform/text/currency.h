#pragma once
// Fixed-point money: a signed 64-bit count of ten-thousandths. All money of
// the system travels in this type; double never carries an amount.

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace fiscal {

// An amount that the money type cannot hold (beyond ±922,337,203,685,477.5807).
// The text is for the user: "Valor fora da faixa: " and the operation.
class CurrencyRangeError : public std::overflow_error {
public:
    explicit CurrencyRangeError(const QString& operation);
};

namespace detail {
[[noreturn]] void currencyOutOfRange(const char* op, std::int64_t a, std::int64_t b, bool bIsMoney);
}

class Currency {
public:
    static constexpr int kScale = 4;
    static constexpr std::int64_t kOne = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw) { Currency c; c.raw_ = raw; return c; }
    static constexpr Currency fromUnits(std::int64_t units)
    {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(units, kOne, &r)) detail::currencyOutOfRange("", units, 0, false);
        return fromRaw(r);
    }
    // A scaled integer as the engine stores NUMERIC(p, scale). Scales above
    // four are rounded half away from zero to four decimals.
    static Currency fromScaled(std::int64_t value, int scale);
    // "1234.5678", "-0,5", "1.234,56" (a text with both separators takes the
    // last one as the decimal separator). Blank text is zero; anything else
    // that is not a number gives nullopt.
    static std::optional<Currency> parse(const QString& text);
    // Converts a double by rounding to four decimals; only for values that
    // come from outside as floating point (script results, XML numbers).
    // A value beyond the range (or not a number) throws CurrencyRangeError.
    static Currency fromDouble(double v);

    constexpr std::int64_t raw() const { return raw_; }
    // The value as an integer of the given scale (0..4), rounded half away
    // from zero: what a NUMERIC(p, scale) parameter receives.
    std::int64_t scaled(int scale) const;
    double toDouble() const { return static_cast<double>(raw_) / kOne; }

    // Rounded to n decimals (0..4), halves away from zero; the maximum
    // rounded up does not fit and throws CurrencyRangeError.
    Currency rounded(int decimals) const;
    // Cut to n decimals (0..4), towards zero.
    Currency truncated(int decimals) const;

    // "1234.5600" with the given decimals (rounded) and '.' as separator.
    QString toString(int decimals = 2) const;
    // With the given decimal and thousand separators ("1.234,56"); a zero
    // thousand separator writes none.
    QString format(int decimals, QChar decimalSep, QChar thousandSep) const;

    constexpr bool isZero() const { return raw_ == 0; }
    constexpr bool isNegative() const { return raw_ < 0; }
    constexpr Currency abs() const { return raw_ < 0 ? -*this : *this; }

    // Every operation whose result the type cannot hold throws
    // CurrencyRangeError instead of wrapping around.
    constexpr Currency operator-() const
    {
        if (raw_ == INT64_MIN) detail::currencyOutOfRange("-", 0, raw_, true);
        return fromRaw(-raw_);
    }
    constexpr Currency operator+(Currency o) const
    {
        std::int64_t r = 0;
        if (__builtin_add_overflow(raw_, o.raw_, &r)) detail::currencyOutOfRange("+", raw_, o.raw_, true);
        return fromRaw(r);
    }
    constexpr Currency operator-(Currency o) const
    {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(raw_, o.raw_, &r)) detail::currencyOutOfRange("-", raw_, o.raw_, true);
        return fromRaw(r);
    }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // Products and quotients keep four decimals, rounding half away from zero.
    Currency operator*(Currency o) const;
    Currency operator*(std::int64_t n) const;
    Currency operator/(Currency o) const;  // throws std::domain_error on zero
    Currency operator/(std::int64_t n) const;
    // base * rate / 100, the tax of a line, kept with four decimals.
    static Currency percentOf(Currency base, Currency rate);

    constexpr auto operator<=>(const Currency&) const = default;

private:
    std::int64_t raw_ = 0;
};

// 10^n for n in 0..18: the scales of exact decimals.
inline constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                          100000000, 1000000000, 10000000000LL, 100000000000LL,
                                          1000000000000LL, 10000000000000LL, 100000000000000LL,
                                          1000000000000000LL, 10000000000000000LL,
                                          100000000000000000LL, 1000000000000000000LL};

// Rounds a / b to the nearest integer, halves away from zero; a quotient
// beyond 64 bits throws CurrencyRangeError.
std::int64_t divRoundHalfAway(__int128 a, __int128 b);

}  // namespace fiscal
