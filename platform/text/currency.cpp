/*
 * Does the arithmetic, rounding and text conversion of a money amount held as a whole number of
 * ten-thousandths. Products and inexact quotients are worked out in 128 bits, rounded half away
 * from zero and narrowed only after a range check, so an overflow throws with the operands in its
 * message. Parsing reports bad or oversized text as nullopt instead, and the conversion from
 * double goes through that parser and turns nullopt into the exception.
 */
#include "currency.h"

#include <limits>
#include <stdexcept>

namespace fiscal {
namespace {


// Keeps the kPow10 indexes of the callers inside the table: 7 decimals are treated as 4, and -1 as
// 0, without an error.
int clampDecimals(int d) { return d < 0 ? 0 : (d > Currency::kScale ? Currency::kScale : d); }

// Four decimals show the amount exactly and need no rounding, so building an error message cannot
// raise a range error of its own.
QString amountText(std::int64_t raw) { return Currency::fromRaw(raw).format(4, u',', u'.'); }

std::int64_t checked(__int128 v, const char* op, std::int64_t a, std::int64_t b, bool bIsMoney)
{
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        detail::currencyOutOfRange(op, a, b, bIsMoney);
    return static_cast<std::int64_t>(v);
}

}  // namespace

CurrencyRangeError::CurrencyRangeError(const QString& operation)
    : std::overflow_error(QStringLiteral("Valor fora da faixa: %1").arg(operation).toStdString())
{
}

namespace detail {

// The message names the operation with its operands ("922.337.203.685.477,0000
// * 2"); an empty operator is a whole number taken as money.
void currencyOutOfRange(const char* op, std::int64_t a, std::int64_t b, bool bIsMoney)
{
    const QString right = bIsMoney ? amountText(b) : QString::number(b);
    if (!*op) throw CurrencyRangeError(QString::number(a));
    // The unary minus reports itself as 0 minus the minimum, and is shown as a negation rather
    // than a subtraction.
    if (op[0] == '-' && op[1] == 0 && a == 0 && bIsMoney && b == std::numeric_limits<std::int64_t>::min())
        throw CurrencyRangeError(QStringLiteral("-(%1)").arg(right));
    throw CurrencyRangeError(QStringLiteral("%1 %2 %3").arg(amountText(a), QString::fromLatin1(op), right));
}

}  // namespace detail

std::int64_t divRoundHalfAway(__int128 a, __int128 b)
{
    if (b == 0) throw std::domain_error("divisão por zero");
    if (b < 0) { a = -a; b = -b; }
    __int128 q = a / b;
    __int128 r = a % b;
    if (r < 0) r = -r;
    // With b made positive, the sign of a gives the direction. It cannot come from q, which may be
    // 0: -5 / 10 has q 0 and r 5, and becomes -1. Likewise 25 / 10 gives 3.
    if (2 * r >= b) q += (a < 0 ? -1 : 1);
    if (q > std::numeric_limits<std::int64_t>::max() || q < std::numeric_limits<std::int64_t>::min())
        throw CurrencyRangeError(QStringLiteral("%1 / %2").arg(QString::number(static_cast<double>(a), 'g', 20),
                                                               QString::number(static_cast<double>(b), 'g', 20)));
    return static_cast<std::int64_t>(q);
}

Currency Currency::fromScaled(std::int64_t value, int scale)
{
    // Value 12345 at scale 2 is multiplied by 100 into raw 1234500; value 1234550 at scale 6 is
    // divided by 100 into 12345.5, rounded to raw 12346. The scale is not clamped: it must lie
    // between -14 and 22 for the index to stay within kPow10.
    if (scale <= kScale) {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(value, kPow10[kScale - scale], &r))
            throw CurrencyRangeError(QStringLiteral("%1 com %2 decimais").arg(value).arg(scale));
        return fromRaw(r);
    }
    return fromRaw(divRoundHalfAway(value, kPow10[scale - kScale]));
}

