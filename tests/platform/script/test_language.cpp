// The formula language on its own: expressions, statements, the standard
// routines, and where compile and run-time errors point.

#include "print_qstring.h"
#include "script/program.h"

#include <gtest/gtest.h>

using namespace fiscal::script;
using fiscal::Currency;

namespace {

// A host with two amounts, so that currency arithmetic can be written.
struct TestHost {
    // Both runFor and the tests declare the TestHost ahead of the Program compiled against it, so
    // the host is destroyed after the program.
    Host host;
    TestHost()
    {
        // fromRaw counts ten-thousandths of a unit: 1234500 / 10000 = 123,45. That scale is why
        // expected currency texts carry four decimals, as in "moeda 123,4500".
        host.addConstant("Base", Value::currency(Currency::fromRaw(1234500)));  // 123,45
        // fromUnits takes whole units, so Taxa is 18,0000 and the row "Taxa = 18" holds.
        host.addConstant("Taxa", Value::currency(Currency::fromUnits(18)));
        // Turns a loop that never ends into a run-time error, so a faulty row fails instead of
        // hanging the test run. The limit must stay above the longest valid program here, the
        // 2000-branch else-if chain.
        host.setStepLimit(100000);
    }
};

// Compiles and runs the source on a host of its own, then reads one variable, so rows cannot
// influence each other. By convention a row leaves its result in R. Compile and run-time errors
// are not caught here but pass to the caller as exceptions.
Value runFor(const QString& source, const QString& var = QStringLiteral("R"))
{
    // Declared before p because locals are destroyed in reverse order, so the host outlives the
    // program built on it.
    TestHost h;
    Program p = Program::compile(h.host, source);
    p.run();
    return p.variable(var);
}

// The text starts with the type name and then gives the value, so comparing it checks both:
// "inteiro 2" and "real 2" differ although the numbers are equal.
QString show(const Value& v) { return debugText(v); }

// Each row is a single expression, assigned to R by the loop below and compared by type and value.
TEST(ScriptLanguage, Expressions)
{
    struct Case {
        // Only the right-hand side; the loop adds "R :=" and the semicolon.
        const char* expr;
        const char* expected;
    };
    // Rows worth tracing: "2 + 3 * 4 mod 5" takes * and mod left to right, 12 mod 5 = 2, then 2 +
    // 2 = 4. div truncates toward zero and mod keeps the dividend's sign, hence -3 and -1 for -7.
    // Base * 0.00005 is 0,0061725, rounded to 0,0062 only at the end; rounding the factor to four
    // decimals first would give another result. Round takes halves away from zero, so 2.5 gives 3
    // and -2.5 gives -3. Copy counts from 1 and clips a range that runs past the text.
    const Case cases[] = {
        // precedence and associativity
        {"2 + 3 * 4", "inteiro 14"},
        {"(2 + 3) * 4", "inteiro 20"},
        {"10 - 2 - 3", "inteiro 5"},
        {"2 * 3 - 4 div 2", "inteiro 4"},
        {"2 + 3 * 4 mod 5", "inteiro 4"},
        {"-2 * 3", "inteiro -6"},
        {"- (2 - 5)", "inteiro 3"},
        {"7 div 2", "inteiro 3"},
        {"-7 div 2", "inteiro -3"},
        {"7 mod 3", "inteiro 1"},
        {"-7 mod 3", "inteiro -1"},
        {"1 shl 4", "inteiro 16"},
        {"$FF", "inteiro 255"},
        // '/' always gives a real
        {"7 / 2", "real 3,5"},
        {"6 / 3", "real 2"},
        {"1 / 3", "real 0,333333333333333"},
        {"1.5 + 1", "real 2,5"},
        {"2.5e2", "real 250"},
        // comparisons and logic give the integers 1 and 0
        {"1 + 2 = 3", "inteiro 1"},
        {"3 <> 3", "inteiro 0"},
        {"2 <= 2", "inteiro 1"},
        {"7 / 2 > 3", "inteiro 1"},
        {"not 1", "inteiro 0"},
        {"not 0", "inteiro 1"},
        {"not 5", "inteiro 0"},
        {"not 1 = 0", "inteiro 1"},  // (not 1) = 0
        {"2 and 1", "inteiro 1"},    // logical, not bitwise
        {"0 or 3", "inteiro 1"},
        {"1 xor 1", "inteiro 0"},
        {"(1 < 2) and (3 > 2)", "inteiro 1"},
        {"(1 > 2) or (3 > 2)", "inteiro 1"},
        {"True and not False", "inteiro 1"},
        {"0 and (1 div 0)", "inteiro 0"},  // short-circuit
        {"1 or (1 div 0)", "inteiro 1"},
        // strings
        {"'ab' + 'cd'", "texto 'abcd'"},
        {"'it''s'", "texto 'it's'"},
        {"'a'#65'b'", "texto 'aAb'"},
        {"'a' < 'b'", "inteiro 1"},
        {"'abc' = 'ABC'", "inteiro 0"},
        {"'' = ''", "inteiro 1"},
        // amounts stay exact currency; '/' leaves it for a real
        {"Base + 1", "moeda 124,4500"},
        {"Base - 0.45", "moeda 123,0000"},
        {"Base * 0.18", "moeda 22,2210"},
        {"Base * Taxa / 100", "real 22,221"},
        {"Base * Base", "moeda 15239,9025"},
        {"Base * 0.00005", "moeda 0,0062"},
        {"-Base * 3", "moeda -370,3500"},
        {"Base / 3", "real 41,15"},
        {"Base = 123.45", "inteiro 1"},
        {"Base > 123.449", "inteiro 1"},
        {"Base * 3 = 370.35", "inteiro 1"},
        {"Taxa = 18", "inteiro 1"},
        // dates
        {"EncodeDate(2024, 3, 1) - 1", "data 29/02/2024"},
        {"EncodeDate(2024, 3, 1) - EncodeDate(2024, 1, 1)", "inteiro 60"},
        {"EncodeDate(2024, 1, 31) + 1 = EncodeDate(2024, 2, 1)", "inteiro 1"},
        {"EncodeDate(2023, 12, 31) < EncodeDate(2024, 1, 1)", "inteiro 1"},
        // standard routines
        {"IntToStr(42) + 'x'", "texto '42x'"},
        {"IntToStr(-7)", "texto '-7'"},
        {"StrToInt(' 17')", "inteiro 17"},
        {"StrToInt('-$10')", "inteiro -16"},
        {"FloatToStr(7 / 2)", "texto '3,5'"},
        {"FloatToStr(1 / 3)", "texto '0,333333333333333'"},
        {"FloatToStr(2 / 3)", "texto '0,666666666666667'"},
        {"FloatToStr(0.1 + 0.2)", "texto '0,3'"},
        {"FloatToStr(200 / 2)", "texto '100'"},
        {"FloatToStr(1e20)", "texto '1E20'"},
        {"FloatToStr(123456789012345.0)", "texto '123456789012345'"},
        {"FloatToStr(0.00001)", "texto '0,00001'"},
        {"FloatToStr(0.000001)", "texto '1E-6'"},
        {"FloatToStr(-1.5e-7)", "texto '-1,5E-7'"},
        {"FloatToStr(Base)", "texto '123,45'"},
        {"FloatToStr(-Base * 2)", "texto '-246,9'"},
        {"FloatToStr(10)", "texto '10'"},
        {"Round(2.5)", "inteiro 3"},
        {"Round(-2.5)", "inteiro -3"},
        {"Round(3.5)", "inteiro 4"},
        {"Round(2.4999)", "inteiro 2"},
        {"Round(Base)", "inteiro 123"},
        {"Round(Base + 0.05)", "inteiro 124"},
        {"Round(7 / 2)", "inteiro 4"},
        {"Trunc(-2.7)", "inteiro -2"},
        {"Trunc(Base)", "inteiro 123"},
        {"Abs(-3)", "inteiro 3"},
        {"Abs(-Base)", "moeda 123,4500"},
        {"Abs(-0.5)", "real 0,5"},
        {"Copy('abcdef', 2, 3)", "texto 'bcd'"},
        {"Copy('abc', 0, 2)", "texto 'ab'"},
        {"Copy('abc', 2, 99)", "texto 'bc'"},
        {"Copy('abc', 5, 1)", "texto ''"},
        {"Copy('abc', 1, -1)", "texto ''"},
        {"Length('abc')", "inteiro 3"},
        {"Length('')", "inteiro 0"},
        {"Pos('cd', 'abcde')", "inteiro 3"},
        {"Pos('x', 'abc')", "inteiro 0"},
        {"Pos('', 'abc')", "inteiro 0"},
        {"UpperCase('abç')", "texto 'ABç'"},
        {"LowerCase('AbC')", "texto 'abc'"},
        {"Trim('  a b  ')", "texto 'a b'"},
        {"VarIsNull(1)", "inteiro 0"},
    };
    for (const Case& c : cases) {
        // Adds the expression to any failure message, since the assertion line is the same for all
        // rows.
        SCOPED_TRACE(c.expr);
        // fromUtf8 on both sides keeps the non-ASCII rows intact: UpperCase('abç') must give
        // 'ABç', with only the ASCII letters changed. There is no try here, so an expression that
        // throws ends the whole test and not just its row.
        EXPECT_EQ(show(runFor(QStringLiteral("R := %1;").arg(QString::fromUtf8(c.expr)))), QString::fromUtf8(c.expected));
    }
}

// Rows here are whole programs that must leave their result in R, which lets them cover
// declarations, loops, jumps and the accepted program forms.
TEST(ScriptLanguage, Statements)
{
    struct Case {
        const char* source;
        const char* expected;
    };
    // Some results by hand: the while loop adds 1 + 4 + 9 + 16 = 30. Continue inside repeat goes
    // on to the until test, so R climbs to 5 before Break is reached. A case with no match and no
    // else changes nothing, and its else part may hold several statements, giving 'ab'. A Currency
    // variable stores 1 / 3 as 0,3333, so V * 3 is 0,9999 and not 1. A Boolean variable turns 5
    // into 1.
    const Case cases[] = {
        {"R := 0; for I := 1 to 10 do R := R + I;", "inteiro 55"},
        {"R := ''; for I := 3 downto 1 do R := R + IntToStr(I);", "texto '321'"},
        {"R := 0; for I := 5 to 1 do R := R + 1;", "inteiro 0"},
        {"R := 0; for I := 1 downto 5 do R := R + 1;", "inteiro 0"},
        {"R := 0; I := 0; while I < 4 do begin I := I + 1; R := R + I * I end;", "inteiro 30"},
        {"R := 0; repeat R := R + 1 until R >= 3;", "inteiro 3"},
        {"R := 10; repeat R := R + 1; until 1;", "inteiro 11"},  // runs once
        {"R := 0; while 0 do R := 1;", "inteiro 0"},
        // dangling else belongs to the inner if
        {"R := 0; if 1 then if 0 then R := 1 else R := 2;", "inteiro 2"},
        {"if 0 then R := 1 else if 1 then R := 2 else R := 3;", "inteiro 2"},
        {"begin begin begin R := 'deep' end end end;", "texto 'deep'"},
        // case: lists, ranges, strings, else
        {"X := 7; case X of 1: R := 'um'; 2, 3: R := 'dois'; 4..8: R := 'faixa' else R := 'outro' end;", "texto 'faixa'"},
        {"X := 3; case X of 1: R := 'um'; 2, 3: R := 'dois'; end;", "texto 'dois'"},
        {"X := 9; R := '-'; case X of 1: R := 'um' end;", "texto '-'"},
        {"X := 9; case X of 1: R := 'um'; else R := 'a'; R := R + 'b' end;", "texto 'ab'"},
        {"S := '02'; case S of '01': R := 1; '02': R := 2 end;", "inteiro 2"},
        // break, continue, exit
        {"R := 0; for I := 1 to 10 do begin if I = 4 then Break; R := R + I end;", "inteiro 6"},
        {"R := 0; for I := 1 to 5 do begin if I mod 2 = 0 then Continue; R := R + I end;", "inteiro 9"},
        {"R := 0; repeat R := R + 1; if R < 5 then Continue; Break until 0;", "inteiro 5"},
        {"R := 1; Exit; R := 2;", "inteiro 1"},
        // the three comment forms
        {"R := 1; // R := 2;\n{ R := 3; }\n(* R := 4;\n *) R := R + 10;", "inteiro 11"},
        {"R := 1 {inline} + (* here *) 2;", "inteiro 3"},
        // names are case-insensitive, keywords too
        {"VAR x: INTEGER; BEGIN X := 2; r := x * 2 END.", "inteiro 4"},
        {"Begin R := inttostr(5) + UPPERCASE('a') End", "texto '5A'"},
        // program forms
        {"program Teste; var A, B: Integer; begin A := 1; B := 2; R := A + B; end.", "inteiro 3"},
        {"var A: Integer;\nbegin\n  A := 4;\n  R := A\nend. this text after the final dot is ignored", "inteiro 4"},
        {"var A;\nA := 5;\nvar B;\nB := A + 1; R := B;", "inteiro 6"},
        {"const Limite = 3; Nome = 'x'; var I; begin R := ''; for I := 1 to Limite do R := R + Nome end.", "texto 'xxx'"},
        {";;; R := 1;;", "inteiro 1"},
        // declared types convert what is assigned
        {"var V: Currency; begin V := 10 / 4; R := V end.", "moeda 2,5000"},
        {"var V: Currency; begin V := 1 / 3; R := V * 3 end.", "moeda 0,9999"},
        {"var V: Real; begin V := 2; R := V end.", "real 2"},
        {"var S: string; begin R := S + 'x' end.", "texto 'x'"},
        {"var B: Boolean; begin B := 5; R := B end.", "inteiro 1"},
        // an unassigned variable acts as the zero of what it meets
        {"var T; begin T := T + Base; R := T end.", "moeda 123,4500"},
        {"var T; begin T := T + 'a'; R := T end.", "texto 'a'"},
        // a variable declared by its first assignment, also when read above it in a loop
        {"for I := 1 to 3 do begin if I > 1 then Acc := Acc + I else Acc := I end; R := Acc;", "inteiro 6"},
        // routines with variables as arguments
        {"DecodeDate(EncodeDate(2024, 2, 29), Y, M, D); R := Y * 10000 + M * 100 + D;", "inteiro 20240229"},
        {"R := 1; Inc(R); Inc(R, 10); Dec(R, 2);", "inteiro 10"},
        {"R := Date = Date;", "inteiro 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // Lives outside the try block so that the comparison after it can still read the value.
        Value v;
        // Caught per row, so one program that fails to compile or run is reported under its own
        // trace and the remaining rows are still checked.
        try {
            v = runFor(QString::fromUtf8(c.source));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            // Without this the untouched default value would be compared too, adding a second,
            // misleading failure for the same row.
            continue;
        }
        EXPECT_EQ(show(v), QString::fromUtf8(c.expected));
    }
}

// Constants stay constant, dates are day numbers, typed constants and
// hexadecimal character codes read, and the for variable is the loop's.
TEST(ScriptLanguage, FormulaCases)
{
    // Same layout as in the Statements test: a whole program, and the typed text expected in R.
    struct Case {
        const char* source;
        const char* expected;
    };
    // Day 0 is 30/12/1899, which makes 15/01/2024 day 45306 and 31/01/2024 day 45322. Adding a
    // whole number to a date keeps it a date, while adding 0.5 gives a real. Assigning 45306.75 to
    // a TDateTime variable shows the same day, as the expected text has no time part. In the
    // character rows, #$42 is 66 or 'B', #67 is 'C' and #$0065 is 101 or 'e', which together with
    // the quoted parts reads 'aBCde'.
    const Case cases[] = {
        // a date is the day number of the language's date type
        {"R := Trunc(EncodeDate(2024, 1, 15));", "inteiro 45306"},
        {"R := Round(EncodeDate(2024, 1, 15));", "inteiro 45306"},
        {"R := Trunc(EncodeDate(1899, 12, 30));", "inteiro 0"},
        {"R := Trunc(EncodeDate(1, 1, 1));", "inteiro -693593"},
        {"R := EncodeDate(2024, 1, 15) > 45000;", "inteiro 1"},
        {"R := EncodeDate(2024, 1, 15) = 45306;", "inteiro 1"},
        {"R := 45307 > EncodeDate(2024, 1, 15);", "inteiro 1"},
        {"R := EncodeDate(2024, 1, 15) <= 45305.5;", "inteiro 0"},
        {"R := EncodeDate(2024, 1, 15) + 30;", "data 14/02/2024"},
        {"R := 30 + EncodeDate(2024, 1, 15);", "data 14/02/2024"},
        {"R := EncodeDate(2024, 1, 15) - 15;", "data 31/12/2023"},
        {"D := EncodeDate(2024, 3, 1); E := EncodeDate(2024, 1, 1); R := D - E;", "inteiro 60"},
        {"R := EncodeDate(2024, 1, 15) + 0.5;", "real 45306,5"},
        {"R := FloatToStr(EncodeDate(2024, 1, 15));", "texto '45306'"},
        {"var X: Real; begin X := EncodeDate(2024, 1, 15); R := X end.", "real 45306"},
        {"var X: Currency; begin X := EncodeDate(2024, 1, 15); R := X end.", "moeda 45306,0000"},
        {"var D: TDateTime; begin D := 45306; R := D end.", "data 15/01/2024"},
        {"var D: TDateTime; begin D := 45306.75; R := D end.", "data 15/01/2024"},
        {"var D: TDateTime; begin R := Trunc(D) end.", "inteiro 0"},
        {"var D: TDateTime; begin D := EncodeDate(2024, 2, 28) + 1; DecodeDate(D, Y, M, Dd); R := M * 100 + Dd end.",
         "inteiro 229"},
        {"D := EncodeDate(2024, 1, 31); case Trunc(D) of 45322: R := 'fim de janeiro' end;", "texto 'fim de janeiro'"},
        // typed constants
        {"const Limit: Integer = 5; R := Limit * 2;", "inteiro 10"},
        {"const Rate: Currency = 1.5; R := Rate;", "moeda 1,5000"},
        {"const Nome: string = 'ab'; Dois = 2; begin R := Nome + IntToStr(Dois) end.", "texto 'ab2'"},
        {"const Limit: Integer = 3; var I; begin R := 0; for I := 1 to Limit do R := R + I end.", "inteiro 6"},
        // character codes in hexadecimal
        {"R := #$41;", "texto 'A'"},
        {"R := 'a'#$42#67'd'#$0065;", "texto 'aBCde'"},
        {"R := #$e7;", "texto 'ç'"},
        // the control variable may be written once its loop has ended
        {"for I := 1 to 3 do begin end; I := 7; R := I;", "inteiro 7"},
        {"for I := 1 to 2 do begin end; for I := 1 to 3 do R := I;", "inteiro 3"},
        // case labels of different values, ranges side by side
        {"X := 4; case X of 1..3: R := 'a'; 4..6: R := 'b'; 7, 8: R := 'c' end;", "texto 'b'"},
        {"X := 2; const A = 1; case X of A: R := 'a'; A + 1: R := 'b' end;", "texto 'b'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Value v;
        // Any error thrown here is reported by the handler below, so the table continues with the
        // next row.
        try {
            v = runFor(QString::fromUtf8(c.source));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(show(v), QString::fromUtf8(c.expected));
    }

    // Serves both tables below. The compile loop checks message, line and column; the run loop
    // checks message and line only.
    struct Fault {
        const char* source;
        // Counted from 1, as is the column in the compile rows.
        int line;
        // Left at 0 in the run-time rows, where it is a filler that is not compared.
        int column;
        const char* message;
    };
    // The position is that of the offending use, not of the declaration or loop that makes it an
    // error. In "const K = 5; Inc(K);" column 18 is the K inside the call. For duplicate labels it
    // is the later one: in "1..5: ; 3:" the 3 at column 27 is reported because the earlier range
    // already holds it. Labels are compared by value, so A with value 2 clashes with 2, and True
    // clashes with 1.
    const Fault compileFaults[] = {
        // a constant is not changed through a by-reference argument
        {"const K = 5; Inc(K);", 1, 18, "Não é possível atribuir a 'K'"},
        {"const K = 5; Dec(K, 2);", 1, 18, "Não é possível atribuir a 'K'"},
        {"const Y = 2024; DecodeDate(Date, Y, M, D);", 1, 34, "Não é possível atribuir a 'Y'"},
        {"const K: Integer = 5; K := 6;", 1, 23, "Não é possível atribuir a 'K'"},
        // the control variable of a running for loop
        {"for I := 1 to 3 do I := 5;", 1, 20, "Não é possível atribuir à variável de controle do laço for 'I'"},
        {"for I := 1 to 3 do Inc(I);", 1, 24, "Não é possível atribuir à variável de controle do laço for 'I'"},
        {"for I := 1 to 3 do begin\n  if I = 2 then\n    I := 3\nend;", 3, 5,
         "Não é possível atribuir à variável de controle do laço for 'I'"},
        {"for I := 1 to 3 do for I := 1 to 2 do;", 1, 24, "Não é possível atribuir à variável de controle do laço for 'I'"},
        {"for I := 1 to 3 do DecodeDate(Date, I, M, D);", 1, 37,
         "Não é possível atribuir à variável de controle do laço for 'I'"},
        // duplicate case labels
        {"X := 1; case X of 1: R := 1; 1: R := 2 end;", 1, 30, "Rótulo de case duplicado"},
        {"X := 1; case X of 1..5: ; 3: ; end;", 1, 27, "Rótulo de case duplicado"},
        {"X := 1; case X of 1, 2: ; 3..4, 2: ; end;", 1, 33, "Rótulo de case duplicado"},
        {"X := 1; case X of 1..3: ; 3..9: ; end;", 1, 27, "Rótulo de case duplicado"},
        {"S := ''; case S of 'a': ; 'b', 'a': ; end;", 1, 32, "Rótulo de case duplicado"},
        {"X := 1; const A = 2; case X of 2: ; A: ; end;", 1, 37, "Rótulo de case duplicado"},
        {"X := 1; case X of -1: ; -1: ; end;", 1, 25, "Rótulo de case duplicado"},
        {"X := 1; case X of True: ; 1: ; end;", 1, 27, "Rótulo de case duplicado"},
        {"const L: Texto = 1;", 1, 10, "Tipo desconhecido: 'Texto'"},
        {"R := 'a'#$;", 1, 9, "Código de caractere inválido"},
    };
    for (const Fault& c : compileFaults) {
        SCOPED_TRACE(c.source);
        TestHost h;
        try {
            // The program is compiled but never run, so the error has to come from the compiler
            // alone.
            Program::compile(h.host, QString::fromUtf8(c.source));
            // Reached only if compile returned without throwing, which means a faulty formula was
            // accepted.
            ADD_FAILURE() << "compiled";
        } catch (const CompileError& e) {
            // message() is the bare text; the position is held apart in line() and column(), so a
            // wrong position and a wrong wording show up as separate failures.
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.column(), c.column);
        }
    }

    // These programs must compile and then fail while running. The valid days go from -693593
    // (01/01/0001) to 2958465 (31/12/9999), so one step beyond either end gives the 2958466 and
    // -693594 in the messages. A day out of range is refused on assignment to a TDateTime variable
    // as well as in date arithmetic. The last row shows that the value of a typed constant is
    // converted at run time, not by the compiler.
    const Fault runFaults[] = {
        {"X := EncodeDate(9999, 12, 31) + 1;", 1, 0,
         "Data fora da faixa: o dia 2958466 não está entre 01/01/0001 e 31/12/9999"},
        {"X := EncodeDate(1, 1, 1) - 1;", 1, 0, "Data fora da faixa: o dia -693594 não está entre 01/01/0001 e 31/12/9999"},
        {"var D: TDateTime;\nbegin\n  D := 3000000\nend.", 3, 0,
         "Data fora da faixa: o dia 3000000 não está entre 01/01/0001 e 31/12/9999"},
        {"var D: TDateTime;\nbegin\n  D := -1e9\nend.", 3, 0,
         "Data fora da faixa: o dia -1000000000 não está entre 01/01/0001 e 31/12/9999"},
        {"X := EncodeDate(2024, 1, 1) + 9223372036854775807;", 1, 0, "Estouro de inteiro"},
        {"const L: Integer = 'a';", 1, 0, "Tipos incompatíveis: esperado inteiro, recebido texto"},
    };
    for (const Fault& c : runFaults) {
        SCOPED_TRACE(c.source);
        TestHost h;
        try {
            // Compile and run share one try block, but the handler is for RuntimeError, the kind
            // of error these rows must raise.
            Program::compile(h.host, QString::fromUtf8(c.source)).run();
            ADD_FAILURE() << "ran";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.line(), c.line);
        }
    }
}

// A long "else if" chain, as a formula picks a rate by code, is one level
// however many branches it has; the branch taken is the first that holds.
TEST(ScriptLanguage, LongElseIfChainCompilesAndRuns)
{
    // 300 is also the depth at which the truly nested ifs at the end of this test are refused, so
    // the smaller chain already shows that else-if branches are not counted as levels.
    for (int branches : {300, 2000}) {
        SCOPED_TRACE(branches);
        // The chain begins with X = 0 and an odd result of -1, so the generated branches can start
        // at 1.
        QString source = QStringLiteral("R := 0;\nif X = 0 then R := -1\n");
        // arg replaces both %1 marks with the same number. For i = 7 the line reads "else if X = 7
        // then R := 7 * 10", so each branch gives a different result and a wrong choice would be
        // visible.
        for (int i = 1; i < branches; ++i) source += QStringLiteral("else if X = %1 then R := %1 * 10\n").arg(i);
        source += QStringLiteral("else R := -2;\n");
        TestHost h;
        // X matches the last condition, so the earlier ones must all be tested and fail first.
        // With 300 branches X is 299 and R becomes 2990. arg applies to the short prefix only,
        // before the chain is appended.
        Program p = Program::compile(h.host, QStringLiteral("X := %1;\n").arg(branches - 1) + source);
        p.run();
        EXPECT_EQ(show(p.variable("R")), QStringLiteral("inteiro %1").arg((branches - 1) * 10));
        // One past the last condition: nothing matches and the final else must set R to -2.
        Program q = Program::compile(h.host, QStringLiteral("X := %1;\n").arg(branches) + source);
        q.run();
        EXPECT_EQ(show(q.variable("R")), "inteiro -2");
    }
    // Real nesting still has its limit.
    QString nested;
    // Each "if" here is the body of the one before it, so 300 repeats are 300 real levels, unlike
    // the chain above.
    for (int i = 0; i < 300; ++i) nested += QStringLiteral("if 1 then ");
    nested += QStringLiteral("R := 1;");
    TestHost h;
    // The refusal comes from the compiler, so an overly deep formula is never run.
    EXPECT_THROW(Program::compile(h.host, nested), CompileError);
}

TEST(ScriptLanguage, NumbersDoNotFollowTheLocale)
{
    // A default-constructed QLocale is a copy of the current default, kept here so it can be put
    // back at the end.
    const QLocale saved;
    // This locale groups thousands with a dot. If FloatToStr formatted through it, Base * 1000
    // could come out as 123.450 rather than 123450.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // 1.25 * 2 covers the real branch and Base * 1000 the currency one: 2,5 with a decimal comma,
    // and 123450 without grouping or trailing zeros.
    EXPECT_EQ(show(runFor("R := FloatToStr(1.25 * 2) + ' ' + FloatToStr(Base * 1000);")), "texto '2,5 123450'");
    // The default locale belongs to the whole process, so leaving it changed would affect tests
    // that run later.
    QLocale::setDefault(saved);
}

// Checks wording and exact position together, since both are needed to find a mistake in a long
// formula.
TEST(ScriptLanguage, CompileErrorsPointAtTheFault)
{
    struct Case {
        const char* source;
        int line;
        int column;
        const char* message;
    };
    // 300 opening parentheses around a 1, with as many to close them, so the only fault is the
    // depth.
    const QString deep = QStringLiteral("X := %1 1 %2;").arg(QString(300, QLatin1Char('(')), QString(300, QLatin1Char(')')));
    // Needs a name because the table keeps just the pointer from constData(). A temporary would be
    // destroyed at the end of its statement and leave that pointer dangling.
    const QByteArray deepUtf8 = deep.toUtf8();
    // The position is usually the token that could not be accepted: for a missing ';' after "X :=
    // 1" it is the Y on the next line. Unclosed texts and comments are reported where they open,
    // not at the end of the source. A wrong argument count, or a literal where a variable is
    // needed, points to the routine's name. In the last row the prefix "X := " fills five columns,
    // so column 205 is the 200th parenthesis.
    const Case cases[] = {
        {"X := ;", 1, 6, "Expressão esperada mas encontrado ';'"},
        {"X := 1 +;", 1, 9, "Expressão esperada mas encontrado ';'"},
        {"begin\n  X := 1\n  Y := 2;\nend.", 3, 3, "Esperado ';' mas encontrado 'Y'"},
        {"X := 1\nY := 2;", 2, 1, "Esperado ';' mas encontrado 'Y'"},
        // Pascal precedence: "1 > 0 and 2" compares 1 with (0 and 2), then meets '>'
        {"if 1 > 0 and 2 > 1 then X := 1;", 1, 16, "Esperado then mas encontrado '>'"},
        {"X := 'abc;", 1, 6, "Texto não terminado"},
        {"X := 1; { never closed", 1, 9, "Comentário não terminado"},
        {"(* never\nclosed", 1, 1, "Comentário não terminado"},
        {"X := 1 @ 2;", 1, 8, "Caractere inválido '@'"},
        {"X := 12abc;", 1, 6, "Número inválido"},
        {"X := 99999999999999999999;", 1, 6, "Número grande demais"},
        {"X := Foo(1);", 1, 6, "Identificador não declarado: 'Foo'"},
        {"X := 1;\nY := Z + 1;", 2, 6, "Identificador não declarado: 'Z'"},
        {"var A: Integer; A: string;", 1, 17, "Identificador redeclarado: 'A'"},
        {"var T: Tabela;", 1, 8, "Tipo desconhecido: 'Tabela'"},
        {"IntToStr := 1;", 1, 1, "Não é possível atribuir a 'IntToStr'"},
        {"const C = 1; C := 2;", 1, 14, "Não é possível atribuir a 'C'"},
        {"X := IntToStr(1, 2);", 1, 6, "Número de argumentos incorreto para 'IntToStr'"},
        {"X := Copy('a');", 1, 6, "Número de argumentos incorreto para 'Copy'"},
        {"DecodeDate(Date, 1, M, D);", 1, 1, "O argumento 2 de 'DecodeDate' deve ser uma variável"},
        {"X := 1; X(2);", 1, 10, "'X' não é uma função"},
        {"X := 1; X;", 1, 9, "Instrução inválida: 'X' não é um procedimento"},
        {"Break;", 1, 1, "'Break' fora de um laço"},
        {"procedure P; begin end;", 1, 1, "Declaração de procedimentos e funções não é suportada nas fórmulas"},
        {"for 1 := 1 to 2 do;", 1, 5, "Esperado identificador mas encontrado número"},
        {"case 1 of 1 X := 1 end;", 1, 13, "Esperado ':' mas encontrado 'X'"},
        {deepUtf8.constData(), 1, 205, "Expressão ou bloco aninhado demais"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        TestHost h;
        try {
            // Compiling alone must raise the error; the result is discarded and nothing runs.
            Program::compile(h.host, QString::fromUtf8(c.source));
            ADD_FAILURE() << "compiled";
        } catch (const CompileError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            // Line and column are compared one by one, so a failure tells which of the two is off.
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(e.column(), c.column);
        }
    }
}

// Other tests read message(), line() and column(); this one covers what(), which joins them into a
// single text. The second line is indented by two spaces, and they count: the ';' is at column 8.
TEST(ScriptLanguage, CompileErrorTextCarriesThePosition)
{
    TestHost h;
    try {
        Program::compile(h.host, "X := 1;\n  Y := ;");
        FAIL();
    } catch (const CompileError& e) {
        EXPECT_STREQ(e.what(), "Linha 2, coluna 8: Expressão esperada mas encontrado ';'");
    }
}

TEST(ScriptLanguage, RuntimeErrorsCarryTheLine)
{
    struct Case {
        const char* source;
        // The line of the statement that fails: 3 for "I := 1.5;" placed below var and begin, and
        // 2 for a while whose condition cannot be compared.
        int line;
        const char* message;
    };
    // "7 / 2 div 2" fails because / has already made a real and div wants integers. 92233720368547
    // * 123,45 is about 1,1e16, too large for a currency value. Month 4294967297 is 2^32 + 1,
    // which would turn into a valid month 1 if it were cut to 32 bits, so the message must show it
    // whole. Assigning 1.5 to an Integer variable is refused, not rounded.
    const Case cases[] = {
        {"X := 1 div 0;", 1, "Divisão por zero"},
        {"X := 1 mod 0;", 1, "Divisão por zero"},
        {"X := 1.5 / 0;", 1, "Divisão por zero"},
        {"X := 1;\nX := 'a' + X;", 2, "Tipos incompatíveis para o operador '+': texto e inteiro"},
        {"X := 7 / 2 div 2;", 1, "Tipos incompatíveis para o operador div: real e inteiro"},
        {"X := Base mod 2;", 1, "Tipos incompatíveis para o operador mod: moeda e inteiro"},
        {"X := 9223372036854775807;\nX := X + 1;", 2, "Estouro de inteiro"},
        {"X := 92233720368547 * Base;", 1, "Estouro do valor de moeda"},
        {"X := StrToInt('12a');", 1, "'12a' não é um valor inteiro válido"},
        {"X := EncodeDate(2023, 2, 29);", 1, "Data inválida: dia 29, mês 2, ano 2023"},
        {"X := EncodeDate(2024, 4294967297, 1);", 1, "Data inválida: dia 1, mês 4294967297, ano 2024"},
        {"var I: Integer;\nbegin\n  I := 1.5;\nend.", 3, "Tipos incompatíveis: esperado inteiro, recebido real"},
        {"X := IntToStr('1');", 1, "Tipos incompatíveis: esperado inteiro, recebido texto"},
        {"X := Round(1e300);", 1, "Valor fora do limite de um inteiro"},
        {"if 'a' then X := 1;", 1, "A condição deve ser um valor lógico (inteiro), recebido texto"},
        {"X := 1;\nwhile X = '1' do X := 2;", 2, "Tipos incompatíveis para o operador '=': inteiro e texto"},
        {"X := EncodeDate(2024, 1, 1) + Base;", 1, "Tipos incompatíveis para o operador '+': data e moeda"},
        {"X := 'a';\nX := X.Valor;", 2, "'Valor' não é membro de um objeto: o valor é texto"},
        {"X := nil;\nX.Valor := 1;", 2, "Acesso a 'Valor' de um objeto nulo (nil)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        TestHost h;
        try {
            Program::compile(h.host, QString::fromUtf8(c.source)).run();
            // Reached only when the program finished without an error, which is a failure for
            // these rows.
            ADD_FAILURE() << "ran";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.line(), c.line);
        }
    }
}

// The limit must end loops of every form the language has, and must leave a finite loop alone.
TEST(ScriptLanguage, StepLimitStopsARunawayLoop)
{
    // Three of these have an empty body, so passes of the loop must count as steps even when no
    // statement is executed in them. The for loop would end by itself, but only after a billion
    // passes.
    const char* loops[] = {
        "X := 0;\nwhile 1 do\n  X := X + 1;",
        "repeat until 0;",
        "while True do ;",
        "for I := 1 to 1000000000 do begin end;",
    };
    for (const char* source : loops) {
        SCOPED_TRACE(source);
        // A plain Host is enough, as these loops use neither Base nor Taxa, and its own low limit
        // keeps the test quick.
        Host host;
        host.setStepLimit(5000);
        Program p = Program::compile(host, source);
        try {
            p.run();
            ADD_FAILURE() << "ran to the end";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.message(), "Limite de 5000 passos de execução excedido: a fórmula parece estar em um laço sem fim");
            // Only a real line is required, not a given one, because where the steps run out
            // depends on how they are counted.
            EXPECT_GT(e.line(), 0);
        }
    }
    // Below the limit the same kind of loop runs to its end.
    Host host;
    // 5000 leaves room for 1000 passes, each with a condition and an assignment.
    host.setStepLimit(5000);
    Program p = Program::compile(host, "X := 0; while X < 1000 do X := X + 1;");
    p.run();
    // The program wrote X and the test asks for x, so lookup from outside ignores case just as the
    // language does.
    EXPECT_EQ(show(p.variable("x")), "inteiro 1000");
}

// Running the same compiled program twice must give what a single run would, with no variable
// carried over from the run before.
TEST(ScriptLanguage, EachRunStartsFresh)
{
    Host host;
    // Lives in the test and not in the program, so it keeps counting across runs. That makes the
    // second result differ according to whether N was reset.
    int calls = 0;
    // The empty parameter list lets the formula write Conta without parentheses. The lambda holds
    // calls by reference, so calls must outlive the runs that use it.
    host.addFunction("Conta", {}, [&](Args&) { return Value::integer(++calls); });
    Program p = Program::compile(host, "var N: Integer; begin N := N + Conta end.");
    // Leaves N at 0 + 1 = 1, the value that must not be seen by the next run.
    p.run();
    p.run();
    EXPECT_EQ(show(p.variable("N")), "inteiro 2");  // 0 + second call, not 1 + 2
}

}  // namespace
