/*
 * Turns money and doubles into scaled 64-bit integers, then into text, and converts between day
 * counts and QDate. Both overloads of scaledHalfAway round first; scaledText then only places the
 * separator in an already exact integer, so no rounding happens while writing. formatMask joins
 * the two steps and trims or pads the digits as its mask asks. Intermediate products are held in
 * 128 bits, and a result too large for 64 bits ends in EFisTXTClassErro. The functions share
 * constants but no changing state, so they can be called in any order.
 */
#include "fis_decimal.h"

#include "fis_txt_class.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fiscal::sped {

namespace {

[[noreturn]] void outOfRange()
{
    throw EFisTXTClassErro(QStringLiteral("Valor fora da faixa que o arquivo pode conter."));
}

// Narrows a 128-bit result. The test comes before the cast, which would otherwise drop the high
// bits silently.
std::int64_t fit(__int128 v)
{
    if (v > INT64_MAX || v < INT64_MIN) outOfRange();
    return static_cast<std::int64_t>(v);
}

}  // namespace

// Example: 2.675 to 2 decimals prints as 2.67500000000000e+00, so the mantissa is 267500000000000,
// the exponent 0 and the shift -12. Dividing by 10^12 gives 267.5, which rounds to 268.
std::int64_t scaledHalfAway(double value, int decimals)
{
    if (!std::isfinite(value)) outOfRange();
    if (decimals < 0) decimals = 0;
    if (value == 0) return 0;
    // The 15 significant digits are the decimal the double stands for; the
    // rounding is done on them, not on the binary value.
    char buf[40];
    // One digit before the point and 14 after it make the 15 significant digits. The loop below
    // picks digits only, so the locale's decimal point does not matter.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    __int128 mantissa = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') mantissa = mantissa * 10 + (*p - '0');
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // value = mantissa * 10^(exponent - 14); the result is value * 10^decimals.
    const int shift = exponent - 14 + decimals;
    __int128 result = 0;
    if (shift >= 0) {
        // A nonzero mantissa has 15 digits, so a larger shift could not fit 64 bits anyway. Up to
        // 18 the product stays under 10^33, within 128 bits.
        if (shift > 18) outOfRange();
        result = mantissa * kPow10[shift];
    } else if (-shift <= 18) {
        result = divRoundHalfAway(mantissa, kPow10[-shift]);
    }  // else the value is below half a unit of the last decimal: 0
    // The magnitude was rounded without its sign, so negative halves also move away from zero:
    // -2.675 gives -268.
    return fit(negative ? -result : result);
}

// The raw value is already an exact integer. To 2 decimals, 2.675 is raw 26750, divided by 100 to
// 267.5 and rounded to 268; more decimals than kScale only multiply, and just that path can
// overflow.
std::int64_t scaledHalfAway(Currency value, int decimals)
{
    if (decimals < 0) decimals = 0;
    if (decimals <= Currency::kScale) return divRoundHalfAway(value.raw(), kPow10[Currency::kScale - decimals]);
    if (decimals - Currency::kScale > 18) outOfRange();
    return fit(static_cast<__int128>(value.raw()) * kPow10[decimals - Currency::kScale]);
}

// Pads with zeros until one digit stands before the separator: 5 with 2 decimals becomes "005",
// then "0,05".
QString scaledText(std::int64_t scaled, int decimals, QChar separator)
{
    const bool negative = scaled < 0;
    // The magnitude as unsigned, so that INT64_MIN is written too.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(scaled)
                                                  : static_cast<unsigned long long>(scaled);
    QString digits = QString::number(magnitude);
    if (decimals > 0) {
        if (digits.size() <= decimals) digits = QString(decimals + 1 - digits.size(), u'0') + digits;
        digits.insert(digits.size() - decimals, separator);
    }
    return negative ? u'-' + digits : digits;
}

// With "0.##", 1.5 is first written "1,50" and then cut to "1,5", and 2 becomes "2". Without a '0'
// before the point the lone integer zero goes too, so "#.##" writes 0.5 as ",5" and zero as an
// empty string.
QString formatMask(Currency value, const QString& mask)
{
    const qsizetype point = mask.indexOf(u'.');
    const QString integerPart = point < 0 ? mask : mask.left(point);
    const QString decimalPart = point < 0 ? QString() : mask.mid(point + 1);
    const int minInteger = static_cast<int>(integerPart.count(u'0'));
    const int fixedDecimals = static_cast<int>(decimalPart.count(u'0'));
    const int decimals = fixedDecimals + static_cast<int>(decimalPart.count(u'#'));
    if (minInteger == 0 && integerPart.count(u'#') == 0 && decimals == 0)
        throw EFisTXTClassErro(QStringLiteral("Máscara \"%1\" inválida.").arg(mask));

    const std::int64_t scaled = scaledHalfAway(value, decimals);
    QString text = scaledText(scaled < 0 ? -scaled : scaled, decimals, u',');
    QString whole = decimals > 0 ? text.left(text.indexOf(u',')) : text;
    QString fraction = decimals > 0 ? text.mid(text.indexOf(u',') + 1) : QString();
    // Optional decimals ('#') are written only when they are not zero.
    while (fraction.size() > fixedDecimals && fraction.endsWith(u'0')) fraction.chop(1);
    if (whole == u"0" && minInteger == 0) whole.clear();
    if (whole.size() < minInteger) whole = QString(minInteger - whole.size(), u'0') + whole;
    QString result = fraction.isEmpty() ? whole : whole + u',' + fraction;
    // The sign comes from the rounded value, so -0.001 under "0.00" is "0,00" with no minus.
    return scaled < 0 ? u'-' + result : result;
}

namespace {
// Day 1 is thus 1899-12-31 and day 2 is 1900-01-01.
const QDate kDayZero(1899, 12, 30);
}

// Drops the time of day: 2.75 gives 1900-01-01.
QDate dateFromDays(double days)
{
    if (days == 0 || !std::isfinite(days)) return QDate();
    return kDayZero.addDays(static_cast<qint64>(std::trunc(days)));
}

// An invalid date becomes 0, and so does 1899-12-30 itself, which therefore comes back from
// dateFromDays as the null date.
double daysFromDate(const QDate& date)
{
    return date.isValid() ? static_cast<double>(kDayZero.daysTo(date)) : 0.0;
}

// Reads the mask in runs of one letter, in either case, so neighbouring parts need no separator: 5
// March 2024 under "ddmmyyyy" is "05032024". An 'm' always means the month, not minutes. A null
// date writes zeros, because QDate gives 0 for its parts.
QString formatDateMask(const QDate& date, const QString& mask)
{
    QString out;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask[i].toLower();
        qsizetype run = 1;
        while (i + run < mask.size() && mask[i + run].toLower() == c) ++run;
        auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
        if (c == u'd') out += run == 1 ? QString::number(date.day()) : two(date.day());
        else if (c == u'm') out += run == 1 ? QString::number(date.month()) : two(date.month());
        else if (c == u'y') out += run <= 2 ? two(date.year() % 100) : QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'));
        else out += mask.mid(i, run);
        i += run;
    }
    return out;
}

}  // namespace fiscal::sped
