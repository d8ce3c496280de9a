/*
 * Turns formula source into a tree of nodes in one pass and then runs that tree directly. The
 * Compiler reads tokens by recursive descent, checks names and gives each variable a slot; nodes,
 * slots and the top-level statements go into ProgramData. A Machine is built per run, holds the
 * variable values in slot order and walks the nodes. Break, continue and exit travel upwards as
 * Flow results, while errors travel as exceptions that pick up a source line on the way.
 * Compilation must finish before a run, and the variables of the last run stay readable
 * afterwards.
 */
#include "script/program.h"

#include "script/lexer.h"
#include "script/ops.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <exception>
#include <optional>

namespace fiscal::script {

namespace {

// Expression kinds are answered by Machine::eval and statement kinds by Machine::execBody. AndThen
// and OrElse stand apart from Binary because they may leave their right side unevaluated.
enum class N : std::uint8_t {
    // expressions
    Literal, Var, HostConst, HostObject, Neg, Not, Binary, AndThen, OrElse, Call, Member, DefaultMember,
    // statements
    Assign, Eval, If, While, Repeat, For, Case, Block, Break, Continue, Exit, Empty,
};

struct Node;

// The pointers are borrowed from ProgramData::nodes. A single value has a null second pointer, so
// the labels "1, 5..9" become (1, null) and (5, 9).
struct CaseArm {
    std::vector<std::pair<Node*, Node*>> labels;  // value, or range low and high
    Node* body = nullptr;
};

// The meaning of kids depends on kind, and Compiler and Machine must agree on it. Assign: target,
// value. For: first bound, last bound, body. Repeat: Block, condition. Case: selector and, if
// present, the else Block, with the labels in arms. Member: object, then arguments. Call and
// DefaultMember: arguments alone.
struct Node {
    N kind;
    int line = 0;
    int column = 0;
    // Height of the subtree under this node, 1 for a leaf; Compiler::adopt raises it as children
    // are added.
    int depth = 1;
    Tok op = Tok::End;
    // Index into ProgramData::vars and Machine::vars_, used by Var and For nodes; -1 elsewhere.
    int slot = -1;
    // True once parentheses were read, even empty ones, which is how "x.Total()" is told from
    // "x.Total".
    bool hasArgs = false;
    bool downto = false;
    Value literal;
    // Points at a value held by the host and is read again at each evaluation, so the host must
    // outlive the program.
    const Value* ref = nullptr;
    const FunctionDef* fn = nullptr;
    QString name;   // as written, for messages
    QString lower;  // member name for lookups
    std::vector<Node*> kids;
    std::vector<CaseArm> arms;
    // The member last found for the class last seen: a formula touches the
    // same member of the same class in every round of a loop.
    mutable const ClassDef* cachedClass = nullptr;
    // Valid together with cachedClass. Both are written after a successful lookup, so a failed one
    // leaves the pair as it was.
    mutable const ClassDef::Member* cachedMember = nullptr;
};

// What compiling knows about one variable or constant; the running value lives in Machine::vars_
// under the same index.
struct VarInfo {
    QString name;
    Type type = Type::Any;
    bool readOnly = false;
    const Node* constValue = nullptr;  // the expression a constant was given
    // False while the name has been read but not yet written or declared. Compiler::run reports
    // names that are still so at the end, at the position of their first use.
    bool assigned = false;
    int firstUseLine = 0;
    int firstUseColumn = 0;
};

constexpr int kMaxDepth = 2000;   // depth of the tree the evaluator walks
constexpr int kMaxNesting = 200;  // brackets and blocks inside each other

}  // namespace

// nodes owns the tree, while body and the pointers inside nodes borrow from it. The position of an
// entry in vars is its slot, and varByName maps the lower-case name to that position, so entries
// may be appended but not moved or removed.
struct ProgramData {
    const Host* host = nullptr;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<Node*> body;
    std::vector<VarInfo> vars;
    QHash<QString, int> varByName;
    // Values left by the last run, in slot order, and empty before the first. Mutable because
    // Program::run is const.
    mutable std::vector<Value> lastVars;
};

namespace {

// The value a variable holds before anything is assigned to it. A Boolean is kept as integer 0,
// and a date starts at 30 December 1899, day zero of the TDateTime count.
Value initialValue(Type t)
{
    switch (t) {
    case Type::Integer:
    case Type::Boolean: return Value::integer(0);
    case Type::Real: return Value::real(0);
    case Type::Currency: return Value::currency(Currency());
    case Type::String: return Value::string(QString());
    case Type::Date: return Value::date(QDate(1899, 12, 30));
    case Type::Object: return Value::nil();
    default: return Value();
    }
}

// Maps a lower-case type name to the type the evaluator works with. The width is not kept: "byte"
// and "int64" both become Type::Integer, so nothing later can tell them apart. An unknown name
// gives nullopt, and typeName then tries the host classes.
std::optional<Type> simpleType(const QString& lower)
{
    static const QHash<QString, Type> types = {
        {"integer", Type::Integer}, {"int64", Type::Integer}, {"longint", Type::Integer},
        {"cardinal", Type::Integer}, {"word", Type::Integer}, {"byte", Type::Integer},
        {"smallint", Type::Integer}, {"shortint", Type::Integer}, {"longword", Type::Integer},
        {"boolean", Type::Boolean},
        {"real", Type::Real}, {"double", Type::Real}, {"extended", Type::Real}, {"single", Type::Real},
        {"currency", Type::Currency},
        {"string", Type::String}, {"ansistring", Type::String}, {"widestring", Type::String},
        {"char", Type::String},
        {"tdatetime", Type::Date}, {"tdate", Type::Date},
        {"variant", Type::Any}, {"olevariant", Type::Any},
        {"tobject", Type::Object},
    };
    auto it = types.constFind(lower);
    if (it == types.constEnd()) return std::nullopt;
    return *it;
}

// Recursive-descent parser that fills ProgramData. It looks at most one token ahead, and a method
// that reads a construct leaves pos_ on the first token after it. The first error throws
// CompileError and ends the compilation, so counters such as nesting_ and loops_ need no repair on
// failure.
class Compiler {
public:
    Compiler(const Host& host, ProgramData& d, std::vector<Token> toks) : host_(host), d_(d), t_(std::move(toks)) {}

