/*
 * Turns formula text into a token list in one pass from left to right. run skips blanks and
 * comments, notes the position, and lets the first character decide between a word, number, string
 * and symbol; these share pos_, line_ and col_ and move them past what they read. The first
 * unreadable piece throws CompileError, so a returned list covers the whole text and ends with an
 * End token. The keyword table also serves reservedWords, while tokenText words each token kind
 * for messages.
 */
#include "script/lexer.h"

#include "script/errors.h"

#include <QHash>
#include <cerrno>
#include <charconv>
#include <cstdlib>

namespace fiscal::script {

namespace {

const QHash<QString, Tok>& keywords()
{
    static const QHash<QString, Tok> k = {
        {"and", Tok::And}, {"begin", Tok::Begin}, {"case", Tok::Case}, {"const", Tok::Const},
        {"div", Tok::Div}, {"do", Tok::Do}, {"downto", Tok::Downto}, {"else", Tok::Else},
        {"end", Tok::EndKw}, {"for", Tok::For}, {"function", Tok::Function}, {"if", Tok::If},
        {"mod", Tok::Mod}, {"nil", Tok::Nil}, {"not", Tok::Not}, {"of", Tok::Of}, {"or", Tok::Or},
        {"procedure", Tok::Procedure}, {"program", Tok::Program}, {"repeat", Tok::Repeat},
        {"shl", Tok::Shl}, {"shr", Tok::Shr}, {"then", Tok::Then}, {"to", Tok::To},
        {"until", Tok::Until}, {"uses", Tok::Uses}, {"var", Tok::Var}, {"while", Tok::While},
        {"xor", Tok::Xor},
    };
    return k;
}

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Keeps a reference to the source, which must outlive the object; tokenize uses it within a single
// expression.
class Lexer {
public:
    explicit Lexer(const QString& s) : s_(s) {}

    std::vector<Token> run()
    {
        std::vector<Token> out;
        for (;;) {
            skipBlanks();
            Token t;
            // Taken after the blanks are skipped, so it marks the first character of the token and
            // not the end of the one before.
            t.line = line_;
            t.column = col_;
            if (pos_ >= s_.size()) {
                // The token still has its default kind, End. Even an empty source yields this one
                // token, so a reader can stop on it instead of checking the size.
                out.push_back(t);
                return out;
            }
            const QChar c = s_[pos_];
            if (isNameStart(c)) {
                const qsizetype start = pos_;
                while (pos_ < s_.size() && isNamePart(s_[pos_])) advance();
                t.text = s_.mid(start, pos_ - start);
                t.lower = t.text.toLower();
                // A word missing from the table falls back to Name. The lookup uses the lower-case
                // form, so BEGIN and Begin are both the keyword, while text keeps the spelling.
                t.kind = keywords().value(t.lower, Tok::Name);
            } else if (isDigit(c) || (c == QLatin1Char('$') && pos_ + 1 < s_.size())) {
                // A '$' that is the last character does not come here; it goes to symbol and is
                // refused as an invalid character.
                number(t);
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
                string(t);
            } else {
                symbol(t);
            }
            out.push_back(std::move(t));
        }
    }

private:
    [[noreturn]] void fail(const QString& msg, int line, int col) { throw CompileError(msg, line, col); }

    // Past the end this gives a null QChar, which equals none of the characters tested for, so
    // callers can look ahead without checking the length.
    QChar peek(qsizetype ahead = 0) const
    {
        return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : QChar();
    }

    // Steps go through here one character at a time so that line_ and col_ stay in step with pos_.
    // The caller must have checked that a character is left. A tab counts as one column.
    void advance()
    {
        if (s_[pos_] == QLatin1Char('\n')) {
            ++line_;
            col_ = 1;
        } else {
            ++col_;
        }
        ++pos_;
    }

