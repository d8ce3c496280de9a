/*
 * Runs SQL on a Firebird database through the engine's object interface and turns its messages
 * into rows of values. A query parses its named parameters, picks a transaction, borrows a
 * prepared statement from the connection's cache, fills an input message and then either opens a
 * cursor or runs to the end at once. Rows are decoded while that transaction is alive, because
 * blobs are read through it. Engine failures are gathered in a status object and raised as Error.
 * A connection owns the attachment, two standing transactions, the statement cache and the
 * procedure descriptions, and closing it gives up statements first, then transactions, then the
 * attachment.
 */
#include "database.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <iberror.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <cstdlib>
#include <cstring>

using namespace Firebird;

namespace fiscal::db {
namespace {

constexpr unsigned kDialect = 3;
// Firebird's own character set ids, compared with what the message metadata reports for a column
// or parameter.
constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;

#ifndef FISCAL_BUILD_FIREBIRD_CONF
#define FISCAL_BUILD_FIREBIRD_CONF ""
#endif

// The engine reads FIREBIRD when the client loads it, so the folder is
// settled before the first call: the caller's choice, else the one beside
// the installed programs, else the build's.
void settleEngineFolder()
{
    // An empty variable counts as unset.
    if (const char* f = std::getenv("FIREBIRD"); f && *f) return;
    QStringList candidates;
    // applicationDirPath() needs an application object; a program without one falls through to the
    // build's folder.
    if (QCoreApplication::instance()) {
        const QString app = QCoreApplication::applicationDirPath();
        candidates << app + QStringLiteral("/../firebird") << app + QStringLiteral("/firebird");
    }
    candidates << QString::fromUtf8(FISCAL_BUILD_FIREBIRD_CONF);
    for (const QString& c : candidates) {
        // A folder counts only if it holds firebird.conf. When none does, FIREBIRD stays unset and
        // the client library falls back on its own default.
        if (!c.isEmpty() && QFileInfo::exists(c + QStringLiteral("/firebird.conf"))) {
            ::setenv("FIREBIRD", QDir(c).absolutePath().toLocal8Bit().constData(), 1);
            return;
        }
    }
}

IMaster* master()
{
    // A static local is initialised once, on the first call, which keeps the folder settled before
    // the library is asked for its master interface. A later change of FIREBIRD does not run this
    // again.
    static IMaster* m = [] {
        settleEngineFolder();
        return fb_get_master_interface();
    }();
    return m;
}

bool isTransientCode(long code)
{
    // Conflicts with another transaction's work, which may be gone on a new try. errorFrom() marks
    // the whole error transient when one of these codes appears at any depth of the status vector.
    return code == isc_lock_conflict || code == isc_deadlock || code == isc_update_conflict ||
           code == isc_lock_timeout;
}

// Builds the Error from a failed status: the engine's formatted text, the first engine code, the
// SQL code and, for a raised database exception, its name. The status vector is a run of tagged
// entries ended by isc_arg_end, walked one entry at a time.
Error errorFrom(IStatus* status, const QString& context = {})
{
    char buf[4096];
    buf[0] = 0;
    master()->getUtilInterface()->formatStatus(buf, sizeof buf, status);
    QString text = QString::fromUtf8(buf).trimmed();
    const intptr_t* v = status->getErrors();
    long first = 0;
    bool transient = false;
    QString exceptionName;
    bool afterExcept = false;
    for (int i = 0; v && v[i] != isc_arg_end;) {
        const intptr_t kind = v[i];
        if (kind == isc_arg_gds) {
            const long code = static_cast<long>(v[i + 1]);
            if (!first) first = code;
            if (isTransientCode(code)) transient = true;
            // The exception's name is the first string argument after this code. The flag stays on
            // across later entries, because other codes and numbers can stand between the two.
            if (code == isc_except || code == isc_except2) afterExcept = true;
            i += 2;
        } else if (kind == isc_arg_cstring) {
            // A counted string takes three slots, tag, length and pointer, where the other kinds
            // take two. A wrong step here would read a pointer or a length as a tag.
            i += 3;
        } else if (kind == isc_arg_string || kind == isc_arg_interpreted || kind == isc_arg_sql_state) {
            if (afterExcept && exceptionName.isEmpty() && kind == isc_arg_string)
                exceptionName = QString::fromUtf8(reinterpret_cast<const char*>(v[i + 1])).trimmed();
            i += 2;
        } else {
            i += 2;
        }
    }
    const int sqlCode = v ? static_cast<int>(isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(v))) : 0;
    if (!context.isEmpty()) text = context + QStringLiteral(": ") + text;
    return Error(text, sqlCode, first, exceptionName, transient);
}

// One status object per call, checked after it.
class Status {
public:
    Status() : s_(master()->getStatus()), w_(s_) {}
    ~Status() { s_->dispose(); }
    // Lets a call site write &st as with a plain status variable and pass the wrapper the
    // interface methods expect.
    CheckStatusWrapper* operator&() { return &w_; }
    CheckStatusWrapper* get() { return &w_; }
    bool failed() const { return (s_->getState() & IStatus::STATE_ERRORS) != 0; }
    void check(const QString& context = {})
    {
        // The Error copies its text out of the status, so it outlives the status disposed of
        // during unwinding.
        if (failed()) throw errorFrom(s_, context);
    }
    void reset() { w_.init(); }
    Error error() const { return errorFrom(s_); }

private:
    // Declared before w_, which wraps it: members are initialised in the order of declaration.
    IStatus* s_;
    CheckStatusWrapper w_;
};

// Gives a name the form it has in the system tables: cliente becomes CLIENTE, while a name in
// double quotes loses the quotes and keeps its case.
QString normalizeName(const QString& name)
{
    const QString t = name.trimmed();
    if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"')) return t.mid(1, t.size() - 2);
    return t.toUpper();
}

// ":NAME" placeholders become '?'; text in quotes and comments is left
// alone, so a ':' in a literal is never taken for a parameter.
struct ParsedSql {
    // The text as sent to the server, in UTF-8; it is also the key under which the statement is
    // cached.
    QByteArray sql;
    QStringList positions;  // parameter name of each '?'
};

// Copies the text piece by piece, replacing parameters only. "A = :id or B = :ID" becomes "A = ?
// or B = ?" with positions ID, ID: a repeated name is listed once for each '?', since the server
// knows markers only by position.
ParsedSql parseNamedParams(const QString& text)
{
    ParsedSql out;
    QString s;
    s.reserve(text.size());
    const int n = static_cast<int>(text.size());
    int i = 0;
    auto isIdentStart = [](QChar c) { return c.isLetter() || c == u'_'; };
    auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const int start = i++;
            while (i < n) {
                if (text[i] == c) {
                    // A doubled quote is an escaped one and does not end the literal, so in
                    // 'a'':b' the :b is still text. A literal left open runs to the end of the
                    // text.
                    if (i + 1 < n && text[i + 1] == c) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            s += QStringView(text).mid(start, i - start);
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            const int start = i;
            while (i < n && text[i] != u'\n') ++i;
            // The line break is not part of the piece; the loop's last branch copies it, so the
            // comment still ends where it did.
            s += QStringView(text).mid(start, i - start);
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const int start = i;
            const int end = static_cast<int>(text.indexOf(QStringLiteral("*/"), i + 2));
            // A block comment that is never closed takes the rest of the text.
            i = end < 0 ? n : end + 2;
            s += QStringView(text).mid(start, i - start);
        } else if (c == u':' && i + 1 < n && isIdentStart(text[i + 1])) {
            // A colon is a parameter only before a letter or an underscore, so the one in :1 is
            // copied as it is.
            int j = i + 1;
            while (j < n && isIdent(text[j])) ++j;
            // Upper case here and in bind() is what makes parameter names match whatever their
            // case.
            out.positions << text.mid(i + 1, j - i - 1).toUpper();
            s += u'?';
            i = j;
        } else {
            s += c;
            ++i;
        }
    }
    out.sql = s.toUtf8();
    return out;
}


// Brings a decimal to the number of decimal places a column has. 12.34 is value 1234 with scale 2;
// for a column of scale 4 it becomes 1234 * 100 = 123400. Going to fewer places divides and rounds
// instead.
std::int64_t rescale(const Decimal& d, int scale)
{
    if (d.scale == scale) return d.value;
    if (d.scale < scale) return d.value * kPow10[scale - d.scale];
    return divRoundHalfAway(d.value, kPow10[d.scale - scale]);
}

// Day zero of Firebird's dates, which are stored as a count of days: 1858-11-18 is 1 and
// 1970-01-01 is 40587.
const QDate kEpoch(1858, 11, 17);

ISC_DATE encodeDate(const QDate& d) { return static_cast<ISC_DATE>(kEpoch.daysTo(d)); }
QDate decodeDate(ISC_DATE d) { return kEpoch.addDays(d); }
// Firebird counts time in ten-thousandths of a second, ten to the millisecond: one second past
// midnight is 1000 ms, stored as 10000.
ISC_TIME encodeTime(const QTime& t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10; }
// The division drops what is finer than a millisecond.
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)); }

