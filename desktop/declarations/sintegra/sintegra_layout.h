#pragma once
// The Sintegra magnetic-file layout (Convênio ICMS 57/95): one table per
// record type, each field with its first column, width and kind. The tables
// drive both the reader (the record classes cut their fields by them) and
// the field formatter of the writer, so a layout is written once.

#include "text/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace fiscal::sintegra {

enum class FieldKind {
    Digits,  // right-aligned, zero-filled; too wide is refused
    Text,    // left-aligned, blank-filled, cut to the width
    Date,    // AAAAMMDD
    Amount,  // digits with two implied decimals (rates as well)
    Blank,   // blanks only
};

struct FieldLayout {
    const char* name;
    int first;  // column, from 1
    int width;
    FieldKind kind;
    bool kept = true;  // false: an area the record class does not keep
};

struct RecordLayout {
    const char* code;  // "10" ... "90"; "60M", "60A", "60R" for the 60 records
    std::span<const FieldLayout> fields;

    // The field of that name; an unknown name is a programming error
    // (std::invalid_argument).
    const FieldLayout& field(const char* name) const;
    int indexOf(const char* name) const;  // -1 when not there
};

const RecordLayout& layout10();
const RecordLayout& layout11();
const RecordLayout& layout50();
const RecordLayout& layout51();
const RecordLayout& layout53();
const RecordLayout& layout54();
const RecordLayout& layout55();
const RecordLayout& layout60M();
const RecordLayout& layout60A();
const RecordLayout& layout60R();
const RecordLayout& layout61();
const RecordLayout& layout70();
const RecordLayout& layout71();
const RecordLayout& layout74();
const RecordLayout& layout75();
const RecordLayout& layout90();
// All sixteen, in the loader's order (10, 11, 50, 51, 53, 54, 55, 60A,
// 60M, 60R, 61, 70, 71, 74, 75, 90).
std::span<const RecordLayout* const> allLayouts();

// ---- Writing -------------------------------------------------------------

// A value that does not fit its field, named by record, field and document.
class SintegraFieldError : public std::runtime_error {
public:
    explicit SintegraFieldError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One field made to its width. `document` names what the line belongs to
// (the invoice number, the equipment...) in the refusal.
QString formatText(const RecordLayout& record, const FieldLayout& field, const QString& value);
QString formatDigits(const RecordLayout& record, const FieldLayout& field, const QString& digits,
                     const QString& document);
QString formatNumber(const RecordLayout& record, const FieldLayout& field, std::int64_t value,
                     const QString& document);
QString formatDate(const RecordLayout& record, const FieldLayout& field, const QDate& date);
QString formatAmount(const RecordLayout& record, const FieldLayout& field, Currency value,
                     const QString& document);

// Builds one line of a record: every field not set is filled as its kind
// fills (zeros for digits and amounts, blanks for the rest); the type code
// (and the subtype letter of the 60 records) comes by itself.
class LineBuilder {
public:
    LineBuilder(const RecordLayout& record, QString document);

    LineBuilder& text(const char* field, const QString& value);
    LineBuilder& digits(const char* field, const QString& value);
    LineBuilder& number(const char* field, std::int64_t value);
    LineBuilder& date(const char* field, const QDate& value);
    LineBuilder& amount(const char* field, Currency value);

    // The whole line, as long as the record's last column.
    QString line() const;

private:
    void put(const FieldLayout& field, const QString& formatted);

    const RecordLayout& record_;
    QString document_;
    QString line_;
};

}  // namespace fiscal::sintegra