    void skipBlanks()
    {
        // Loops because blanks and comments can follow one another in any order.
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_];
            if (c.isSpace()) {
                advance();
            } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
                while (pos_ < s_.size() && s_[pos_] != QLatin1Char('\n')) advance();
            } else if (c == QLatin1Char('{')) {
                // The opening position is kept because an unclosed comment is noticed at the end
                // of the text, where the position would be of no help. The first '}' closes the
                // comment, so these do not nest.
                const int l = line_, k = col_;
                while (pos_ < s_.size() && s_[pos_] != QLatin1Char('}')) advance();
                if (pos_ >= s_.size()) fail(QStringLiteral("Comentário não terminado"), l, k);
                advance();
            } else if (c == QLatin1Char('(') && peek(1) == QLatin1Char('*')) {
                const int l = line_, k = col_;
                // Both opening characters are passed before the search begins; otherwise the star
                // in "(*)" would serve as opener and closer at once.
                advance();
                advance();
                while (pos_ < s_.size() && !(s_[pos_] == QLatin1Char('*') && peek(1) == QLatin1Char(')'))) advance();
                if (pos_ >= s_.size()) fail(QStringLiteral("Comentário não terminado"), l, k);
                advance();
                advance();
            } else {
                return;
            }
        }
    }

    void number(Token& t)
    {
        const qsizetype start = pos_;
        if (s_[pos_] == QLatin1Char('$')) {
            advance();
            std::uint64_t v = 0;
            int n = 0;
            while (pos_ < s_.size() && (isDigit(s_[pos_]) || QStringLiteral("abcdefABCDEF").contains(s_[pos_]))) {
                const int d = isDigit(s_[pos_]) ? s_[pos_].unicode() - '0' : s_[pos_].toLower().unicode() - 'a' + 10;
                // Tested before the multiplication, since one more digit shifts the value by four
                // bits. Sixteen significant digits fit, a seventeenth fails, and leading zeros
                // cost nothing.
                if (v > (UINT64_MAX >> 4)) fail(QStringLiteral("Número grande demais"), t.line, t.column);
                v = v * 16 + d;
                ++n;
                advance();
            }
            if (n == 0) fail(QStringLiteral("Número hexadecimal inválido"), t.line, t.column);
            t.kind = Tok::Integer;
            // The full 64-bit pattern is accepted, so $FFFFFFFFFFFFFFFF becomes -1.
            t.integer = static_cast<std::int64_t>(v);
            return;
        }
        bool isReal = false;
        while (pos_ < s_.size() && isDigit(s_[pos_])) advance();
        // "1..5" is a range, not the real "1."
        if (peek() == QLatin1Char('.') && isDigit(peek(1))) {
            isReal = true;
            advance();
            while (pos_ < s_.size() && isDigit(s_[pos_])) advance();
        }
        // The 'e' belongs to the number only when a digit follows, with or without a sign: 1e5 and
        // 1e-5 are reals. In "2e" the letter stays unread and the check below refuses it.
        if ((peek() == QLatin1Char('e') || peek() == QLatin1Char('E'))
            && (isDigit(peek(1)) || ((peek(1) == QLatin1Char('+') || peek(1) == QLatin1Char('-')) && isDigit(peek(2))))) {
            isReal = true;
            advance();
            // Passes the sign, if there is one; the condition above has made sure that a digit
            // comes next.
            if (!isDigit(s_[pos_])) advance();
            while (pos_ < s_.size() && isDigit(s_[pos_])) advance();
        }
        // Without this, "12abc" would become the number 12 followed by a name.
        if (pos_ < s_.size() && isNameStart(s_[pos_])) fail(QStringLiteral("Número inválido"), t.line, t.column);
        const QByteArray text = s_.mid(start, pos_ - start).toLatin1();
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // reject a good number.
        errno = 0;
        if (isReal) {
            t.kind = Tok::Real;
            // from_chars: the machine's locale never changes what '.' means here
            const auto r = std::from_chars(text.constData(), text.constData() + text.size(), t.real);
            // A literal such as 1e400 is beyond a double and stops here.
            if (r.ec != std::errc()) fail(QStringLiteral("Número fora do limite"), t.line, t.column);
        } else {
            t.kind = Tok::Integer;
            // The text has no sign, as '-' is a token of its own, so the largest literal accepted
            // is 9223372036854775807.
            t.integer = std::strtoll(text.constData(), nullptr, 10);
            if (errno == ERANGE) fail(QStringLiteral("Número grande demais"), t.line, t.column);
        }
    }

    // Joins quoted parts and character codes that touch into one token: 'A'#66'C' gives ABC. A
    // blank between them ends the token.
    void string(Token& t)
    {
        t.kind = Tok::String;
        for (;;) {
            if (peek() == QLatin1Char('\'')) {
                const int l = line_, k = col_;
                advance();
                for (;;) {
                    // A string must close on its own line. The error points to the opening quote
                    // of the part.
                    if (pos_ >= s_.size() || s_[pos_] == QLatin1Char('\n'))
                        fail(QStringLiteral("Texto não terminado"), l, k);
                    if (s_[pos_] == QLatin1Char('\'')) {
                        // Two quotes in a row stand for one, so 'it''s' gives it's. The look ahead
                        // has to come before a quote is taken as the end.
                        if (peek(1) == QLatin1Char('\'')) {
                            t.text += QLatin1Char('\'');
                            advance();
                            advance();
                            continue;
                        }
                        advance();
                        break;
                    }
                    t.text += s_[pos_];
                    advance();
                }
            } else if (peek() == QLatin1Char('#')) {
                const int l = line_, k = col_;
                advance();
                // n counts digits, which tells a bare '#' from the valid code #0.
                int code = 0, n = 0;
                if (peek() == QLatin1Char('$')) {
                    // #$41: the character code in hexadecimal.
                    advance();
                    // The bound on code stops the loop as soon as the value passes 0xFFFF, long
                    // before an int could overflow; the check after the loops then reports it.
                    while (pos_ < s_.size() && code < 0x10000 && (isDigit(s_[pos_]) || QStringLiteral("abcdefABCDEF").contains(s_[pos_]))) {
                        const QChar h = s_[pos_];
                        code = code * 16 + (isDigit(h) ? h.unicode() - '0' : h.toLower().unicode() - 'a' + 10);
                        ++n;
                        advance();
                    }
                } else {
                    while (pos_ < s_.size() && isDigit(s_[pos_]) && code < 0x10000) {
                        code = code * 10 + (s_[pos_].unicode() - '0');
                        ++n;
                        advance();
                    }
                }
                if (n == 0 || code > 0xFFFF) fail(QStringLiteral("Código de caractere inválido"), l, k);
                // The code is one UTF-16 unit, so a character above 0xFFFF takes two codes in a
                // row.
                t.text += QChar(static_cast<char16_t>(code));
            } else {
                return;
            }
        }
    }

    void symbol(Token& t)
    {
        const QChar c = s_[pos_];
        const QChar n = peek(1);
        // Both helpers move pos_, so c and n are read beforehand. Each case tries the
        // two-character symbol first; otherwise ":=" would split into ':' and '='.
        auto two = [&](Tok k) { advance(); advance(); t.kind = k; };
        auto one = [&](Tok k) { advance(); t.kind = k; };
        switch (c.unicode()) {
        case ':': n == QLatin1Char('=') ? two(Tok::Assign) : one(Tok::Colon); break;
        case '<':
            if (n == QLatin1Char('>')) two(Tok::Ne);
            else if (n == QLatin1Char('=')) two(Tok::Le);
            else one(Tok::Lt);
            break;
        case '>': n == QLatin1Char('=') ? two(Tok::Ge) : one(Tok::Gt); break;
        // In "1..5" number stops before the first dot, and the pair becomes a single DotDot here.
        case '.': n == QLatin1Char('.') ? two(Tok::DotDot) : one(Tok::Dot); break;
        case '+': one(Tok::Plus); break;
        case '-': one(Tok::Minus); break;
        case '*': one(Tok::Star); break;
        case '/': one(Tok::Slash); break;
        case '=': one(Tok::Eq); break;
        case '(': one(Tok::LParen); break;
        case ')': one(Tok::RParen); break;
        case '[': one(Tok::LBracket); break;
        case ']': one(Tok::RBracket); break;
        case ',': one(Tok::Comma); break;
        case ';': one(Tok::Semicolon); break;
        default: fail(QStringLiteral("Caractere inválido '%1'").arg(c), t.line, t.column);
        }
    }

    const QString& s_;
    qsizetype pos_ = 0;
    int line_ = 1;
    int col_ = 1;
};

}  // namespace