    void run()
    {
        if (at(Tok::Program)) {
            next();
            expect(Tok::Name);
            expect(Tok::Semicolon);
        }
        if (at(Tok::Uses)) {
            // Nothing outside the host is there to use; the names are read and left.
            next();
            expect(Tok::Name);
            while (accept(Tok::Comma)) expect(Tok::Name);
            expect(Tok::Semicolon);
        }
        // Declarations and statements may be mixed at the top level. A declaration section
        // consumes its own semicolons, while a statement needs one after it unless the source ends
        // there.
        for (;;) {
            if (at(Tok::Var)) {
                varSection();
            } else if (at(Tok::Const)) {
                constSection();
            } else if (at(Tok::Procedure) || at(Tok::Function)) {
                fail(QStringLiteral("Declaração de procedimentos e funções não é suportada nas fórmulas"), cur());
            } else if (at(Tok::End)) {
                break;
            } else {
                const bool block = at(Tok::Begin);
                d_.body.push_back(statement());
                if (block && at(Tok::Dot)) break;  // "end." closes the program; what follows is ignored
                if (at(Tok::End)) break;
                if (!accept(Tok::Semicolon)) fail(QStringLiteral("Esperado ';' mas encontrado %1").arg(describe(cur())), cur());
            }
        }
        // Reading an unknown name is not refused at once, because an assignment further down the
        // text may declare it, as in a loop that reads a total before the line that sets it. Only
        // here, with everything read, is it certain that none did.
        for (const VarInfo& v : d_.vars)
            if (!v.assigned && v.firstUseLine > 0)
                throw CompileError(QStringLiteral("Identificador não declarado: '%1'").arg(v.name), v.firstUseLine, v.firstUseColumn);
    }

private:
    // --- tokens ---------------------------------------------------------
    const Token& cur() const { return t_[pos_]; }
    // Clamped to the last token, so looking ahead near the end of the source yields that token
    // again. The token list must hold at least one entry.
    const Token& peekTok(std::size_t ahead = 1) const { return t_[std::min(pos_ + ahead, t_.size() - 1)]; }
    bool at(Tok k) const { return cur().kind == k; }
    void next()
    {
        // Stays on the last token instead of running off the list, so cur() remains valid after
        // the end is reached.
        if (pos_ + 1 < t_.size()) ++pos_;
    }
    bool accept(Tok k)
    {
        if (!at(k)) return false;
        next();
        return true;
    }
    const Token& expect(Tok k)
    {
        if (!at(k)) fail(QStringLiteral("Esperado %1 mas encontrado %2").arg(tokenText(k), describe(cur())), cur());
        // The reference stays good after next(), since t_ is not changed once the Compiler is
        // built.
        const Token& t = cur();
        next();
        return t;
    }
    static QString describe(const Token& t)
    {
        switch (t.kind) {
        case Tok::Name: return QLatin1Char('\'') + t.text + QLatin1Char('\'');
        case Tok::String: return QStringLiteral("texto");
        default: return tokenText(t.kind);
        }
    }
    [[noreturn]] static void fail(const QString& msg, const Token& at) { throw CompileError(msg, at.line, at.column); }

    // --- nodes ----------------------------------------------------------
    Node* make(N kind, const Token& at)
    {
        // A separate allocation per node keeps addresses fixed while the vector grows; the raw
        // pointers in kids, arms and constValue depend on that.
        d_.nodes.push_back(std::make_unique<Node>());
        Node* n = d_.nodes.back().get();
        n->kind = kind;
        n->line = at.line;
        n->column = at.column;
        return n;
    }
    // Links a child and updates the height. The child must be complete first, because its depth is
    // copied once and later growth would not reach the parent. Operators in a chain add a level
    // each: 1+2+3 is built as ((1+2)+3), so the inner sum has depth 2 and the outer one 3. The
    // limit bounds the recursion of the evaluator.
    void adopt(Node* parent, Node* child)
    {
        parent->kids.push_back(child);
        if (child && child->depth + 1 > parent->depth) parent->depth = child->depth + 1;
        if (parent->depth > kMaxDepth)
            throw CompileError(QStringLiteral("Expressão ou bloco aninhado demais"), parent->line, parent->column);
    }

    // --- declarations ---------------------------------------------------
    int declare(const Token& name, Type type)
    {
        // Only formula names are checked for a clash. A host name may be declared again and is
        // then hidden, since designator looks at variables first.
        if (d_.varByName.contains(name.lower))
            fail(QStringLiteral("Identificador redeclarado: '%1'").arg(name.text), name);
        VarInfo v;
        v.name = name.text;
        v.type = type;
        v.assigned = true;
        d_.vars.push_back(v);
        d_.varByName.insert(name.lower, static_cast<int>(d_.vars.size() - 1));
        return static_cast<int>(d_.vars.size() - 1);
    }

    void varSection()
    {
        next();
        // The section goes on while a name starts a declaration, not a statement.
        while (at(Tok::Name) && (peekTok().kind == Tok::Colon || peekTok().kind == Tok::Comma || peekTok().kind == Tok::Semicolon)) {
            std::vector<Token> names{cur()};
            next();
            while (accept(Tok::Comma)) names.push_back(expect(Tok::Name));
            // A declaration without a type, such as "var a, b;", leaves the names as Type::Any.
            Type type = Type::Any;
            if (accept(Tok::Colon)) type = typeName();
            for (const Token& n : names) declare(n, type);
            expect(Tok::Semicolon);
        }
    }

    // Built-in names win over host classes. A class name yields plain Type::Object, so the
    // variable is not bound to that class.
    Type typeName()
    {
        const Token& tn = expect(Tok::Name);
        if (auto s = simpleType(tn.lower)) return *s;
        if (host_.classDef(tn.lower)) return Type::Object;
        fail(QStringLiteral("Tipo desconhecido: '%1'").arg(tn.text), tn);
    }

