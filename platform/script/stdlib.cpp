// The standard routines a formula author expects of Pascal, registered like
// any host function.

#include "script/host.h"
#include "script/ops.h"

#include <cmath>

namespace fiscal::script {

namespace {

// Expects a number. An amount is divided in its scaled integer form and never passes through a
// double, so with four decimals 2,5 is raw 25000 and gives 3 rounded, 2 truncated; -2,5 gives -3
// and -2.
Value roundOrTrunc(const Value& v, bool round)
{
    switch (v.kind()) {
    case Kind::Integer: return v;
    case Kind::Currency: {
        const std::int64_t raw = v.asInteger();
        if (round) return Value::integer(static_cast<std::int64_t>(divRoundHalfAway(raw, Currency::kOne)));
        return Value::integer(raw / Currency::kOne);
    }
    default: {
        const double d = round ? std::round(v.asReal()) : std::trunc(v.asReal());  // std::round: halves away from zero
        // The upper constant is 2^63, one above the largest int64, so it is excluded with >=;
        // -2^63 itself fits and is let through. The check has to stand before the cast, which is
        // undefined for a double out of range.
        if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
            throw RuntimeError(QStringLiteral("Valor fora do limite de um inteiro"));
        return Value::integer(static_cast<std::int64_t>(d));
    }
    }
}

// Accepts blanks, one sign, an optional $ for hexadecimal, then digits to the very end: ' -$10'
// gives -16, while '12 ' and '--5' fail. On failure out is left untouched.
bool parseInteger(const QString& text, std::int64_t& out)
{
    QString s = text;
    qsizetype i = 0;
    while (i < s.size() && s[i] <= QLatin1Char(' ')) ++i;  // leading blanks only, as Pascal's Val
    s = s.mid(i);
    bool neg = false;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        neg = s[0] == QLatin1Char('-');
        s = s.mid(1);
    }
    if (s.isEmpty()) return false;
    int base = 10;
    if (s.startsWith(QLatin1Char('$'))) {
        base = 16;
        s = s.mid(1);
        if (s.isEmpty()) return false;
    }
    // toLongLong alone would be more lenient, so every character is checked first. isDigit also
    // accepts digits of other scripts, hence the limit to codes below 128.
    for (QChar c : s)
        if (!(c.isDigit() && c.unicode() < 128) && !(base == 16 && QStringLiteral("abcdefABCDEF").contains(c))) return false;
    bool ok = false;
    // The minus goes back in front of the digits before parsing because the lowest int64 has no
    // positive counterpart: its magnitude alone would overflow.
    const qlonglong v = neg ? QString(QLatin1Char('-') + s).toLongLong(&ok, base) : s.toLongLong(&ok, base);
    if (!ok) return false;
    out = v;
    return true;
}

// Accented letters stay as they are, so 'ação' in upper case is 'AçãO'.
QString asciiCase(const QString& s, bool upper)
{
    QString r = s;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if (upper && u >= 'a' && u <= 'z') c = QChar(char16_t(u - 32));
        if (!upper && u >= 'A' && u <= 'Z') c = QChar(char16_t(u + 32));
    }
    return r;
}

// The target parameter is declared Any, so its type is checked here: an unassigned variable counts
// as 0, and a real, an amount or a Null throws. Without a second argument the step is 1.
Value increment(Args& a, bool up)
{
    const Value x = coerce(a[0], Type::Integer);
    const std::int64_t n = a.size() > 1 ? a.integer(1) : 1;
    std::int64_t r;
    if (up ? __builtin_add_overflow(x.asInteger(), n, &r) : __builtin_sub_overflow(x.asInteger(), n, &r))
        throw RuntimeError(QStringLiteral("Estouro de inteiro"));
    // Written only after the overflow check, so a failed call leaves the variable as it was.
    a.set(0, Value::integer(r));
    return Value();
}

}  // namespace

