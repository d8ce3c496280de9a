#include "record_layout.h"

#include "fixed_fields.h"

#include <cstring>
#include <set>
#include <string>

namespace fiscal::text {

namespace {

[[noreturn]] void refuse(const RecordLayout& record, const FieldLayout& field, const QString& value,
                         const QString& document, const QString& why)
{
    throw RecordFieldError(QStringLiteral("Registro %1, campo %2, documento %3: o valor \"%4\" %5")
                               .arg(QString::fromLatin1(record.code), QString::fromLatin1(field.name), document,
                                    value, why));
}

QString tooWide(const FieldLayout& field)
{
    return QStringLiteral("não cabe em %1 posições").arg(field.width);
}

bool isMoney(FieldKind kind) { return kind == FieldKind::Amount || kind == FieldKind::SignedAmount; }

// Day zero of the date values: what a missing date is written as in the
// ddmmyyyy fields, so that the reader still finds a date there.
const QString kDayZero = QStringLiteral("30121899");

}  // namespace

int RecordLayout::indexOf(const char* name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (std::strcmp(fields[i].name, name) == 0) return static_cast<int>(i);
    return -1;
}

const FieldLayout& RecordLayout::field(const char* name) const
{
    const int i = indexOf(name);
    if (i < 0) throw std::invalid_argument(std::string("record ") + code + " has no field " + name);
    return fields[static_cast<std::size_t>(i)];
}

int RecordLayout::length() const
{
    const FieldLayout& last = fields.back();
    return last.first + last.width - 1;
}

QString RecordLayout::tilingProblem() const
{
    int next = 1;
    std::set<std::string> names;
    for (const FieldLayout& field : fields) {
        if (field.first != next)
            return QStringLiteral("campo %1 começa em %2, esperado %3").arg(QString::fromLatin1(field.name)).arg(field.first).arg(next);
        if (field.width <= 0) return QStringLiteral("campo %1 sem largura").arg(QString::fromLatin1(field.name));
        if (!names.insert(field.name).second) return QStringLiteral("campo %1 repetido").arg(QString::fromLatin1(field.name));
        next = field.first + field.width;
    }
    return {};
}

QString formatText(const RecordLayout&, const FieldLayout& field, const QString& value)
{
    return PadRight(value, QChar(' '), field.width);
}

QString formatDigits(const RecordLayout& record, const FieldLayout& field, const QString& digits,
                     const QString& document)
{
    if (!IsAllDigits(digits)) refuse(record, field, digits, document, QStringLiteral("não é numérico"));
    if (digits.size() > field.width) refuse(record, field, digits, document, tooWide(field));
    return PadLeft(digits, QChar('0'), field.width);
}

QString formatNumber(const RecordLayout& record, const FieldLayout& field, std::int64_t value,
                     const QString& document)
{
    if (value < 0) refuse(record, field, QString::number(value), document, QStringLiteral("é negativo"));
    return formatDigits(record, field, QString::number(value), document);
}

QString formatDate(const RecordLayout&, const FieldLayout& field, const QDate& date)
{
    if (field.kind == FieldKind::DateDmy)
        return PadRight(date.isValid() ? date.toString(QStringLiteral("ddMMyyyy")) : kDayZero, QChar(' '), field.width);
    if (!date.isValid()) return QString(field.width, QChar(' '));
    return PadRight(date.toString(QStringLiteral("yyyyMMdd")), QChar(' '), field.width);
}

QString formatAmount(const RecordLayout& record, const FieldLayout& field, Currency value, const QString& document)
{
    // Unsigned digits have no place for a negative amount; the signed kind
    // writes its "-" after the zeros.
    if (value.raw() < 0 && field.kind != FieldKind::SignedAmount)
        refuse(record, field, QStringLiteral("-") + MoneyDigits(-value, field.width), document,
               QStringLiteral("é negativo"));
    const QString digits = MoneyDigits(value, field.width);
    if (digits.size() > field.width) refuse(record, field, digits, document, tooWide(field));
    return digits;
}

QString formatCfop(const RecordLayout& record, const FieldLayout& field, const QString& code, const QString& document)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) return QString(field.width, QChar(' '));
    const QString digits = trimmed.size() == 5 && trimmed[1] == u'.' ? trimmed.left(1) + trimmed.mid(2) : trimmed;
    if (digits.size() != field.width || !IsAllDigits(digits))
        refuse(record, field, code, document, QStringLiteral("não é um CFOP"));
    return digits;
}

