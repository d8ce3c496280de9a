/*
 * Runs a list of script items, in order, on another product's database and hands any failure back
 * as text instead of an exception. The items go through an Updater that talks to the caller's
 * reporter by way of a wrapper; the wrapper passes each call on and notes which statement a
 * question was about. That number can then be looked up in the item's lines to quote the
 * statement. A database file made by a run that fails is deleted.
 */
#include "product_database.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace fiscal::schema {

namespace {

// Passes everything on and keeps the number of the statement that the last
// question names ("... no comando:  [3] ..."), for the error's text.
class NamingReporter : public Reporter {
public:
    explicit NamingReporter(Reporter& inner) : inner_(inner) {}
    void status(const QString& text) override { inner_.status(text); }
    void item(const QString& text) override { inner_.item(text); }
    void setWorking(bool visible) override { inner_.setWorking(visible); }
    void progress(int position, int maximum) override { inner_.progress(position, maximum); }
    Answer ask(const QString& question) override
    {
        // The first bracketed number wins, so "[3]" gives 3. A question without one resets the
        // number to 0, so a number from an earlier question is not kept.
        static const QRegularExpression number(QStringLiteral("\\[(\\d+)\\]"));
        const QRegularExpressionMatch m = number.match(question);
        statement_ = m.hasMatch() ? m.captured(1).toInt() : 0;
        return inner_.ask(question);
    }
    void message(const QString& text) override { inner_.message(text); }

    int statement() const { return statement_; }

private:
    Reporter& inner_;
    int statement_ = 0;
};

// The statement's number and its first line that is neither a directive nor a
// comment.
QString statementText(const ScriptItem& item, int number)
{
    // Numbers count from 1, so 3 reads statements[2]. With 0, or a number past the end, the text
    // is empty and the caller adds no statement to its message.
    const std::vector<Statement> statements = splitStatements(item.lines);
    if (number < 1 || number > int(statements.size())) return {};
    for (const QString& line : statements[size_t(number - 1)].lines) {
        const QString text = line.trimmed();
        // The SQL is put in by the last arg call, so a "%1" inside it is not taken for a
        // placeholder.
        if (!text.isEmpty() && !text.startsWith(QStringLiteral("/*#")) && !text.startsWith(QStringLiteral("--")))
            return QStringLiteral("comando [%1] %2").arg(number).arg(text.left(80));
    }
    // Reached when the statement holds nothing but blank lines, directives and comments.
    return QStringLiteral("comando [%1]").arg(number);
}

}  // namespace

QString createProductDatabase(const db::Coordinates& where, Reporter& reporter, const std::vector<ScriptItem>& items,
                              const QString& errorFile, bool* created)
{
    // Cleared first, so that each failing return leaves it false; it becomes true only at the end
    // of a successful run.
    if (created) *created = false;
    bool made = false;
    NamingReporter naming(reporter);
    const ScriptItem* running = nullptr;
    const auto failedWith = [&](const QString& error) {
        if (made) QFile::remove(where.database);
        if (!running) return error;
        QString text = QStringLiteral("Erro no item ") + (running->source.isEmpty() ? running->name : running->source);
        const QString statement = statementText(*running, naming.statement());
        if (!statement.isEmpty()) text += QStringLiteral(", ") + statement;
        return text + QStringLiteral(": ") + error;
    };
    try {
        if (!QFileInfo::exists(where.database)) {
            db::Connection::createDatabase(where);
            // Set only once creation has succeeded: a file that was already there is never deleted
            // by the error paths.
            made = true;
        }
        db::Connection connection;
        connection.open(where);
        Updater updater(naming, items, errorFile);
        for (const ScriptItem& item : updater.items()) {
            running = &item;
            updater.ExecutaVersao(connection, item, false);
        }
        connection.commitIfActive();
        connection.close();
    } catch (const FatalError& e) {
        return failedWith(e.message());
    } catch (const db::Error& e) {
        return failedWith(e.message());
    } catch (const std::exception& e) {
        // Other exceptions bypass failedWith, so the removal is repeated here and the text names
        // no item.
        if (made) QFile::remove(where.database);
        return QString::fromLocal8Bit(e.what());
    }
    if (created) *created = made;
    return {};
}

}  // namespace fiscal::schema
