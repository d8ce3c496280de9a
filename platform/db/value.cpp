/*
 * Turns a stored database value into the type a caller asks for. The integer conversion is the
 * common fallback: the decimal, currency, floating and boolean readings send types they do not
 * handle themselves through it, so a date or a blob read as a number ends in its error. The text
 * form serves error messages and the byte form. The cases rely on the type tag being the variant's
 * index, so the enumeration and the variant's alternatives must keep the same order.
 */
#include "value.h"

#include "database.h"

namespace fiscal::db {
namespace {


// Being noreturn, it may end a switch case without a return value. Both texts go into one arg
// call, so a "%2" inside the offending text is not taken for a placeholder.
[[noreturn]] void badConversion(const QString& what, const QString& text)
{
    throw Error(QStringLiteral("Valor '%1' não é %2").arg(text, what));
}

QString decimalText(const Decimal& d)
{
    if (d.scale <= 0) return QString::number(d.value);
    const bool neg = d.value < 0;
    // The magnitude is taken in unsigned arithmetic because the lowest 64-bit value has no
    // positive counterpart.
    const unsigned long long a = neg ? 0ULL - static_cast<unsigned long long>(d.value) : static_cast<unsigned long long>(d.value);
    const unsigned long long f = static_cast<unsigned long long>(kPow10[d.scale]);
    // Padding keeps the zeros after the point: -1205 at scale 2 gives 12 and 5, hence "-12.05".
    // The sign is added apart, since -5 at scale 2 has a whole part of 0 that cannot carry it.
    QString s = QString::number(a / f) + u'.' + QString::number(a % f).rightJustified(d.scale, u'0');
    return neg ? u'-' + s : s;
}

}  // namespace

std::int64_t Value::toInt64() const
{
    switch (type()) {
    case Type::Null: return 0;
    case Type::Integer: return std::get<std::int64_t>(v_);
    case Type::Boolean: return std::get<bool>(v_) ? 1 : 0;
    case Type::Decimal: {
        const Decimal& d = std::get<Decimal>(v_);
        return d.scale <= 0 ? d.value : divRoundHalfAway(d.value, kPow10[d.scale]);
    }
    // The cast drops the fraction, so 2.9 gives 2.
    case Type::Double: return static_cast<std::int64_t>(std::get<double>(v_));
    case Type::Text: {
        const QString s = std::get<QString>(v_).trimmed();
        // Blank text counts as 0, but "12.5" throws because only whole numbers parse.
        if (s.isEmpty()) return 0;
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (!ok) badConversion(QStringLiteral("um número inteiro"), s);
        return n;
    }
    default: badConversion(QStringLiteral("um número inteiro"), toString());
    }
}

Decimal Value::toDecimal() const
{
    switch (type()) {
    case Type::Decimal: return std::get<Decimal>(v_);
    case Type::Double:
    case Type::Text: {
        // Both take the currency's fixed scale, so decimals beyond it do not survive.
        const Currency c = toCurrency();
        return Decimal{c.raw(), Currency::kScale};
    }
    default: return Decimal{toInt64(), 0};
    }
}

Currency Value::toCurrency() const
{
    switch (type()) {
    case Type::Null: return Currency();
    case Type::Decimal: {
        const Decimal& d = std::get<Decimal>(v_);
        return Currency::fromScaled(d.value, d.scale);
    }
    case Type::Double: return Currency::fromDouble(std::get<double>(v_));
    case Type::Text: {
        const auto c = Currency::parse(std::get<QString>(v_));
        if (!c) badConversion(QStringLiteral("um valor numérico"), std::get<QString>(v_));
        return *c;
    }
    default: return Currency::fromUnits(toInt64());
    }
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Null: return 0.0;
    case Type::Double: return std::get<double>(v_);
    case Type::Decimal: {
        const Decimal& d = std::get<Decimal>(v_);
        return static_cast<double>(d.value) / static_cast<double>(kPow10[d.scale < 0 ? 0 : d.scale]);
    }
    case Type::Text: {
        bool ok = false;
        const double v = std::get<QString>(v_).trimmed().toDouble(&ok);
        // Blank text throws here, unlike in toInt64.
        if (!ok) badConversion(QStringLiteral("um valor numérico"), std::get<QString>(v_));
        return v;
    }
    default: return static_cast<double>(toInt64());
    }
}

bool Value::toBool() const
{
    switch (type()) {
    case Type::Null: return false;
    case Type::Boolean: return std::get<bool>(v_);
    case Type::Text: {
        const QString s = std::get<QString>(v_).trimmed().toUpper();
        // Any other text is false and never throws, even "2", although the integer 2 is true.
        return s == u"S" || s == u"1" || s == u"T" || s == u"TRUE";
    }
    default: return toInt64() != 0;
    }
}

QString Value::toString() const
{
    switch (type()) {
    case Type::Null: return {};
    case Type::Integer: return QString::number(std::get<std::int64_t>(v_));
    case Type::Decimal: return decimalText(std::get<Decimal>(v_));
    // Seventeen significant digits are enough to read the same double back.
    case Type::Double: return QString::number(std::get<double>(v_), 'g', 17);
    case Type::Text: return std::get<QString>(v_);
    case Type::Date: return std::get<QDate>(v_).toString(QStringLiteral("yyyy-MM-dd"));
    case Type::Time: return std::get<QTime>(v_).toString(QStringLiteral("HH:mm:ss.zzz"));
    case Type::Timestamp: return std::get<QDateTime>(v_).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case Type::Blob: return QString::fromUtf8(std::get<BlobData>(v_).bytes);
    case Type::Boolean: return std::get<bool>(v_) ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

QDate Value::toDate() const
{
    switch (type()) {
    case Type::Date: return std::get<QDate>(v_);
    case Type::Timestamp: return std::get<QDateTime>(v_).date();
    case Type::Text: {
        const QString s = std::get<QString>(v_).trimmed();
        if (s.isEmpty()) return {};
        for (const auto* fmt : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"}) {
            // Cutting to ten characters lets "2024-03-05 10:20:30" pass as a date. Day comes
            // before month in the slashed forms.
            const QDate d = QDate::fromString(s.left(10), QString::fromLatin1(fmt));
            if (d.isValid()) return d;
        }
        badConversion(QStringLiteral("uma data"), s);
    }
    // Null and numbers give an invalid date instead of throwing.
    default: return {};
    }
}

// Text is not parsed: it gives an invalid time, as other types do.
QTime Value::toTime() const
{
    if (type() == Type::Time) return std::get<QTime>(v_);
    if (type() == Type::Timestamp) return std::get<QDateTime>(v_).time();
    return {};
}

QDateTime Value::toDateTime() const
{
    switch (type()) {
    case Type::Timestamp: return std::get<QDateTime>(v_);
    case Type::Date: return QDateTime(std::get<QDate>(v_), QTime(0, 0));
    case Type::Text: {
        const QString s = std::get<QString>(v_).trimmed();
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The last resort accepts what toDate accepts, so "05/03/2024" becomes midnight on 5
        // March; text that is no date throws there, and blank text stays invalid.
        if (!dt.isValid()) dt = QDateTime(toDate(), QTime(0, 0));
        return dt;
    }
    default: return {};
    }
}

QByteArray Value::toBytes() const
{
    // Blobs skip toString, whose UTF-8 decoding would alter bytes that are not valid text.
    if (type() == Type::Blob) return std::get<BlobData>(v_).bytes;
    return toString().toUtf8();
}

}  // namespace fiscal::db
