#include "utils/sys_utils.h"

#include "utils/sys_format.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <pwd.h>
#include <unistd.h>

namespace fiscal::core {

QString ZeroPadNumber(std::int64_t value, int width)
{
    QString s = QString::number(value);
    if (s.size() < width) s.prepend(QString(width - s.size(), u'0'));
    // The field routine was a short string: 255 characters at most.
    if (s.size() > 255) s.truncate(255);
    return s;
}

QString ZeroPadText(const QString& text, int width)
{
    if (text.size() >= width) return text;
    return QString(width - text.size(), u'0') + text;
}

QString PadLeft(const QString& text, QChar fill, int width)
{
    if (width < 0) width = 0;
    if (text.size() > width) return text.left(width);
    return QString(width - text.size(), fill) + text;
}

QString PadRight(const QString& text, QChar fill, int width)
{
    if (width < 0) width = 0;
    if (text.size() > width) return text.left(width);
    return text + QString(width - text.size(), fill);
}

QString PadCenter(const QString& text, QChar fill, int width)
{
    if (text.size() == width) return text;
    // Whole part, toward zero, of width/2 - length/2, computed in halves so
    // that it is exact.
    const int twice = width - static_cast<int>(text.size());  // 2 * (w/2 - l/2)
    int n = twice / 2;  // C++ division truncates toward zero
    if (n == 0) n = 1;
    return PadRight(PadLeft(text, fill, width - n), fill, width);
}

QString RepeatString(const QString& text, int count) { return count > 0 ? text.repeated(count) : QString(); }
QString ReplicateString(const QString& text, int count) { return count > 0 ? text.repeated(count) : QString(); }
QString Spaces(int count) { return count > 0 ? QString(count, u' ') : QString(); }
QString AppendBlanks(int count, const QString& text) { return text + Spaces(count); }

QString RemoveAccents(const QString& text)
{
    static const QString from = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
    static const QString to = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");
    QString out = text;
    for (QChar& ch : out) {
        const int i = from.indexOf(ch);
        if (i >= 0) ch = to[i];
    }
    return out;
}

QString MoneyDigits(Currency value, int width)
{
    // ",0.00" without its separators: the sign and the digits of the cents.
    const std::int64_t cents = value.scaled(2);
    QString digits = QString::number(cents < 0 ? -cents : cents).rightJustified(3, u'0');
    if (cents < 0) digits.prepend(u'-');
    return ZeroPadText(digits, width);
}

QString MoneyOrBlank(Currency value, const QString& format)
{
    return value.isZero() ? QStringLiteral(" ") : FormatCurr(format, value);
}

QString FloatDigits(Currency value, int integerDigits, int decimals)
{
    if (integerDigits < 0) integerDigits = 0;
    if (decimals < 0) decimals = 0;
    // Formatted with three more decimals than asked (rounded there), then
    // the last three characters dropped: a cut at the asked decimals.
    const Currency rounded = decimals + 3 < Currency::kScale ? value.rounded(decimals + 3) : value;
    const Currency cut = decimals < Currency::kScale ? rounded.truncated(decimals) : rounded;
    const int d = decimals < Currency::kScale ? decimals : Currency::kScale;
    const std::int64_t scaled = cut.scaled(d);
    const std::uint64_t a = scaled < 0 ? 0ULL - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::uint64_t f = 1;
    for (int i = 0; i < d; ++i) f *= 10;
    QString out = QString::number(a / f).rightJustified(integerDigits, u'0');
    if (d > 0) out += QString::number(a % f).rightJustified(d, u'0');
    out += QString(decimals - d, u'0');
    // Like the pattern, an integer part of no digits writes none for zero.
    if (integerDigits == 0 && a / f == 0) out.remove(0, 1);
    return scaled < 0 ? u'-' + out : out;
}

QString OnlyDigits(const QString& text)
{
    QString out;
    for (QChar ch : text)
        if (ch >= u'0' && ch <= u'9') out += ch;
    return out;
}

QString ExtractDigits(const QString& text) { return OnlyDigits(text); }

WrapParts WrapSplit(const QString& text, int width)
{
    if (text.size() <= width) return {text, QStringLiteral(" ")};
    if (width < 1) return {QString(), text};
    // Positions below are 1-based as the rule reads.
    if (text[width - 1] == u' ') return {text.left(width), text.mid(width)};
    for (int k = width - 1; k >= 1; --k)
        if (text[k - 1] == u' ') return {text.left(k - 1), text.mid(k)};
    return {text.left(width), text.mid(width)};
}

namespace {
bool isTrimmed(QChar ch) { return ch.unicode() <= u' '; }
}  // namespace

bool IsBlank(const QString& text)
{
    for (QChar ch : text)
        if (!isTrimmed(ch)) return false;
    return true;
}

bool ContainsText(const QString& part, const QString& text)
{
    return !part.isEmpty() && text.contains(part, Qt::CaseInsensitive);
}

bool ContainsStr(const QString& part, const QString& text)
{
    return !part.isEmpty() && text.contains(part, Qt::CaseSensitive);
}

QString ReplaceAll(const QString& oldText, const QString& newText, const QString& text)
{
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
    for (int i = 0; i < list.size(); ++i)
        if (list[i] == text) return i;
    return -1;
}

bool StrInArray(const QString& text, const QStringList& list) { return IndexOfStr(text, list) >= 0; }

bool IsAllDigits(const QString& text)
{
    for (QChar ch : text)
        if (ch < u'0' || ch > u'9') return false;
    return true;
}

QString BoolToSN(bool value) { return value ? QStringLiteral("S") : QStringLiteral("N"); }
bool IsFlagS(const QString& text) { return text == u"S" || text == u"s"; }
int IfThenInt(bool flag, int a, int b) { return flag ? a : b; }

Currency RoundDecimals(int decimals, Currency value)
{
    if (decimals < 0) decimals = 0;
    if (decimals >= Currency::kScale) return value;
    return value.rounded(decimals);
}

bool SameDateTimeToSecond(const QDateTime& a, const QDateTime& b)
{
    const QTime ta = a.time();
    const QTime tb = b.time();
    return a.date() == b.date() && ta.hour() == tb.hour() && ta.minute() == tb.minute() &&
           ta.second() == tb.second();
}

bool IsValidDDMMYYYY(const QString& text)
{
    const QString parts[3] = {text.mid(0, 2).trimmed(), text.mid(2, 2).trimmed(), text.mid(4, 4).trimmed()};
    int n[3];
    for (int i = 0; i < 3; ++i) {
        if (parts[i].isEmpty() || !IsAllDigits(parts[i])) return false;
        n[i] = parts[i].toInt();
    }
    int year = n[2];
    // A year of one or two digits reads in the current century.
    if (parts[2].size() <= 2) year += QDate::currentDate().year() / 100 * 100;
    return year >= 1 && QDate::isValid(year, n[1], n[0]);
}

QDate FirstDayOfPeriod(int year, int month) { return QDate(year, month, 1); }

QDate LastDayOfPeriod(int year, int month)
{
    const QDate first(year, month, 1);
    return first.isValid() ? QDate(year, month, first.daysInMonth()) : QDate();
}

QDate LastDayOfMonth(const QDate& date)
{
    return date.isValid() ? QDate(date.year(), date.month(), date.daysInMonth()) : QDate();
}

namespace {

bool allSame(const QString& s)
{
    for (QChar ch : s)
        if (ch != s[0]) return false;
    return true;
}

int digit(const QString& s, int i) { return s[i].unicode() - u'0'; }

int checkDigit(int sum, bool cnpjSecond)
{
    const int r = sum % 11;
    if (cnpjSecond) {
        const int d = 11 - r;
        return d > 9 ? 0 : d;
    }
    return r < 2 ? 0 : 11 - r;
}

}  // namespace

bool IsValidCPF(const QString& text)
{
    if (text.size() != 11 || !IsAllDigits(text) || allSame(text)) return false;
    int s1 = 0;
    for (int i = 0; i < 9; ++i) s1 += (10 - i) * digit(text, i);
    const int d1 = checkDigit(s1, false);
    int s2 = 0;
    for (int i = 0; i < 9; ++i) s2 += (11 - i) * digit(text, i);
    s2 += 2 * d1;
    const int d2 = checkDigit(s2, false);
    return digit(text, 9) == d1 && digit(text, 10) == d2;
}

bool IsValidCNPJ(const QString& text)
{
    if (text.size() != 14 || !IsAllDigits(text) || allSame(text)) return false;
    static const int w1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int s1 = 0;
    int s2 = 0;
    for (int i = 0; i < 12; ++i) {
        s1 += w1[i] * digit(text, i);
        s2 += w2[i] * digit(text, i);
    }
    const int d1 = checkDigit(s1, false);
    s2 += 2 * d1;
    const int d2 = checkDigit(s2, true);
    return digit(text, 12) == d1 && digit(text, 13) == d2;
}

bool IsValidIE(const QString&, const QString&) { return true; }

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
    if (colons >= 2) return {path.left(first), path.mid(first + 1)};
    if (colons == 1) {
        if (first == 1) return {QStringLiteral("localhost"), path};
        return {path.left(first), path.mid(first + 1)};
    }
    // Without a colon only an address followed by a folder names a server;
    // anything else (a local path, a bare file name) is a local file.
    const QString ip = LeadingIPAddress(path);
    const QString rest = path.mid(ip.size());
    if (isDottedAddress(ip) && (rest.startsWith(u'\\') || rest.startsWith(u'/'))) return {ip, rest};
    return {QStringLiteral("localhost"), path};
}

ServerAndFile SplitHostPath(const QString& text)
{
    const int first = text.indexOf(u':');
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
    if (!process.waitForFinished(timeoutMs > 0 ? timeoutMs : -1)) {
        process.kill();
        process.waitForFinished(-1);
        return {false, 0};
    }
    const bool ok = process.exitStatus() == QProcess::NormalExit;
    return {ok, process.exitCode()};
}

QString WindowsUserName()
{
    if (const passwd* pw = getpwuid(geteuid())) return QString::fromLocal8Bit(pw->pw_name).left(128);
    return qEnvironmentVariable("USER").left(128);
}

int OpenFormCount()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && !w->isHidden()) ++n;
    return n;
}

bool IsWideScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->geometry().width() >= 1024;
}

}  // namespace fiscal::core