    void constSection()
    {
        next();
        // "Name = value;" or the typed form "Name: Type = value;", whose value
        // takes the type; both are read-only.
        while (at(Tok::Name) && (peekTok().kind == Tok::Eq || peekTok().kind == Tok::Colon)) {
            // The value is read before the name is declared, so a constant cannot take its value
            // from itself.
            const Token name = cur();
            next();
            Type type = Type::Any;
            if (accept(Tok::Colon)) type = typeName();
            expect(Tok::Eq);
            Node* value = expression();
            const int slot = declare(name, type);
            d_.vars[slot].readOnly = true;
            d_.vars[slot].constValue = value;
            // A constant is set by an ordinary Assign node placed in body where it was written.
            // The node is built by hand because assignableVar refuses a read-only name. The value
            // node is shared with constValue, which serves the case label check.
            Node* a = make(N::Assign, name);
            Node* target = make(N::Var, name);
            target->slot = slot;
            adopt(a, target);
            adopt(a, value);
            d_.body.push_back(a);
            expect(Tok::Semicolon);
        }
    }

    // --- statements -----------------------------------------------------
    std::vector<Node*> statements(Tok until1, Tok until2 = Tok::End)
    {
        // Reads statements separated by semicolons up to a closing token, which is left for the
        // caller to consume. The list has at least one entry: "begin end" gives a single Empty.
        std::vector<Node*> list;
        for (;;) {
            list.push_back(statement());
            if (at(until1) || (until2 != Tok::End && at(until2))) return list;
            if (!accept(Tok::Semicolon))
                fail(QStringLiteral("Esperado ';' mas encontrado %1").arg(describe(cur())), cur());
        }
    }

    Node* statement()
    {
        const Token start = cur();
        // statement() and expression() share this counter, so blocks and brackets inside each
        // other add up to one limit. It keeps the parser's own recursion in bounds, which depth
        // cannot do because it is known only after the children are read.
        if (++nesting_ > kMaxNesting) fail(QStringLiteral("Expressão ou bloco aninhado demais"), start);
        Node* s = statementBody();
        --nesting_;
        return s;
    }

    Node* statementBody()
    {
        const Token start = cur();
        switch (start.kind) {
        case Tok::Begin: {
            next();
            Node* b = make(N::Block, start);
            for (Node* k : statements(Tok::EndKw)) adopt(b, k);
            expect(Tok::EndKw);
            return b;
        }
        case Tok::If: {
            // "if .. then .. else if .. then .. else .." is one node with a
            // condition and a statement per branch, so that a chain of
            // hundreds of branches counts as one level, as it reads.
            next();
            Node* n = make(N::If, start);
            adopt(n, expression());
            expect(Tok::Then);
            // The inner statement takes an else that follows it, so in "if a then if b then x else
            // y" the else belongs to "if b".
            adopt(n, statement());
            while (accept(Tok::Else)) {
                if (!accept(Tok::If)) {
                    adopt(n, statement());
                    break;
                }
                adopt(n, expression());
                expect(Tok::Then);
                adopt(n, statement());
            }
            return n;
        }
        case Tok::While: {
            next();
            Node* n = make(N::While, start);
            adopt(n, expression());
            expect(Tok::Do);
            adopt(n, loopBody());
            return n;
        }
        case Tok::Repeat: {
            next();
            Node* n = make(N::Repeat, start);
            Node* b = make(N::Block, start);
            // Counted here rather than through loopBody because the body is a list of statements
            // up to until, not a single one. The count is what makes break and continue legal
            // inside.
            ++loops_;
            for (Node* k : statements(Tok::Until)) adopt(b, k);
            --loops_;
            expect(Tok::Until);
            adopt(n, b);
            adopt(n, expression());
            return n;
        }
        case Tok::For: {
            next();
            const Token name = expect(Tok::Name);
            Node* n = make(N::For, start);
            // The control variable is resolved as a write, so an undeclared name is declared here,
            // while a constant or the control variable of an enclosing loop is refused.
            n->slot = assignableVar(name);
            expect(Tok::Assign);
            adopt(n, expression());
            if (accept(Tok::Downto)) n->downto = true;
            else expect(Tok::To);
            adopt(n, expression());
            expect(Tok::Do);
            // Inside the loop the control variable is the loop's own.
            forVars_.push_back(n->slot);
            adopt(n, loopBody());
            forVars_.pop_back();
            return n;
        }
        case Tok::Case: return caseStatement();
        case Tok::Name: {
            // break, continue and exit are ordinary names, not keywords, so a formula variable
            // with one of these names takes precedence.
            if (!d_.varByName.contains(start.lower)) {
                const bool brk = start.lower == QLatin1String("break");
                if (brk || start.lower == QLatin1String("continue")) {
                    if (loops_ == 0) fail(QStringLiteral("'%1' fora de um laço").arg(start.text), start);
                    next();
                    return make(brk ? N::Break : N::Continue, start);
                }
                if (start.lower == QLatin1String("exit")) { next(); return make(N::Exit, start); }
            }
            Node* target;
            // Order of choice for "name := value": a declared variable, then a member of the
            // default instance, then a new variable made by assignableVar.
            if (peekTok().kind == Tok::Assign && !d_.varByName.contains(start.lower) && defaultMember(start.lower)) {
                next();
                target = make(N::DefaultMember, start);
                target->name = start.text;
                target->lower = start.lower;
            } else if (peekTok().kind == Tok::Assign) {
                next();
                Node* v = make(N::Var, start);
                v->slot = assignableVar(start);
                target = v;
            } else {
                target = designator();
            }
            if (at(Tok::Assign)) {
                const Token op = cur();
                next();
                // Writable targets are variables and members without parentheses. "x.Total := 1"
                // passes, while "x.Total() := 1" and a function call on the left are refused.
                if (target->kind != N::Var && !((target->kind == N::Member || target->kind == N::DefaultMember) && !target->hasArgs))
                    fail(QStringLiteral("Não é possível atribuir a '%1'").arg(target->name), start);
                Node* a = make(N::Assign, op);
                a->line = start.line;
                a->column = start.column;
                adopt(a, target);
                adopt(a, expression());
                return a;
            }
            // An expression may stand as a statement if it is a call or a member access. Whether a
            // member is a method or a property is not known until the run, so both are let
            // through.
            if (target->kind != N::Call && target->kind != N::Member && target->kind != N::DefaultMember)
                fail(QStringLiteral("Instrução inválida: '%1' não é um procedimento").arg(start.text), start);
            Node* e = make(N::Eval, start);
            adopt(e, target);
            return e;
        }
        default:
            // Consumes nothing. That is what allows ";;" or a semicolon before end; the caller
            // then insists on a semicolon or a closing token, so a stray token becomes an error
            // and not an endless loop.
            return make(N::Empty, start);
        }
    }