Currency Currency::fromDouble(double v)
{
    // Round on the decimal text so that 0.125 (exact in binary) and 1.005
    // (0.00499999... in binary) both round as written.
    const QString s = QString::number(v, 'f', 8);
    auto c = parse(s);
    // Infinity and NaN print as letters, which the parser refuses, so they end here together with
    // values too large.
    if (!c) throw CurrencyRangeError(QString::number(v, 'g', 17));
    return *c;
}

std::optional<Currency> Currency::parse(const QString& input)
{
    QString s = input.trimmed();
    if (s.isEmpty()) return Currency();
    bool neg = false;
    if (s.startsWith(u'-')) { neg = true; s.remove(0, 1); }
    else if (s.startsWith(u'+')) s.remove(0, 1);
    s = s.trimmed();
    const int lastDot = s.lastIndexOf(u'.');
    const int lastComma = s.lastIndexOf(u',');
    QChar dec = u'.';
    // A lone separator is taken as the decimal one: "1.234" and "1,234" are both 1.2340, not 1234.
    // Several commas without a dot are refused at the second comma.
    if (lastDot >= 0 && lastComma >= 0) dec = lastDot > lastComma ? u'.' : u',';
    else if (lastComma >= 0) dec = u',';
    else if (lastDot >= 0 && s.count(u'.') > 1) dec = QChar();  // "1.234.567": thousands only
    const QChar thou = dec == u'.' ? u',' : u'.';

    __int128 intPart = 0;
    __int128 frac = 0;
    int fracDigits = 0;
    bool inFrac = false;
    bool any = false;
    int extraRound = -1;  // first digit beyond the fifth decimal decides rounding
    for (QChar ch : s) {
        if (!dec.isNull() && ch == dec) {
            if (inFrac) return std::nullopt;
            inFrac = true;
            continue;
        }
        // Group sizes are not checked, so "1.2,5" reads as 12.5; a thousands mark after the
        // decimal separator is refused.
        if (ch == thou && !inFrac) continue;
        if (!ch.isDigit() || ch.unicode() > '9') return std::nullopt;
        any = true;
        const int d = ch.unicode() - '0';
        if (!inFrac) {
            intPart = intPart * 10 + d;
            // Stops a long run of digits before it can overflow 128 bits. The bound is one above
            // the largest whole part, and the exact range is settled on raw below.
            if (intPart > (__int128)922337203685478LL) return std::nullopt;
        } else if (fracDigits < kScale) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (extraRound < 0) {
            // Holds the fifth decimal; later digits must still be digits but do not affect the
            // value, so "0.00004999" is zero.
            extraRound = d;
        }
    }
    if (!any) return std::nullopt;
    while (fracDigits < kScale) { frac *= 10; ++fracDigits; }
    __int128 raw = intPart * kOne + frac;
    // Rounding comes before the sign is applied, so halves move away from zero both ways:
    // "-0.00005" gives raw -1.
    if (extraRound >= 5) raw += 1;
    if (neg) raw = -raw;
    // The range is not symmetric: -922337203685477.5808 is the type's own minimum.
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return fromRaw(static_cast<std::int64_t>(raw));
}

std::int64_t Currency::scaled(int scale) const
{
    scale = clampDecimals(scale);
    return divRoundHalfAway(raw_, kPow10[kScale - scale]);
}

Currency Currency::rounded(int decimals) const
{
    decimals = clampDecimals(decimals);
    const std::int64_t f = kPow10[kScale - decimals];
    std::int64_t r = 0;
    // The rounded count is scaled back to ten-thousandths: raw 12350 at 2 decimals gives 123.5,
    // then 124, then 12400. Only this multiplication can overflow, as the division never enlarges
    // the value.
    if (__builtin_mul_overflow(divRoundHalfAway(raw_, f), f, &r))
        throw CurrencyRangeError(QStringLiteral("%1 arredondado a %2 decimais").arg(amountText(raw_)).arg(decimals));
    return fromRaw(r);
}

