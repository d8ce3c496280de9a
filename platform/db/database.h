#pragma once
// The system's access to Firebird 3 through the client's OO API: one
// connection per database, transactions that nest by "start only when none
// is active", statements with :NAME parameters, stored procedures with their
// P inputs and R outputs, and engine errors as exceptions.

#include "value.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace fiscal::db {

// Where a database is: a path opens the file in this process (embedded);
// "host:path" or "host/port:path" reaches a Firebird server. A single
// letter before ':' is a drive letter of a path, not a host.
struct Coordinates {
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;  // embedded databases need none
    QString role;
};

// The database user's password while the settings hold none: a deployment
// setting that the desktop program and the updater read alike. It serves the
// embedded engine, which checks no password; a server is never tried with it.
inline constexpr const char* kDefaultDatabasePassword = "plumtree7";

// True when a database path names its host ("host:path", "host/port:path");
// a single letter before the first ':' is a drive letter, not a host.
inline bool namesItsHost(const QString& database) { return database.indexOf(u':') > 1; }

// The text that stops a program whose stored database password cannot be
// read (another installation's key file, a damaged value): it names where
// the value is, never the value, and asks for it again instead of trying
// another password in its place.
inline QString unreadablePasswordText(const QString& settingsFile, const QString& section, const QString& key,
                                      const QString& reason)
{
    return QStringLiteral("A senha do banco de dados guardada em chave %1 da seção [%2] do arquivo %3 não pode ser "
                          "lida; informe-a novamente.\n%4")
        .arg(key, section, settingsFile, reason);
}

// An engine error. The message never holds a password.
class Error : public std::runtime_error {
public:
    Error(const QString& message, int sqlCode = 0, long engineCode = 0, QString exceptionName = {},
          bool transient = false);
    const QString& message() const { return message_; }
    int sqlCode() const { return sqlCode_; }
    long engineCode() const { return engineCode_; }  // first gds code of the status
    // The user exception raised by the statement, such as
    // "ERWIN_CHILD_INSERT_RESTRICT"; empty for engine errors.
    const QString& exceptionName() const { return exceptionName_; }
    // Lock conflict, deadlock, update conflict: the work may be tried again.
    bool isTransient() const { return transient_; }

private:
    QString message_;
    int sqlCode_;
    long engineCode_;
    QString exceptionName_;
    bool transient_;
};

using Params = std::vector<std::pair<QString, Value>>;

// One row read back: fields by name (case-insensitive) or position.
class Row {
public:
    Row() = default;
    Row(QStringList names, std::vector<Value> values) : names_(std::move(names)), values_(std::move(values)) {}
    int size() const { return static_cast<int>(values_.size()); }
    bool isEmpty() const { return values_.empty(); }
    const QStringList& names() const { return names_; }
    const Value& at(int i) const { return values_.at(static_cast<size_t>(i)); }
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    int indexOf(const QString& name) const;
    const Value& value(const QString& name) const;  // throws Error when absent
    const Value& operator[](const QString& name) const { return value(name); }

private:
    QStringList names_;
    std::vector<Value> values_;
};

struct TransactionOptions {
    bool readOnly = false;
    // A conflicting lock waits this many seconds before failing (0: fails at
    // once, so the caller's retry loop decides).
    int lockTimeoutSeconds = 0;
    // Every read sees the database as it was when the transaction started
    // (rows committed by others meanwhile stay out), for runs whose reads
    // must agree with one another; otherwise each statement sees what is
    // committed when it runs.
    bool snapshot = false;
};

class Connection;

class Transaction {
public:
    explicit Transaction(Connection& connection, TransactionOptions options = {});
    ~Transaction();  // rolls back what is still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();  // throws when already active
    void commit();
    void commitRetaining();
    void rollback();
    bool isActive() const;
    // The system's nesting rule: start only when none is active; true when
    // this call started it (and so must end it).
    bool startIfNone();
    void commitIfActive();
    void rollbackIfActive();

    Connection& connection() const { return connection_; }
    void* handle() const;  // Firebird::ITransaction*
    // Taken by the next start; an active transaction keeps its own.
    const TransactionOptions& options() const { return options_; }
    void setOptions(const TransactionOptions& options) { options_ = options; }

private:
    Connection& connection_;
    TransactionOptions options_;
    void* tra_ = nullptr;
};