// Builds the parameter block that tells the server how the transaction behaves: access, isolation,
// and what to do on a lock conflict. The order matters where a tag has an argument, which must
// follow it directly.
std::vector<unsigned char> tpbFor(const TransactionOptions& o)
{
    std::vector<unsigned char> tpb{isc_tpb_version3,
                                   static_cast<unsigned char>(o.readOnly ? isc_tpb_read : isc_tpb_write)};
    if (o.snapshot) {
        // A snapshot sees the database as it was when the transaction started; the other branch
        // sees each commit as it comes, reading the last committed version of a row that someone
        // is changing.
        tpb.push_back(isc_tpb_concurrency);
    } else {
        tpb.push_back(isc_tpb_read_committed);
        tpb.push_back(isc_tpb_rec_version);
    }
    if (o.lockTimeoutSeconds > 0) {
        tpb.push_back(isc_tpb_wait);
        tpb.push_back(isc_tpb_lock_timeout);
        // The length of the argument that follows, in bytes.
        tpb.push_back(4);
        const int t = o.lockTimeoutSeconds;
        // Lowest byte first, whatever the machine's order: 300 seconds go out as 2C 01 00 00.
        for (int k = 0; k < 4; ++k) tpb.push_back(static_cast<unsigned char>((t >> (8 * k)) & 0xFF));
    } else {
        // Without a timeout a lock conflict is raised at once instead of waited for.
        tpb.push_back(isc_tpb_nowait);
    }
    return tpb;
}

// The caller owns the returned handle and must end it, through endRaw() or a rollback of its own.
ITransaction* startRaw(IAttachment* att, const TransactionOptions& o)
{
    Status st;
    const auto tpb = tpbFor(o);
    ITransaction* t = att->startTransaction(&st, static_cast<unsigned>(tpb.size()), tpb.data());
    st.check(QStringLiteral("Não foi possível iniciar a transação"));
    return t;
}

// Ends a transaction. A failed commit is rolled back before its error is
// raised, so that nothing stays half-done and the handle is always gone.
void endRaw(ITransaction* t, bool commit)
{
    if (!t) return;
    Status st;
    if (commit) t->commit(&st); else t->rollback(&st);
    // A commit or rollback that succeeds lets go of the interface handle itself, so release() is
    // needed only on the failing paths.
    if (!st.failed()) return;
    // Taken before the rollback below, so the error raised is the commit's and not one from
    // cleaning up.
    Error e = st.error();
    if (commit) {
        Status st2;
        t->rollback(&st2);
        if (st2.failed()) t->release();
        throw e;
    }
    // A failed rollback is not raised; only the client's handle is dropped.
    t->release();
}

}  // namespace

// ---- Error ------------------------------------------------------------------

Error::Error(const QString& message, int sqlCode, long engineCode, QString exceptionName, bool transient)
    : std::runtime_error(message.toStdString()),
      message_(message),
      sqlCode_(sqlCode),
      engineCode_(engineCode),
      exceptionName_(std::move(exceptionName)),
      transient_(transient)
{
}

// ---- Row --------------------------------------------------------------------