LineBuilder::LineBuilder(const RecordLayout& record, QString document)
    : record_(record), document_(std::move(document))
{
    line_ = QString(record.length(), QChar(' '));
    for (const FieldLayout& field : record.fields) {
        if (field.kind == FieldKind::Digits || isMoney(field.kind))
            line_.replace(field.first - 1, field.width, QString(field.width, QChar('0')));
        else if (field.kind == FieldKind::DateDmy)
            line_.replace(field.first - 1, field.width, formatDate(record, field, QDate()));
    }
    if (record.codeAt > 0) {
        const QString code = QString::fromLatin1(record.code);
        line_.replace(record.codeAt - 1, code.size(), code);
    }
}

void LineBuilder::put(const FieldLayout& field, const QString& formatted)
{
    line_.replace(field.first - 1, field.width, formatted);
}

LineBuilder& LineBuilder::text(const char* name, const QString& value)
{
    const FieldLayout& field = record_.field(name);
    put(field, formatText(record_, field, value));
    return *this;
}

LineBuilder& LineBuilder::digits(const char* name, const QString& value)
{
    const FieldLayout& field = record_.field(name);
    put(field, formatDigits(record_, field, value, document_));
    return *this;
}

LineBuilder& LineBuilder::number(const char* name, std::int64_t value)
{
    const FieldLayout& field = record_.field(name);
    put(field, formatNumber(record_, field, value, document_));
    return *this;
}

LineBuilder& LineBuilder::date(const char* name, const QDate& value)
{
    const FieldLayout& field = record_.field(name);
    put(field, formatDate(record_, field, value));
    return *this;
}

LineBuilder& LineBuilder::amount(const char* name, Currency value)
{
    const FieldLayout& field = record_.field(name);
    put(field, formatAmount(record_, field, value, document_));
    return *this;
}

LineBuilder& LineBuilder::cfop(const char* name, const QString& code)
{
    const FieldLayout& field = record_.field(name);
    put(field, formatCfop(record_, field, code, document_));
    return *this;
}

QString LineBuilder::line() const
{
    if (line_.size() != record_.length())
        throw std::logic_error(std::string("record ") + record_.code + " came out of another length");
    return line_;
}

RecordReader::RecordReader(const RecordLayout& record, const QString& line) : record_(record), line_(line) {}

QString RecordReader::raw(const char* name) const
{
    const FieldLayout& field = record_.field(name);
    return PadRight(line_.mid(field.first - 1, field.width), QChar(' '), field.width);
}

QString RecordReader::text(const char* name) const { return raw(name).trimmed(); }

QString RecordReader::onlyDigits(const char* name) const { return OnlyDigits(raw(name)); }

std::optional<std::int64_t> RecordReader::number(const char* name) const
{
    const QString digits = raw(name);
    if (!IsAllDigits(digits)) return std::nullopt;
    return digits.toLongLong();
}

std::optional<QDate> RecordReader::date(const char* name) const
{
    const QDate day = DateFromDDMMYYYY(raw(name));
    if (!day.isValid()) return std::nullopt;
    return day;
}

std::optional<Currency> RecordReader::amount(const char* name, int decimals) const
{
    const QString digits = raw(name);
    // Checked before the conversion: a blank or a sign is no amount.
    if (!IsAllDigits(digits)) return std::nullopt;
    return Currency::fromScaled(digits.toLongLong(), decimals);
}

}  // namespace fiscal::text
