#pragma once
// Tokens of the formula language. Names are case-insensitive: every word
// carries its lower-case form, which is what the parser compares.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace fiscal::script {

enum class Tok : std::uint8_t {
    End,
    Name,
    Integer,
    Real,
    String,
    // keywords
    And, Begin, Case, Const, Div, Do, Downto, Else, EndKw, For, Function, If, Mod, Nil, Not, Of, Or,
    Procedure, Program, Repeat, Shl, Shr, Then, To, Until, Uses, Var, While, Xor,
    // symbols
    Assign, Plus, Minus, Star, Slash, Eq, Ne, Lt, Gt, Le, Ge, LParen, RParen, LBracket, RBracket,
    Comma, Semicolon, Colon, Dot, DotDot,
};

struct Token {
    Tok kind = Tok::End;
    int line = 1;
    int column = 1;
    QString text;   // as written (names), the value of a string literal
    QString lower;  // names and keywords in lower case
    std::int64_t integer = 0;
    double real = 0;
};

// Throws CompileError for a character, number, string or comment it cannot read.
std::vector<Token> tokenize(const QString& source);

QString tokenText(Tok t);

// The reserved words in lower case (for the editor's highlighter).
QStringList reservedWords();

}  // namespace fiscal::script
