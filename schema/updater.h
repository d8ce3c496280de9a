#pragma once
// The schema updater's engine: reads the version recorded in KVNVERSIONDB,
// runs every script item newer than it statement by statement, and records
// the version of each group of items that ran cleanly. It talks to the
// person running it only through a Reporter, so that it runs headless too.

#include "script_collection.h"

#include "db/database.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fiscal::schema {

// Answers of the error question, valued as the dialog results they replace.
enum class Answer { None = 0, Yes = 6, No = 7, All = 8 };

class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void status(const QString& text) = 0;
    virtual void item(const QString& text) = 0;
    // Shows or hides the status label, the item label and the progress bar.
    virtual void setWorking(bool visible) = 0;
    virtual void progress(int position, int maximum) = 0;
    // Yes, No or All.
    virtual Answer ask(const QString& question) = 0;
    virtual void message(const QString& text) = 0;
};

// One statement of an item, as the "@" lines close them.
struct Statement {
    QStringList lines;  // the last one holds only the text before its "@"
    int number = 0;     // counted from 1 within the item
    QString firstLine;  // first line that is not blank, trimmed
    QString head;       // its first 50 characters, for messages
};
std::vector<Statement> splitStatements(const QStringList& lines);

// A comment line that makes a statement run only while an object is missing.
struct Directive {
    enum class Kind { Index, Procedure, Table, Column, Generator, Domain, Exception };
    Kind kind = Kind::Index;
    QString name;  // TABLE.COLUMN for a column
    int line = -1;  // index of the directive's line within the statement
};
std::optional<Directive> findDirective(const QStringList& lines);
bool objectExists(db::Connection& connection, const Directive& directive);

// Whether the statement may run; *directiveLine gets the index of its
// directive line, or -1.
bool PodeExecutar(db::Connection& connection, const QStringList& lines, int* directiveLine = nullptr);

// The rows a CREATE UNIQUE INDEX statement would refuse: one text a
// repeated key value, naming the table, the key and how many rows hold it
// (at most `limit` texts). Empty for any other statement, or when the
// table's rows agree with the key.
QStringList chavesRepetidas(db::Connection& connection, const QString& statement, QString* index = nullptr,
                            int limit = 20);

// The letters A-Z and a-z of the text, in order.
QString SomenteLetras(const QString& text);

// Plain text comparison by character code: the item runs when its version
// sorts strictly after the stored one.
bool runsAfter(const QString& itemVersion, const QString& storedVersion);

// Ends the run: a refused connection, an error answered No, a version that
// could not be recorded.
class FatalError : public std::runtime_error {
public:
    explicit FatalError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// What one database's run did.
struct DatabaseResult {
    QString storedVersion;    // as read at the start (empty: no row)
    QString recordedVersion;  // the last version recorded by this run (empty: none)
    int failedStatements = 0;
    // Unique keys not created because rows already repeat them (the rows
    // are named to the user and kept; a later run creates the key).
    int skippedKeys = 0;
    bool clean() const { return failedStatements == 0; }
};

class Updater {
public:
    Updater(Reporter& reporter, std::vector<ScriptItem> items, QString errorFile);

    // The database procedure over an open connection. Throws FatalError.
    DatabaseResult updateDatabase(db::Connection& connection);

    // Applies one item; recordVersion says that it ends its version group,
    // so that the version is recorded with the commit of its last statement.
    void ExecutaVersao(db::Connection& connection, const ScriptItem& item, bool recordVersion);

    const std::vector<ScriptItem>& items() const { return items_; }

    // The version of the last item: the version a clean run reaches.
    QString lastVersion() const;

private:
    void recordVersion(db::Connection& connection, const QString& version);
    void failed(db::Connection& connection, const ScriptItem& item, const Statement& statement,
                const QString& text, const QString& error);

    Reporter& reporter_;
    std::vector<ScriptItem> items_;
    QString errorFile_;
    bool askNoMore_ = false;  // answered All: later errors are only saved
    int failed_ = 0;           // failed statements of the current database
    int skipped_ = 0;          // unique keys left out for rows that repeat them
    QString recorded_;
    int position_ = 0;
    int maximum_ = 0;
};

// Ensures the version table and returns the stored version ("" when none).
QString ensureVersionTable(db::Connection& connection);

}  // namespace fiscal::schema
