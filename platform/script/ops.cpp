/*
 * Evaluates the operators of the formula language. binary sends comparisons to compare and logic
 * to truth; for the rest it refuses Null, gives an unassigned operand the other's zero, then tries
 * text, dates and finally numeric. Under + - * two integers stay an integer with overflow checks,
 * an amount on either side leads to decimal arithmetic, and other numbers run in long double and
 * end as a real. The errors raised here carry no line.
 */
#include "script/ops.h"

#include "script/errors.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace fiscal::script::ops {

namespace {

using i128 = __int128;

[[noreturn]] void overflowMoney() { throw RuntimeError(QStringLiteral("Estouro do valor de moeda")); }
[[noreturn]] void overflowInt() { throw RuntimeError(QStringLiteral("Estouro de inteiro")); }
[[noreturn]] void divZero() { throw RuntimeError(QStringLiteral("Divisão por zero")); }

[[noreturn]] void mismatch(Tok op, const Value& a, const Value& b)
{
    throw RuntimeError(QStringLiteral("Tipos incompatíveis para o operador %1: %2 e %3")
                           .arg(tokenText(op), kindName(a.kind()), kindName(b.kind())));
}

// The result fits in 128 bits up to n = 38, so callers have to bound n; zero or less gives 1.
i128 pow10(int n)
{
    i128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// Rounds to the nearest whole, halves away from zero: 25 / 10 gives 3 and -25 / 10 gives -3. b
// must be positive. C++ division cuts toward zero and the remainder takes the sign of a, hence the
// sign flip and the signed step.
i128 divHalfAway(i128 a, i128 b)
{
    i128 q = a / b;
    i128 rem = a % b;
    if (rem < 0) rem = -rem;
    if (rem * 2 >= b) q += (a < 0 ? -1 : 1);
    return q;
}

// An exact decimal m * 10^-scale: currency arithmetic runs on these so that
// an amount times a written rate (0.0165) stays exact.
struct Dec {
    i128 m = 0;
    int scale = 0;
};

Dec decOf(const Value& v)
{
    switch (v.kind()) {
    case Kind::Integer: return {v.asInteger(), 0};
    case Kind::Currency: return {v.asInteger(), Currency::kScale};
    default: break;
    }
    const double d = v.asReal();
    // Infinity and NaN have no digits for the loop below to read.
    if (!std::isfinite(d)) throw RuntimeError(QStringLiteral("Valor real inválido"));
    if (d == 0) return {};
    char buf[64];
    // Writes the shortest digits that read back as the same double, so 0.0165 gives 1.65e-02 and
    // not its long binary expansion.
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    *res.ptr = 0;
    const char* p = buf;
    bool neg = false;
    if (*p == '-') { neg = true; ++p; }
    i128 m = 0;
    int digits = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p == '.') continue;
        m = m * 10 + (*p - '0');
        ++digits;
    }
    const int exp = std::atoi(p + 1);
    // For 1.65e-02 the digits are 165, three of them, and exp is -2: 3 - 1 + 2 = 4, so the value
    // is 165 * 10^-4.
    int scale = digits - 1 - exp;
    if (scale < 0) {
        if (-scale > 20) overflowMoney();
        // Fills in the zeros of a large whole number: 1.5e3 has m = 15 and scale -2, which becomes
        // 1500 at scale 0. With at most 17 digits and 20 zeros the product fits in 128 bits.
        m *= pow10(-scale);
        scale = 0;
    } else if (scale > 18) {
        // Digits beyond 18 places are rounded off. When more than 30 would go, the value is far
        // below half a unit, so zero is the rounded result and pow10 stays in range.
        m = scale - 18 > 30 ? 0 : divHalfAway(m, pow10(scale - 18));
        scale = 18;
    }
    return {neg ? -m : m, scale};
}

i128 mulChecked(i128 a, i128 b)
{
    i128 r;
    if (__builtin_mul_overflow(a, b, &r)) overflowMoney();
    return r;
}

