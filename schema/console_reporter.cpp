/*
 * Runs the updater without a window. The reporter prints to the standard streams and answers for
 * the user, while createAndUpdate opens the database, updates it, grants the formulas their
 * reading and turns exceptions into the returned text.
 */
#include "console_reporter.h"

#include "formula_reader.h"

#include <QFileInfo>
#include <cstdio>

namespace fiscal::schema {

void ConsoleReporter::status(const QString& text)
{
    if (verbose_) std::fprintf(stdout, "%s\n", text.toUtf8().constData());
}

Answer ConsoleReporter::ask(const QString& question)
{
    std::fprintf(stderr, "%s\n", question.toUtf8().constData());
    return Answer::No;
}

void ConsoleReporter::message(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

QString createAndUpdate(const db::Coordinates& where, Reporter& reporter, const std::vector<ScriptItem>& items,
                        const QString& errorFile, bool* created)
{
    // Set before anything can throw, so the caller reads a defined value on every return. It stays
    // true when the file was made but the update then failed.
    if (created) *created = false;
    try {
        if (!QFileInfo::exists(where.database)) {
            db::Connection::createDatabase(where);
            if (created) *created = true;
        }
        db::Connection connection;
        connection.open(where);
        Updater updater(reporter, items, errorFile);
        const DatabaseResult result = updater.updateDatabase(connection);
        // Comes before the result is examined, so the grants are made even when some statements
        // failed.
        grantFormulaReading(connection);
        connection.close();
        if (!result.clean()) return QStringLiteral("%1 comando(s) falharam").arg(result.failedStatements);
        return {};
    } catch (const FatalError& e) {
        return e.message();
    } catch (const db::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}

}  // namespace fiscal::schema
