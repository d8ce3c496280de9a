#pragma once
// A compiled formula. Compiling resolves every name against the host, so a
// program belongs to the host it was compiled with and must not outlive it.
// A program runs on one thread at a time.
//
// The language, as the tax formulas are written:
// - Top-level statements, with optional `program X;`, `uses ...;` (read and
//   left: there is nothing outside the host), `var` and `const` sections,
//   and an optional `begin ... end` with or without the final "."; text
//   after "end." is ignored. No procedure or function declarations.
// - Variables are untyped unless declared with a type; an assignment
//   converts to the declared type (an amount assigned to a Currency
//   variable or property becomes currency). An undeclared name becomes a
//   variable by being assigned somewhere in the formula; a name that is only
//   read is a compile error. An unassigned variable acts as the zero of what
//   it meets (0, '', an amount of 0).
// - Conditions are integers, non-zero is true; comparisons give 1 or 0.
//   `not`, `and`, `or`, `xor` are logical on these (so `not Q.Eof` is 0 when
//   Eof is 1), and `and`/`or` stop at the first operand that decides.
// - `/` gives a real; `div` and `mod` take integers. Amounts stay exact:
//   currency with currency, integers or reals (+, -, *) is currency,
//   computed on the decimal form of the real and rounded to four decimals
//   halves away from zero; comparisons with an amount are exact too.
// - A NULL (a database field through the host) may be stored in an untyped
//   variable and tested with VarIsNull; anything else done with it is the
//   run-time error "Valor nulo (NULL) do campo '...' usado em uma expressão".
// - Round rounds halves away from zero (not to even), so that an amount
//   rounds as the books do; FloatToStr writes ',' as the decimal separator,
//   never taken from the machine's locale; UpperCase/LowerCase change only
//   the letters a to z, as in Pascal.
// - Constants (`const K = 5;` or typed, `const Limit: Integer = 5;`) and
//   the control variable of a running `for` loop are written by nothing:
//   neither an assignment nor a by-reference argument (Inc, DecodeDate) nor
//   another loop. Two arms of a `case` with the same label value are a
//   compile error. `else if` chains are one level however long.
// - A date is the day number of the language's date type (days since
//   30/12/1899; 15/01/2024 is 45306): Trunc and Round give it, it compares
//   with numbers, whole days added or taken away move it, two dates give the
//   days between them, and it becomes a number when assigned to a Real or
//   Currency (a number assigned to a TDateTime becomes a date). A date
//   outside 01/01/0001 to 31/12/9999 is a run-time error.
// - Character codes in strings are decimal (#65) or hexadecimal (#$41).
// - The host's step limit stops a run that takes too many statements and
//   loop rounds (a loop that never ends).

#include "script/host.h"

#include <QString>
#include <memory>

namespace fiscal::script {

struct ProgramData;

class Program {
public:
    // Throws CompileError with the line and column of the first fault.
    static Program compile(const Host& host, const QString& source);

    Program(Program&&) noexcept;
    Program& operator=(Program&&) noexcept;
    ~Program();

    // Runs the whole program once; throws RuntimeError. Each run starts with
    // fresh variables.
    void run() const;

    // The value of a top-level variable after the last run (tests, editor).
    Value variable(const QString& name) const;

private:
    explicit Program(std::unique_ptr<ProgramData> d);
    std::unique_ptr<ProgramData> d_;
};

}  // namespace fiscal::script
