#pragma once
// What the report benchmarks share: their command line (a size, the folder
// of the database, --keep), the benchmark's own database made by the schema
// scripts, the program's modules opened over it for one company, branch and
// period, and the messages the run showed.

#include "console_reporter.h"
#include "db/database.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "script_collection.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace fiscal::bench {

struct ReportArgs {
    int size = 0;  // the value of the size option
    QString folder;
    bool keep = false;
};

// Reads "[SIZEOPTION N] [--folder DIR] [--keep]" into args (which holds the
// default size); false on anything else.
inline bool parseReportArgs(const QStringList& line, const char* sizeOption, ReportArgs& args)
{
    for (int i = 0; i < line.size(); ++i) {
        bool ok = true;
        if (line[i] == QLatin1String("--keep")) args.keep = true;
        else if (i + 1 >= line.size()) return false;
        else if (line[i] == QLatin1String(sizeOption)) ok = (args.size = line[++i].toInt(&ok)) > 0 && ok;
        else if (line[i] == QLatin1String("--folder")) args.folder = line[++i];
        else ok = false;
        if (!ok) return false;
    }
    return true;
}

// A new database of the current schema as fileName in folder (an older file
// of that name is removed), the setup statements run on it and fill() given
// the open connection.
template <std::size_t N>
db::Coordinates makeSchemaDatabase(const QString& folder, const QString& fileName, const char* const (&setup)[N],
                                   const std::function<void(db::Connection&)>& fill)
{
    db::Coordinates where;
    where.database = QDir(folder).absoluteFilePath(fileName);
    QFile::remove(where.database);
    db::Connection::createDatabase(where, 8192, false);
    schema::ConsoleReporter reporter;
    const QString error = schema::createAndUpdate(where, reporter, schema::embeddedScripts(),
                                                  where.database + QStringLiteral(".error.sql"));
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    db::Connection c;
    c.open(where);
    for (const char* s : setup) c.execute(QString::fromUtf8(s));
    fill(c);
    c.close();
    return where;
}

struct Period {
    int company = 0;
    int branch = 0;
    int year = 0;
    int month = 0;
};

// The modules a report form runs on, connected to the benchmark's database,
// with the fiscal regime loaded and the messages kept instead of shown.
struct ReportSession {
    // reportsFolder: where the report templates are read (the control's own
    // when empty).
    ReportSession(const QString& folder, const db::Coordinates& where, const Period& period,
                  const QString& reportsFolder = QString())
        : control(folder), data(configured(control, period, reportsFolder)), fiscal(opened(data, where), control), presenter(messages)
    {
    }

    core::TsysControl control;
    core::TsysDataModules data;
    core::TsysDataModules_Fiscal fiscal;

private:
    // The regime is loaded before the messages are taken over.
    bool regimeLoaded_ = (fiscal.LoadCurrentRegime(), true);

public:
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter;

    // Writes the messages the run showed to stderr.
    void printMessages() const
    {
        for (const auto& shown : messages.shown())
            std::fprintf(stderr, "message: %s\n", shown.text.toUtf8().constData());
    }

private:
    // The data modules read the control when they are made, so the period is
    // set first.
    static core::TsysControl& configured(core::TsysControl& c, const Period& p, const QString& reportsFolder)
    {
        c.company = p.company;
        c.branch = p.branch;
        c.year = p.year;
        c.month = p.month;
        if (!reportsFolder.isEmpty()) c.reportsFolder = reportsFolder;
        return c;
    }

    static core::TsysDataModules& opened(core::TsysDataModules& d, const db::Coordinates& where)
    {
        d.TarvelServer().connection().open(where);
        return d;
    }
};

}  // namespace fiscal::bench
