#pragma once
// The field formatters of the fixed-width files (Sintegra, DeSTDA, the
// exchange files) and the readers of their digits and dates. Widths count
// characters (code points), never UTF-8 bytes nor UTF-16 units; nothing
// here reads the machine's locale.

#include "text/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace fiscal::text {

// "0" in front up to the width, never cut; a negative number gets the zeros
// before its sign (-5 in 4 gives "00-5"). A width above 255 characters is
// refused (std::invalid_argument) rather than losing digits.
QString ZeroPadNumber(std::int64_t value, int width);
// "0" in front up to the width; a longer text comes back unchanged.
QString ZeroPadText(const QString& text, int width);
// Right-aligned in the width; a longer text is cut to its first characters.
QString PadLeft(const QString& text, QChar fill, int width);
// Left-aligned in the width; a longer text is cut to its first characters.
QString PadRight(const QString& text, QChar fill, int width);
// Centred; the extra fill of an odd difference goes to the left.
QString PadCenter(const QString& text, QChar fill, int width);
// The value rounded to cents as bare digits, zero-filled in front to the
// width (1234.5 in 10 gives "0000123450"); never cut. A negative value
// keeps its "-" after the zeros.
QString MoneyDigits(Currency value, int width);
// At least a integer digits and b decimals, no separator; the value is cut,
// not rounded, at b decimals (12.3456 with 3 and 2 gives "01234"). A negative
// value cut to zero keeps its sign (-0.0001 with 1 and 1 gives "-00").
QString FloatDigits(Currency value, int integerDigits, int decimals);
// The characters 0 to 9 of the text, in order.
QString OnlyDigits(const QString& text);
bool IsAllDigits(const QString& text);  // true for an empty text
// The first n characters of a text, to fit a column of n characters; a
// character outside the basic plane counts once and is never split.
QString FirstCharacters(const QString& text, int n);
// Nothing but blanks and control characters.
bool IsBlank(const QString& text);
// Case-insensitive; an empty part is never contained.
bool ContainsText(const QString& part, const QString& text);
// "ddmmyyyy" (characters 1-2, 3-4, 5-8) as that day; an invalid date when it
// is none. A year of one or two digits reads in the current century.
QDate DateFromDDMMYYYY(const QString& text);
bool IsValidDDMMYYYY(const QString& text);

}  // namespace fiscal::text