    Node* loopBody()
    {
        ++loops_;
        Node* b = statement();
        --loops_;
        return b;
    }

    // The slot of a variable that is being written: declared, or declared
    // by this first assignment.
    int assignableVar(const Token& name)
    {
        auto it = d_.varByName.constFind(name.lower);
        if (it != d_.varByName.constEnd()) {
            checkWritable(*it, name);
            d_.vars[*it].assigned = true;
            return *it;
        }
        // A name the host already gives a meaning cannot be turned into a variable by assignment;
        // it would need an explicit var declaration.
        if (host_.constant(name.lower) || host_.function(name.lower) || host_.object(name.lower) || defaultMember(name.lower))
            fail(QStringLiteral("Não é possível atribuir a '%1'").arg(name.text), name);
        return declare(name, Type::Any);
    }

    // A constant, or the control variable of a for loop being run, cannot be
    // written: by an assignment, by another loop or through a by-reference
    // argument.
    void checkWritable(int slot, const Token& at)
    {
        const VarInfo& v = d_.vars[slot];
        if (v.readOnly) fail(QStringLiteral("Não é possível atribuir a '%1'").arg(at.text), at);
        // forVars_ holds the loops currently being read, so the variable becomes writable again
        // once its loop is closed.
        if (std::find(forVars_.begin(), forVars_.end(), slot) != forVars_.end())
            fail(QStringLiteral("Não é possível atribuir à variável de controle do laço for '%1'").arg(v.name), at);
    }

    // The value of a case label known while compiling: literals, host
    // constants, formula constants given a literal, and their negatives.
    std::optional<Value> labelValue(const Node* n) const
    {
        switch (n->kind) {
        case N::Literal: return n->literal;
        case N::HostConst: return *n->ref;
        case N::Var: {
            const VarInfo& v = d_.vars[n->slot];
            // A typed constant is left out because its value is converted to the type at run time
            // and may differ from the literal. For an untyped one the search follows the
            // expression, so a constant defined by another constant is resolved too.
            if (v.readOnly && v.constValue && v.type == Type::Any) return labelValue(v.constValue);
            return std::nullopt;
        }
        case N::Neg: {
            const std::optional<Value> x = labelValue(n->kids[0]);
            // INT64_MIN has no positive counterpart, so negating it would overflow.
            if (x && x->kind() == Kind::Integer && x->asInteger() != INT64_MIN) return Value::integer(-x->asInteger());
            return std::nullopt;
        }
        default: return std::nullopt;
        }
    }

    // Two arms of one case may not answer the same value.
    void checkDuplicateLabels(const Node* caseNode)
    {
        struct Range {
            std::int64_t lo, hi;
        };
        std::vector<Range> ints;
        QSet<QString> strings;
        for (const CaseArm& arm : caseNode->arms) {
            for (const auto& [lo, hi] : arm.labels) {
                const std::optional<Value> a = labelValue(lo);
                const std::optional<Value> b = hi ? labelValue(hi) : a;
                // Labels whose value is not known yet are skipped. At run time the arms are tried
                // in order, so the first match decides between them.
                if (!a || !b) continue;
                bool dup = false;
                if (a->kind() == Kind::Integer && b->kind() == Kind::Integer) {
                    const Range r{a->asInteger(), b->asInteger()};
                    // Two ranges overlap when each starts no later than the other ends. After
                    // 1..5, the range 4..8 is a duplicate (4 <= 5 and 1 <= 8), while 6..8 is not
                    // (6 > 5). A single value is a range with equal ends. The last test spares a
                    // label written high to low, such as 9..3, which no value can hit.
                    for (const Range& o : ints)
                        if (r.lo <= o.hi && o.lo <= r.hi && r.lo <= r.hi) dup = true;
                    ints.push_back(r);
                } else if (!hi && a->kind() == Kind::String) {
                    dup = strings.contains(a->asString());
                    strings.insert(a->asString());
                }
                if (dup) throw CompileError(QStringLiteral("Rótulo de case duplicado"), lo->line, lo->column);
            }
        }
    }

    // Labels are full expressions, so they may hold variables and are evaluated when the case
    // runs. Arms are kept in source order, which is also the order of the match.
    Node* caseStatement()
    {
        const Token start = cur();
        next();
        Node* n = make(N::Case, start);
        adopt(n, expression());
        expect(Tok::Of);
        while (!at(Tok::Else) && !at(Tok::EndKw)) {
            CaseArm arm;
            do {
                Node* lo = expression();
                Node* hi = nullptr;
                if (accept(Tok::DotDot)) hi = expression();
                arm.labels.emplace_back(lo, hi);
            } while (accept(Tok::Comma));
            expect(Tok::Colon);
            arm.body = statement();
            n->arms.push_back(std::move(arm));
            // An else directly after the arm's statement, or after its semicolon, ends the loop
            // and belongs to the case. If that statement is an if without a semicolon, the if has
            // already taken the else.
            if (!accept(Tok::Semicolon)) break;
        }
        checkDuplicateLabels(n);
        if (accept(Tok::Else)) {
            Node* b = make(N::Block, cur());
            if (!at(Tok::EndKw))
                for (Node* k : statements(Tok::EndKw)) adopt(b, k);
            adopt(n, b);
        }
        expect(Tok::EndKw);
        return n;
    }

