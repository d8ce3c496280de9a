#pragma once
// The fixed-width record layer of the files the program writes and reads
// (Sintegra, the exchange files): one table per record type, each field with
// its first position, width and kind. The tables drive both the writer
// (LineBuilder) and the readers (RecordReader), so a layout is written
// once. Widths count characters; nothing here reads the machine's locale.

#include "text/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

namespace fiscal::text {

enum class FieldKind {
    Digits,        // right-aligned, zero-filled; too wide is refused
    Text,          // left-aligned, blank-filled, cut to the width
    Date,          // yyyymmdd, blanks when missing
    Amount,        // digits with two implied decimals (rates as well), unsigned
    Blank,         // blanks only
    DateDmy,       // ddmmyyyy, "30121899" (day zero) when missing
    SignedAmount,  // digits with two implied decimals, a "-" after the zeros
    Cfop,          // "1.102" written "1102"; blanks when missing
};

struct FieldLayout {
    const char* name;
    int first;  // position, from 1
    int width;
    FieldKind kind;
    bool kept = true;  // false: an area the record class does not keep
};

struct RecordLayout {
    const char* code;  // "10" ... "90"; "60M", "60A", "60R" for the 60 records
    std::span<const FieldLayout> fields;
    // Where the type code goes by itself; 0 for a record that carries none.
    int codeAt = 1;

    // The field of that name; an unknown name is a programming error
    // (std::invalid_argument).
    const FieldLayout& field(const char* name) const;
    int indexOf(const char* name) const;  // -1 when not there
    // The last position of the last field.
    int length() const;
    // Empty when the fields follow one another from position 1 without a
    // gap, an overlap or a name used twice; else what is wrong.
    QString tilingProblem() const;
};

// ---- Writing -------------------------------------------------------------

// A value that does not fit its field, named by record, field and document.
class RecordFieldError : public std::runtime_error {
public:
    explicit RecordFieldError(const QString& message)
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
// As the field's kind writes dates (Date or DateDmy).
QString formatDate(const RecordLayout& record, const FieldLayout& field, const QDate& date);
// As the field's kind writes money (Amount refuses a negative value,
// SignedAmount keeps its sign).
QString formatAmount(const RecordLayout& record, const FieldLayout& field, Currency value,
                     const QString& document);
// "d.ddd" as its first character and its characters 3-5.
QString formatCfop(const RecordLayout& record, const FieldLayout& field, const QString& code,
                   const QString& document);

// Builds one line of a record: every field not set is filled as its kind
// fills (zeros for digits and amounts, "30121899" for the ddmmyyyy dates,
// blanks for the rest); the type code (and the subtype letter of the 60
// records) comes by itself.
class LineBuilder {
public:
    LineBuilder(const RecordLayout& record, QString document);

    LineBuilder& text(const char* field, const QString& value);
    LineBuilder& digits(const char* field, const QString& value);
    LineBuilder& number(const char* field, std::int64_t value);
    LineBuilder& date(const char* field, const QDate& value);
    LineBuilder& amount(const char* field, Currency value);
    LineBuilder& cfop(const char* field, const QString& code);

    // The whole line, as long as the record's last position (checked: a
    // line of another length is a programming error, std::logic_error).
    QString line() const;

private:
    void put(const FieldLayout& field, const QString& formatted);

    const RecordLayout& record_;
    QString document_;
    QString line_;
};

// ---- Reading -------------------------------------------------------------

// The fields of one line, by the record's table. A line shorter than its
// record reads the missing positions as blanks; nothing past the line's end
// is read.
class RecordReader {
public:
    RecordReader(const RecordLayout& record, const QString& line);

    // The field's characters as they stand, blank-filled when the line ends
    // before them.
    QString raw(const char* field) const;
    // Trimmed.
    QString text(const char* field) const;
    // Only the digits of the field.
    QString onlyDigits(const char* field) const;
    // The field's number; nothing when it is not all digits (blanks
    // included).
    std::optional<std::int64_t> number(const char* field) const;
    // A ddmmyyyy date; nothing when it is not a real day.
    std::optional<QDate> date(const char* field) const;
    // A value of `decimals` implied decimals (the field's last ones);
    // nothing when the field is not all digits.
    std::optional<Currency> amount(const char* field, int decimals = 2) const;

    const RecordLayout& record() const { return record_; }
    const QString& line() const { return line_; }

private:
    const RecordLayout& record_;
    QString line_;
};

}  // namespace fiscal::text
