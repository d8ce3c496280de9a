#pragma once
// How a report writes its values. Separators and month names are the
// program's own; nothing here asks the machine's locale.

#include "text/currency.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

#ifndef FISCAL_CURRENCY_METATYPE
#define FISCAL_CURRENCY_METATYPE
Q_DECLARE_METATYPE(fiscal::Currency)
#endif

namespace fiscal::report {

struct NumberSeparators {
    QChar decimal = u',';
    QChar thousand = u'.';
};

inline QVariant moneyValue(Currency c) { return QVariant::fromValue(c); }
// The exact amount a value holds (money, integers, decimal text, doubles
// rounded to four places); nothing for dates, empty and other text.
std::optional<Currency> amountOf(const QVariant& value);
bool isNumeric(const QVariant& value);

// Number masks: "0" digit, "#" optional digit, "." decimal point, "," before
// it for thousand groups, text in quotes kept, up to three sections
// "positive;negative;zero" (an empty zero section writes nothing).
// Halves are rounded away from zero.
QString formatNumber(const QString& mask, Currency value, NumberSeparators separators);
// Date masks: d dd mmm mmmm m mm yy yyyy h hh n nn s ss (mm right after an
// hour is minutes), "/" and ":" kept, quoted text kept.
QString formatDateTime(const QString& mask, const QDateTime& value);
// A value as a report prints it: the mask when one fits the value's kind,
// else plain (integers as digits, amounts with their decimals, dates
// dd/mm/yyyy, date-times with the time). NULL is empty. Text takes an edit
// mask "body;0;" whose 9s its digits fill from the left (a CNPJ through
// "99.999.999/9999-99;0;").
QString formatValue(const QVariant& value, const QString& mask, NumberSeparators separators);

QString monthName(int month);  // "Janeiro" .. "Dezembro"

}  // namespace fiscal::report
