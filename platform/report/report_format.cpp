/*
 * Turns values into text by Delphi-style masks. formatValue picks the path by the variant's type:
 * dates go to formatDayAndTime, numbers become a Currency and go to formatNumber, and text may
 * fill an edit mask or be parsed as an amount. formatNumber chooses a section of the mask, and
 * renderSection fits the digits from digitsOf into it. Digits are taken from Currency's integer
 * raw value, so rounding happens in integers. No state is kept between calls.
 */
#include "report/report_format.h"

#include <QDateTime>
#include <QStringList>

namespace fiscal::report {

// Null values, blank strings and types not listed give no amount, which is different from an
// amount of zero.
std::optional<Currency> amountOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Currency>()) return value.value<Currency>();
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
        return Currency::fromUnits(value.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        return Currency::fromDouble(value.toDouble());
    case QMetaType::QString: {
        const QString t = value.toString().trimmed();
        if (t.isEmpty()) return std::nullopt;
        return Currency::parse(t);
    }
    default:
        return std::nullopt;
    }
}

// Tells by type alone, so a string of digits is not numeric although amountOf may parse it.
// formatValue dereferences amountOf after this test, so a type added here must be added there too.
bool isNumeric(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return false;
    if (value.metaType() == QMetaType::fromType<Currency>()) return true;
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

namespace {

QStringList splitSections(const QString& mask)
{
    // Quotes stay in the sections because renderSection still has to tell literals from
    // placeholders. The last section is added even when empty, so the list has at least one entry.
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar ch : mask) {
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
            cur += ch;
        } else if (ch == u'"' || ch == u'\'') {
            quote = ch;
            cur += ch;
        } else if (ch == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out << cur;
    return out;
}

// Digits of |value| rounded to the given decimals (0..8).
QString digitsOf(Currency value, int decimals, QString& fraction)
{
    std::int64_t raw = value.raw() < 0 ? -value.raw() : value.raw();
    if (decimals < Currency::kScale) {
        std::int64_t div = 1;
        for (int i = decimals; i < Currency::kScale; ++i) div *= 10;
        // Adding half the divisor to the absolute value rounds halves away from zero. With a
        // kScale of 4, raw 12355 at two decimals gives (12355 + 50) / 100 = 124, that is "1" and
        // "24".
        raw = (raw + div / 2) / div;
        std::int64_t p = 1;
        for (int i = 0; i < decimals; ++i) p *= 10;
        fraction = decimals ? QString::number(raw % p).rightJustified(decimals, u'0') : QString();
        return QString::number(raw / p);
    }
    fraction = QString::number(raw % Currency::kOne).rightJustified(Currency::kScale, u'0')
             + QString(decimals - Currency::kScale, u'0');
    return QString::number(raw / Currency::kOne);
}

QString renderSection(const QString& sec, Currency value, NumberSeparators seps, bool withSign)
{
    // Find the run of placeholders; text before and after it is kept.
    int first = -1, last = -1;
    // Quoted characters are skipped, so a dot or comma meant as plain text before or after the
    // number must be quoted or it counts as a placeholder.
    QChar quote;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar ch = sec[i];
        if (!quote.isNull()) { if (ch == quote) quote = QChar(); continue; }
        if (ch == u'"' || ch == u'\'') { quote = ch; continue; }
        if (ch == u'0' || ch == u'#' || ch == u'.' || ch == u',') {
            if (first < 0) first = i;
            last = i;
        }
    }
    auto literal = [](const QString& s) {
        QString out;
        QChar q;
        for (QChar ch : s) {
            if (!q.isNull()) { if (ch == q) q = QChar(); else out += ch; continue; }
            if (ch == u'"' || ch == u'\'') { q = ch; continue; }
            out += ch;
        }
        return out;
    };
    // A section without placeholders prints its literal text and no number.
    if (first < 0) return literal(sec);
    const QString prefix = literal(sec.left(first));
    const QString suffix = literal(sec.mid(last + 1));
    const QString body = sec.mid(first, last - first + 1);
    const int point = body.indexOf(u'.');
    const QString intPart = point < 0 ? body : body.left(point);
    const QString fracPart = point < 0 ? QString() : body.mid(point + 1);
    // The comma only switches grouping on; its position does not matter. "#,##0.00" gives groups,
    // one minimum integer digit and two fixed decimals.
    const bool groups = intPart.contains(u',');
    const int minInt = intPart.count(u'0');
    const int zeros = fracPart.count(u'0');
    const int decimals = zeros + fracPart.count(u'#');

    QString fraction;
    QString integer = digitsOf(value, decimals, fraction);
    // Optional decimals drop their trailing zeros.
    while (fraction.size() > zeros && fraction.endsWith(u'0')) fraction.chop(1);
    // With a mask such as "#.00", 0.5 starts with the decimal separator, without a zero before it.
    if (integer == u"0" && minInt == 0) integer.clear();
    if (integer.size() < minInt) integer = integer.rightJustified(minInt, u'0');
    if (groups && !seps.thousand.isNull()) {
        QString g;
        const int n = integer.size();
        for (int i = 0; i < n; ++i) {
            // A separator goes where the digits left are a multiple of three: 1234567 gets one
            // before the 2 and one before the 5. Zeros added as padding are grouped as well.
            if (i > 0 && (n - i) % 3 == 0) g += seps.thousand;
            g += integer[i];
        }
        integer = g;
    }
    QString out = integer;
    if (!fraction.isEmpty()) out += seps.decimal + fraction;
    // A negative amount that rounds to zero shows no minus: -0.001 under "0.00" prints as zero.
    // The sign goes between the prefix and the digits.
    bool nonZero = false;
    for (QChar ch : integer + fraction)
        if (ch >= u'1' && ch <= u'9') nonZero = true;
    if (withSign && value.isNegative() && nonZero) out.prepend(u'-');
    return prefix + out + suffix;
}

}  // namespace