    // --- expressions ----------------------------------------------------
    Node* expression()
    {
        // One comparison at most is read per level. Since and and or bind tighter, "a = 1 and b =
        // 2" is read as a = (1 and b), and the second "=" is left for the caller to reject; the
        // comparisons need brackets.
        if (++nesting_ > kMaxNesting) fail(QStringLiteral("Expressão ou bloco aninhado demais"), cur());
        Node* left = simple();
        switch (cur().kind) {
        case Tok::Eq: case Tok::Ne: case Tok::Lt: case Tok::Gt: case Tok::Le: case Tok::Ge: {
            const Token op = cur();
            next();
            left = binary(op, left, simple());
            break;
        }
        default: break;
        }
        --nesting_;
        return left;
    }

    // Gives the node the position of the operator, which is where a run-time error of the
    // operation is reported. Xor stays an ordinary Binary, since it needs both sides.
    Node* binary(const Token& op, Node* a, Node* b)
    {
        N kind = N::Binary;
        if (op.kind == Tok::And) kind = N::AndThen;
        if (op.kind == Tok::Or) kind = N::OrElse;
        Node* n = make(kind, op);
        n->op = op.kind;
        adopt(n, a);
        adopt(n, b);
        return n;
    }

    // Operators of equal rank group to the left: 10 - 3 - 2 becomes (10 - 3) - 2 and gives 5.
    Node* simple()
    {
        Node* left = term();
        while (at(Tok::Plus) || at(Tok::Minus) || at(Tok::Or) || at(Tok::Xor)) {
            const Token op = cur();
            next();
            left = binary(op, left, term());
        }
        return left;
    }

    Node* term()
    {
        Node* left = factor();
        while (at(Tok::Star) || at(Tok::Slash) || at(Tok::Div) || at(Tok::Mod) || at(Tok::And) || at(Tok::Shl)
               || at(Tok::Shr)) {
            const Token op = cur();
            next();
            left = binary(op, left, factor());
        }
        return left;
    }

    // The tightest level. Signs and not take a single factor, so "-a * b" is (-a) * b and "not x =
    // 0" is (not x) = 0. A unary plus leaves no node behind.
    Node* factor()
    {
        const Token t = cur();
        switch (t.kind) {
        case Tok::Integer: {
            next();
            Node* n = make(N::Literal, t);
            n->literal = Value::integer(t.integer);
            return n;
        }
        case Tok::Real: {
            next();
            Node* n = make(N::Literal, t);
            n->literal = Value::real(t.real);
            return n;
        }
        case Tok::String: {
            next();
            Node* n = make(N::Literal, t);
            n->literal = Value::string(t.text);
            return n;
        }
        case Tok::Nil: {
            next();
            Node* n = make(N::Literal, t);
            n->literal = Value::nil();
            return n;
        }
        case Tok::LParen: {
            next();
            Node* e = expression();
            expect(Tok::RParen);
            // Brackets leave no node of their own, so "(x)" is still a Var and can be passed to a
            // by-reference parameter.
            return postfix(e);
        }
        case Tok::Not: {
            next();
            Node* n = make(N::Not, t);
            adopt(n, factor());
            return n;
        }
        case Tok::Minus: {
            next();
            Node* n = make(N::Neg, t);
            adopt(n, factor());
            return n;
        }
        case Tok::Plus: next(); return factor();
        case Tok::Name: return designator();
        default:
            fail(QStringLiteral("Expressão esperada mas encontrado %1").arg(describe(t)), t);
        }
    }

    void arguments(Node* call)
    {
        expect(Tok::LParen);
        call->hasArgs = true;
        if (accept(Tok::RParen)) return;
        do adopt(call, expression());
        while (accept(Tok::Comma));
        expect(Tok::RParen);
    }

    // Resolves a name in a fixed order: formula variable, host constant, host function, host
    // object, member of the default instance. The first match is bound into the node, so a host
    // function is not looked up again while running.
    Node* designator()
    {
        const Token name = expect(Tok::Name);
        Node* n = nullptr;
        auto vit = d_.varByName.constFind(name.lower);
        if (vit != d_.varByName.constEnd()) {
            n = make(N::Var, name);
            n->slot = *vit;
        } else if (const Value* c = host_.constant(name.lower)) {
            n = make(N::HostConst, name);
            n->ref = c;
        } else if (const FunctionDef* f = host_.function(name.lower)) {
            n = make(N::Call, name);
            n->fn = f;
            if (at(Tok::LParen)) arguments(n);
            checkCall(n, name);
        } else if (const Value* o = host_.object(name.lower)) {
            n = make(N::HostObject, name);
            n->ref = o;
        } else if (defaultMember(name.lower)) {
            n = make(N::DefaultMember, name);
            n->lower = name.lower;
            if (at(Tok::LParen)) arguments(n);
        } else {
            if (at(Tok::LParen)) fail(QStringLiteral("Identificador não declarado: '%1'").arg(name.text), name);
            // Perhaps a variable that an assignment further on declares.
            const int slot = declare(name, Type::Any);
            // declare() marks the name as written, which is undone here because it has only been
            // read. The position of this first use is kept for the message in run().
            d_.vars[slot].assigned = false;
            d_.vars[slot].firstUseLine = name.line;
            d_.vars[slot].firstUseColumn = name.column;
            n = make(N::Var, name);
            n->slot = slot;
        }
        n->name = name.text;
        return postfix(n);
    }

    bool defaultMember(const QString& lower) const
    {
        const Value& d = host_.defaultInstance();
        return d.kind() == Kind::Object && d.objectClass() && d.objectClass()->find(lower);
    }

    void checkCall(Node* n, const Token& name)
    {
        const std::size_t count = n->kids.size();
        // A function named without brackets arrives here with no arguments, so it passes if its
        // minimum is zero.
        if (count < n->fn->minArgs() || count > n->fn->params.size())
            fail(QStringLiteral("Número de argumentos incorreto para '%1'").arg(name.text), name);
        for (std::size_t i = 0; i < count; ++i)
            if (n->fn->params[i].byRef && n->kids[i]->kind != N::Var)
                fail(QStringLiteral("O argumento %1 de '%2' deve ser uma variável").arg(i + 1).arg(name.text), name);
            else if (n->fn->params[i].byRef)
                writtenThroughArgument(n->kids[i]);
    }

