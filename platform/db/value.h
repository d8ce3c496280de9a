#pragma once
// A database value: NULL is distinct from 0 and from "". Exact NUMERIC
// travels as a scaled integer, never through double.

#include "text/currency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cstdint>
#include <variant>

namespace fiscal::db {

struct Decimal {
    std::int64_t value = 0;  // the number times 10^scale
    int scale = 0;           // decimals, 0..18
    bool operator==(const Decimal&) const = default;
};

struct BlobData {
    QByteArray bytes;
    bool operator==(const BlobData&) const = default;
};

class Value {
public:
    enum class Type { Null, Integer, Decimal, Double, Text, Date, Time, Timestamp, Blob, Boolean };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(unsigned v) : v_(std::int64_t{v}) {}
    Value(long v) : v_(std::int64_t{v}) {}
    Value(long long v) : v_(std::int64_t{v}) {}
    Value(bool v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(Currency c) : v_(Decimal{c.raw(), Currency::kScale}) {}
    Value(Decimal d) : v_(d) {}
    Value(const QString& s) : v_(s) {}
    Value(const char* s) : v_(QString::fromUtf8(s)) {}
    Value(const QDate& d) { if (d.isValid()) v_ = d; }
    Value(const QTime& t) { if (t.isValid()) v_ = t; }
    Value(const QDateTime& dt) { if (dt.isValid()) v_ = dt; }
    static Value blob(const QByteArray& bytes) { Value v; v.v_ = BlobData{bytes}; return v; }
    static Value decimal(std::int64_t scaled, int scale) { return Value(Decimal{scaled, scale}); }

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    // Conversions; NULL gives 0, "", an invalid date. Text is parsed where
    // a number or a date is asked for; a text that is not one throws.
    std::int64_t toInt64() const;
    int toInt() const { return static_cast<int>(toInt64()); }
    Currency toCurrency() const;  // exact up to four decimals, rounded beyond
    Decimal toDecimal() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const;  // numbers with '.', dates as yyyy-MM-dd
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;
    QByteArray toBytes() const;  // blobs and text (UTF-8)

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, std::int64_t, Decimal, double, QString, QDate, QTime, QDateTime, BlobData, bool> v_;
};

}  // namespace fiscal::db
