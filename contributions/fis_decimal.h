#pragma once
// Exact decimal rounding and writing for the fills: a number becomes a
// scaled integer on its decimal form (the money's own ten-thousandths, or
// the 15 significant digits of a double), never by rounding the binary
// value, so that 2.675 to two decimals is 2.68.

#include "text/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace fiscal::sped {

// The value rounded to `decimals` decimals (0..18; below 0 counts as 0),
// halves away from zero, as an integer of that scale. A value whose result
// does not fit 64 bits (or a double that is not finite) throws
// EFisTXTClassErro.
std::int64_t scaledHalfAway(double value, int decimals);
std::int64_t scaledHalfAway(Currency value, int decimals);

// A scaled integer written with `decimals` decimals, the given separator
// and no thousands separator: (123450, 2, ',') is "1234,50".
QString scaledText(std::int64_t scaled, int decimals, QChar separator);

// Writes a value with a number mask of the "#0.00" kind: the count of '0'
// before the point is the least number of integer digits, the characters
// after it the decimals; the decimal separator is the comma and no thousands
// separator is written, whatever the machine's locale. Literal text around
// the digits is not supported; a mask holding no '0' and no '#' is an error.
QString formatMask(Currency value, const QString& mask);

// The platform's date value (days since 1899-12-30, the fraction being the
// time of day) and QDate; a date value of 0 is the null date. The one place
// where the old double dates become QDate and back.
QDate dateFromDays(double days);
double daysFromDate(const QDate& date);

// A date written by a day-month-year mask: "dd", "d", "mm", "m", "yyyy",
// "yy"; any other character is copied.
QString formatDateMask(const QDate& date, const QString& mask);

}  // namespace fiscal::sped
