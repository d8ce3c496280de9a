/*
 * Compares, converts and prints the values a formula works with. Conversion centres on coerce,
 * which takes a value to a wanted type and throws a RuntimeError when the pair has no conversion;
 * it hands reals bound for an amount to realToCurrency and numbers bound for a date to
 * dateOfDayNumber. Date arithmetic in shiftedDate is held to the same range of years. The text
 * functions write a fixed decimal comma, whatever the locale. Nothing here keeps state between
 * calls, so there is no order to respect.
 */
#include "script/value.h"

#include "script/errors.h"
#include "script/host.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace fiscal::script {

// Strict equality with no conversion: the integer 1 and the real 1 differ. A real NaN is unequal
// even to itself.
bool Value::operator==(const Value& o) const
{
    if (kind_ != o.kind_) return false;
    switch (kind_) {
    case Kind::Empty: return true;
    case Kind::Null:
    case Kind::String: return s_ == o.s_;
    case Kind::Real: return r_ == o.r_;
    case Kind::Object: return cls_ == o.cls_ && ptr_ == o.ptr_;
    // Integer, Currency and Date compare their stored integer. The kinds already match, so a
    // scaled amount never meets a plain number.
    default: return i_ == o.i_;
    }
}

QString kindName(Kind k)
{
    switch (k) {
    case Kind::Empty: return QStringLiteral("vazio");
    case Kind::Null: return QStringLiteral("nulo");
    case Kind::Integer: return QStringLiteral("inteiro");
    case Kind::Real: return QStringLiteral("real");
    case Kind::Currency: return QStringLiteral("moeda");
    case Kind::String: return QStringLiteral("texto");
    case Kind::Date: return QStringLiteral("data");
    case Kind::Object: return QStringLiteral("objeto");
    }
    // Reached only by a value outside the enum. Leaving out a default lets compilers warn when a
    // new Kind is not handled.
    return {};
}

QString typeName(Type t)
{
    switch (t) {
    case Type::Any: return QStringLiteral("qualquer valor");
    case Type::Integer: return QStringLiteral("inteiro");
    case Type::Boolean: return QStringLiteral("lógico");
    case Type::Real: return QStringLiteral("real");
    case Type::Currency: return QStringLiteral("moeda");
    case Type::Number: return QStringLiteral("número");
    case Type::String: return QStringLiteral("texto");
    case Type::Date: return QStringLiteral("data");
    case Type::Object: return QStringLiteral("objeto");
    }
    return {};
}

// Never returns. The field name is added when the Null carries one, so the author can find the
// column at fault.
void throwNull(const Value& v)
{
    if (!v.nullOrigin().isEmpty())
        throw RuntimeError(QStringLiteral("Valor nulo (NULL) do campo '%1' usado em uma expressão").arg(v.nullOrigin()));
    throw RuntimeError(QStringLiteral("Valor nulo (NULL) usado em uma expressão"));
}