    // A variable handed to a by-reference parameter is written by the call.
    void writtenThroughArgument(const Node* arg)
    {
        Token at;
        at.text = arg->name;
        at.line = arg->line;
        at.column = arg->column;
        checkWritable(arg->slot, at);
        // Counts as an assignment, so a variable may appear for the first time as a by-reference
        // argument without being reported as undeclared.
        d_.vars[arg->slot].assigned = true;
    }

    // Wraps the expression once per dot, so "a.b.c" becomes Member c over Member b over a. The
    // object is adopted before the arguments are read, which is what puts it at kids[0].
    Node* postfix(Node* n)
    {
        for (;;) {
            if (at(Tok::Dot)) {
                next();
                const Token& m = expect(Tok::Name);
                Node* mem = make(N::Member, m);
                mem->name = m.text;
                mem->lower = m.lower;
                adopt(mem, n);
                if (at(Tok::LParen)) arguments(mem);
                n = mem;
            } else if (at(Tok::LParen)) {
                fail(QStringLiteral("'%1' não é uma função").arg(n->name), cur());
            } else if (at(Tok::LBracket)) {
                fail(QStringLiteral("Índices não são suportados nas fórmulas"), cur());
            } else {
                return n;
            }
        }
    }

    const Host& host_;
    ProgramData& d_;
    std::vector<Token> t_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    int loops_ = 0;
    std::vector<int> forVars_;  // control variables of the for loops being read
};

// --- evaluation ---------------------------------------------------------

enum class Flow { Normal, Break, Continue, Exit };

// State of one run. vars_ holds the values by slot and stack_ the arguments of the calls in
// progress. An exception leaves stack_ as it is, because it ends the run and the Machine with it.
class Machine {
public:
    explicit Machine(const ProgramData& d) : d_(d), limit_(d.host->stepLimit())
    {
        vars_.reserve(d.vars.size());
        for (const VarInfo& v : d.vars) vars_.push_back(initialValue(v.type));
        stack_.reserve(32);
    }

    void run()
    {
        for (const Node* s : d_.body)
            if (exec(s) == Flow::Exit) break;
    }

    // Moves the values out, so it has to be the last use of the Machine.
    std::vector<Value> takeVars() { return std::move(vars_); }

private:
    [[noreturn]] static void fail(const Node* n, const QString& msg) { throw RuntimeError(msg, n->line); }

    // Counts work so that an endless loop stops. Statements cost one step each and loops one more
    // per round: a while loop of 10 rounds around one assignment costs 1 + 10 * 2 = 21.
    // Expressions are not counted.
    void step(const Node* n)
    {
        if (++steps_ > limit_)
            fail(n, QStringLiteral("Limite de %1 passos de execução excedido: a fórmula parece estar em um laço sem fim").arg(limit_));
    }

    // Last chance to give an error a line: one that already has a line keeps it, being closer to
    // the cause, and one without gets the line of the statement. Other standard exceptions become
    // RuntimeError with their text read as UTF-8.
    Flow exec(const Node* s)
    {
        try {
            return execBody(s);
        } catch (const RuntimeError& e) {
            if (e.line() > 0) throw;
            throw RuntimeError(e.message(), s->line);
        } catch (const Error&) {
            throw;
        } catch (const std::exception& e) {
            throw RuntimeError(QString::fromUtf8(e.what()), s->line);
        }
    }

    Flow block(const std::vector<Node*>& list, std::size_t from = 0)
    {
        for (std::size_t i = from; i < list.size(); ++i) {
            const Flow f = exec(list[i]);
            // A result other than Normal skips the rest of the list and is handed up until a loop,
            // or run() for Exit, takes it.
            if (f != Flow::Normal) return f;
        }
        return Flow::Normal;
    }

    Flow execBody(const Node* s)
    {
        step(s);
        switch (s->kind) {
        case N::Empty: return Flow::Normal;
        case N::Block: return block(s->kids);
        // The right side is evaluated before the object on the left, since assign() looks up the
        // target after it has received the value.
        case N::Assign: assign(s->kids[0], eval(s->kids[1])); return Flow::Normal;
        case N::Eval: eval(s->kids[0]); return Flow::Normal;
        case N::If: {
            // Condition and statement per branch; an odd last kid is the else.
            const std::size_t n = s->kids.size();
            std::size_t i = 0;
            // With kids a, s1, b, s2, s3 the conditions are at 0 and 2, and i ends at 4, which is
            // the else. Without s3 there are four kids, i ends at 4 as well and nothing is left to
            // run.
            for (; i + 1 < n; i += 2)
                if (ops::truth(eval(s->kids[i]))) return exec(s->kids[i + 1]);
            if (i < n) return exec(s->kids[i]);
            return Flow::Normal;
        }
        case N::While:
            while (ops::truth(eval(s->kids[0]))) {
                step(s);
                const Flow f = exec(s->kids[1]);
                // Continue needs no case of its own: like Normal, it falls through to the next
                // test of the condition.
                if (f == Flow::Break) break;
                if (f == Flow::Exit) return f;
            }
            return Flow::Normal;
        case N::Repeat:
            for (;;) {
                step(s);
                const Flow f = block(s->kids[0]->kids);
                if (f == Flow::Break) break;
                if (f == Flow::Exit) return f;
                // Reached after Continue too, so continue in a repeat loop still tests the until
                // condition.
                if (ops::truth(eval(s->kids[1]))) break;
            }
            return Flow::Normal;
        case N::For: {
            // Both bounds are evaluated once, before the first round; changing a variable used in
            // them does not change the number of rounds. An empty range such as 5 to 3 leaves the
            // control variable untouched.
            const std::int64_t from = coerceAt(s->kids[0], eval(s->kids[0]), Type::Integer).asInteger();
            const std::int64_t to = coerceAt(s->kids[1], eval(s->kids[1]), Type::Integer).asInteger();
            if (s->downto ? from < to : from > to) return Flow::Normal;
            const Type t = d_.vars[s->slot].type;
            // The count runs on i, not on the variable, which is given a fresh copy each round.
            // After "1 to 3" the variable holds 3, not 4.
            for (std::int64_t i = from;; s->downto ? --i : ++i) {
                step(s);
                vars_[s->slot] = coerce(Value::integer(i), t);
                const Flow f = exec(s->kids[2]);
                if (f == Flow::Break) break;
                if (f == Flow::Exit) return f;
                // Tested before i is stepped, so a loop ending at the largest or smallest 64-bit
                // integer does not overflow.
                if (i == to) break;
            }
            return Flow::Normal;
        }
        case N::Case: {
            // The selector is evaluated once, while labels are evaluated one by one until a match,
            // so those after it are not.
            const Value sel = eval(s->kids[0]);
            for (const CaseArm& arm : s->arms) {
                for (const auto& [lo, hi] : arm.labels) {
                    const bool hit = hi ? ops::compare(sel, eval(lo), Tok::Ge) >= 0 && ops::compare(sel, eval(hi), Tok::Le) <= 0
                                        : ops::compare(sel, eval(lo), Tok::Eq) == 0;
                    if (hit) return exec(arm.body);
                }
            }
            if (s->kids.size() > 1) return exec(s->kids[1]);
            return Flow::Normal;
        }
        case N::Break: return Flow::Break;
        case N::Continue: return Flow::Continue;
        case N::Exit: return Flow::Exit;
        default: eval(s); return Flow::Normal;
        }
    }

