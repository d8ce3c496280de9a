#pragma once
// Fixed-width records of the state declarations (DMA, DME): each record
// type is a table of fields, and a line is built field by field against its
// table, so that every line of a type has the length of its layout. A value
// that does not fit its field (a negative amount, an amount or a number
// wider than the field, a municipality without the state's code) is refused
// with the declaration, the record and the field named.

#include "text/currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace fiscal::declarations {

// A refusal of a declaration's composition, in the words shown to the user.
class RecordError : public std::runtime_error {
public:
    explicit RecordError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The municipality of the branch's data in force on the day: without such
// data (`inForce` false) or without its municipality the declaration names
// the branch data to give, instead of reaching its file as "município 0".
int branchMunicipality(bool inForce, bool hasMunicipality, int municipality, const QString& declaration, int company,
                       int branch, const QDate& day);

struct FixedField {
    const char* name;  // as a refusal names it
    int first;         // column, from 1
    int width;
};

struct FixedRecord {
    const char* code;  // the record type, its first field
    int length;
    std::span<const FixedField> fields;
};

class FixedLine {
public:
    // `who` opens every refusal ("DMA da empresa [ (73,1) - ACME ]").
    FixedLine(const FixedRecord& record, QString who);

    // A value already as wide as its field.
    FixedLine& put(const QString& text);
    // The year, the month (when asked) and the registration filled
    // on the left with "0" to its field: the common prefix. A registration
    // wider than its field loses leading zeros, else is refused.
    FixedLine& prefix(const QDate& month, bool withMonth, const QString& registration);
    // The text filled on the left or right up to its field, cut to it.
    FixedLine& left(const QString& text, QChar fill);
    FixedLine& right(const QString& text, QChar fill);
    // A whole number zero-filled to its field; a negative one or one wider
    // than the field is refused.
    FixedLine& number(std::int64_t n);
    // The amount rounded to cents as bare digits; a negative one or one
    // wider than the field is refused.
    FixedLine& money(Currency v);
    // The state's code of the municipality zero-filled to its field; a
    // municipality without one is refused naming `whose`.
    FixedLine& stateCode(const QHash<int, QString>& codes, int municipality, const QString& whose);
    // The state's code as `stateCode` writes it, for grouping lines by it.
    QString stateCodeText(const QHash<int, QString>& codes, int municipality, const QString& whose) const;

    QString done() const;

private:
    const FixedField& peek() const;
    [[noreturn]] void refuse(const QString& what) const;

    const FixedRecord& r_;
    QString who_;
    QString line_;
    std::size_t index_ = 0;
};

}  // namespace fiscal::declarations
