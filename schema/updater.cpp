/*
 * Brings one database up to the newest script version. updateDatabase reads the stored version,
 * keeps the items that sort after it and hands them in order to ExecutaVersao, which splits an
 * item at its "@" marks, lets PodeExecutar drop statements whose object already exists, runs the
 * rest and commits. A failing statement goes through failed(), which saves its text and may ask
 * whether to go on. The counter failed_ ties the steps together: once it is above zero, no further
 * version is recorded for that database, though later items still run. Items must arrive sorted by
 * version, oldest first.
 */
#include "updater.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace fiscal::schema {

namespace {

// Serves the existence check only. The SQL texts below spell the table name out themselves, so a
// rename has to touch them as well.
const QString kVersionTable = QStringLiteral("KVNVERSIONDB");

struct DirectiveTag {
    const char* tag;
    Directive::Kind kind;
};
// Index and procedure come first: a line is tested for them in this order.
const DirectiveTag kTags[] = {
    {"#EXIST_INDICE:", Directive::Kind::Index},       {"#EXIST_PROCEDURE:", Directive::Kind::Procedure},
    {"#EXIST_TABLE:", Directive::Kind::Table},        {"#EXIST_COLUMN:", Directive::Kind::Column},
    {"#EXIST_GENERATOR:", Directive::Kind::Generator}, {"#EXIST_DOMAIN:", Directive::Kind::Domain},
    {"#EXIST_EXCEPTION:", Directive::Kind::Exception},
};

// Takes the QString that the two known error types carry. FatalError::what() holds UTF-8, which
// the local 8-bit decoding of the last line could garble, so that line is left to other
// exceptions.
QString errorText(const std::exception& e)
{
    if (auto* dbError = dynamic_cast<const db::Error*>(&e)) return dbError->message();
    if (auto* fatal = dynamic_cast<const FatalError*>(&e)) return fatal->message();
    return QString::fromLocal8Bit(e.what());
}

// A rollback that fails is swallowed because callers are already handling an earlier error, and
// that one is what the user has to see.
void rollbackQuietly(db::Connection& connection)
{
    try {
        connection.rollbackIfActive();
    } catch (const std::exception&) {
    }
}

// Work that ran cleanly is kept; failing to keep it ends the run.
void commitPending(db::Connection& connection)
{
    try {
        connection.commitIfActive();
    } catch (const std::exception& e) {
        rollbackQuietly(connection);
        throw FatalError(errorText(e));
    }
}

// INSERT, UPDATE (also UPDATE OR INSERT), DELETE and MERGE change rows only.
bool changesRowsOnly(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text.at(i).isSpace()) {
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && text.at(j).isLetter()) ++j;
    const QString word = text.mid(i, j - i).toUpper();
    return word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE") ||
           word == QLatin1String("MERGE");
}

}  // namespace

std::vector<Statement> splitStatements(const QStringList& lines)
{
    std::vector<Statement> statements;
    Statement current;
    int counter = 0;
    for (const QString& line : lines) {
        // The first "@" closes the statement wherever it stands in the line, and what follows it
        // on that line is dropped. The lines "A", "B @ C", "D @" give statement 1 with "A" and "B
        // ", and statement 2 with "D ".
        const qsizetype at = line.indexOf(QLatin1Char('@'));
        const QString part = at < 0 ? line : line.left(at);
        if (current.firstLine.isEmpty() && !part.trimmed().isEmpty()) {
            current.firstLine = part.trimmed();
            current.head = current.firstLine.left(50);
        }
        current.lines << part;
        if (at >= 0) {
            current.number = ++counter;
            statements.push_back(std::move(current));
            current = Statement{};
        }
    }
    // Text after the last closing line is never executed.
    return statements;
}

// Returns the first line that holds a tag, matched with exact case; later directives of the same
// statement have no effect.
std::optional<Directive> findDirective(const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        for (const DirectiveTag& t : kTags) {
            if (!line.contains(QLatin1String(t.tag))) continue;
            // The name ends the comment that holds it: "/*#EXIST_INDICE: NAME*/".
            QString name = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
            name.chop(2);
            return Directive{t.kind, name.trimmed(), i};
        }
    }
    return std::nullopt;
}

bool objectExists(db::Connection& connection, const Directive& directive)
{
    using Kind = Directive::Kind;
    switch (directive.kind) {
    case Kind::Index: return connection.indexExists(directive.name);
    case Kind::Procedure: return connection.procedureExists(directive.name);
    case Kind::Table: return connection.tableExists(directive.name);
    case Kind::Generator: return connection.generatorExists(directive.name);
    case Kind::Domain: return connection.domainExists(directive.name);
    case Kind::Exception: return connection.exceptionExists(directive.name);
    case Kind::Column: {
        // A column is looked up by table and name, split at the first dot. Without a dot there is
        // no table to ask about, and the run ends rather than guess whether the statement applies.
        const qsizetype dot = directive.name.indexOf(QLatin1Char('.'));
        if (dot < 0) throw FatalError(QStringLiteral("Diretiva #EXIST_COLUMN sem tabela: ") + directive.name);
        return connection.columnExists(directive.name.left(dot).trimmed(), directive.name.mid(dot + 1).trimmed());
    }
    }
    return false;
}

