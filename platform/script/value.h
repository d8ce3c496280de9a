#pragma once
// The values a formula computes with. Money is exact currency; a real
// (double) appears only where Pascal gives one, as the result of '/'.
// Booleans are the integers 1 and 0.

#include "text/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace fiscal::script {

class ClassDef;

enum class Kind : std::uint8_t { Empty, Null, Integer, Real, Currency, String, Date, Object };

// What a parameter, a property or a declared variable accepts. Values are
// converted to it before a host callable sees them.
enum class Type : std::uint8_t {
    Any,       // anything, NULL included
    Integer,
    Boolean,   // an integer taken as a truth value, delivered as 1 or 0
    Real,
    Currency,  // integers, currency and reals (rounded to four decimals)
    Number,    // integer, real or currency, kept as it is
    String,
    Date,
    Object,
};

class Value {
public:
    Value() = default;  // an unassigned variable
    static Value integer(std::int64_t v) { Value r(Kind::Integer); r.i_ = v; return r; }
    static Value boolean(bool b) { return integer(b ? 1 : 0); }
    static Value real(double v) { Value r(Kind::Real); r.r_ = v; return r; }
    static Value currency(Currency c) { Value r(Kind::Currency); r.i_ = c.raw(); return r; }
    static Value string(QString s) { Value r(Kind::String); r.s_ = std::move(s); return r; }
    static Value date(QDate d) { Value r(Kind::Date); r.i_ = d.toJulianDay(); return r; }
    // A database NULL; the origin (a field name) goes into the error text.
    static Value null(QString origin = {}) { Value r(Kind::Null); r.s_ = std::move(origin); return r; }
    static Value object(const ClassDef* cls, void* ptr) { Value r(Kind::Object); r.cls_ = cls; r.ptr_ = ptr; return r; }
    static Value nil() { return object(nullptr, nullptr); }

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Real || kind_ == Kind::Currency; }

    std::int64_t asInteger() const { return i_; }
    double asReal() const { return r_; }
    Currency asCurrency() const { return Currency::fromRaw(i_); }
    const QString& asString() const { return s_; }
    QDate asDate() const { return QDate::fromJulianDay(i_); }
    std::int64_t julianDay() const { return i_; }
    const ClassDef* objectClass() const { return cls_; }
    void* objectPointer() const { return ptr_; }
    const QString& nullOrigin() const { return s_; }

    // Same kind and same contents; for tests and host code.
    bool operator==(const Value& o) const;

private:
    explicit Value(Kind k) : kind_(k) {}
    Kind kind_ = Kind::Empty;
    union {
        std::int64_t i_ = 0;
        double r_;
        const ClassDef* cls_;
    };
    void* ptr_ = nullptr;
    QString s_;
};

// A date is also a day number, as in the formula language's date type: the
// days since 30/12/1899 (15/01/2024 is 45306). The type's range is
// 01/01/0001 to 31/12/9999.
constexpr std::int64_t kDayZeroJulian = 2415019;  // 30/12/1899
constexpr std::int64_t kMinDayNumber = -693593;   // 01/01/0001
constexpr std::int64_t kMaxDayNumber = 2958465;   // 31/12/9999
inline std::int64_t dayNumber(const Value& date) { return date.julianDay() - kDayZeroJulian; }
// The date of a day number; outside the range throws RuntimeError
// ("Data fora da faixa ..."), never an invalid date.
Value dateOfDayNumber(std::int64_t days);
// A real day number: the date is its whole part (the time of day is not kept).
Value dateOfDayNumber(double days);
// A date moved by days, months or years; beyond the range throws as above.
Value shiftedDate(const QDate& date, std::int64_t count, char unit /* 'd', 'm' or 'y' */);

// Portuguese name of a kind or type, for error texts.
QString kindName(Kind k);
QString typeName(Type t);

// Converts to the type or throws RuntimeError ("Tipos incompatíveis ...",
// or the NULL error for a NULL given to anything but Any).
Value coerce(const Value& v, Type t);

// The NULL error for a value; throws.
[[noreturn]] void throwNull(const Value& v);

// A real as currency: rounded to four decimals, halves away from zero, on its
// shortest decimal form (so 1.005 rounds as written). Out of range throws.
Currency realToCurrency(double v);

// Text of a number as FloatToStr writes it: fifteen significant digits,
// ',' as the decimal separator whatever the machine's locale.
QString formatReal(double v);
QString formatCurrency(Currency c);

// A value as the test and the host like to see it ("moeda 12,5000" etc.).
QString debugText(const Value& v);

}  // namespace fiscal::script
