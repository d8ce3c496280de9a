#include "utils/sys_utils.h"

#include "utils/sys_format.h"
#include "text/documento_fiscal.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <initializer_list>
#include <stdexcept>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace fiscal::core {

namespace {

// Widths count characters (code points): QString holds UTF-16, where a
// character outside the Basic Multilingual Plane (an emoji in a name read
// from an invoice) takes two units and becomes one "?" in Windows-1252.
qsizetype charCount(const QString& text)
{
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --n;
            ++i;
        }
    return n;
}

// UTF-16 index of the character at position chars (or the size).
qsizetype unitIndex(const QString& text, qsizetype chars)
{
    qsizetype i = 0;
    for (; i < text.size() && chars > 0; ++i, --chars)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return i;
}

QString leftChars(const QString& text, qsizetype chars) { return text.left(unitIndex(text, chars)); }

}  // namespace

QString ZeroPadNumber(std::int64_t value, int width)
{
    QString s = QString::number(value);
    // The field routine was a short string: a width beyond its 255
    // characters would cut the digits, so it is refused instead.
    if (width > 255)
        throw std::invalid_argument(
            QStringLiteral("Tamanho de campo inválido: %1 (máximo de 255 caracteres)").arg(width).toStdString());
    if (s.size() < width) s.prepend(QString(width - s.size(), u'0'));
    return s;
}

QString ZeroPadText(const QString& text, int width)
{
    const qsizetype n = charCount(text);
    if (n >= width) return text;
    return QString(width - n, u'0') + text;
}

QString PadLeft(const QString& text, QChar fill, int width)
{
    if (width < 0) width = 0;
    const qsizetype n = charCount(text);
    if (n > width) return leftChars(text, width);
    return QString(width - n, fill) + text;
}

QString PadRight(const QString& text, QChar fill, int width)
{
    if (width < 0) width = 0;
    const qsizetype n = charCount(text);
    if (n > width) return leftChars(text, width);
    return text + QString(width - n, fill);
}

QString PadCenter(const QString& text, QChar fill, int width)
{
    const qsizetype length = charCount(text);
    if (length == width) return text;
    // Whole part, toward zero, of width/2 - length/2, computed in halves so
    // that it is exact.
    const int twice = width - static_cast<int>(length);  // 2 * (w/2 - l/2)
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
    // the last three characters dropped: a cut at the asked decimals. The
    // magnitude is unsigned, so the type's extremes round without overflow,
    // and the sign is the one the formatting wrote: a negative value cut to
    // zero keeps its "-".
    const std::int64_t raw = value.raw();
    const std::uint64_t magnitude = raw < 0 ? 0ULL - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    std::uint64_t whole;
    QString fraction;  // decimals + 3 digits
    bool written = magnitude != 0;  // what the formatting shows is not zero
    if (decimals + 3 < Currency::kScale) {
        const std::uint64_t thousandths = (magnitude + 5) / 10;  // halves away from zero
        written = thousandths != 0;
        whole = thousandths / 1000;
        fraction = QString::number(thousandths % 1000).rightJustified(3, u'0');
    } else {
        whole = magnitude / Currency::kOne;
        fraction = QString::number(magnitude % Currency::kOne).rightJustified(Currency::kScale, u'0');
        fraction += QString(decimals + 3 - Currency::kScale, u'0');
    }
    const bool negative = raw < 0 && written;
    fraction.chop(3);
    // Like the pattern, an integer part of no digits writes none for zero.
    QString out = integerDigits == 0 && whole == 0 ? QString() : QString::number(whole).rightJustified(integerDigits, u'0');
    out += fraction;
    return negative ? u'-' + out : out;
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
    // Positions count characters, as the widths of the printed lines do.
    const QList<uint> chars = text.toUcs4();
    const auto part = [&](qsizetype from, qsizetype count = -1) {
        const qsizetype n = count < 0 ? chars.size() - from : count;
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + from, n);
    };
    const qsizetype size = chars.size();
    if (size <= width) return {text, QStringLiteral(" ")};
    if (width < 1) return {QString(), text};
    // Positions below are 1-based as the rule reads.
    if (chars[width - 1] == u' ') return {part(0, width), part(width)};
    for (int k = width - 1; k >= 1; --k)
        if (chars[k - 1] == u' ') return {part(0, k - 1), part(k)};
    return {part(0, width), part(width)};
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

