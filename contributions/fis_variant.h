#pragma once
// The value of a record field that may be left unset: unassigned (never
// given), null (read as NULL), a number (money as Currency, other numbers as
// double) or a text. The record models keep their optional values in it and
// the variant fills write it.

#include "text/currency.h"

#include <QString>
#include <cstdint>
#include <type_traits>
#include <variant>

namespace fiscal::sped {

class TFisVariant {
public:
    enum class Kind { Unassigned, Null, Number, Text };

    TFisVariant() = default;
    TFisVariant(Currency value) : kind_(Kind::Number), number_(value) {}
    TFisVariant(double value) : kind_(Kind::Number), number_(value) {}
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    TFisVariant(T value) : kind_(Kind::Number), number_(Currency::fromUnits(static_cast<std::int64_t>(value)))
    {
    }
    TFisVariant(const QString& value) : kind_(Kind::Text), text_(value) {}
    TFisVariant(const char* value) : kind_(Kind::Text), text_(QString::fromUtf8(value)) {}
    static TFisVariant Null()
    {
        TFisVariant v;
        v.kind_ = Kind::Null;
        return v;
    }

    Kind kind() const { return kind_; }
    bool isUnassigned() const { return kind_ == Kind::Unassigned; }
    bool isNull() const { return kind_ == Kind::Null; }
    // Unassigned or null: the field is written empty.
    bool isEmpty() const { return kind_ == Kind::Unassigned || kind_ == Kind::Null; }
    bool isNumber() const { return kind_ == Kind::Number; }
    bool isText() const { return kind_ == Kind::Text; }

    // Valid only for a number: either the money value or the double.
    const std::variant<Currency, double>& number() const { return number_; }
    const QString& text() const { return text_; }

private:
    Kind kind_ = Kind::Unassigned;
    std::variant<Currency, double> number_;
    QString text_;
};

}  // namespace fiscal::sped