    // Conversion errors carry no line, so the line of the value's own node is added, which may
    // differ from the statement's in a formula spread over several lines.
    Value coerceAt(const Node* n, const Value& v, Type t)
    {
        try {
            return coerce(v, t);
        } catch (const RuntimeError& e) {
            throw RuntimeError(e.message(), n->line);
        }
    }

    void assign(const Node* target, Value v)
    {
        if (target->kind == N::Var) {
            vars_[target->slot] = coerceAt(target, v, d_.vars[target->slot].type);
            return;
        }
        const Value obj = target->kind == N::DefaultMember ? *defaultInstance() : eval(target->kids[0]);
        const ClassDef::Member* m = member(target, obj);
        if (m->isMethod) fail(target, QStringLiteral("Não é possível atribuir ao método '%1'").arg(m->name));
        if (!m->set) fail(target, QStringLiteral("A propriedade '%1' é somente leitura").arg(m->name));
        // Converted to the member's declared type before the setter sees it, as arguments are for
        // a call.
        const Value converted = coerceAt(target, v, m->type);
        callHost(target, [&] { m->set(obj.objectPointer(), converted); return Value(); });
    }

    const Value* defaultInstance() const { return &d_.host->defaultInstance(); }

    // Finds the member for the object's actual class. The checks run in order from null to wrong
    // kind to nil pointer, so that each gets its own message and the class is not asked for before
    // the value is known to be an object.
    const ClassDef::Member* member(const Node* n, const Value& obj)
    {
        if (obj.isNull()) throwAt(n, obj);
        if (obj.kind() != Kind::Object)
            fail(n, QStringLiteral("'%1' não é membro de um objeto: o valor é %2").arg(n->name, kindName(obj.kind())));
        if (!obj.objectPointer()) fail(n, QStringLiteral("Acesso a '%1' de um objeto nulo (nil)").arg(n->name));
        const ClassDef* cls = obj.objectClass();
        // One entry is enough for a loop over objects of one class; a change of class does a new
        // lookup and replaces the entry.
        if (n->cachedClass == cls) return n->cachedMember;
        const ClassDef::Member* m = cls->find(n->lower);
        if (!m) fail(n, QStringLiteral("A classe %1 não possui o membro '%2'").arg(cls->name(), n->name));
        n->cachedClass = cls;
        n->cachedMember = m;
        return m;
    }

    [[noreturn]] void throwAt(const Node* n, const Value& v)
    {
        try {
            throwNull(v);
        } catch (const RuntimeError& e) {
            throw RuntimeError(e.message(), n->line);
        }
    }

    template <class F>
    Value callHost(const Node* n, F&& f)
    {
        // Like wrapOp, but it also turns foreign standard exceptions into RuntimeError, because
        // host code may throw them.
        try {
            return f();
        } catch (const RuntimeError& e) {
            if (e.line() > 0) throw;
            throw RuntimeError(e.message(), n->line);
        } catch (const Error&) {
            throw;
        } catch (const std::exception& e) {
            throw RuntimeError(QString::fromUtf8(e.what()), n->line);
        }
    }

    // Pushes the arguments converted to the parameters; returns the base.
    std::size_t pushArgs(const Node* n, const Params& params, const QString& name)
    {
        const std::size_t count = n->kids.size();
        // Nested calls share the stack. For f(10, g(5)), 10 goes to index 0, g puts 5 at index 1
        // and removes it on return, and then g's result takes index 1. Each call thus finds its
        // arguments in a row from its base.
        const std::size_t base = stack_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Value v = eval(n->kids[i]);
            // A by-reference argument goes in unconverted; popArgs converts what comes back to the
            // type of the variable.
            if (!params[i].byRef) v = coerceAt(n->kids[i], v, params[i].type);
            stack_.push_back(std::move(v));
        }
        return base;
    }

    // By-reference parameters work by copy in and copy out: the variable changes here, after the
    // call, and if the call throws it keeps its old value. If one variable is passed twice, the
    // later parameter is the one that remains.
    void popArgs(const Node* n, const Params& params, std::size_t base)
    {
        for (std::size_t i = 0; i < n->kids.size(); ++i)
            if (params[i].byRef && n->kids[i]->kind == N::Var)
                vars_[n->kids[i]->slot] = coerceAt(n->kids[i], stack_[base + i], d_.vars[n->kids[i]->slot].type);
        stack_.resize(base);
    }

    Value callFunction(const Node* n)
    {
        const FunctionDef* f = n->fn;
        const std::size_t base = pushArgs(n, f->params, f->name);
        // The span is taken after the last argument is pushed, since pushing may move the stack's
        // storage.
        Args args(std::span<Value>(stack_.data() + base, n->kids.size()));
        Value r = callHost(n, [&] { return f->fn(args); });
        popArgs(n, f->params, base);
        return r;
    }