QDate DateFromDDMMYYYY(const QString& text)
{
    const QString parts[3] = {text.mid(0, 2).trimmed(), text.mid(2, 2).trimmed(), text.mid(4, 4).trimmed()};
    int n[3];
    for (int i = 0; i < 3; ++i) {
        if (parts[i].isEmpty() || !IsAllDigits(parts[i])) return {};
        n[i] = parts[i].toInt();
    }
    int year = n[2];
    // A year of one or two digits reads in the current century.
    if (parts[2].size() <= 2) year += QDate::currentDate().year() / 100 * 100;
    if (year < 1 || !QDate::isValid(year, n[1], n[0])) return {};
    return QDate(year, n[1], n[0]);
}

bool IsValidDDMMYYYY(const QString& text) { return DateFromDDMMYYYY(text).isValid(); }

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

// One check for the whole system: the importer's parties use it too.
bool IsValidCPF(const QString& text) { return text::cpfValido(text); }

bool IsValidCNPJ(const QString& text) { return text::cnpjValido(text); }

namespace {

// ---- State registrations ---------------------------------------------------
// Each state publishes its own layout: length, fixed leading digits and one
// or two check digits with their weights. The digits are those of the text
// (dots, dashes, slashes and blanks as the registration is written are
// left out; any other character makes it invalid).

using Digits = std::vector<int>;

int weighted(const Digits& d, std::initializer_list<int> weights, std::size_t from = 0)
{
    int sum = 0;
    std::size_t i = from;
    for (int w : weights) sum += d[i++] * w;
    return sum;
}

// 11 - remainder, and 0 when that is 10 or 11.
int mod11Zero(int sum)
{
    const int d = 11 - sum % 11;
    return d >= 10 ? 0 : d;
}

// 0 for a remainder of 0 or 1, else 11 - remainder.
int mod11Low(int sum)
{
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

bool startsWithAny(const QString& s, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (s.startsWith(QLatin1String(p))) return true;
    return false;
}

Digits digitsOf(const QString& s)
{
    Digits d;
    d.reserve(s.size());
    for (QChar c : s) d.push_back(c.unicode() - u'0');
    return d;
}

bool ieAC(const QString& s, const Digits& d)
{
    if (s.size() != 13 || !s.startsWith(QLatin1String("01"))) return false;
    return d[11] == mod11Zero(weighted(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) &&
           d[12] == mod11Zero(weighted(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieAL(const QString& s, const Digits& d)
{
    // "24", then the kind of company: 0 normal, 3 rural producer, 5 tax
    // substitute, 7 street micro-company, 8 micro-company.
    if (s.size() != 9 || !s.startsWith(QLatin1String("24")) || !QStringLiteral("03578").contains(s[2])) return false;
    const int r = weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}) * 10 % 11;
    return d[8] == (r == 10 ? 0 : r);
}

bool ieAP(const QString& s, const Digits& d)
{
    if (s.size() != 9 || !s.startsWith(QLatin1String("03"))) return false;
    // The ranges of the number give the constant added and the digit of a
    // remainder of 0.
    const int number = s.left(8).toInt();
    int p = 0, dz = 0;
    if (number >= 3000001 && number <= 3017000) { p = 5; dz = 0; }
    else if (number >= 3017001 && number <= 3019022) { p = 9; dz = 1; }
    int dv = 11 - (p + weighted(d, {9, 8, 7, 6, 5, 4, 3, 2})) % 11;
    if (dv == 10) dv = 0;
    else if (dv == 11) dv = dz;
    return d[8] == dv;
}

bool ieAM(const QString& s, const Digits& d)
{
    if (s.size() != 9) return false;
    const int sum = weighted(d, {9, 8, 7, 6, 5, 4, 3, 2});
    const int dv = sum < 11 ? 11 - sum : mod11Low(sum);
    return d[8] == dv;
}

bool ieBA(const QString& s, const Digits& d)
{
    // Eight or nine digits; the last one is worked out first. The first digit
    // (the second of nine) picks modulus 10 or 11.
    if (s.size() != 8 && s.size() != 9) return false;
    const bool nine = s.size() == 9;
    const int n = nine ? 7 : 6;
    const QChar pick = s[nine ? 1 : 0];
    const bool mod10 = QStringLiteral("0123458").contains(pick);
    auto check = [&](int count, int topWeight, int extra) {
        int sum = 0;
        for (int i = 0; i < count; ++i) sum += d[i] * (topWeight - i);
        if (extra >= 0) sum += extra * 2;
        if (mod10) {
            const int dv = 10 - sum % 10;
            return dv == 10 ? 0 : dv;
        }
        return mod11Low(sum);
    };
    const int second = check(n, n + 1, -1);
    if (d[n + 1] != second) return false;
    const int first = check(n, n + 2, second);
    return d[n] == first;
}

bool ieCE(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Zero(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieDF(const QString& s, const Digits& d)
{
    if (s.size() != 13 || !startsWithAny(s, {"07", "08"})) return false;
    return d[11] == mod11Zero(weighted(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) &&
           d[12] == mod11Zero(weighted(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieES(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieGO(const QString& s, const Digits& d)
{
    if (s.size() != 9 || !startsWithAny(s, {"10", "11", "15", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"}))
        return false;
    const int r = weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    const int number = s.left(8).toInt();
    if (number == 11094402) return d[8] == 0 || d[8] == 1;
    int dv;
    if (r == 0) dv = 0;
    else if (r == 1) dv = number >= 10103105 && number <= 10119997 ? 1 : 0;
    else dv = 11 - r;
    return d[8] == dv;
}

bool ieMA(const QString& s, const Digits& d)
{
    return s.size() == 9 && s.startsWith(QLatin1String("12")) && d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieMT(const QString& text, const Digits&)
{
    // Eleven digits; the shorter forms in use are the same number without
    // its leading zeros.
    if (text.size() < 9 || text.size() > 11) return false;
    const QString s = text.rightJustified(11, u'0');
    const Digits d = digitsOf(s);
    return d[10] == mod11Low(weighted(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieMS(const QString& s, const Digits& d)
{
    if (s.size() != 9 || !startsWithAny(s, {"28", "50"})) return false;
    const int r = weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    const int t = r == 0 ? 0 : 11 - r;
    return d[8] == (t > 9 ? 0 : t);
}

bool ieMG(const QString& s, const Digits& d)
{
    if (s.size() != 13) return false;
    // First digit: a 0 put after the municipality's three digits, weights 1
    // and 2 in turn, the digits of the products summed; the distance to the
    // next ten.
    Digits e(d.begin(), d.begin() + 3);
    e.push_back(0);
    e.insert(e.end(), d.begin() + 3, d.begin() + 11);
    int sum = 0;
    for (std::size_t i = 0; i < e.size(); ++i) {
        const int p = e[i] * (i % 2 == 0 ? 1 : 2);
        sum += p / 10 + p % 10;
    }
    const int first = (10 - sum % 10) % 10;
    if (d[11] != first) return false;
    return d[12] == mod11Low(weighted(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool iePA(const QString& s, const Digits& d)
{
    return s.size() == 9 && s.startsWith(QLatin1String("15")) && d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool iePB(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Zero(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool iePR(const QString& s, const Digits& d)
{
    return s.size() == 10 && d[8] == mod11Low(weighted(d, {3, 2, 7, 6, 5, 4, 3, 2})) &&
           d[9] == mod11Low(weighted(d, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
}

bool iePE(const QString& s, const Digits& d)
{
    if (s.size() == 9)
        return d[7] == mod11Low(weighted(d, {8, 7, 6, 5, 4, 3, 2})) &&
               d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
    if (s.size() == 14) {
        // The older fourteen-digit registration: a remainder giving 10 or 11 gives 0 or 1.
        int dv = 11 - weighted(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (dv > 9) dv -= 10;
        return d[13] == dv;
    }
    return false;
}

bool iePI(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Zero(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieRJ(const QString& s, const Digits& d)
{
    return s.size() == 8 && d[7] == mod11Low(weighted(d, {2, 7, 6, 5, 4, 3, 2}));
}

bool ieRN(const QString& s, const Digits& d)
{
    if ((s.size() != 9 && s.size() != 10) || !s.startsWith(QLatin1String("20"))) return false;
    const int n = static_cast<int>(s.size()) - 1;
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += d[i] * (n + 1 - i);
    const int r = sum * 10 % 11;
    return d[n] == (r == 10 ? 0 : r);
}

bool ieRS(const QString& s, const Digits& d)
{
    return s.size() == 10 && d[9] == mod11Zero(weighted(d, {2, 9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieRO(const QString& s, const Digits& d)
{
    auto dv = [](int sum) {
        const int v = 11 - sum % 11;
        return v >= 10 ? v - 10 : v;
    };
    if (s.size() == 14) return d[13] == dv(weighted(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    // The older nine digits: the municipality's three, then five checked.
    if (s.size() == 9) return d[8] == dv(weighted(d, {6, 5, 4, 3, 2}, 3));
    return false;
}

bool ieRR(const QString& s, const Digits& d)
{
    return s.size() == 9 && s.startsWith(QLatin1String("24")) && d[8] == weighted(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9;
}

bool ieSC(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieSP(const QString& s, const Digits& d)
{
    if (s.size() != 12) return false;
    return d[8] == weighted(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 &&
           d[11] == weighted(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
}

// A rural producer of São Paulo: "P", eight digits, the check digit, three more.
bool ieSPRural(const QString& s)
{
    if (s.size() != 13 || s[0] != u'P') return false;
    const QString digits = s.mid(1);
    if (!IsAllDigits(digits)) return false;
    const Digits d = digitsOf(digits);
    return d[8] == weighted(d, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
}

bool ieSE(const QString& s, const Digits& d)
{
    return s.size() == 9 && d[8] == mod11Zero(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
}

bool ieTO(const QString& s, const Digits& d)
{
    if (s.size() == 9) return d[8] == mod11Low(weighted(d, {9, 8, 7, 6, 5, 4, 3, 2}));
    if (s.size() != 11) return false;
    // The older eleven digits carry the kind of company in the third and
    // fourth, which the check digit leaves out.
    const QString kind = s.mid(2, 2);
    if (kind != u"01" && kind != u"02" && kind != u"03" && kind != u"99") return false;
    const Digits e{d[0], d[1], d[4], d[5], d[6], d[7], d[8], d[9]};
    return d[10] == mod11Low(weighted(e, {9, 8, 7, 6, 5, 4, 3, 2}));
}

}  // namespace

bool IsValidIE(const QString& registration, const QString& state)
{
    QString s;
    for (QChar c : registration.trimmed())
        if (c != u'.' && c != u'-' && c != u'/' && c != u' ') s += c;
    if (s.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0) return true;
    const QString uf = state.trimmed().toUpper();
    if (uf == u"SP" && s.startsWith(u'P', Qt::CaseInsensitive)) return ieSPRural(u'P' + s.mid(1));
    if (s.isEmpty() || !IsAllDigits(s)) return false;
    using Rule = bool (*)(const QString&, const Digits&);
    static const QHash<QString, Rule> rules = {
        {"AC", ieAC}, {"AL", ieAL}, {"AP", ieAP}, {"AM", ieAM}, {"BA", ieBA}, {"CE", ieCE}, {"DF", ieDF},
        {"ES", ieES}, {"GO", ieGO}, {"MA", ieMA}, {"MT", ieMT}, {"MS", ieMS}, {"MG", ieMG}, {"PA", iePA},
        {"PB", iePB}, {"PR", iePR}, {"PE", iePE}, {"PI", iePI}, {"RJ", ieRJ}, {"RN", ieRN}, {"RS", ieRS},
        {"RO", ieRO}, {"RR", ieRR}, {"SC", ieSC}, {"SP", ieSP}, {"SE", ieSE}, {"TO", ieTO},
    };
    const Rule rule = rules.value(uf, nullptr);
    return rule && rule(s, digitsOf(s));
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