Currency Currency::truncated(int decimals) const
{
    decimals = clampDecimals(decimals);
    const std::int64_t f = kPow10[kScale - decimals];
    // Integer division drops the remainder towards zero, so raw -12399 at 2 decimals becomes
    // -12300.
    return fromRaw(raw_ / f * f);
}

QString Currency::toString(int decimals) const { return format(decimals, u'.', QChar()); }

QString Currency::format(int decimals, QChar decimalSep, QChar thousandSep) const
{
    decimals = clampDecimals(decimals);
    const std::int64_t v = scaled(decimals);
    // The sign is taken after rounding, so -0.004 at 2 decimals prints as zero without a minus.
    const bool neg = v < 0;
    // The magnitude is formed in unsigned arithmetic because the minimum has no positive
    // counterpart in 64 signed bits.
    const unsigned long long a = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    const unsigned long long f = static_cast<unsigned long long>(kPow10[decimals]);
    const QString intDigits = QString::number(a / f);
    QString out;
    for (int i = 0; i < intDigits.size(); ++i) {
        if (!thousandSep.isNull() && i > 0 && (intDigits.size() - i) % 3 == 0) out += thousandSep;
        out += intDigits[i];
    }
    if (decimals > 0) {
        out += decimalSep;
        out += QString::number(a % f).rightJustified(decimals, u'0');
    }
    return neg ? u'-' + out : out;
}

namespace {

// a * b / c rounded, on 128 bits: the product of two amounts always fits there.
std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c, const char* op, bool bIsMoney)
{
    const __int128 p = static_cast<__int128>(a) * b;
    __int128 q = p / c;
    __int128 r = p % c;
    if (r < 0) r = -r;
    // Needs c positive. For 1.5 * 0.3333, 15000 * 3333 / 10000 leaves 4999 and remainder 5000,
    // exactly half, so raw becomes 5000.
    if (2 * r >= c) q += (p < 0 ? -1 : 1);
    return checked(q, op, a, b, bIsMoney);
}

}  // namespace

Currency Currency::operator*(Currency o) const { return fromRaw(mulDiv(raw_, o.raw_, kOne, "*", true)); }

Currency Currency::operator*(std::int64_t n) const
{
    std::int64_t r = 0;
    if (__builtin_mul_overflow(raw_, n, &r)) detail::currencyOutOfRange("*", raw_, n, false);
    return fromRaw(r);
}

Currency Currency::operator/(Currency o) const
{
    if (o.raw_ == 0) throw std::domain_error("divisão por zero");
    // Scaling first keeps the four decimals that dividing the raw counts would lose: 2 / 3 is
    // 200000000 / 30000, 6666 with remainder 20000, rounded to 6667.
    const __int128 p = static_cast<__int128>(raw_) * kOne;
    __int128 q = p / o.raw_;
    __int128 r = p % o.raw_;
    if (r < 0) r = -r;
    // Widened before negation so that a divisor equal to the minimum also works.
    const __int128 d = o.raw_ < 0 ? -static_cast<__int128>(o.raw_) : o.raw_;
    if (2 * r >= d) q += ((p < 0) != (o.raw_ < 0) ? -1 : 1);
    return fromRaw(checked(q, "/", raw_, o.raw_, true));
}

Currency Currency::operator/(std::int64_t n) const
{
    if (n == 0) throw std::domain_error("divisão por zero");
    // The one quotient that does not fit; caught here so the message shows both operands exactly.
    if (raw_ == std::numeric_limits<std::int64_t>::min() && n == -1) detail::currencyOutOfRange("/", raw_, n, false);
    return fromRaw(divRoundHalfAway(raw_, n));
}

Currency Currency::percentOf(Currency base, Currency rate)
{
    // Both raws carry a factor of 10000, so one is divided out along with the 100, in a single
    // rounding: 200 at 18 is 2000000 * 180000 / 1000000, raw 360000, or 36.
    const std::int64_t v = mulDiv(base.raw_, rate.raw_, kOne * 100, "%", true);
    return fromRaw(v);
}

}  // namespace fiscal
