#include "text/fixed_fields.h"

#include <stdexcept>

namespace fiscal::text {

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

QString MoneyDigits(Currency value, int width)
{
    // ",0.00" without its separators: the sign and the digits of the cents.
    const std::int64_t cents = value.scaled(2);
    QString digits = QString::number(cents < 0 ? -cents : cents).rightJustified(3, u'0');
    if (cents < 0) digits.prepend(u'-');
    return ZeroPadText(digits, width);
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

QString FirstCharacters(const QString& text, int n)
{
    if (n <= 0) return {};
    if (text.size() <= n) return text;
    qsizetype units = 0;
    for (int characters = 0; characters < n && units < text.size(); ++characters) {
        const bool pair =
            text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

bool IsBlank(const QString& text)
{
    for (QChar ch : text)
        if (ch.unicode() > u' ') return false;
    return true;
}

bool ContainsText(const QString& part, const QString& text)
{
    return !part.isEmpty() && text.contains(part, Qt::CaseInsensitive);
}

bool IsAllDigits(const QString& text)
{
    for (QChar ch : text)
        if (ch < u'0' || ch > u'9') return false;
    return true;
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

}  // namespace fiscal::text