    // Reads a property or calls a method, which is decided by the class found at run time.
    // firstArg is 1 when kids[0] is the object and 0 for a member of the default instance.
    Value memberValue(const Node* n, const Value& obj, std::size_t firstArg)
    {
        const ClassDef::Member* m = member(n, obj);
        if (!m->isMethod) {
            if (n->hasArgs) fail(n, QStringLiteral("'%1' é uma propriedade, não um método").arg(m->name));
            return callHost(n, [&] { return m->get(obj.objectPointer()); });
        }
        const std::size_t count = n->kids.size() - firstArg;
        if (count < m->minArgs() || count > m->params.size())
            fail(n, QStringLiteral("Número de argumentos incorreto para '%1'").arg(m->name));
        // A method is found while running, so its by-reference parameters are
        // checked here: a constant is never written through one.
        for (std::size_t i = 0; i < count; ++i) {
            const Node* a = n->kids[firstArg + i];
            if (m->params[i].byRef && a->kind == N::Var && d_.vars[a->slot].readOnly)
                fail(a, QStringLiteral("Não é possível atribuir a '%1'").arg(a->name));
        }
        const std::size_t base = stack_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Value v = eval(n->kids[firstArg + i]);
            if (!m->params[i].byRef) v = coerceAt(n->kids[firstArg + i], v, m->params[i].type);
            stack_.push_back(std::move(v));
        }
        Args args(std::span<Value>(stack_.data() + base, count));
        Value r = callHost(n, [&] { return m->call(obj.objectPointer(), args); });
        // Same copy back as in popArgs, with the index shifted by firstArg because kids may begin
        // with the object.
        for (std::size_t i = 0; i < count; ++i) {
            const Node* a = n->kids[firstArg + i];
            if (m->params[i].byRef && a->kind == N::Var)
                vars_[a->slot] = coerceAt(a, stack_[base + i], d_.vars[a->slot].type);
        }
        stack_.resize(base);
        return r;
    }

    Value eval(const Node* n)
    {
        switch (n->kind) {
        case N::Literal: return n->literal;
        case N::Var: return vars_[n->slot];
        case N::HostConst:
        case N::HostObject: return *n->ref;
        case N::Neg: return wrapOp(n, [&] { return ops::negate(eval(n->kids[0])); });
        case N::Not: return wrapOp(n, [&] { return ops::logicalNot(eval(n->kids[0])); });
        case N::AndThen: {
            const Value a = eval(n->kids[0]);
            // A false left side decides the result, so "(x <> nil) and (x.Count > 0)" does not
            // touch x when it is nil. The result is a truth value, not a bit mask: "6 and 1" is
            // true, although the two share no bits.
            if (!wrapOp(n, [&] { return Value::boolean(ops::truth(a)); }).asInteger()) return Value::integer(0);
            const Value b = eval(n->kids[1]);
            return wrapOp(n, [&] { return Value::boolean(ops::truth(b)); });
        }
        case N::OrElse: {
            const Value a = eval(n->kids[0]);
            // A true left side decides the result, and the right side is not evaluated.
            if (wrapOp(n, [&] { return Value::boolean(ops::truth(a)); }).asInteger()) return Value::integer(1);
            const Value b = eval(n->kids[1]);
            return wrapOp(n, [&] { return Value::boolean(ops::truth(b)); });
        }
        case N::Binary: {
            const Value a = eval(n->kids[0]);
            const Value b = eval(n->kids[1]);
            return wrapOp(n, [&] { return ops::binary(n->op, a, b); });
        }
        case N::Call: return callFunction(n);
        case N::Member: return memberValue(n, eval(n->kids[0]), 1);
        case N::DefaultMember: return memberValue(n, *defaultInstance(), 0);
        default: fail(n, QStringLiteral("Expressão inválida"));
        }
    }

    template <class F>
    Value wrapOp(const Node* n, F&& f)
    {
        try {
            return f();
        } catch (const RuntimeError& e) {
            // The operand may be evaluated inside f, so an error from deeper in the tree arrives
            // with its own line and must keep it.
            if (e.line() > 0) throw;
            throw RuntimeError(e.message(), n->line);
        }
    }

    const ProgramData& d_;
    std::vector<Value> vars_;
    std::vector<Value> stack_;
    std::int64_t steps_ = 0;
    std::int64_t limit_;
};

}  // namespace

// The special members are defined here because unique_ptr needs the complete ProgramData to delete
// it.
Program::Program(std::unique_ptr<ProgramData> d) : d_(std::move(d)) {}
Program::Program(Program&&) noexcept = default;
Program& Program::operator=(Program&&) noexcept = default;
Program::~Program() = default;

// Throws on the first error, so a returned Program has been read and checked to the end. It keeps
// a pointer to host, not a copy, and the nodes point into it as well; the host must live as long
// as the Program.
Program Program::compile(const Host& host, const QString& source)
{
    auto d = std::make_unique<ProgramData>();
    d->host = &host;
    Compiler(host, *d, tokenize(source)).run();
    return Program(std::move(d));
}

// Starts from fresh initial values, so nothing carries over from the run before. Though const, it
// writes lastVars and the member caches in the nodes, so one Program needs one run at a time.
void Program::run() const
{
    Machine m(*d_);
    try {
        m.run();
    } catch (...) {
        // The values are kept on failure too, so variable() can show how far the formula got; the
        // exception then goes on to the caller.
        d_->lastVars = m.takeVars();
        throw;
    }
    d_->lastVars = m.takeVars();
}

Value Program::variable(const QString& name) const
{
    const int slot = d_->varByName.value(name.toLower(), -1);
    // Covers both an unknown name, which gives slot -1, and a program not run yet, whose lastVars
    // is empty.
    if (slot < 0 || slot >= static_cast<int>(d_->lastVars.size())) return Value();
    return d_->lastVars[slot];
}

}  // namespace fiscal::script
