#pragma once
// The content types of an NFCom document's elements, as the reader takes
// them: one reader per type, each on the element's text. Lenient where the
// documents of the issuers have always been taken so (integers, decimals,
// indicators); a date that is written but is no date, and the attributes
// that number an item or a state share, are refused instead of read as
// zero.

#include "nfcom_decimal.h"
#include "nfcom_tipos.h"
#include "text/currency.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace fiscal::nfcom {

// A value of the document that does not convert to its type. The message
// names the value, the element or attribute and where it stands.
class ErroConversao : public Erro {
public:
    using Erro::Erro;
};

// Text: leading and trailing blanks removed.
QString lerTexto(const QString& texto);

// Integer: every character that is not a digit is dropped and the rest read
// as a 32-bit integer; nothing left, or a number beyond 32 bits, gives 0.
std::int32_t lerInteiro(const QString& texto);

// A decimal in the plain form "-1234.56": '.' and ',' both count as the
// decimal separator, and when several remain only the last one stays (so
// "1.234,56" and "1,234.56" are both "1234.56").
QString decimalSimples(const QString& texto);

// Decimal of the model's type (Currency, Decimal4, Decimal8); empty or
// unreadable gives 0.
template <typename T>
T lerDecimal(const QString& texto);

template <>
Currency lerDecimal<Currency>(const QString& texto);

template <typename T>
T lerDecimal(const QString& texto)
{
    return T::parse(decimalSimples(texto)).value_or(T());
}

// The same rules, for values that must be numbers: nullopt when the text is
// empty or no number.
std::optional<double> lerDecimalEstrito(const QString& texto);
// A decimal integer of 32 bits with an optional sign (blanks around it
// allowed); nullopt for anything else.
std::optional<std::int32_t> lerInteiroEstrito(const QString& texto);

// Date "YYYY-MM-DD" or date-time "YYYY-MM-DDThh:mm[:ss][.fff][Z|±hh:mm]":
// the calendar date and the clock as written, with no zone shift and the
// fraction dropped. The value is held as UTC only so that no daylight-saving
// rule of the machine touches the clock. Empty gives a null value; a text
// that is no such date gives nullopt.
std::optional<QDateTime> lerDataHora(const QString& texto);

// Month "YYYYMM": its first day at midnight; empty gives a null value; a
// text that is no such month gives nullopt.
std::optional<QDateTime> lerMes(const QString& texto);

// "1" is tiSim; anything else, also nothing, is tiNao.
TIndicador lerIndicador(const QString& texto);

}  // namespace fiscal::nfcom
