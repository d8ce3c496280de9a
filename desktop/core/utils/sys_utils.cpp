/*
 * Gives the program small helpers for text, dates, tax numbers, database paths and child
 * processes. Several are thin fronts: the tax-number checks and digit extraction pass straight to
 * the text layer, and money goes through FormatCurr. The functions keep no state between calls, so
 * their order is free. Out-of-range input mostly comes back as an empty text, a null date or the
 * value unchanged, not as an error. The path splitters build on one another: SplitDatabasePath
 * uses LeadingIPAddress for a path without a colon and then checks what it got.
 */
#include "utils/sys_utils.h"

#include "utils/sys_format.h"
#include "text/documento_fiscal.h"

#include <QFileInfo>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

namespace fiscal::core {

QString RepeatString(const QString& text, int count) { return count > 0 ? text.repeated(count) : QString(); }
QString ReplicateString(const QString& text, int count) { return count > 0 ? text.repeated(count) : QString(); }
QString Spaces(int count) { return count > 0 ? QString(count, u' ') : QString(); }
QString AppendBlanks(int count, const QString& text) { return text + Spaces(count); }

QString RemoveAccents(const QString& text)
{
    // The two strings pair up by position, so they must keep the same length and order: a letter
    // added to one needs its plain form at the same index in the other.
    static const QString from = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    static const QString to = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");
    QString out = text;
    for (QChar& ch : out) {
        const int i = from.indexOf(ch);
        if (i >= 0) ch = to[i];
    }
    return out;
}

QString MoneyOrBlank(Currency value, const QString& format)
{
    // The test is on the value before formatting, so an amount that the pattern rounds to zero is
    // still printed as a number.
    return value.isZero() ? QStringLiteral(" ") : FormatCurr(format, value);
}

QString ExtractDigits(const QString& text) { return OnlyDigits(text); }

WrapParts WrapSplit(const QString& text, int width)
{
    // Positions count characters, as the widths of the printed lines do.
    const QList<uint> chars = text.toUcs4();
    // A count of -1 means up to the end. Both positions are code points, so a character outside
    // the basic plane is not cut in half.
    const auto part = [&](qsizetype from, qsizetype count = -1) {
        const qsizetype n = count < 0 ? chars.size() - from : count;
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + from, n);
    };
    const qsizetype size = chars.size();
    // This test comes before the one on the width, so an empty text with width 0 gives the text
    // and a blank.
    if (size <= width) return {text, QStringLiteral(" ")};
    if (width < 1) return {QString(), text};
    // Positions below are 1-based as the rule reads.
    if (chars[width - 1] == u' ') return {part(0, width), part(width)};
    // Walks back to the last blank and drops it: "abc def" with width 5 finds the blank at
    // position 4 and gives "abc" and "def". A blank exactly at the width was taken above and stays
    // at the end of the first part.
    for (int k = width - 1; k >= 1; --k)
        if (chars[k - 1] == u' ') return {part(0, k - 1), part(k)};
    // A word longer than the width has no blank to break at and is cut there, so the rest is still
    // shorter than the text.
    return {part(0, width), part(width)};
}

bool ContainsStr(const QString& part, const QString& text)
{
    // An empty part counts as not contained, whereas QString::contains alone would say it is.
    return !part.isEmpty() && text.contains(part, Qt::CaseSensitive);
}

QString ReplaceAll(const QString& oldText, const QString& newText, const QString& text)
{
    // An empty text is found at every position, so there is nothing meaningful to replace.
    if (oldText.isEmpty()) return text;
    // A new text holding the old one would never end: one pass instead.
    if (newText.contains(oldText)) {
        QString out = text;
        return out.replace(oldText, newText);
    }
    QString out = text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype idx = out.indexOf(oldText, from);
        if (idx < 0) break;
        // The search steps back after each replacement because the join can form a new match:
        // removing "ab" from "aabb" leaves "ab", found again from position 0, and the result is
        // empty.
        out.replace(idx, oldText.size(), newText);
        // Earlier text held no occurrence; a new one can start at most
        // oldText.size() - 1 characters before the replacement.
        from = idx - (oldText.size() - 1);
        if (from < 0) from = 0;
    }
    return out;
}

QStringList SplitByChar(const QString& text, QChar delimiter) { return text.split(delimiter, Qt::KeepEmptyParts); }

int IndexOfStr(const QString& text, const QStringList& list)
{
    // The comparison is exact, case included, and the first of several equal entries wins.
    for (int i = 0; i < list.size(); ++i)
        if (list[i] == text) return i;
    return -1;
}

bool StrInArray(const QString& text, const QStringList& list) { return IndexOfStr(text, list) >= 0; }

QString BoolToSN(bool value) { return value ? QStringLiteral("S") : QStringLiteral("N"); }
// Accepts either case but no surrounding blanks; any other text, the empty one included, counts as
// no.
bool IsFlagS(const QString& text) { return text == u"S" || text == u"s"; }
int IfThenInt(bool flag, int a, int b) { return flag ? a : b; }