void registerStandardRoutines(Host& h)
{
    const Param i{Type::Integer}, s{Type::String}, num{Type::Number}, d{Type::Date};
    // The second flag marks an argument the routine writes back through Args::set.
    const Param out{Type::Any, true};

    // Booleans are the integers 1 and 0, as the assessment host has them too.
    h.addConstant("True", Value::integer(1));
    h.addConstant("False", Value::integer(0));

    h.addFunction("EncodeDate", {i, i, i}, [](Args& a) {
        const std::int64_t y = a.integer(0), m = a.integer(1), d = a.integer(2);
        // The ranges are tested on 64 bits before the casts to int, which could otherwise wrap a
        // huge number into a valid month. QDate then rejects days the month lacks, such as 30/02.
        const bool inRange = y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
        const QDate date = inRange ? QDate(int(y), int(m), int(d)) : QDate();
        if (!date.isValid())
            throw RuntimeError(QStringLiteral("Data inválida: dia %1, mês %2, ano %3").arg(a.integer(2)).arg(a.integer(1)).arg(a.integer(0)));
        return Value::date(date);
    });
    h.addFunction("DecodeDate", {d, out, out, out}, [](Args& a) {
        // Copied out before the first set, so writing the outputs cannot alter the parts still to
        // be read.
        const QDate date = a.date(0);
        a.set(1, Value::integer(date.year()));
        a.set(2, Value::integer(date.month()));
        a.set(3, Value::integer(date.day()));
        return Value();
    });
    // Reads the machine's clock at each call, so two calls around midnight can differ within one
    // run.
    h.addFunction("Date", {}, [](Args&) { return Value::date(QDate::currentDate()); });
    h.addFunction("IntToStr", {i}, [](Args& a) { return Value::string(QString::number(a.integer(0))); });
    h.addFunction("StrToInt", {s}, [](Args& a) {
        std::int64_t v = 0;
        if (!parseInteger(a.string(0), v))
            throw RuntimeError(QStringLiteral("'%1' não é um valor inteiro válido").arg(a.string(0)));
        return Value::integer(v);
    });
    h.addFunction("FloatToStr", {num}, [](Args& a) {
        const Value& v = a[0];
        if (v.kind() == Kind::Integer) return Value::string(QString::number(v.asInteger()));
        // Amounts have their own formatter, so their digits do not pass through a double.
        if (v.kind() == Kind::Currency) return Value::string(formatCurrency(v.asCurrency()));
        return Value::string(formatReal(v.asReal()));
    });
    h.addFunction("Round", {num}, [](Args& a) { return roundOrTrunc(a[0], true); });
    h.addFunction("Trunc", {num}, [](Args& a) { return roundOrTrunc(a[0], false); });
    h.addFunction("Abs", {num}, [](Args& a) {
        const Value& v = a[0];
        if (v.kind() == Kind::Real) return Value::real(std::fabs(v.asReal()));
        // For an amount asInteger is the scaled integer, whose sign is that of the amount.
        return v.asInteger() < 0 ? ops::negate(v) : v;  // integer and currency keep their kind
    });
    h.addFunction("Copy", {s, i, i}, [](Args& a) {
        const QString& str = a.string(0);
        std::int64_t index = a.integer(1), count = a.integer(2);
        // A start below 1 moves to 1 without shortening the count: Copy('abcdef', 0, 2) gives
        // 'ab'.
        if (index < 1) index = 1;
        if (index > str.size() || count <= 0) return Value::string(QString());
        // Capping the count at the length keeps the cast lossless; mid stops at the end by itself,
        // so Copy('abc', 2, 100) gives 'bc'.
        return Value::string(str.mid(index - 1, static_cast<qsizetype>(std::min<std::int64_t>(count, str.size()))));
    });
    // Counts UTF-16 units, the same units Copy and Pos work in.
    h.addFunction("Length", {s}, [](Args& a) { return Value::integer(a.string(0).size()); });
    h.addFunction("Pos", {s, s}, [](Args& a) {
        // indexOf finds an empty text at 0, which would be reported as position 1.
        if (a.string(0).isEmpty()) return Value::integer(0);
        // indexOf counts from 0 and gives -1 when nothing is found, so adding 1 yields both the
        // Pascal position and 0 for absent.
        return Value::integer(a.string(1).indexOf(a.string(0)) + 1);
    });
    h.addFunction("UpperCase", {s}, [](Args& a) { return Value::string(asciiCase(a.string(0), true)); });
    h.addFunction("LowerCase", {s}, [](Args& a) { return Value::string(asciiCase(a.string(0), false)); });
    h.addFunction("Trim", {s}, [](Args& a) {
        const QString& str = a.string(0);
        // Strips every code up to the space, tabs and line breaks included. On an all-blank text b
        // reaches e and the result is empty.
        qsizetype b = 0, e = str.size();
        while (b < e && str[b] <= QLatin1Char(' ')) ++b;
        while (e > b && str[e - 1] <= QLatin1Char(' ')) --e;
        return Value::string(str.mid(b, e - b));
    });
    // Declared Any because coerce throws on a Null for every other type.
    h.addFunction("VarIsNull", {Param{Type::Any}}, [](Args& a) { return Value::boolean(a[0].isNull()); });
    h.addFunction("Inc", {out, Param{Type::Integer, false, true}}, [](Args& a) { return increment(a, true); });
    h.addFunction("Dec", {out, Param{Type::Integer, false, true}}, [](Args& a) { return increment(a, false); });
}

}  // namespace fiscal::script