Value toCurrency(Dec d)
{
    i128 raw;
    // Extra places are rounded; missing places are filled with zeros, which is exact but may
    // overflow.
    if (d.scale > Currency::kScale) raw = divHalfAway(d.m, pow10(d.scale - Currency::kScale));
    else raw = mulChecked(d.m, pow10(Currency::kScale - d.scale));
    // The range is the same on both sides of zero, so an amount made here can be negated.
    if (raw > INT64_MAX || raw < -INT64_MAX) overflowMoney();
    return Value::currency(Currency::fromRaw(static_cast<std::int64_t>(raw)));
}

Value currencyOp(Tok op, const Value& a, const Value& b)
{
    Dec x = decOf(a), y = decOf(b);
    // Multiplying needs no common scale: the scales add up, and toCurrency rounds the product
    // once.
    if (op == Tok::Star) return toCurrency({mulChecked(x.m, y.m), x.scale + y.scale});
    // Sums need equal scales, and the finer one loses no digits: 1.5 and 0.25 become 150 and 25 at
    // scale 2.
    const int s = std::max(x.scale, y.scale);
    const i128 xm = mulChecked(x.m, pow10(s - x.scale));
    const i128 ym = mulChecked(y.m, pow10(s - y.scale));
    i128 r;
    const bool bad = op == Tok::Plus ? __builtin_add_overflow(xm, ym, &r) : __builtin_sub_overflow(xm, ym, &r);
    if (bad) overflowMoney();
    return toCurrency({r, s});
}

long double asLong(const Value& v)
{
    switch (v.kind()) {
    case Kind::Integer: return static_cast<long double>(v.asInteger());
    case Kind::Currency: return static_cast<long double>(v.asInteger()) / Currency::kOne;
    default: return v.asReal();
    }
}

Value realResult(long double r)
{
    const double d = static_cast<double>(r);
    // A result too large for a double turns into infinity in the cast and is reported here.
    if (!std::isfinite(d)) throw RuntimeError(QStringLiteral("Estouro de ponto flutuante"));
    return Value::real(d);
}

// An unassigned variable takes the part of the other operand's zero.
Value zeroLike(const Value& other)
{
    switch (other.kind()) {
    case Kind::Real: return Value::real(0);
    case Kind::Currency: return Value::currency(Currency());
    case Kind::String: return Value::string(QString());
    case Kind::Object: return Value::nil();
    // A date has no zero, so the operand stays unassigned and date arithmetic ends in a mismatch.
    case Kind::Date: return Value();
    default: return Value::integer(0);
    }
}

Value numeric(Tok op, const Value& a, const Value& b)
{
    if (!a.isNumber() || !b.isNumber()) mismatch(op, a, b);
    const Kind ka = a.kind(), kb = b.kind();
    switch (op) {
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Star:
        if (ka == Kind::Integer && kb == Kind::Integer) {
            std::int64_t r;
            bool bad = op == Tok::Plus    ? __builtin_add_overflow(a.asInteger(), b.asInteger(), &r)
                       : op == Tok::Minus ? __builtin_sub_overflow(a.asInteger(), b.asInteger(), &r)
                                          : __builtin_mul_overflow(a.asInteger(), b.asInteger(), &r);
            if (bad) overflowInt();
            return Value::integer(r);
        }
        // Comes after the integer pair and before the real path, so an amount combined with a real
        // still gives an amount.
        if (ka == Kind::Currency || kb == Kind::Currency) return currencyOp(op, a, b);
        {
            const long double x = asLong(a), y = asLong(b);
            return realResult(op == Tok::Plus ? x + y : op == Tok::Minus ? x - y : x * y);
        }
    // Gives a real whatever the operands, amounts included: 7 / 2 is 3.5.
    case Tok::Slash: {
        const long double y = asLong(b);
        if (y == 0) divZero();
        return realResult(asLong(a) / y);
    }
    case Tok::Div:
    case Tok::Mod:
    case Tok::Shl:
    case Tok::Shr: {
        if (ka != Kind::Integer || kb != Kind::Integer) mismatch(op, a, b);
        const std::int64_t x = a.asInteger(), y = b.asInteger();
        if (op == Tok::Shl || op == Tok::Shr) {
            // C++ leaves shifts outside 0 to 63 undefined for 64 bits; here they give 0.
            if (y < 0 || y > 63) return Value::integer(0);
            // Shifting as unsigned brings in zeros from the left, so -1 shr 63 is 1 and not -1.
            return Value::integer(op == Tok::Shl ? static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << y)
                                                 : static_cast<std::int64_t>(static_cast<std::uint64_t>(x) >> y));
        }
        if (y == 0) divZero();
        // The quotient would be 2^63, one more than fits, and C++ leaves both / and % undefined
        // for this pair, so it is settled before dividing.
        if (x == INT64_MIN && y == -1) {
            if (op == Tok::Mod) return Value::integer(0);
            overflowInt();
        }
        // The quotient is cut toward zero and the remainder follows the dividend: -7 div 2 is -3
        // and -7 mod 2 is -1.
        return Value::integer(op == Tok::Div ? x / y : x % y);
    }
    default: mismatch(op, a, b);
    }
}

}  // namespace