std::vector<Token> tokenize(const QString& source) { return Lexer(source).run(); }

QStringList reservedWords()
{
    // A QHash returns its keys in no fixed order; sorting makes the list the same on each run.
    QStringList words = keywords().keys();
    words.sort();
    return words;
}

QString tokenText(Tok t)
{
    switch (t) {
    case Tok::End: return QStringLiteral("fim do texto");
    case Tok::Name: return QStringLiteral("identificador");
    // Integer and Real share a word, so a message does not tell them apart.
    case Tok::Integer:
    case Tok::Real: return QStringLiteral("número");
    case Tok::String: return QStringLiteral("texto");
    case Tok::And: return "and";
    case Tok::Begin: return "begin";
    case Tok::Case: return "case";
    case Tok::Const: return "const";
    case Tok::Div: return "div";
    case Tok::Do: return "do";
    case Tok::Downto: return "downto";
    case Tok::Else: return "else";
    case Tok::EndKw: return "end";
    case Tok::For: return "for";
    case Tok::Function: return "function";
    case Tok::If: return "if";
    case Tok::Mod: return "mod";
    case Tok::Nil: return "nil";
    case Tok::Not: return "not";
    case Tok::Of: return "of";
    case Tok::Or: return "or";
    case Tok::Procedure: return "procedure";
    case Tok::Program: return "program";
    case Tok::Repeat: return "repeat";
    case Tok::Shl: return "shl";
    case Tok::Shr: return "shr";
    case Tok::Then: return "then";
    case Tok::To: return "to";
    case Tok::Until: return "until";
    case Tok::Uses: return "uses";
    case Tok::Var: return "var";
    case Tok::While: return "while";
    case Tok::Xor: return "xor";
    case Tok::Assign: return "':='";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Eq: return "'='";
    case Tok::Ne: return "'<>'";
    case Tok::Lt: return "'<'";
    case Tok::Gt: return "'>'";
    case Tok::Le: return "'<='";
    case Tok::Ge: return "'>='";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LBracket: return "'['";
    case Tok::RBracket: return "']'";
    case Tok::Comma: return "','";
    case Tok::Semicolon: return "';'";
    case Tok::Colon: return "':'";
    case Tok::Dot: return "'.'";
    case Tok::DotDot: return "'..'";
    }
    // The switch has a case for each Tok and no default, so a compiler can warn when a new token
    // lacks its text. This line is left for values outside the enum.
    return {};
}

}  // namespace fiscal::script
