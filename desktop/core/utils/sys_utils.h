#pragma once
// Field formatters of the fixed-width files, small text, number and date
// utilities, the tax-number checks and the database-path splitters.
// Widths count characters (code points), never UTF-8 bytes nor UTF-16
// units; nothing here reads the machine's locale.

#include "text/currency.h"
#include "text/fixed_fields.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace fiscal::core {

// ---- Fixed-width field formatting ----------------------------------------

// The field formatters live with the text layer, where the file generators
// reach them without the forms' libraries.
using text::ZeroPadNumber;
using text::ZeroPadText;
using text::PadLeft;
using text::PadRight;
using text::PadCenter;
using text::MoneyDigits;
using text::FloatDigits;
using text::OnlyDigits;
using text::IsAllDigits;
using text::IsBlank;
using text::ContainsText;
using text::DateFromDDMMYYYY;
using text::IsValidDDMMYYYY;

QString RepeatString(const QString& text, int count);
QString ReplicateString(const QString& text, int count);  // none below 1
QString Spaces(int count);
QString AppendBlanks(int count, const QString& text);
// Only the accented letters of Portuguese; "è" or "ñ" stay as they are.
QString RemoveAccents(const QString& text);
// The value formatted with the pattern (FormatCurr) and the program's
// separators, or a single blank when it is zero.
QString MoneyOrBlank(Currency value, const QString& format);
QString ExtractDigits(const QString& text);

struct WrapParts {
    QString first;
    QString rest;
};
// Splits a long text at the last blank within the width, for printing it on
// lines of that width. A text that fits gives itself and a single blank.
WrapParts WrapSplit(const QString& text, int width);

// ---- Text, number and date utilities -------------------------------------

bool ContainsStr(const QString& part, const QString& text);
// Replaces until no occurrence is left, so replacements that form a new
// occurrence are replaced too ("   " with "  " -> " " collapses any run).
QString ReplaceAll(const QString& oldText, const QString& newText, const QString& text);
// Empty parts are kept; the last part is always there.
QStringList SplitByChar(const QString& text, QChar delimiter);
int IndexOfStr(const QString& text, const QStringList& list);
bool StrInArray(const QString& text, const QStringList& list);
QString BoolToSN(bool value);
bool IsFlagS(const QString& text);
int IfThenInt(bool flag, int a, int b);
// Halves away from zero on the exact value: 0.125 -> 0.13, -0.125 -> -0.13.
Currency RoundDecimals(int decimals, Currency value);
// Same day and the same hour, minute and second; milliseconds ignored.
bool SameDateTimeToSecond(const QDateTime& a, const QDateTime& b);

// Working period: day 1 and the last day of a month.
QDate FirstDayOfPeriod(int year, int month);
QDate LastDayOfPeriod(int year, int month);
QDate LastDayOfMonth(const QDate& date);

// ---- Brazilian tax numbers -----------------------------------------------

bool IsValidCPF(const QString& text);
bool IsValidCNPJ(const QString& text);
// The state's published layout and check digits (the 26 states and the
// Federal District); "ISENTO" is accepted for every state. Dots, dashes,
// slashes and blanks of the written form are ignored; an unknown state or
// any other character makes it invalid. A false result is what the branch
// check reports as "Inscr. Estadual inválida para o estado !".
bool IsValidIE(const QString& registration, const QString& state);

// ---- Database paths ------------------------------------------------------

struct ServerAndFile {
    QString server;
    QString file;
};
// "srv:C:\db.fdb" -> srv and C:\db.fdb; "C:\db.fdb" -> localhost and the
// whole path; "10.0.0.1\dados\db.fdb" -> 10.0.0.1 and "\dados\db.fdb".
// A path without a colon and without a leading address is local.
ServerAndFile SplitDatabasePath(const QString& path);
// The leading dotted address of a text ("192.168.0.10\db" -> "192.168.0.10").
QString LeadingIPAddress(const QString& text);
// The host and path of a database text: no ":" or a drive letter before the
// first one gives localhost and the whole text.
ServerAndFile SplitHostPath(const QString& text);

// ---- System --------------------------------------------------------------

struct RunResult {
    bool ok = false;
    int exitCode = 0;
};
// Starts the program with an argument vector (never a shell) in its own
// folder and waits; timeout 0 waits without limit. On time-out the process
// is killed and ok is false. The hidden flag has no meaning here.
RunResult RunAndWait(const QString& program, const QStringList& arguments, bool hidden = false,
                     int timeoutMs = 0);
QString WindowsUserName();  // the name of the user running the program
// The window helpers (open forms, screen width) live with the dialogs.

}  // namespace fiscal::core