bool truth(const Value& v)
{
    switch (v.kind()) {
    case Kind::Integer: return v.asInteger() != 0;
    case Kind::Empty: return false;
    case Kind::Null: throwNull(v);
    default:
        throw RuntimeError(QStringLiteral("A condição deve ser um valor lógico (inteiro), recebido %1").arg(kindName(v.kind())));
    }
}

// Works on the truth value, not on bits: not 5 is false.
Value logicalNot(const Value& v) { return Value::boolean(!truth(v)); }

Value negate(const Value& v)
{
    switch (v.kind()) {
    case Kind::Integer:
        // The lowest integer has no positive counterpart in 64 bits.
        if (v.asInteger() == INT64_MIN) overflowInt();
        return Value::integer(-v.asInteger());
    case Kind::Real: return Value::real(-v.asReal());
    case Kind::Currency: return Value::currency(-v.asCurrency());
    case Kind::Empty: return Value::integer(0);
    case Kind::Null: throwNull(v);
    default: throw RuntimeError(QStringLiteral("Tipos incompatíveis para o operador '-': %1").arg(kindName(v.kind())));
    }
}

// Gives -1, 0 or 1 for a before, equal to or after b; for objects 1 just means different. op names
// the operator in errors and decides whether objects may be compared.
int compare(const Value& a0, const Value& b0, Tok op)
{
    const bool ordered = op != Tok::Eq && op != Tok::Ne;
    if (a0.isNull()) throwNull(a0);
    if (b0.isNull()) throwNull(b0);
    const Value a = a0.isEmpty() ? zeroLike(b0) : a0;
    // Uses the a already filled in, not a0, so two unassigned operands both become integer 0 and
    // are equal.
    const Value b = b0.isEmpty() ? zeroLike(a) : b0;
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (a.isNumber() && b.isNumber()) {
        // Integers are compared directly, without a detour through floating point.
        if (a.kind() == Kind::Integer && b.kind() == Kind::Integer) return sign(a.asInteger(), b.asInteger());
        if (a.kind() == Kind::Currency || b.kind() == Kind::Currency) {
            // An amount against a written number compares as decimals: 123.45 equals 123,45.
            const Dec x = decOf(a), y = decOf(b);
            const int s = std::max(x.scale, y.scale);
            return sign(mulChecked(x.m, pow10(s - x.scale)), mulChecked(y.m, pow10(s - y.scale)));
        }
        return sign(asLong(a), asLong(b));  // integers and reals
    }
    // A date against a number compares its day number.
    if (a.kind() == Kind::Date && b.isNumber()) return compare(Value::integer(dayNumber(a)), b, op);
    // The operands keep their places, so the sign of the result needs no turning.
    if (b.kind() == Kind::Date && a.isNumber()) return compare(a, Value::integer(dayNumber(b)), op);
    if (a.kind() != b.kind()) mismatch(op, a, b);
    switch (a.kind()) {
    case Kind::String: {
        // Compares by UTF-16 code with case kept and no locale, so "Z" comes before "a".
        const int c = a.asString().compare(b.asString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Kind::Date: return sign(a.julianDay(), b.julianDay());
    case Kind::Object:
        // Objects have identity but no order, so just = and <> are allowed.
        if (ordered) mismatch(op, a, b);
        return a.objectPointer() == b.objectPointer() ? 0 : 1;
    default: mismatch(op, a, b);
    }
}

Value binary(Tok op, const Value& a0, const Value& b0)
{
    switch (op) {
    case Tok::Eq: return Value::boolean(compare(a0, b0, op) == 0);
    case Tok::Ne: return Value::boolean(compare(a0, b0, op) != 0);
    case Tok::Lt: return Value::boolean(compare(a0, b0, op) < 0);
    case Tok::Gt: return Value::boolean(compare(a0, b0, op) > 0);
    case Tok::Le: return Value::boolean(compare(a0, b0, op) <= 0);
    case Tok::Ge: return Value::boolean(compare(a0, b0, op) >= 0);
    // Both operands arrive evaluated. When the left one decides, the right one is not examined, so
    // a Null or a text there raises no error; xor looks at both.
    case Tok::And: return Value::boolean(truth(a0) && truth(b0));
    case Tok::Or: return Value::boolean(truth(a0) || truth(b0));
    case Tok::Xor: return Value::boolean(truth(a0) != truth(b0));
    default: break;
    }
    // Must come before the zeros are filled in, which are meant for unassigned operands and not
    // for Null.
    if (a0.isNull()) throwNull(a0);
    if (b0.isNull()) throwNull(b0);
    const Value a = a0.isEmpty() ? zeroLike(b0) : a0;
    const Value b = b0.isEmpty() ? zeroLike(a) : b0;
    if (op == Tok::Plus && a.kind() == Kind::String && b.kind() == Kind::String) {
        // Checked before joining, so an oversized text is never built.
        if (a.asString().size() + b.asString().size() > kMaxString)
            throw RuntimeError(QStringLiteral("Texto longo demais"));
        return Value::string(a.asString() + b.asString());
    }
    if (a.kind() == Kind::Date || b.kind() == Kind::Date) {
        // A date is a day number: whole days move it and stay a date (within
        // the date range), two dates give the days between them, and a real
        // number of days gives the day number as a real. Amounts of money are
        // no days.
        const bool plus = op == Tok::Plus, minus = op == Tok::Minus;
        auto shifted = [&](const Value& date, std::int64_t days, bool back) {
            std::int64_t r;
            // Guards the day sum against 64-bit overflow before dateOfDayNumber gets it.
            if (back ? __builtin_sub_overflow(dayNumber(date), days, &r) : __builtin_add_overflow(dayNumber(date), days, &r))
                overflowInt();
            return dateOfDayNumber(r);
        };
        if (plus && a.kind() == Kind::Date && b.kind() == Kind::Integer) return shifted(a, b.asInteger(), false);
        if (plus && a.kind() == Kind::Integer && b.kind() == Kind::Date) return shifted(b, a.asInteger(), false);
        if (minus && a.kind() == Kind::Date && b.kind() == Kind::Integer) return shifted(a, b.asInteger(), true);
        if (minus && a.kind() == Kind::Date && b.kind() == Kind::Date) return Value::integer(dayNumber(a) - dayNumber(b));
        if (a.kind() == Kind::Date && b.kind() == Kind::Real && (plus || minus)) {
            const long double x = static_cast<long double>(dayNumber(a));
            return realResult(plus ? x + b.asReal() : x - b.asReal());
        }
        if (plus && a.kind() == Kind::Real && b.kind() == Kind::Date)
            return realResult(a.asReal() + static_cast<long double>(dayNumber(b)));
        // Reached by pairs with no meaning, such as date + date, integer - date or a date with an
        // amount.
        mismatch(op, a, b);
    }
    return numeric(op, a, b);
}

}  // namespace fiscal::script::ops
