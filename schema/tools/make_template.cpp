// Build tool: makes the test template, an embedded database brought from
// empty to the current schema by the engine itself; with --brovik, the
// stand-in Brovik database made from its items by the same runner; with
// --payroll, the stand-in payroll database likewise.
// usage: schema-template [--brovik | --payroll] <output.fdb>
#include "brovik_database.h"
#include "console_reporter.h"
#include "payroll_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

using namespace fiscal::schema;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool brovik = argc == 3 && QByteArray(argv[1]) == "--brovik";
    const bool payroll = argc == 3 && QByteArray(argv[1]) == "--payroll";
    if (argc != 2 && !brovik && !payroll) {
        std::fprintf(stderr, "usage: schema-template [--brovik | --payroll] <output.fdb>\n");
        return 2;
    }
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    QDir().mkpath(QFileInfo(output).absolutePath());
    // Built beside the target and moved into place, so that a failed run
    // never leaves a half-made template for the tests to copy.
    const QString work = output + QStringLiteral(".building");
    QFile::remove(work);

    fiscal::db::Coordinates where;
    where.database = work;
    try {
        // A template is copied, never kept: no need to wait for the disk at
        // every one of the collection's commits.
        fiscal::db::Connection::createDatabase(where, 8192, false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "schema-template: %s\n", e.what());
        return 1;
    }
    ConsoleReporter reporter;
    const QString errorFile = output + QStringLiteral(".error.sql");
    const QString error = brovik    ? createBrovikDatabase(where, reporter, errorFile)
                          : payroll ? createPayrollDatabase(where, reporter, errorFile)
                                    : createAndUpdate(where, reporter, embeddedScripts(), errorFile);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "schema-template: %s\n", error.toUtf8().constData());
        QFile::remove(work);
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(work, output)) {
        std::fprintf(stderr, "schema-template: cannot write %s\n", output.toUtf8().constData());
        return 1;
    }
    QFile::remove(output + QStringLiteral(".error.sql"));
    return 0;
}