QString formatNumber(const QString& mask, Currency value, NumberSeparators seps)
{
    const QStringList sections = splitSections(mask);
    // The section is chosen before rounding. Under "0.00;;" an exact zero prints nothing, 0.001
    // still prints zeros, and a negative finds its section empty and uses the first one with a
    // minus. A negative section of its own gets the absolute value and must supply its own sign,
    // as in "0.00;(0.00)".
    if (value.isZero() && sections.size() >= 3) return renderSection(sections[2], value, seps, false);
    if (value.isNegative() && sections.size() >= 2 && !sections[1].isEmpty())
        return renderSection(sections[1], value.abs(), seps, false);
    return renderSection(sections[0], value, seps, true);
}

QString monthName(int month)
{
    static const char* const names[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                                        "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
    if (month < 1 || month > 12) return {};
    return QString::fromUtf8(names[month - 1]);
}

namespace {

// The mask's fields from the day and the time as given: no conversion
// between time zones, which would ask the system's zone rules for every
// value (a date has no zone at all).
QString formatDayAndTime(const QString& mask, const QDate d, const QTime t)
{
    QString out;
    // Decides what "m" or "mm" means: minutes after an hour field, otherwise the month. Printing
    // the minutes clears it, so in "hh:mm dd/mm" the second "mm" is the month.
    bool afterHour = false;
    int i = 0;
    const int n = mask.size();
    // Counts the repeated letter from i, in either case, without moving i; each branch advances
    // it.
    auto run = [&](QChar c) {
        int k = i;
        while (k < n && mask[k].toLower() == c) ++k;
        return k - i;
    };
    while (i < n) {
        const QChar ch = mask[i];
        const QChar lc = ch.toLower();
        if (ch == u'"' || ch == u'\'') {
            // Quoted text is copied without its quotes; an unclosed quote runs to the end of the
            // mask.
            int k = i + 1;
            while (k < n && mask[k] != ch) out += mask[k++];
            i = k + 1;
            continue;
        }
        if (lc == u'd') {
            const int r = run(u'd');
            out += r >= 2 ? QString::number(d.day()).rightJustified(2, u'0') : QString::number(d.day());
            i += r;
        } else if (lc == u'm') {
            const int r = run(u'm');
            if (afterHour && r <= 2) {
                out += r == 2 ? QString::number(t.minute()).rightJustified(2, u'0') : QString::number(t.minute());
                afterHour = false;
            } else if (r >= 4) {
                out += monthName(d.month());
            } else if (r == 3) {
                out += monthName(d.month()).left(3);
            } else {
                out += r == 2 ? QString::number(d.month()).rightJustified(2, u'0') : QString::number(d.month());
            }
            i += r;
        } else if (lc == u'y') {
            const int r = run(u'y');
            // One or two letters give two digits, three or more give four: 2024 becomes "24" or
            // "2024".
            out += r >= 3 ? QString::number(d.year()).rightJustified(4, u'0')
                          : QString::number(d.year() % 100).rightJustified(2, u'0');
            i += r;
        } else if (lc == u'h') {
            const int r = run(u'h');
            out += r >= 2 ? QString::number(t.hour()).rightJustified(2, u'0') : QString::number(t.hour());
            afterHour = true;
            i += r;
        } else if (lc == u'n') {
            const int r = run(u'n');
            out += r >= 2 ? QString::number(t.minute()).rightJustified(2, u'0') : QString::number(t.minute());
            afterHour = false;
            i += r;
        } else if (lc == u's') {
            const int r = run(u's');
            out += r >= 2 ? QString::number(t.second()).rightJustified(2, u'0') : QString::number(t.second());
            i += r;
        } else {
            out += ch;
            ++i;
        }
    }
    return out;
}

}  // namespace

QString formatDateTime(const QString& mask, const QDateTime& value)
{
    return formatDayAndTime(mask, value.date(), value.time());
}

QString formatValue(const QVariant& value, const QString& mask, NumberSeparators seps)
{
    if (!value.isValid() || value.isNull()) return {};
    const int type = value.metaType().id();
    if (type == QMetaType::QDate) {
        const QDate d = value.toDate();
        if (!d.isValid()) return {};
        // A plain date has no time, so hour and minute fields in its mask print as midnight.
        return formatDayAndTime(mask.isEmpty() ? QStringLiteral("dd/mm/yyyy") : mask, d, QTime(0, 0));
    }
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid()) return {};
        return formatDateTime(mask.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : mask, dt);
    }
    if (isNumeric(value)) {
        const Currency c = *amountOf(value);
        if (!mask.isEmpty()) return formatNumber(mask, c, seps);
        // Without a mask, whole amounts print with no decimals; others show up to four, without
        // trailing zeros or grouping.
        if (c.raw() % Currency::kOne == 0) return QString::number(c.raw() / Currency::kOne);
        return formatNumber(QStringLiteral("0.####"), c, seps);
    }
    if (value.metaType() == QMetaType::fromType<bool>()) return value.toBool() ? QStringLiteral("S") : QStringLiteral("N");
    const QString text = value.toString();
    // An edit mask ("99.999.999/9999-99;0;"): the text's digits fill the
    // 9s from the left, a place without a digit stays blank.
    if (const int cut = mask.indexOf(u';'); cut > 0 && mask.left(cut).contains(u'9')
                                            && (mask.mid(cut).startsWith(u";0") || mask.mid(cut).startsWith(u";1"))) {
        QString digits;
        for (QChar c : text)
            if (c.isDigit()) digits += c;
        QString out;
        int k = 0;
        // Digits beyond the last 9 are dropped, and the mask's other characters are printed even
        // when the digits run out: "12-3" under "99/99;0;" gives "12/3" and a blank.
        for (QChar c : mask.left(cut)) out += c == u'9' ? (k < digits.size() ? digits[k++] : QChar(u' ')) : c;
        return out;
    }
    // A numeric mask over decimal text formats the amount.
    if (!mask.isEmpty() && (mask.contains(u'0') || mask.contains(u'#'))) {
        // Text that does not parse as an amount falls through and is returned unchanged.
        if (const auto c = Currency::parse(text.trimmed()); c && !text.trimmed().isEmpty())
            return formatNumber(mask, *c, seps);
    }
    return text;
}

}  // namespace fiscal::report