bool PodeExecutar(db::Connection& connection, const QStringList& lines, int* directiveLine)
{
    const auto directive = findDirective(lines);
    // Set before the database is asked, so the caller gets the index whatever the lookup answers.
    if (directiveLine) *directiveLine = directive ? directive->line : -1;
    return !directive || !objectExists(connection, *directive);
}

QString SomenteLetras(const QString& text)
{
    QString letters;
    // Compares with the ASCII ranges instead of isLetter(), which would also accept accented
    // letters: "Ação 1" gives "Ao".
    for (QChar c : text)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            letters += c;
    return letters;
}

// Parses the CREATE UNIQUE INDEX text into index, table, optional COMPUTED BY and key, then groups
// the table's rows by that key and keeps the groups with more than one row. A statement the
// pattern does not match, or a table that does not exist yet, gives an empty list, and the
// statement goes on to the database as usual. *index is filled as soon as the pattern matches,
// even if no repeated key is found.
QStringList chavesRepetidas(db::Connection& connection, const QString& statement, QString* index, int limit)
{
    // The script's own text names the table and the key; nothing typed
    // reaches this SQL.
    static const QRegularExpression unique(
        QStringLiteral(R"(^\s*CREATE\s+UNIQUE\s+(?:ASC\w*\s+|DESC\w*\s+)?INDEX\s+(\w+)\s+ON\s+(\w+)\s*)"
                       R"((COMPUTED\s+BY\s*)?\((.*)\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Comment lines before the statement are not part of it.
    QStringList lines;
    for (const QString& line : statement.split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--"))) lines << line;
    const QRegularExpressionMatch m = unique.match(lines.join(QLatin1Char('\n')));
    if (!m.hasMatch()) return {};
    const QString table = m.captured(2).toUpper();
    if (index) *index = m.captured(1).toUpper();
    if (!connection.tableExists(table)) return {};
    const bool computed = !m.captured(3).isEmpty();
    const QString key = m.captured(4).trimmed();
    QString sql;
    // The expression is computed in an inner query so that it can be grouped by the name K. Rows
    // where it is NULL are left out, since a Firebird unique index accepts several NULL keys.
    if (computed) {
        sql = QStringLiteral("SELECT FIRST %1 K, COUNT(*) FROM (SELECT (%2) AS K FROM %3) WHERE K IS NOT NULL"
                             " GROUP BY K HAVING COUNT(*) > 1 ORDER BY K")
                  .arg(limit)
                  .arg(key, table);
    } else {
        // Keeps the first word of each key entry, giving a list that serves SELECT, GROUP BY and
        // ORDER BY alike: "EMP, NUM" is read as the columns EMP and NUM.
        QStringList columns;
        for (const QString& c : key.split(QLatin1Char(','))) columns << c.trimmed().split(QLatin1Char(' ')).first();
        const QString list = columns.join(QStringLiteral(", "));
        sql = QStringLiteral("SELECT FIRST %1 %2, COUNT(*) FROM %3 GROUP BY %2 HAVING COUNT(*) > 1 ORDER BY %2")
                  .arg(limit)
                  .arg(list, table);
    }
    QStringList found;
    for (const db::Row& r : connection.selectAll(sql)) {
        QStringList values;
        // The last column is the count and the ones before it form the key, hence the bound i + 1:
        // a row (1, 55, 3) of table NOTAS becomes "NOTAS: 3 linhas com a chave 1/55".
        for (int i = 0; i + 1 < r.size(); ++i) values << r.at(i).toString().trimmed();
        found << QStringLiteral("%1: %2 linhas com a chave %3")
                     .arg(table, r.at(r.size() - 1).toString(), values.join(QLatin1Char('/')));
    }
    return found;
}

bool runsAfter(const QString& itemVersion, const QString& storedVersion)
{
    // Characters are compared, not numbers: "2.10" does not run after "2.9" but does after "2.09",
    // so versions need parts of equal width. An empty stored version sorts before any other, so a
    // new database gets every item.
    return QString::compare(itemVersion, storedVersion, Qt::CaseSensitive) > 0;
}

QString ensureVersionTable(db::Connection& connection)
{
    if (!connection.tableExists(kVersionTable)) {
        // Ends any transaction the lookup left active, so that the commit below covers the CREATE
        // TABLE alone. That commit has to come before the SELECT, because Firebird makes a new
        // table usable only once it is committed.
        connection.rollbackIfActive();
        connection.executeRaw(QStringLiteral(
            "CREATE TABLE KVNVERSIONDB (VERSAO VARCHAR(15) NOT NULL, DATA_UPDATE DATE NOT NULL)"));
        connection.commitIfActive();
    }
    const db::Row row = connection.selectOne(QStringLiteral("SELECT VERSAO FROM KVNVERSIONDB"));
    return row.isEmpty() ? QString() : row.at(0).toString().trimmed();
}

Updater::Updater(Reporter& reporter, std::vector<ScriptItem> items, QString errorFile)
    : reporter_(reporter), items_(std::move(items)), errorFile_(std::move(errorFile))
{
}

QString Updater::lastVersion() const
{
    return items_.empty() ? QString() : items_.back().version;
}

DatabaseResult Updater::updateDatabase(db::Connection& connection)
{
    // A failure in an earlier database of the run says nothing about this one.
    failed_ = 0;
    skipped_ = 0;
    recorded_.clear();

    DatabaseResult result;
    try {
        result.storedVersion = ensureVersionTable(connection);
    } catch (const db::Error& e) {
        throw FatalError(e.message());
    }

    // The first version creates the schema from empty; an older database
    // would get it on top of its own tables and be marked current.
    if (!items_.empty() && !result.storedVersion.isEmpty() && runsAfter(items_.front().version, result.storedVersion))
        throw FatalError(QStringLiteral("O banco de dados está na versão ") + result.storedVersion +
                         QStringLiteral("; versões anteriores a ") + items_.front().version +
                         QStringLiteral(" não podem ser atualizadas por este programa."));

    // Holds pointers into items_, which must not change while they are in use. With items 1.0,
    // 1.1, 1.1, 1.2 and 1.0 stored, three are pending; the first 1.1 is not the last of its group,
    // the second is and records the version. Grouping compares neighbours only, so equal versions
    // must stand together.
    std::vector<const ScriptItem*> pending;
    for (const ScriptItem& item : items_)
        if (runsAfter(item.version, result.storedVersion)) pending.push_back(&item);
    position_ = 0;
    maximum_ = static_cast<int>(pending.size());
    reporter_.progress(position_, maximum_);

    for (size_t i = 0; i < pending.size(); ++i) {
        // Items of one version form a group; its version is recorded after
        // the last one, so that a stopped run retries the whole group.
        const bool lastOfGroup = i + 1 == pending.size() || pending[i + 1]->version != pending[i]->version;
        ExecutaVersao(connection, *pending[i], lastOfGroup);
    }
    connection.commitIfActive();
    reporter_.item(QString());

    result.recordedVersion = recorded_;
    result.failedStatements = failed_;
    result.skippedKeys = skipped_;
    return result;
}

void Updater::ExecutaVersao(db::Connection& connection, const ScriptItem& item, bool lastOfGroup)
{
    reporter_.status(QStringLiteral("Aguarde... Atualizando Versão ") + item.version);

    const std::vector<Statement> statements = splitStatements(item.lines);
    bool versionDone = false;
    for (size_t s = 0; s < statements.size(); ++s) {
        const Statement& statement = statements[s];
        reporter_.item(statement.firstLine);

        int directiveLine = -1;
        QStringList lines = statement.lines;
        try {
            if (!PodeExecutar(connection, lines, &directiveLine)) continue;
        } catch (const db::Error& e) {
            throw FatalError(e.message());
        }
        // The index refers to this same list, so the line is removed before the join. A statement
        // that held nothing but its directive is then blank and is passed over.
        if (directiveLine >= 0) lines.removeAt(directiveLine);
        const QString text = lines.join(QLatin1Char('\n'));
        if (text.trimmed().isEmpty()) continue;

        // Firebird applies DDL at commit, so a metadata statement runs alone
        // in its transaction and is committed at once. Row statements share
        // one transaction up to the next metadata statement or the item's
        // end: a failing one is undone alone by the engine, so the outcome
        // is that of a commit after every statement, with far fewer commits.
        const bool rowsOnly = changesRowsOnly(text);
        // A unique key that rows already break would fail and ask whether to
        // go on; the rows are the user's to look at, so they are named, kept
        // as they are, and the key waits for a later run.
        if (!rowsOnly) {
            QStringList repetidas;
            QString indice;
            try {
                repetidas = chavesRepetidas(connection, text, &indice);
            } catch (const db::Error& e) {
                throw FatalError(e.message());
            }
            if (!repetidas.isEmpty()) {
                ++skipped_;
                reporter_.message(QStringLiteral("A chave única %1 não foi criada: há registros repetidos, que foram "
                                                 "mantidos como estão.\n%2\nExclua os lançamentos repetidos e execute "
                                                 "a atualização de novo para criar a chave.")
                                      .arg(indice, repetidas.join(QLatin1Char('\n'))));
                continue;
            }
        }
        try {
            // Earlier row changes are committed first; otherwise the rollback after a failing
            // metadata statement would take them along.
            if (!rowsOnly) commitPending(connection);
            connection.startTransactionIfNone();
            connection.executeRaw(text);
        } catch (const FatalError&) {
            // FatalError is a std::exception too, so without this clause a failed commitPending
            // would be counted as a failed statement and put to the user instead of ending the
            // run.
            throw;
        } catch (const std::exception& e) {
            const QString error = errorText(e);
            // The rows that earlier statements left in the shared transaction are committed before
            // failed() is called, because a No answer there throws and leaves this method.
            if (rowsOnly)
                commitPending(connection);
            else
                rollbackQuietly(connection);
            failed(connection, item, statement, text, error);
            continue;
        }
        const bool last = s + 1 == statements.size();
        // The version is written in the transaction of the group's last statement, so both are
        // kept or lost together. failed_ counts for the whole database, so an error in an earlier
        // group also blocks this.
        if (last && lastOfGroup && failed_ == 0) {
            recordVersion(connection, item.version);
            versionDone = true;
        }
        if (rowsOnly && !versionDone) continue;
        try {
            connection.commitIfActive();
        } catch (const std::exception& e) {
            // With the version in the same transaction, a failed commit leaves the group
            // unrecorded and ends the run. Otherwise only a metadata statement gets here, and
            // Firebird may refuse it as late as the commit, so it is handled like a failed
            // execution.
            if (versionDone) throw FatalError(errorText(e));
            rollbackQuietly(connection);
            failed(connection, item, statement, text, errorText(e));
        }
    }
    // Reached when the group's last statement was skipped by its directive, was blank, or the item
    // has no statements: the loop then never got to record the version.
    if (lastOfGroup && !versionDone && failed_ == 0) {
        connection.startTransactionIfNone();
        recordVersion(connection, item.version);
    }
    commitPending(connection);
    reporter_.progress(++position_, maximum_);
}

void Updater::recordVersion(db::Connection& connection, const QString& version)
{
    try {
        const db::Params values{{QStringLiteral("VERSAO"), version}, {QStringLiteral("DATA_UPDATE"), QDate::currentDate()}};
        // The table is kept at one row: the first version inserts it and later ones update it,
        // which is why the UPDATE needs no WHERE. The caller commits.
        const db::Row count = connection.selectOne(QStringLiteral("SELECT COUNT(*) FROM KVNVERSIONDB"));
        if (count.isEmpty() || count.at(0).toInt64() == 0)
            connection.execute(QStringLiteral("INSERT INTO KVNVERSIONDB (VERSAO, DATA_UPDATE) VALUES (:VERSAO, :DATA_UPDATE)"),
                               values);
        else
            connection.execute(QStringLiteral("UPDATE KVNVERSIONDB SET VERSAO = :VERSAO, DATA_UPDATE = :DATA_UPDATE"),
                               values);
        recorded_ = version;
    } catch (const std::exception& e) {
        try {
            connection.rollbackIfActive();
        } catch (const std::exception&) {
        }
        throw FatalError(errorText(e));
    }
}

void Updater::failed(db::Connection& connection, const ScriptItem& item, const Statement& statement,
                     const QString& text, const QString& error)
{
    ++failed_;
    if (!errorFile_.isEmpty()) {
        // Each failure replaces the file, so it holds the latest failed statement, without its
        // directive line. A file that cannot be opened is ignored, and the run goes on to the
        // question.
        QSaveFile file(errorFile_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.toUtf8());
            file.write("\n");
            file.commit();
        }
    }
    // updateDatabase does not reset this flag, so an answer of All also holds for the databases
    // that follow under the same Updater.
    if (askNoMore_) return;
    const QString question = QStringLiteral("Erro em script ") + item.version + QStringLiteral(" no comando: ") +
                             QStringLiteral(" [") + QString::number(statement.number) + QStringLiteral("] ") +
                             statement.head + QStringLiteral("\n\n") + error + QStringLiteral("\n\n\n") +
                             QStringLiteral("Continua executando a atualização?");
    const Answer answer = reporter_.ask(question);
    if (answer == Answer::All) askNoMore_ = true;
    // Called from inside a catch block of ExecutaVersao, so this exception is not caught by its
    // neighbouring handlers and leaves updateDatabase as well.
    if (answer == Answer::No) throw FatalError(error);
}

}  // namespace fiscal::schema
