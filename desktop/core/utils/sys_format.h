#pragma once
// Number and date formatting with the program's own separators and
// Portuguese names, so that no result depends on the machine's locale.

#include "text/currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace fiscal::core {

struct Separators {
    QChar decimal = u',';
    QChar thousand = u'.';
};
// Program-wide, Brazilian by default; the main window applies the settings.
Separators programSeparators();
void setProgramSeparators(Separators separators);

// Format patterns of the money values: "0" digit, "#" optional digit, "."
// decimal point, "," anywhere before it for thousand groups, quoted text,
// and up to three sections "positive;negative;zero". Halves away from zero.
// An empty pattern gives the shortest text of the value.
QString FormatCurr(const QString& format, Currency value);
QString FormatCurr(const QString& format, Currency value, Separators separators);

// "janeiro" .. "dezembro", "jan" .. "dez" (month 1..12).
QString LongMonthName(int month);
QString ShortMonthName(int month);
// "domingo" .. "sábado", "dom" .. "sáb" (Qt day of week 1 = Monday .. 7).
QString LongDayName(int dayOfWeek);
QString ShortDayName(int dayOfWeek);
// "Janeiro" .. "Dezembro": the month lists of the forms.
QStringList MonthCaptions();

// Date patterns: d dd ddd dddd ddddd (dd/mm/yyyy) dddddd (long date),
// m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh, n nn, s ss,
// z zzz, t tt, c, am/pm and a/p (12-hour clock), "/" and ":", quoted text.
QString FormatDateTime(const QString& format, const QDateTime& value);
// A moment as the status lines and the users form show it, in Portuguese
// and on the 24-hour clock: "qua, 16 de dez de 2026 às 15:04:05".
QString LongDateTimeText(const QDateTime& value);
QString FormatDate(const QString& format, const QDate& value);

}  // namespace fiscal::core