int Row::indexOf(const QString& name) const
{
    // When two columns have the same name the first one wins; the later one can still be reached
    // by position.
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const Value& Row::value(const QString& name) const
{
    const int i = indexOf(name);
    // An unknown field is an error and not a null, so a misspelt name does not pass for an empty
    // column.
    if (i < 0) throw Error(QStringLiteral("Campo %1 não encontrado").arg(name));
    return values_[static_cast<size_t>(i)];
}

// ---- Transaction -------------------------------------------------------------

Transaction::Transaction(Connection& connection, TransactionOptions options)
    : connection_(connection), options_(options)
{
}

// Work not committed is rolled back. A failure is kept quiet here, as a destructor must not throw,
// and the handle is let go in either case.
Transaction::~Transaction()
{
    if (tra_) {
        auto* t = static_cast<ITransaction*>(tra_);
        Status st;
        t->rollback(&st);
        if (st.failed()) t->release();
        tra_ = nullptr;
    }
}

void* Transaction::handle() const { return tra_; }
bool Transaction::isActive() const { return tra_ != nullptr; }

// A transaction object runs one transaction at a time and can be started again after it ends. If
// the start fails, tra_ is still null and the object stays inactive.
void Transaction::start()
{
    if (tra_) throw Error(QStringLiteral("Já existe uma transação ativa"));
    if (!connection_.isOpen()) throw Error(QStringLiteral("Banco de dados não conectado"));
    tra_ = startRaw(static_cast<IAttachment*>(connection_.handle()), options_);
    ++connection_.counters_.transactions;
}

void Transaction::commit()
{
    if (!tra_) throw Error(QStringLiteral("Nenhuma transação ativa"));
    auto* t = static_cast<ITransaction*>(tra_);
    // Cleared before the call: endRaw() gives up the handle even when it throws, so the object
    // must already count as inactive by then.
    tra_ = nullptr;
    endRaw(t, true);
}

// Makes the work so far permanent but keeps the same transaction and handle, so isActive() stays
// true afterwards. After a failure the transaction is also still active, for the caller to end.
void Transaction::commitRetaining()
{
    if (!tra_) throw Error(QStringLiteral("Nenhuma transação ativa"));
    Status st;
    static_cast<ITransaction*>(tra_)->commitRetaining(&st);
    st.check();
}

void Transaction::rollback()
{
    if (!tra_) throw Error(QStringLiteral("Nenhuma transação ativa"));
    auto* t = static_cast<ITransaction*>(tra_);
    tra_ = nullptr;
    endRaw(t, false);
}

// The result says whether this call started the transaction, and so whether the caller is the one
// to end it.
bool Transaction::startIfNone()
{
    if (tra_) return false;
    start();
    return true;
}

// Does nothing without an active transaction, where commit() would throw.
void Transaction::commitIfActive()
{
    if (tra_) commit();
}

void Transaction::rollbackIfActive()
{
    if (tra_) rollback();
}

// ---- Query --------------------------------------------------------------------

namespace {

// A prepared statement with what its queries read of it. Kept by the
// connection's cache while it may serve another query of the same text,
// lent to one query at a time.
struct PreparedStatement {
    // The key in the cache, kept here so that remove() can find the list the statement is in.
    QByteArray text;
    IStatement* stmt = nullptr;
    IMessageMetadata* outMeta = nullptr;
    unsigned type = 0;
    // Size in bytes of one output row, used to size the query's buffer.
    unsigned outLength = 0;
    QStringList outNames;
    // True while the cache owns the object. Once false, the query that holds it deletes it on
    // release.
    bool cached = false;
    // Lent to a query. The cache neither lends it again nor deletes it until the query gives it
    // back.
    bool inUse = false;
    // The cache's clock at the last loan, not a time of day.
    quint64 lastUse = 0;

    // After an earlier free() both handles are null and this does nothing.
    ~PreparedStatement() { free(true); }
    // Without the attachment only the client's handles are let go.
    void free(bool attached)
    {
        // Each handle is set to null once released, which makes a second call harmless and tells
        // the cache and the query that the statement is gone.
        if (outMeta) { outMeta->release(); outMeta = nullptr; }
        if (stmt) {
            if (attached) {
                Status st;
                stmt->free(&st);
                // A successful free() also releases the client's handle; after a failure it has to
                // be released here.
                if (st.failed()) stmt->release();
            } else {
                stmt->release();
            }
            stmt = nullptr;
        }
    }
};

// Kinds worth keeping for another run of the same text. Others, DDL among them, belong to the
// query that prepared them and are freed when it releases them.
bool cacheable(unsigned type)
{
    switch (type) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_exec_procedure:
    // A run that keeps each of its units in a savepoint says the same three
    // texts for every unit: prepared once, not once a unit.
    case isc_info_sql_stmt_savepoint:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Owns the statements it keeps (plain pointers: a library loaded for one
// call may have made one, and nothing of its code may be needed to free it
// after it is unloaded). A statement lent to a query stays the query's to
// free when the cache lets it go meanwhile.
struct Connection::StatementCache {
    // Enough for every statement of the forms open at once; dynamic texts
    // beyond it push out the ones unused for longest.
    static constexpr size_t kLimit = 300;
    // One text can have several statements, because two queries with the same text open at once
    // each need their own.
    QHash<QByteArray, std::vector<PreparedStatement*>> byText;
    // Statements over all the lists, not the number of distinct texts.
    size_t size = 0;
    quint64 clock = 0;

    // Runs as if there were no attachment, so only client handles are let go. Connection::close()
    // has already freed the statements on the server by its own call to clear().
    ~StatementCache() { clear(true, false); }
    // Lends an idle statement of exactly this text, marked as in use. Null means that there is
    // none to spare and the caller must prepare one.
    PreparedStatement* take(const QByteArray& text)
    {
        const auto it = byText.constFind(text);
        if (it == byText.constEnd()) return nullptr;
        for (PreparedStatement* p : *it)
            if (!p->inUse && p->stmt) {
                p->inUse = true;
                p->lastUse = ++clock;
                return p;
            }
        return nullptr;
    }
    void add(PreparedStatement* p)
    {
        // Room is made before adding. If every kept statement is in use nothing can be evicted, so
        // the size may pass the limit for a while.
        if (size >= kLimit) evictOne();
        p->cached = true;
        p->lastUse = ++clock;
        byText[p->text].push_back(p);
        ++size;
    }
    void evictOne()
    {
        PreparedStatement* oldest = nullptr;
        for (const auto& list : std::as_const(byText))
            for (PreparedStatement* p : list)
                if (!p->inUse && (!oldest || p->lastUse < oldest->lastUse)) oldest = p;
        // Removed only after the search, since remove() changes the table being walked.
        if (oldest) remove(oldest, true);
    }
    // Takes the statement out of the table first and then, if it is idle, frees and deletes it.
    // One in use only loses its cached mark, which passes ownership to the query holding it.
    void remove(PreparedStatement* p, bool attached)
    {
        auto it = byText.find(p->text);
        if (it == byText.end()) return;
        auto& list = *it;
        list.erase(std::remove(list.begin(), list.end(), p), list.end());
        // An emptied list is dropped, so texts no longer kept do not pile up as keys.
        if (list.empty()) byText.erase(it);
        --size;
        p->cached = false;
        if (p->inUse) return;
        p->free(attached);
        delete p;
    }
    // The idle ones, or all of them when the connection goes (then the
    // handles of those in use go too, and their queries delete them).
    void clear(bool all, bool attached)
    {
        // Gathered first because remove() erases from the table these loops walk.
        std::vector<PreparedStatement*> victims;
        for (const auto& list : std::as_const(byText))
            for (PreparedStatement* p : list)
                if (all || !p->inUse) victims.push_back(p);
        for (PreparedStatement* p : victims) {
            // The server's side must go while the attachment still exists. The object itself
            // survives, with a null stmt, until its query releases it.
            if (all && p->inUse) p->free(attached);
            remove(p, attached);
        }
    }
};

struct Query::Impl {
    PreparedStatement* prepared = nullptr;  // lent by the cache, or the query's own
    IStatement* stmt = nullptr;            // of the prepared statement, while held
    // Borrowed from prepared, like stmt; release() forgets both without freeing them.
    IMessageMetadata* outMeta = nullptr;
    IResultSet* rs = nullptr;
    // Holds one output row and is overwritten by each fetch, so a row must be decoded before the
    // next one is read.
    std::vector<unsigned char> outBuf;
    ParsedSql parsed;
    QStringList names;  // distinct, in order
    // Bound by name, in upper case. They survive setSql(), and a name the statement does not use
    // is simply not looked up.
    std::vector<std::pair<QString, Value>> values;
    // Values bound by index (of names), and the index of each position.
    std::vector<Value> byIndex;
    // Tells an index bound to a null value from one not bound at all, which falls back to the
    // value bound by name.
    std::vector<char> boundByIndex;
    // For markers :A, :B, :A the names are A, B and this holds 0, 1, 0.
    std::vector<int> positionIndex;
    unsigned type = 0;
    // Borrowed when it belongs to the connection or to the caller's transaction; the same handle
    // as own when the query started it.
    ITransaction* tra = nullptr;  // the transaction the statement runs in
    ITransaction* own = nullptr;  // when it is the query's own
    QStringList outNames;

    ~Impl() { release(); }
    void releaseCursor()
    {
        if (rs) {
            Status st;
            rs->close(&st);
            if (st.failed()) rs->release();
            rs = nullptr;
        }
    }
    // The statement goes back to the connection's cache (or is freed when
    // it is not kept there); the field names stay for the caller.
    void release()
    {
        // The cursor belongs to the statement, so it is closed before another query can be lent
        // that statement.
        releaseCursor();
        if (prepared) {
            prepared->inUse = false;
            // Not the cache's, either because of its kind or because it was evicted or cleared
            // meanwhile, so this query is the last holder.
            if (!prepared->cached) delete prepared;
            prepared = nullptr;
        }
        stmt = nullptr;
        outMeta = nullptr;
    }
    // Null when the name was never bound; execute() then sends a database null.
    const Value* valueOf(const QString& name) const
    {
        for (const auto& [n, v] : values)
            if (n == name) return &v;
        return nullptr;
    }
};

Query::Query(Connection& connection, const QString& sql) : connection_(connection), d_(std::make_unique<Impl>())
{
    setSql(sql);
}

// Borrows the transaction, which must outlive the query. It is used only while active and without
// auto-commit; otherwise execute() starts one of its own.
Query::Query(Transaction& transaction, const QString& sql)
    : connection_(transaction.connection()), transaction_(&transaction), d_(std::make_unique<Impl>())
{
    setSql(sql);
}

Query::~Query()
{
    // close() may commit the query's own transaction and throw, which a destructor must not let
    // out.
    try {
        close();
    } catch (...) {
    }
}

// Ends whatever the old text was doing and parses the new one. Values bound by index are dropped,
// as their numbers refer to the old names; values bound by name stay for the new text.
void Query::setSql(const QString& sql)
{
    close();
    d_->release();
    sql_ = sql;
    if (paramCheck_) {
        d_->parsed = parseNamedParams(sql);
    } else {
        // Unparsed, the text goes to the server unchanged and has no names to bind.
        d_->parsed = ParsedSql{sql.toUtf8(), {}};
    }
    d_->names.clear();
    d_->positionIndex.clear();
    for (const QString& n : d_->parsed.positions) {
        // Numbers each distinct name by its first appearance, the order paramNames() and bindAt()
        // use.
        qsizetype k = d_->names.indexOf(n);
        if (k < 0) {
            k = d_->names.size();
            d_->names << n;
        }
        d_->positionIndex.push_back(static_cast<int>(k));
    }
    d_->byIndex.assign(static_cast<size_t>(d_->names.size()), Value());
    d_->boundByIndex.assign(static_cast<size_t>(d_->names.size()), 0);
}

void Query::setParamCheck(bool on)
{
    if (paramCheck_ == on) return;
    paramCheck_ = on;
    // Parses the text again under the new setting, so it also closes the query and drops the
    // values bound by index.
    setSql(sql_);
}

void Query::setAutoCommit(bool on) { autoCommit_ = on; }

QStringList Query::paramNames() const { return d_->names; }

Query& Query::bind(const QString& name, const Value& value)
{
    const QString key = name.toUpper();
    for (auto& [n, v] : d_->values)
        if (n == key) { v = value; return *this; }
    d_->values.emplace_back(key, value);
    return *this;
}

Query& Query::bind(const Params& params)
{
    for (const auto& [n, v] : params) bind(n, v);
    return *this;
}

// The index counts distinct names, not markers: with :A, :B, :A, index 0 fills the first and third
// markers. It takes precedence over a value bound to the same name, in whatever order the two were
// bound.
Query& Query::bindAt(int index, const Value& value)
{
    if (index < 0 || index >= static_cast<int>(d_->byIndex.size()))
        throw Error(QStringLiteral("Parâmetro %1 fora da instrução (%2 parâmetros)").arg(index).arg(d_->byIndex.size()));
    d_->byIndex[static_cast<size_t>(index)] = value;
    d_->boundByIndex[static_cast<size_t>(index)] = 1;
    return *this;
}

void Query::clearParams()
{
    d_->values.clear();
    // Clearing the flags is enough: an index value without its flag is not read.
    std::fill(d_->boundByIndex.begin(), d_->boundByIndex.end(), 0);
}

bool Query::isOpen() const { return d_->rs != nullptr; }

QStringList Query::fieldNames() const { return d_->outNames; }

void Query::finishOwnTransaction(bool commit)
{
    // Does nothing when the query runs in someone else's transaction, which is left for its owner
    // to end.
    if (d_->own) {
        ITransaction* t = d_->own;
        // Forgotten before endRaw(), which may throw, so that no later close() ends the same
        // handle again.
        d_->own = nullptr;
        d_->tra = nullptr;
        endRaw(t, commit);
    }
}

// Expects d_->tra to be set, as the server prepares within a transaction. A statement from the
// cache brings its type, field names and output layout with it, which saves the calls that
// describe it.
void Query::prepareIfNeeded()
{
    // A statement freed by the connection's close leaves stmt null and is replaced below.
    if (d_->prepared && d_->prepared->stmt) return;
    d_->release();
    auto* att = static_cast<IAttachment*>(connection_.handle());
    Connection::StatementCache& cache = *connection_.statements_;
    PreparedStatement* p = cache.take(d_->parsed.sql);
    if (!p) {
        // Held by the smart pointer until it is fully described, so a failure at a check below
        // frees it.
        auto made = std::make_unique<PreparedStatement>();
        p = made.get();
        p->text = d_->parsed.sql;
        p->inUse = true;
        Status st;
        p->stmt = att->prepare(&st, d_->tra, static_cast<unsigned>(p->text.size()), p->text.constData(), kDialect,
                               IStatement::PREPARE_PREFETCH_METADATA);
        st.check();
        ++connection_.counters_.prepares;
        p->type = p->stmt->getType(&st);
        st.check();
        p->outMeta = p->stmt->getOutputMetadata(&st);
        st.check();
        p->outLength = p->outMeta->getMessageLength(&st);
        const unsigned count = p->outMeta->getCount(&st);
        for (unsigned i = 0; i < count; ++i) {
            const char* alias = p->outMeta->getAlias(&st, i);
            // The alias given in the query comes first; without one the column's own name is used.
            p->outNames << QString::fromUtf8(alias && *alias ? alias : p->outMeta->getField(&st, i)).trimmed();
        }
        st.check();
        // From here the query holds the statement, and the cache also keeps it if its kind allows.
        made.release();
        if (cacheable(p->type)) cache.add(p);
    }
    d_->prepared = p;
    d_->stmt = p->stmt;
    d_->outMeta = p->outMeta;
    d_->type = p->type;
    d_->outNames = p->outNames;
    d_->outBuf.assign(p->outLength, 0);
}

namespace {

// Creates the blob in the given transaction and writes its number to id. Empty bytes give a blob
// with no content, which is not the same as a null.
void writeBlob(IAttachment* att, ITransaction* tra, const QByteArray& bytes, ISC_QUAD* id)
{
    Status st;
    IBlob* blob = att->createBlob(&st, tra, id, 0, nullptr);
    st.check();
    // A segment's length is limited to 16 bits, so the bytes go in pieces: 70000 become 32000,
    // 32000 and 6000.
    for (qsizetype pos = 0; pos < bytes.size(); pos += 32000) {
        const auto len = static_cast<unsigned>(std::min<qsizetype>(32000, bytes.size() - pos));
        blob->putSegment(&st, len, bytes.constData() + pos);
        // Cancelling uses a status of its own, so the check afterwards still raises the write's
        // error.
        if (st.failed()) { Status s2; blob->cancel(&s2); st.check(); }
    }
    blob->close(&st);
    st.check();
}

QByteArray readBlob(IAttachment* att, ITransaction* tra, ISC_QUAD id)
{
    Status st;
    IBlob* blob = att->openBlob(&st, tra, &id, 0, nullptr);
    st.check();
    QByteArray out;
    char buf[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st, sizeof buf, buf, &got);
        // RESULT_SEGMENT means that the segment is longer than the buffer; the next call gives
        // more of it. Both results carry bytes to keep.
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
            out.append(buf, got);
            continue;
        }
        break;
    }
    // The loop ends on the end of the blob as well as on an error, and only the status tells them
    // apart.
    if (st.failed()) {
        Error err = st.error();
        Status st2;
        blob->close(&st2);
        if (st2.failed()) blob->release();
        throw err;
    }
    blob->close(&st);
    st.check();
    return out;
}

QString textOf(const char* p, unsigned len, unsigned charset)
{
    // Latin-1 maps each byte to one character, so binary columns keep their byte values; read as
    // UTF-8, invalid bytes would be replaced.
    if (charset == kCharsetOctets) return QString::fromLatin1(p, len);
    return QString::fromUtf8(p, len);
}

}  // namespace

// Runs the statement in one of four transactions: the caller's if active, the connection's if
// active, the standing read transaction for a read-only query, or one started just for this run.
// Auto-commit always takes the last. A select stays open for next(), while any other statement is
// finished here, with its output, if any, left in row_.
void Query::execute()
{
    close();
    auto* att = static_cast<IAttachment*>(connection_.handle());
    if (!att) throw Error(QStringLiteral("Banco de dados não conectado"));

    if (transaction_ && transaction_->isActive() && !autoCommit_) {
        d_->tra = static_cast<ITransaction*>(transaction_->handle());
    } else if (!transaction_ && !autoCommit_ && connection_.inTransaction()) {
        d_->tra = static_cast<ITransaction*>(connection_.transaction().handle());
    } else if (!transaction_ && !autoCommit_ && readOnly_) {
        d_->tra = static_cast<ITransaction*>(connection_.readTransactionHandle());
    } else {
        d_->own = startRaw(att, TransactionOptions{});
        ++connection_.counters_.transactions;
        d_->tra = d_->own;
    }

    // A failure from here on, in preparing, binding or running, rolls back the query's own
    // transaction. A shared one is left as it is, for its owner to decide.
    try {
        prepareIfNeeded();
        Status st;
        ++connection_.counters_.executes;
        // Our own kept statements must not hold what a DDL statement changes.
        if (d_->type == isc_info_sql_stmt_ddl) connection_.releaseStatements();

        // Input message: the server's description, widened to what each
        // value needs (text length, exact scale), then filled.
        IMessageMetadata* serverIn = d_->stmt->getInputMetadata(&st);
        st.check();
        const unsigned inCount = serverIn->getCount(&st);
        IMetadataBuilder* b = serverIn->getBuilder(&st);
        st.check();
        // Filled in the first pass, because the lengths shape the message, and copied into it in
        // the second.
        std::vector<QByteArray> texts(inCount);
        std::vector<const Value*> vals(inCount, nullptr);
        // Static so that the pointers in vals stay valid for parameters without a value.
        static const Value kNull;
        for (unsigned i = 0; i < inCount; ++i) {
            const Value* v = nullptr;
            // Markers without a parsed name, as when parameter checking is off, are sent as null.
            if (i < d_->positionIndex.size()) {
                const auto k = static_cast<size_t>(d_->positionIndex[i]);
                v = d_->boundByIndex[k] ? &d_->byIndex[k] : d_->valueOf(d_->parsed.positions[static_cast<int>(i)]);
            }
            vals[i] = v ? v : &kNull;
            // The lowest bit of the type code only says that the field may be null, so it is
            // masked off before comparing.
            const unsigned t = serverIn->getType(&st, i) & ~1u;
            // A null needs no room, so the server's own description of the parameter is kept.
            if (vals[i]->isNull()) continue;
            switch (t) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                // Every exact number travels as 64 bits, so the second pass has one case to fill
                // and the server checks the range of a narrower column.
                b->setType(&st, i, SQL_INT64);
                b->setLength(&st, i, sizeof(ISC_INT64));
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                b->setType(&st, i, SQL_DOUBLE);
                b->setLength(&st, i, sizeof(double));
                break;
            case SQL_TEXT:
            case SQL_VARYING: {
                const unsigned cs = serverIn->getCharSet(&st, i);
                // Bytes meant for a binary column go unchanged; anything else is sent as UTF-8
                // text.
                texts[i] = cs == kCharsetOctets && vals[i]->type() == Value::Type::Blob ? vals[i]->toBytes()
                                                                                         : vals[i]->toString().toUtf8();
                b->setType(&st, i, SQL_VARYING);
                // The length is the value's, not the column's, so an overlong text reaches the
                // server whole. An empty text still declares one byte.
                b->setLength(&st, i, static_cast<unsigned>(std::max<qsizetype>(1, texts[i].size())));
                // Without a character set, or with the binary one, the server is to take the bytes
                // as they are; for other columns it converts from UTF-8.
                b->setCharSet(&st, i, cs == kCharsetNone || cs == kCharsetOctets ? cs : kCharsetUtf8);
                break;
            }
            default:
                break;
            }
            st.check();
        }
        IMessageMetadata* inMeta = b->getMetadata(&st);
        st.check();
        b->release();
        serverIn->release();
        // Zeroed, so the bytes behind a null value are defined.
        std::vector<unsigned char> inBuf(inMeta->getMessageLength(&st), 0);
        st.check();
        for (unsigned i = 0; i < inCount; ++i) {
            const Value& v = *vals[i];
            unsigned char* p = inBuf.data() + inMeta->getOffset(&st, i);
            auto* nullFlag = reinterpret_cast<short*>(inBuf.data() + inMeta->getNullOffset(&st, i));
            st.check();
            *nullFlag = v.isNull() ? -1 : 0;
            if (v.isNull()) continue;
            const unsigned t = inMeta->getType(&st, i) & ~1u;
            switch (t) {
            case SQL_INT64: {
                // The engine gives scales as negative numbers: -2 means two decimal places, for
                // which 12.5 is sent as 1250.
                const int scale = -inMeta->getScale(&st, i);
                const ISC_INT64 n = rescale(v.toDecimal(), scale);
                std::memcpy(p, &n, sizeof n);
                break;
            }
            case SQL_DOUBLE: {
                const double x = v.toDouble();
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_VARYING: {
                // The layout of this type is a 16-bit length followed by the bytes.
                const auto len = static_cast<unsigned short>(texts[i].size());
                std::memcpy(p, &len, sizeof len);
                std::memcpy(p + sizeof len, texts[i].constData(), len);
                break;
            }
            case SQL_TYPE_DATE: {
                const QDate d = v.toDate();
                // An invalid date has no day number, so it is sent as null.
                if (!d.isValid()) { *nullFlag = -1; break; }
                const ISC_DATE x = encodeDate(d);
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_TYPE_TIME: {
                const ISC_TIME x = encodeTime(v.toTime());
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_TIMESTAMP: {
                const QDateTime dt = v.toDateTime();
                if (!dt.isValid()) { *nullFlag = -1; break; }
                ISC_TIMESTAMP x{encodeDate(dt.date()), encodeTime(dt.time())};
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_BLOB: {
                ISC_QUAD id{};
                // The message carries only the blob's id. The blob is written first and in the
                // statement's own transaction, the one its id is good for.
                writeBlob(att, d_->tra, v.toBytes(), &id);
                std::memcpy(p, &id, sizeof id);
                break;
            }
            case SQL_BOOLEAN: {
                const FB_BOOLEAN x = v.toBool() ? FB_TRUE : FB_FALSE;
                std::memcpy(p, &x, sizeof x);
                break;
            }
            // A marker used only in a test for null: its flag says everything and there is no
            // value to copy.
            case SQL_NULL:
                break;
            default:
                throw Error(QStringLiteral("Tipo de parâmetro não suportado (%1)").arg(t));
            }
        }

        const bool isCursor = d_->type == isc_info_sql_stmt_select || d_->type == isc_info_sql_stmt_select_for_upd;
        if (isCursor) {
            d_->rs = d_->stmt->openCursor(&st, d_->tra, inMeta, inBuf.data(), d_->outMeta, 0);
            // Released before the check, so that a failing statement does not leave it behind.
            inMeta->release();
            st.check();
            rowsAffected_ = 0;
        } else {
            // Output without a cursor, as from a procedure or a RETURNING clause, arrives as one
            // message during the call itself.
            const bool hasOut = d_->outMeta->getCount(&st) > 0;
            d_->stmt->execute(&st, d_->tra, inMeta, inBuf.data(), hasOut ? d_->outMeta : nullptr,
                              hasOut ? d_->outBuf.data() : nullptr);
            inMeta->release();
            st.check();
            rowsAffected_ = static_cast<long>(d_->stmt->getAffectedRecords(&st));
            st.reset();
            // Decoded before the own transaction ends: blobs live in it.
            row_ = hasOut ? decodeRow() : Row();
            finishOwnTransaction(true);
            d_->release();
        }
    } catch (...) {
        // The cursor and the statement go before the transaction ends, and an error while rolling
        // back is swallowed so that the first one is what the caller gets.
        d_->release();
        try { finishOwnTransaction(false); } catch (...) {}
        throw;
    }
}

// Reads one row into row_. It returns false when no cursor is open, which is also the state after
// the last row.
bool Query::next()
{
    if (!d_->rs) return false;
    Status st;
    const int r = d_->rs->fetchNext(&st, d_->outBuf.data());
    if (st.failed()) {
        // Copied before the cleanup; the query is closed by the time this reaches the caller.
        Error e = st.error();
        d_->release();
        try { finishOwnTransaction(false); } catch (...) {}
        throw e;
    }
    if (r != IStatus::RESULT_OK) {
        // Reading to the end closes the query and commits its own transaction, so a caller that
        // stops earlier should call close().
        close();
        row_ = Row();
        return false;
    }
    row_ = decodeRow();
    return true;
}

// Turns the message in outBuf into values, in the order of the field names. It needs d_->tra
// alive, as blob contents are fetched here and not when the caller asks for them.
Row Query::decodeRow()
{
    Status st;
    auto* att = static_cast<IAttachment*>(connection_.handle());
    const unsigned count = static_cast<unsigned>(d_->outNames.size());
    std::vector<Value> values;
    values.reserve(count);
    const unsigned char* buf = d_->outBuf.data();
    IMessageMetadata* m = d_->outMeta;
    for (unsigned i = 0; i < count; ++i) {
        const short nullFlag = *reinterpret_cast<const short*>(buf + m->getNullOffset(&st, i));
        // Adds an empty value, so later columns keep their positions.
        if (nullFlag) { values.emplace_back(); continue; }
        const unsigned char* p = buf + m->getOffset(&st, i);
        const unsigned t = m->getType(&st, i) & ~1u;
        const int scale = -m->getScale(&st, i);
        switch (t) {
        case SQL_SHORT: {
            short x; std::memcpy(&x, p, sizeof x);
            // A column with decimal places stays exact: 1250 with scale 2 is the decimal 12.50.
            // Scale 0 gives a plain integer.
            values.push_back(scale > 0 ? Value::decimal(x, scale) : Value(static_cast<long long>(x)));
            break;
        }
        case SQL_LONG: {
            ISC_LONG x; std::memcpy(&x, p, sizeof x);
            values.push_back(scale > 0 ? Value::decimal(x, scale) : Value(static_cast<long long>(x)));
            break;
        }
        case SQL_INT64: {
            ISC_INT64 x; std::memcpy(&x, p, sizeof x);
            values.push_back(scale > 0 ? Value::decimal(x, scale) : Value(static_cast<long long>(x)));
            break;
        }
        case SQL_FLOAT: {
            float x; std::memcpy(&x, p, sizeof x);
            values.emplace_back(static_cast<double>(x));
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x; std::memcpy(&x, p, sizeof x);
            values.emplace_back(x);
            break;
        }
        case SQL_TEXT: {
            const unsigned len = m->getLength(&st, i);
            const unsigned cs = m->getCharSet(&st, i);
            QString s = textOf(reinterpret_cast<const char*>(p), len, cs);
            // CHAR columns come padded; callers compare trimmed values.
            int end = static_cast<int>(s.size());
            while (end > 0 && s[end - 1] == u' ') --end;
            s.truncate(end);
            values.emplace_back(s);
            break;
        }
        case SQL_VARYING: {
            unsigned short len; std::memcpy(&len, p, sizeof len);
            // Skips the two bytes of the length; unlike a CHAR, this text keeps its trailing
            // spaces.
            values.emplace_back(textOf(reinterpret_cast<const char*>(p + 2), len, m->getCharSet(&st, i)));
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x; std::memcpy(&x, p, sizeof x);
            values.emplace_back(decodeDate(x));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x; std::memcpy(&x, p, sizeof x);
            values.emplace_back(decodeTime(x));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP x; std::memcpy(&x, p, sizeof x);
            values.emplace_back(QDateTime(decodeDate(x.timestamp_date), decodeTime(x.timestamp_time)));
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id; std::memcpy(&id, p, sizeof id);
            const QByteArray bytes = readBlob(att, d_->tra, id);
            // Subtype 1 is Firebird's text blob; the others are kept as bytes.
            if (m->getSubType(&st, i) == 1) values.emplace_back(QString::fromUtf8(bytes));
            else values.push_back(Value::blob(bytes));
            break;
        }
        case SQL_BOOLEAN: {
            values.emplace_back(*p != 0);
            break;
        }
        default:
            // A type not handled above becomes a null value instead of an error, and the row keeps
            // its width.
            values.emplace_back();
            break;
        }
    }
    st.check();
    return Row(d_->outNames, std::move(values));
}

void Query::close()
{
    // The order matters: cursor and statement are let go before the transaction they ran in is
    // committed. row_ is not touched, so the last row can still be read after closing.
    if (!d_) return;
    d_->release();
    finishOwnTransaction(true);
    d_->tra = nullptr;
}

std::vector<Row> Query::all()
{
    execute();
    std::vector<Row> rows;
    if (isOpen()) {
        while (next()) rows.push_back(row_);
    } else if (!row_.isEmpty()) {
        rows.push_back(row_);
    }
    return rows;
}

Row Query::first()
{
    execute();
    if (isOpen()) {
        // Copied, because next() empties row_ when there is nothing to read. The close then ends
        // the query without fetching the remaining rows.
        Row r = next() ? row_ : Row();
        close();
        return r;
    }
    return row_;
}

// ---- Connection -----------------------------------------------------------------

namespace {

// Builds the connection parameters shared by attaching and creating. The caller may add its own
// and must dispose of the builder.
IXpbBuilder* dpbFor(const Coordinates& c, Status& st)
{
    IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    dpb->insertString(&st, isc_dpb_user_name, c.user.isEmpty() ? "SYSDBA" : c.user.toUtf8().constData());
    if (!c.password.isEmpty()) dpb->insertString(&st, isc_dpb_password, c.password.toUtf8().constData());
    if (!c.role.isEmpty()) dpb->insertString(&st, isc_dpb_sql_role_name, c.role.toUtf8().constData());
    // Asks the server to exchange text in UTF-8, which is what textOf() relies on when decoding.
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st, isc_dpb_sql_dialect, kDialect);
    st.check();
    return dpb;
}

}  // namespace

// The two transactions are only set up here, not started; starting one requires an open
// attachment.
Connection::Connection()
    : default_(std::make_unique<Transaction>(*this)),
      read_(std::make_unique<Transaction>(*this, TransactionOptions{true, 0})),
      statements_(std::make_unique<StatementCache>())
{
}

Connection::~Connection()
{
    try {
        close();
    } catch (...) {
    }
}

void* Connection::handle() const { return att_; }
bool Connection::isOpen() const { return att_ != nullptr; }

// Creates the database and detaches at once. The attachment is a local one, so the object's own
// connection is neither used nor changed.
void Connection::createDatabase(const Coordinates& where, int pageSize, bool forcedWrites)
{
    Status st;
    IXpbBuilder* dpb = dpbFor(where, st);
    dpb->insertInt(&st, isc_dpb_page_size, pageSize);
    dpb->insertInt(&st, isc_dpb_force_write, forcedWrites ? 1 : 0);
    dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
    dpb->insertInt(&st, isc_dpb_set_db_sql_dialect, kDialect);
    st.check();
    IProvider* prov = master()->getDispatcher();
    IAttachment* att = prov->createDatabase(&st, where.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                            dpb->getBuffer(&st));
    // Builder and provider are released before the check, so they do not stay behind when the call
    // fails.
    dpb->dispose();
    prov->release();
    st.check(QStringLiteral("Não foi possível criar o banco de dados %1").arg(where.database));
    att->detach(&st);
    st.check();
}

void Connection::dropDatabase(const Coordinates& where)
{
    Connection c;
    c.open(where);
    Status st;
    static_cast<IAttachment*>(c.att_)->dropDatabase(&st);
    st.check();
    // The attachment ended with the database, so the destructor must not detach it again. If the
    // drop fails, the check throws before this line and the destructor detaches as usual.
    c.att_ = nullptr;
}

void Connection::setForcedWrites(const Coordinates& where, bool on)
{
    Status st;
    IXpbBuilder* dpb = dpbFor(where, st);
    // The setting is passed while attaching and stored in the database itself, so attaching and
    // detaching again is all it takes.
    dpb->insertInt(&st, isc_dpb_force_write, on ? 1 : 0);
    st.check();
    IProvider* prov = master()->getDispatcher();
    IAttachment* att = prov->attachDatabase(&st, where.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                            dpb->getBuffer(&st));
    dpb->dispose();
    prov->release();
    st.check(QStringLiteral("Não foi possível conectar ao banco de dados %1").arg(where.database));
    att->detach(&st);
    st.check();
}

void Connection::open(const Coordinates& where)
{
    // The old connection goes first, so a failed open leaves this object closed and not on the
    // previous database.
    close();
    // The built-in password is only the embedded engine's, which checks
    // none: a server that accepted it would be open to anyone who read it.
    if (namesItsHost(where.database) && where.password == QLatin1String(kDefaultDatabasePassword))
        throw Error(QStringLiteral("Não foi possível conectar ao banco de dados %1: nenhuma senha foi definida para o "
                                   "servidor (a senha padrão vale só para o banco embutido); informe-a na chave "
                                   "DatabasePassword das configurações.")
                        .arg(where.database));
    Status st;
    IXpbBuilder* dpb = dpbFor(where, st);
    IProvider* prov = master()->getDispatcher();
    IAttachment* att = prov->attachDatabase(&st, where.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                            dpb->getBuffer(&st));
    dpb->dispose();
    prov->release();
    st.check(QStringLiteral("Não foi possível conectar ao banco de dados %1").arg(where.database));
    att_ = att;
    coordinates_ = where;
    // Procedure descriptions and counters belong to one attachment and start afresh with it.
    procCache_.clear();
    counters_ = {};
}

void Connection::close()
{
    if (!att_) return;
    // First of all, while the server can still be told to free the statements, including those
    // lent to queries.
    statements_->clear(true, true);
    // Replacing a transaction object destroys the old one, which rolls back what was active. A
    // reference to either old object does not survive the close.
    read_ = std::make_unique<Transaction>(*this, TransactionOptions{true, 0});
    default_ = std::make_unique<Transaction>(*this);  // rolls back what is still open
    auto* att = static_cast<IAttachment*>(att_);
    att_ = nullptr;
    Status st;
    att->detach(&st);
    // If detaching fails, the client's handle is still dropped, and the object counts as closed
    // either way.
    if (st.failed()) att->release();
    procCache_.clear();
}

void Connection::releaseStatements()
{
    // Frees idle statements only; those lent to queries stay usable. execute() calls it before
    // running DDL.
    statements_->clear(false, att_ != nullptr);
}

bool Connection::inReadTransaction() const { return read_->isActive(); }

void* Connection::readTransactionHandle()
{
    // Started on first use and left running, so read-only queries share it instead of starting one
    // each.
    read_->startIfNone();
    return read_->handle();
}



long Connection::execute(const QString& sql, const Params& params)
{
    Query q(*this, sql);
    q.bind(params);
    q.execute();
    const long n = q.rowsAffected();
    q.close();
    return n;
}

void Connection::executeRaw(const QString& sql)
{
    Query q(*this);
    // Set before the text, so a colon inside a procedure body or a block reaches the server
    // untouched.
    q.setParamCheck(false);
    q.setSql(sql);
    q.execute();
    q.close();
}

// Gives an empty row when nothing is found.
Row Connection::selectOne(const QString& sql, const Params& params)
{
    Query q(*this, sql);
    q.bind(params);
    return q.first();
}

std::vector<Row> Connection::selectAll(const QString& sql, const Params& params)
{
    Query q(*this, sql);
    q.bind(params);
    return q.all();
}

// Reads a procedure's parameter names from the system tables once and keeps them until open() or
// close() empties the cache. The reference points into that cache, so callers finish with it
// before another lookup.
const Connection::ProcInfo& Connection::procInfo(const QString& name)
{
    const QString key = normalizeName(name);
    for (const auto& [n, info] : procCache_)
        if (n == key) return info;
    ProcInfo info;
    Query q(*this, QStringLiteral("select trim(rdb$parameter_name) as name, rdb$parameter_type as kind "
                                  "from rdb$procedure_parameters where rdb$procedure_name = :NAME "
                                  "order by rdb$parameter_type, rdb$parameter_number"));
    q.setReadOnly(true);
    q.bind(QStringLiteral("NAME"), key);
    const auto rows = q.all();
    // No rows can also mean a procedure without parameters, so its existence is checked before
    // raising an error.
    if (rows.empty() && !procedureExists(key))
        throw Error(QStringLiteral("Procedimento %1 não existe no banco de dados").arg(key));
    // Kind 0 is an input, the other an output. The query's order keeps each list in declared
    // order.
    for (const Row& r : rows) (r.at(1).toInt() == 0 ? info.inputs : info.outputs) << r.at(0).toString();
    procCache_.emplace_back(key, info);
    return procCache_.back().second;
}

QStringList Connection::procedureInputs(const QString& name) { return procInfo(name).inputs; }
QStringList Connection::procedureOutputs(const QString& name) { return procInfo(name).outputs; }

namespace {

// Writes the argument list in declared order and matches the given values to it. With inputs PID
// and PNAME, giving id = 7 yields "(:PID, :PNAME)" and binds PID to 7; PNAME, not given, goes to
// the server as null.
QString callText(const QString& name, const QStringList& inputs, const Params& given, Params& bound)
{
    for (const auto& [k, v] : given) {
        const QString key = k.toUpper();
        bool found = false;
        for (const QString& in : inputs) {
            // A name may be given with or without the leading P of the declared input. If both
            // forms are declared, the one declared first takes the value.
            if (in == key || in == u'P' + key) {
                bound.emplace_back(in, v);
                found = true;
                break;
            }
        }
        // Refused here, as a query would silently ignore a name it does not use.
        if (!found) throw Error(QStringLiteral("Parâmetro %1 não existe no procedimento %2").arg(k, name));
    }
    QStringList marks;
    for (const QString& in : inputs) marks << u':' + in;
    // Without inputs the parentheses are left out too.
    return marks.isEmpty() ? QString() : u'(' + marks.join(QStringLiteral(", ")) + u')';
}

}  // namespace

Row Connection::executeProcedure(const QString& name, const Params& inputs)
{
    return runProcedure(name, inputs, false);
}

Row Connection::lookupProcedure(const QString& name, const Params& inputs)
{
    // Differs from executeProcedure() in the read-only mark: outside an active transaction the
    // call joins the standing read transaction, so the procedure must not write.
    return runProcedure(name, inputs, true);
}

Row Connection::runProcedure(const QString& name, const Params& inputs, bool readOnly)
{
    const QString key = normalizeName(name);
    const ProcInfo& info = procInfo(key);
    Params bound;
    const QString args = callText(key, info.inputs, inputs, bound);
    Query q(*this, QStringLiteral("execute procedure ") + key + args);
    q.setReadOnly(readOnly);
    q.bind(bound);
    q.execute();
    // The output row was decoded inside execute(), so it is complete although the statement has
    // been released.
    return q.row();
}

// For procedures that return rows through a select; all of them are read before this returns.
std::vector<Row> Connection::selectProcedure(const QString& name, const Params& inputs)
{
    const QString key = normalizeName(name);
    const ProcInfo& info = procInfo(key);
    Params bound;
    const QString args = callText(key, info.inputs, inputs, bound);
    Query q(*this, QStringLiteral("select * from ") + key + args);
    q.bind(bound);
    return q.all();
}

namespace {

bool exists(Connection& c, const QString& sql, const Params& p)
{
    // A count gives one row even when nothing matches, so column 0 is there to read.
    return c.selectOne(sql, p).at(0).toInt() > 0;
}

}  // namespace

QStringList Connection::userTables()
{
    QStringList out;
    // Views share this system table with tables and are told apart by the compiled definition only
    // they have.
    for (const Row& r : selectAll(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                                 "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
                                                 "order by 1")))
        out << r.at(0).toString();
    return out;
}

bool Connection::tableExists(const QString& name)
{
    return exists(*this, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = :N and rdb$view_blr is null"),
                  {{QStringLiteral("N"), normalizeName(name)}});
}

bool Connection::viewExists(const QString& name)
{
    return exists(*this, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = :N and rdb$view_blr is not null"),
                  {{QStringLiteral("N"), normalizeName(name)}});
}

bool Connection::columnExists(const QString& table, const QString& column)
{
    return exists(*this, QStringLiteral("select count(*) from rdb$relation_fields where rdb$relation_name = :T and rdb$field_name = :C"),
                  {{QStringLiteral("T"), normalizeName(table)}, {QStringLiteral("C"), normalizeName(column)}});
}

bool Connection::indexExists(const QString& name)
{
    return exists(*this, QStringLiteral("select count(*) from rdb$indices where rdb$index_name = :N"),
                  {{QStringLiteral("N"), normalizeName(name)}});
}

bool Connection::procedureExists(const QString& name)
{
    return exists(*this, QStringLiteral("select count(*) from rdb$procedures where rdb$procedure_name = :N"),
                  {{QStringLiteral("N"), normalizeName(name)}});
}

bool Connection::triggerExists(const QString& name)
{
    return exists(*this, QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_name = :N"),
                  {{QStringLiteral("N"), normalizeName(name)}});
}

bool Connection::generatorExists(const QString& name)
{
    return exists(*this, QStringLiteral("select count(*) from rdb$generators where rdb$generator_name = :N"),
                  {{QStringLiteral("N"), normalizeName(name)}});
}

bool Connection::exceptionExists(const QString& name)
{
    return exists(*this, QStringLiteral("select count(*) from rdb$exceptions where rdb$exception_name = :N"),
                  {{QStringLiteral("N"), normalizeName(name)}});
}

bool Connection::domainExists(const QString& name)
{
    // Also true for the fields Firebird creates by itself for columns declared without a domain,
    // as they are in the same system table.
    return exists(*this, QStringLiteral("select count(*) from rdb$fields where rdb$field_name = :N"),
                  {{QStringLiteral("N"), normalizeName(name)}});
}

ScopedTransaction::~ScopedTransaction()
{
    // Rolls back only a transaction this object started and for which commit() was never called.
    if (started_ && !done_) {
        try {
            connection_.rollbackIfActive();
        } catch (...) {
        }
    }
}

void ScopedTransaction::commit()
{
    // Set before committing: a commit that fails has already been rolled back by endRaw(), so the
    // destructor has nothing left to undo.
    done_ = true;
    // If the transaction was not started here, its commit is left to whoever did start it.
    if (started_) connection_.commitIfActive();
}

void useEngineConfig(const QString& folder)
{
    // Has to run before the first use of the engine. A folder already set wins, and one set here
    // makes settleEngineFolder() skip its own search.
    if (const char* f = std::getenv("FIREBIRD"); f && *f) return;
    ::setenv("FIREBIRD", QDir(folder).absolutePath().toLocal8Bit().constData(), 1);
}

}  // namespace fiscal::db