namespace {

// The noreturn mark matters: cases in coerce end with this call and no break, and would run on
// into the next type if it ever returned.
[[noreturn]] void mismatch(Type t, const Value& v)
{
    throw RuntimeError(QStringLiteral("Tipos incompatíveis: esperado %1, recebido %2").arg(typeName(t), kindName(v.kind())));
}

// Callers keep n at 30 or less; 10^38 is the last power that fits in 128 bits.
__int128 pow10i(int n)
{
    __int128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// b must not be zero. Division truncates, then a remainder of half or more moves the quotient one
// step outwards: -25 / 10 gives -2, remainder 5, so -3.
__int128 divHalfAway(__int128 a, __int128 b)
{
    if (b < 0) { a = -a; b = -b; }
    __int128 q = a / b;
    __int128 rem = a % b;
    if (rem < 0) rem = -rem;
    // The sign comes from a, since q may be 0 and carry none: -5 / 10 must give -1.
    if (rem * 2 >= b) q += (a < 0 ? -1 : 1);
    return q;
}

}  // namespace

Value dateOfDayNumber(std::int64_t days)
{
    // Checked before the addition below, which therefore cannot overflow.
    if (days < kMinDayNumber || days > kMaxDayNumber)
        throw RuntimeError(QStringLiteral("Data fora da faixa: o dia %1 não está entre 01/01/0001 e 31/12/9999").arg(days));
    return Value::date(QDate::fromJulianDay(days + kDayZeroJulian));
}

Value dateOfDayNumber(double days)
{
    // The upper bound is the day after the last one, exclusive, so a time within the last day
    // still passes. Testing before the cast avoids undefined behaviour on huge values.
    if (!std::isfinite(days) || days < double(kMinDayNumber) || days >= double(kMaxDayNumber + 1))
        throw RuntimeError(QStringLiteral("Data fora da faixa: o dia %1 não está entre 01/01/0001 e 31/12/9999")
                               .arg(formatReal(days)));
    // The fraction is dropped towards zero: 45306.75 becomes day 45306.
    return dateOfDayNumber(static_cast<std::int64_t>(std::trunc(days)));
}

// The unit is 'd' for days or 'm' for months; any other character counts as years.
Value shiftedDate(const QDate& date, std::int64_t count, char unit)
{
    const std::int64_t days = date.toJulianDay() - kDayZeroJulian;
    if (unit == 'd') {
        std::int64_t r;
        // An overflowing sum is pinned to the extreme on its side, so that dateOfDayNumber reports
        // it as out of range.
        if (__builtin_add_overflow(days, count, &r)) r = count < 0 ? INT64_MIN : INT64_MAX;
        return dateOfDayNumber(r);
    }
    // Ten thousand years of months is past every date of the range.
    const std::int64_t limit = unit == 'm' ? 120000 : 10000;
    // This also keeps the casts of count to int below lossless.
    if (count < -limit || count > limit) {
        throw RuntimeError(QStringLiteral("Data fora da faixa: %1 %2 a partir de %3 não está entre 01/01/0001 e 31/12/9999")
                               .arg(count)
                               .arg(unit == 'm' ? QStringLiteral("meses") : QStringLiteral("anos"))
                               .arg(date.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    // QDate falls back to the last day of a shorter month: 31/01/2024 plus one month is
    // 29/02/2024.
    const QDate r = unit == 'm' ? date.addMonths(int(count)) : date.addYears(int(count));
    // QDate itself handles years before 1 and after 9999, so validity alone would not hold the
    // range.
    if (!r.isValid() || r.year() < 1 || r.year() > 9999)
        throw RuntimeError(QStringLiteral("Data fora da faixa: %1 %2 a partir de %3 não está entre 01/01/0001 e 31/12/9999")
                               .arg(count)
                               .arg(unit == 'm' ? QStringLiteral("meses") : QStringLiteral("anos"))
                               .arg(date.toString(QStringLiteral("dd/MM/yyyy"))));
    return Value::date(r);
}

// Works on the shortest decimal text that reads back as the same double, so binary error does not
// decide a rounding: 1.00005 is taken as exactly that and becomes 1,0001, even if the stored
// double lies slightly below.
Currency realToCurrency(double v)
{
    if (!std::isfinite(v)) throw RuntimeError(QStringLiteral("Valor real inválido para moeda"));
    if (v == 0) return Currency();
    // The shortest scientific form needs at most 24 characters, which leaves room for the
    // terminator.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    *res.ptr = 0;
    // d.ddddde[+-]xx
    __int128 m = 0;
    int digits = 0;
    const char* p = buf;
    bool neg = false;
    if (*p == '-') { neg = true; ++p; }
    for (; *p && *p != 'e'; ++p) {
        if (*p == '.') continue;
        m = m * 10 + (*p - '0');
        ++digits;
    }
    const int exp = std::atoi(p + 1);
    // The digits are read without their point, so the exponent is shifted back. With a scale of
    // four, 12.5 is 1.25e+01: m = 125, digits = 3, k = 1 - 3 + 1 + 4 = 3, raw = 125000.
    const int k = exp - digits + 1 + Currency::kScale;  // raw = m * 10^k
    __int128 raw;
    if (k >= 0) {
        // m is at least 1, so a larger k cannot fit an int64; the limit also keeps m, at most 17
        // digits, times the power within 128 bits.
        if (k > 19) throw RuntimeError(QStringLiteral("Estouro do valor de moeda"));
        raw = m * pow10i(k);
    } else if (-k > 30) {
        // At most 17 digits divided by more than 10^30 is far below half a unit, and pow10i is
        // spared a power it cannot hold.
        raw = 0;
    } else {
        raw = divHalfAway(m, pow10i(-k));
    }
    // raw is still the magnitude here, so one comparison covers both signs.
    if (raw > INT64_MAX) throw RuntimeError(QStringLiteral("Estouro do valor de moeda"));
    return Currency::fromRaw(static_cast<std::int64_t>(neg ? -raw : raw));
}

Value coerce(const Value& v, Type t)
{
    // Comes first so that a Null gets its own message, with the field name, instead of a type
    // mismatch.
    if (v.kind() == Kind::Null && t != Type::Any) throwNull(v);
    switch (t) {
    case Type::Any: return v;
    // Reals and amounts are refused rather than silently rounded; a formula has to call Round or
    // Trunc.
    case Type::Integer:
        if (v.kind() == Kind::Integer) return v;
        if (v.isEmpty()) return Value::integer(0);
        mismatch(t, v);
    case Type::Boolean:
        // Any non-zero integer is normalised to 1, so 7 is stored as 1.
        if (v.kind() == Kind::Integer) return Value::boolean(v.asInteger() != 0);
        if (v.isEmpty()) return Value::integer(0);
        mismatch(t, v);
    case Type::Real:
        switch (v.kind()) {
        case Kind::Real: return v;
        case Kind::Date: return Value::real(static_cast<double>(dayNumber(v)));
        case Kind::Integer: return Value::real(static_cast<double>(v.asInteger()));
        // An int64 can have more digits than a double holds; dividing as long double, where that
        // type is wider, keeps them until the final cast.
        case Kind::Currency: return Value::real(static_cast<double>(static_cast<long double>(v.asInteger()) / Currency::kOne));
        case Kind::Empty: return Value::real(0);
        default: mismatch(t, v);
        }
    case Type::Currency:
        switch (v.kind()) {
        case Kind::Currency: return v;
        case Kind::Integer:
            // Tested by division because the scaling itself could overflow.
            if (v.asInteger() > INT64_MAX / Currency::kOne || v.asInteger() < INT64_MIN / Currency::kOne)
                throw RuntimeError(QStringLiteral("Estouro do valor de moeda"));
            return Value::currency(Currency::fromUnits(v.asInteger()));
        case Kind::Real: return Value::currency(realToCurrency(v.asReal()));
        case Kind::Date: return Value::currency(Currency::fromUnits(dayNumber(v)));
        case Kind::Empty: return Value::currency(Currency());
        default: mismatch(t, v);
        }
    case Type::Number:
        // The number keeps its kind, so an amount passed to Abs or Round is still an exact amount.
        if (v.isNumber()) return v;
        if (v.kind() == Kind::Date) return Value::real(static_cast<double>(dayNumber(v)));
        if (v.isEmpty()) return Value::integer(0);
        mismatch(t, v);
    case Type::String:
        if (v.kind() == Kind::String) return v;
        if (v.isEmpty()) return Value::string(QString());
        mismatch(t, v);
    case Type::Date:
        switch (v.kind()) {
        case Kind::Date: return v;
        case Kind::Integer: return dateOfDayNumber(v.asInteger());
        case Kind::Real: return dateOfDayNumber(v.asReal());
        // The scaled integer is divided back to whole days, dropping any fraction.
        case Kind::Currency: return dateOfDayNumber(v.asInteger() / Currency::kOne);
        default: mismatch(t, v);
        }
    case Type::Object:
        if (v.kind() == Kind::Object) return v;
        if (v.isEmpty()) return Value::nil();
        mismatch(t, v);
    }
    mismatch(t, v);
}

// Writes up to 15 significant digits, which hides binary noise: 0.1 + 0.2 prints as 0,3.
QString formatReal(double v)
{
    if (!std::isfinite(v)) return std::isnan(v) ? QStringLiteral("NAN") : (v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    // Also catches minus zero, which would otherwise print a sign.
    if (v == 0) return QStringLiteral("0");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    *res.ptr = 0;
    const char* p = buf;
    QString sign;
    if (*p == '-') { sign = QStringLiteral("-"); ++p; }
    QString digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += QLatin1Char(*p);
    const int exp = std::atoi(p + 1);
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    // Exponent form is used from 1E15 upwards and below 0,00001, so 0.000001 prints as 1E-6.
    if (exp >= 15 || exp < -5) {
        QString s = sign + digits.left(1);
        if (digits.size() > 1) s += QLatin1Char(',') + digits.mid(1);
        return s + QLatin1Char('E') + QString::number(exp);
    }
    // 0.00125 has digits 125 and exponent -3, so two zeros follow the comma: 0,00125.
    if (exp < 0) return sign + QStringLiteral("0,") + QString(-exp - 1, QLatin1Char('0')) + digits;
    QString intPart = digits.left(exp + 1);
    // Puts back zeros stripped from the end of a whole number: 1200 is left as 12 with exponent 3
    // and is padded to four digits.
    if (intPart.size() < exp + 1) intPart += QString(exp + 1 - intPart.size(), QLatin1Char('0'));
    const QString frac = digits.mid(exp + 1);
    return sign + intPart + (frac.isEmpty() ? QString() : QLatin1Char(',') + frac);
}

QString formatCurrency(Currency c)
{
    // Asking for four decimals puts a comma before the zeros, so stripping stops there and
    // 100,0000 becomes 100, not 1.
    QString s = c.format(4, QLatin1Char(','), QChar());
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char(','))) s.chop(1);
    return s;
}

// The kind is part of the text, so an integer 1, a real 1 and an amount 1,0000 can be told apart.
QString debugText(const Value& v)
{
    switch (v.kind()) {
    case Kind::Empty: return QStringLiteral("vazio");
    case Kind::Null: return QStringLiteral("nulo");
    case Kind::Integer: return QStringLiteral("inteiro ") + QString::number(v.asInteger());
    case Kind::Real: return QStringLiteral("real ") + formatReal(v.asReal());
    case Kind::Currency: return QStringLiteral("moeda ") + v.asCurrency().format(4, QLatin1Char(','), QChar());
    case Kind::String: return QStringLiteral("texto '") + v.asString() + QLatin1Char('\'');
    case Kind::Date: return QStringLiteral("data ") + v.asDate().toString(QStringLiteral("dd/MM/yyyy"));
    case Kind::Object:
        // The class is read only when the pointer is set; nil prints without it.
        return v.objectPointer() ? QStringLiteral("objeto ") + v.objectClass()->name() : QStringLiteral("nil");
    }
    return {};
}

}  // namespace fiscal::script
