#pragma once
// The updater's whole run over an installation: its settings, its database
// aliases (single database or the hosted set of client databases), the
// engine for each database, and the closing messages.

#include "updater.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace fiscal::schema {

// Database coordinates by name, from ZoltuFiscal/aliases.ini.
struct Alias {
    QString name;
    QString serverName;  // path, or host:path
    QString userName;
};

struct UpdaterSettings {
    bool hosted = false;   // MultiAliasWeb=1
    QString password;      // the database user's password; never shown
    std::vector<Alias> aliases;  // in alphabetical order of their names
};

// The folder that holds Fiscal/, Dll/ and ZoltuFiscal/: the parent of the
// working directory.
QString installationRoot();
// <root>/Zoltu<module>/<module>.ini
QString settingsFile(const QString& root, const QString& module);
QString aliasesFile(const QString& root, const QString& module);

// Where the updater keeps the database password: key DatabasePassword of
// the module section of its settings file (the key the desktop program
// writes), encrypted with the
// installation's key file beside it (a value written by hand in the clear
// is taken as it is); db::kDefaultDatabasePassword applies while the key is
// missing.
inline constexpr const char* kPasswordSection = "Fiscal";
inline constexpr const char* kPasswordKey = "DatabasePassword";

// Throws FatalError when the settings file is missing or unreadable.
UpdaterSettings readSettings(const QString& root, const QString& module);

struct RunResult {
    bool ok = false;          // no fatal error and no failed statement
    bool fatal = false;
    QStringList updated;      // aliases whose run ended (hosted mode)
    int failedStatements = 0;
    QString message;          // the fatal error's text
};

class UpdateRun {
public:
    UpdateRun(Reporter& reporter, std::vector<ScriptItem> items, QString errorFile, QString root,
              QString module = QStringLiteral("Fiscal"));
    RunResult AtualizaBancos();

private:
    void updateAlias(Updater& updater, const Alias& alias, const QString& password, RunResult& result);

    Reporter& reporter_;
    std::vector<ScriptItem> items_;
    QString errorFile_;
    QString root_;
    QString module_;
};

}  // namespace fiscal::schema