Currency RoundDecimals(int decimals, Currency value)
{
    // A negative count rounds to whole units, and from kScale upwards the value is returned
    // untouched.
    if (decimals < 0) decimals = 0;
    if (decimals >= Currency::kScale) return value;
    return value.rounded(decimals);
}

bool SameDateTimeToSecond(const QDateTime& a, const QDateTime& b)
{
    // Compares the date and clock fields as each value shows them, without converting between time
    // zones. Two invalid values count as equal.
    const QTime ta = a.time();
    const QTime tb = b.time();
    return a.date() == b.date() && ta.hour() == tb.hour() && ta.minute() == tb.minute() &&
           ta.second() == tb.second();
}

QDate FirstDayOfPeriod(int year, int month) { return QDate(year, month, 1); }

QDate LastDayOfPeriod(int year, int month)
{
    const QDate first(year, month, 1);
    // An impossible month such as 13 gives a null date; February 2024 gives the 29th.
    return first.isValid() ? QDate(year, month, first.daysInMonth()) : QDate();
}

QDate LastDayOfMonth(const QDate& date)
{
    return date.isValid() ? QDate(date.year(), date.month(), date.daysInMonth()) : QDate();
}

// One check for the whole system: the importer's parties and the file
// generators use it too.
bool IsValidCPF(const QString& text) { return text::cpfValido(text); }
bool IsValidCNPJ(const QString& text) { return text::cnpjValido(text); }
bool IsValidIE(const QString& registration, const QString& state)
{
    return text::inscricaoEstadualValida(registration, state);
}

QString LeadingIPAddress(const QString& text)
{
    QString rest = text;
    QString out;
    for (int i = 0; i < 3; ++i) {
        const int p = rest.indexOf(u'.');
        if (p < 0) break;
        out += rest.left(p + 1);
        rest.remove(0, p + 1);
    }
    if (rest.contains(u'.')) {
        for (int i = 0; i < 3 && i < rest.size(); ++i) {
            if (rest[i] < u'0' || rest[i] > u'9') break;
            out += rest[i];
        }
    }
    return out;
}

namespace {

// Four numbers with their dots, nothing else.
bool isDottedAddress(const QString& s)
{
    const QStringList parts = s.split(u'.');
    if (parts.size() != 4) return false;
    for (const QString& p : parts)
        if (p.isEmpty() || !IsAllDigits(p)) return false;
    return true;
}

}  // namespace

ServerAndFile SplitDatabasePath(const QString& path)
{
    const int colons = static_cast<int>(path.count(u':'));
    const int first = path.indexOf(u':');
    // With two colons the first one ends the server name, even a name of one letter, and the
    // second belongs to the drive.
    if (colons >= 2) return {path.left(first), path.mid(first + 1)};
    if (colons == 1) {
        // A single colon in second place follows a drive letter, so the whole path is local.
        if (first == 1) return {QStringLiteral("localhost"), path};
        return {path.left(first), path.mid(first + 1)};
    }
    // Without a colon only an address followed by a folder names a server;
    // anything else (a local path, a bare file name) is a local file.
    const QString ip = LeadingIPAddress(path);
    const QString rest = path.mid(ip.size());
    // LeadingIPAddress does not check that its groups are numbers: for "db.fdb" it returns "db.".
    // Hence the check for four numbers and a folder separator before the text is taken as a
    // server.
    if (isDottedAddress(ip) && (rest.startsWith(u'\\') || rest.startsWith(u'/'))) return {ip, rest};
    return {QStringLiteral("localhost"), path};
}

ServerAndFile SplitHostPath(const QString& text)
{
    const int first = text.indexOf(u':');
    // Looks at the first colon alone, so unlike SplitDatabasePath it reads "s:C:\db.fdb" as local
    // and does not recognise an address without a colon.
    if (first < 0 || first == 1) return {QStringLiteral("localhost"), text};
    return {text.left(first), text.mid(first + 1)};
}

RunResult RunAndWait(const QString& program, const QStringList& arguments, bool, int timeoutMs)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1)) return {false, 0};
    // QProcess takes -1 as no limit, so a timeout of 0 or less becomes -1. After the kill, the
    // second wait lets the process end before the function returns.
    if (!process.waitForFinished(timeoutMs > 0 ? timeoutMs : -1)) {
        process.kill();
        process.waitForFinished(-1);
        return {false, 0};
    }
    // ok tells that the program ended by itself, not that it succeeded: a non-zero exit code still
    // comes with ok true, so callers must check both.
    const bool ok = process.exitStatus() == QProcess::NormalExit;
    return {ok, process.exitCode()};
}

QString WindowsUserName()
{
    // Asks for the effective user and copies the name at once, since getpwuid returns storage that
    // a later call may overwrite. USER serves when the account has no entry.
    if (const passwd* pw = getpwuid(geteuid())) return QString::fromLocal8Bit(pw->pw_name).left(128);
    return qEnvironmentVariable("USER").left(128);
}

}  // namespace fiscal::core