class Query {
public:
    // Runs in the connection's default transaction while it is active, and
    // otherwise in one of its own that commits on its own (after execute,
    // or when a cursor is closed).
    explicit Query(Connection& connection, const QString& sql = {});
    Query(Transaction& transaction, const QString& sql = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    // Off: the text goes to the engine as it is, ':' and all (DDL, PSQL).
    void setParamCheck(bool on);
    // Always run in a transaction of its own that commits on its own.
    void setAutoCommit(bool on);
    // A statement that only reads (a lookup): outside the default
    // transaction it runs in the connection's read-only read-committed
    // transaction instead of a read-write one of its own.
    void setReadOnly(bool on) { readOnly_ = on; }

    QStringList paramNames() const;  // distinct, in order of appearance
    Query& bind(const QString& name, const Value& value);  // every occurrence
    Query& bind(const Params& params);
    // The index-th distinct parameter (paramNames()' order), without the
    // search by name: for a statement run many times with many inputs. A
    // value bound so stands until clearParams().
    Query& bindAt(int index, const Value& value);
    void clearParams();

    // Runs the statement; a SELECT (or a selectable procedure) opens a
    // cursor read with next(). EXECUTE PROCEDURE and RETURNING fill the
    // current row at once.
    void execute();
    bool next();  // fetches the next row of the cursor; false at its end
    void close();
    bool isOpen() const;

    const Row& row() const { return row_; }
    const Value& field(const QString& name) const { return row_.value(name); }
    const Value& field(int i) const { return row_.at(i); }
    QStringList fieldNames() const;
    long rowsAffected() const { return rowsAffected_; }

    // Runs and reads every row.
    std::vector<Row> all();
    // Runs and reads the first row (empty Row when none).
    Row first();

private:
    struct Impl;
    void prepareIfNeeded();
    void finishOwnTransaction(bool commit);
    Row decodeRow();

    Connection& connection_;
    Transaction* transaction_ = nullptr;  // explicit transaction, when given
    QString sql_;
    bool paramCheck_ = true;
    bool autoCommit_ = false;
    bool readOnly_ = false;
    Row row_;
    long rowsAffected_ = 0;
    std::unique_ptr<Impl> d_;
};

// What a connection asked of the engine since it was opened; tests and the
// benchmarks count transactions and preparations through it.
struct ConnectionCounters {
    long transactions = 0;  // started, of every kind
    long prepares = 0;      // statements prepared (a reused one is not counted)
    long executes = 0;      // statements run
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A new database in dialect 3 with the UTF8 default character set.
    // Forced writes stay on for every real database; only throw-away ones
    // (test templates) may turn them off, which makes each commit cheap.
    static void createDatabase(const Coordinates& where, int pageSize = 8192, bool forcedWrites = true);
    static void dropDatabase(const Coordinates& where);
    // Turns forced writes on or off for a database no one else has open (a
    // throw-away database is built without them, then measured with them).
    static void setForcedWrites(const Coordinates& where, bool on);

    void open(const Coordinates& where);
    void close();
    bool isOpen() const;
    const Coordinates& coordinates() const { return coordinates_; }

    // The default transaction and the system's helpers over it.
    Transaction& transaction() { return *default_; }
    bool startTransactionIfNone() { return default_->startIfNone(); }
    void commitIfActive() { default_->commitIfActive(); }
    void rollbackIfActive() { default_->rollbackIfActive(); }
    bool inTransaction() const { return default_->isActive(); }

    // One statement, in the default transaction when active, else committed
    // on its own. Returns the rows affected.
    long execute(const QString& sql, const Params& params = {});
    // A statement sent as it is (no parameters): DDL and PSQL.
    void executeRaw(const QString& sql);
    Row selectOne(const QString& sql, const Params& params = {});
    std::vector<Row> selectAll(const QString& sql, const Params& params = {});

    // Executable procedure: inputs by name (a leading "P" may be left out;
    // missing inputs are NULL); the outputs come back by their R names.
    Row executeProcedure(const QString& name, const Params& inputs = {});
    // The same for a procedure that only reads (the SP_LOCATE_ lookups): it
    // runs as a read-only query (see Query::setReadOnly).
    Row lookupProcedure(const QString& name, const Params& inputs = {});
    // Selectable procedure: the rows of SELECT * FROM name(inputs).
    std::vector<Row> selectProcedure(const QString& name, const Params& inputs = {});
    // Input and output parameter names as the server lists them, in order.
    QStringList procedureInputs(const QString& name);
    QStringList procedureOutputs(const QString& name);

    // Metadata. Names are compared as the engine stores them (upper case for
    // unquoted names); the argument is upper-cased unless it holds lower case
    // letters on purpose inside double quotes.
    QStringList userTables();
    bool tableExists(const QString& name);
    bool columnExists(const QString& table, const QString& column);
    bool indexExists(const QString& name);
    bool procedureExists(const QString& name);
    bool triggerExists(const QString& name);
    bool generatorExists(const QString& name);
    bool exceptionExists(const QString& name);
    bool domainExists(const QString& name);
    bool viewExists(const QString& name);

    void* handle() const;  // Firebird::IAttachment*

    const ConnectionCounters& counters() const { return counters_; }
    // Statements are prepared once per connection and kept, keyed by their
    // text, for the next query of the same text; they are freed with the
    // connection. This frees the ones no query is using now (a DDL
    // statement does it first, so that our own statements never hold the
    // objects it changes).
    void releaseStatements();
    // The read-only read-committed transaction of the read-only queries run
    // outside the default transaction. It starts with the first of them and
    // serves every later one until the connection closes: each statement in
    // it sees what was committed before it ran, and such a transaction holds
    // back neither garbage collection nor the oldest interesting
    // transaction, so it costs nothing to keep while lookups come and go.
    bool inReadTransaction() const;

private:
    friend class Transaction;
    friend class Query;
    struct ProcInfo { QStringList inputs; QStringList outputs; };
    struct StatementCache;
    const ProcInfo& procInfo(const QString& name);
    Row runProcedure(const QString& name, const Params& inputs, bool readOnly);
    void* readTransactionHandle();  // starts it when none

    Coordinates coordinates_;
    void* att_ = nullptr;
    std::unique_ptr<Transaction> default_;
    std::unique_ptr<Transaction> read_;
    std::vector<std::pair<QString, ProcInfo>> procCache_;
    std::unique_ptr<StatementCache> statements_;
    ConnectionCounters counters_;
};

// The system's nesting rule as a scope: starts the connection's transaction
// only when none is active and ends only the one it started — commit()
// commits it, leaving the scope without commit (an error) rolls it back.
class ScopedTransaction {
public:
    explicit ScopedTransaction(Connection& connection)
        : connection_(connection), started_(connection.startTransactionIfNone()) {}
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;
    void commit();
    bool started() const { return started_; }

private:
    Connection& connection_;
    bool started_;
    bool done_ = false;
};

// Points the embedded engine at a Firebird configuration folder (the
// FIREBIRD variable) unless one is set already. Must run before the first
// connection of the process.
void useEngineConfig(const QString& folder);

}  // namespace fiscal::db
