#pragma once
// The desktop program's settings and run state: what "Fiscal.ini" holds, the
// logged user, the chosen company, branch and working period, and the
// folders the forms use. One instance lives for the whole run; freeing it
// writes the settings back. Other programs of the installation read the
// same file (and Ursik its copy in the working folder), so key names and
// value spellings are an interface.

#include "db/database.h"
#include "db/stored_password.h"
#include "ini/ini_file.h"

#include <QDate>
#include <QString>
#include <stdexcept>

namespace fiscal::core {

// The settings file cannot be written, or the database password it holds
// cannot be read: the message was shown, the program must end before any
// window exists and before any connection is tried.
class SettingsAccessError : public std::runtime_error {
public:
    explicit SettingsAccessError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class TsysControl {
public:
    // The key of the database password in the system's section; its value
    // is encrypted with the installation's key file beside the settings.
    // While the key is missing, db::kDefaultDatabasePassword applies.
    static constexpr const char* kPasswordKey = db::kDatabasePasswordKey;
    // The database password of a settings file as this program reads it:
    // the default while the key is missing, a clear value as it is, an
    // encrypted one opened with the key file beside the file. An unreadable
    // one throws SettingsAccessError, which names the key, never a value.
    // The generators that read the installation's settings use it too.
    static QString StoredDatabasePassword(const IniFile& ini, const QString& section, const QString& fileName);

    // workingDirectory: the program's working folder (<root>/Fiscal);
    // executableFolder: where the fallback settings file is looked for.
    // Empty arguments take the process's current folder and the folder of
    // the running executable.
    explicit TsysControl(QString workingDirectory = {}, QString executableFolder = {});
    // Writes the settings back once they were loaded; errors are ignored.
    ~TsysControl();
    TsysControl(const TsysControl&) = delete;
    TsysControl& operator=(const TsysControl&) = delete;

    // Paths. The root is the parent of the working folder, with a trailing "/".
    QString rootFolder() const;
    QString settingsFilePath() const;   // root + "Zoltu" + system + "/" + system + ".ini"
    QString workingCopyPath() const;    // working folder + "/" + system + ".ini"
    QString fallbackFilePath() const;   // executable folder + "/" + system + ".ini"
    QString aliasesFilePath() const;    // root + "Zoltu" + system + "/aliases.ini"
    const QString& workingDirectory() const { return workingDirectory_; }

    // Copies the file under the root into the working folder and reads it,
    // or reads the fallback beside the executable when there is none.
    // Throws SettingsAccessError (after showing its message), also when the
    // stored database password cannot be decrypted: the built-in default is
    // never tried in its place.
    void LoadSettings();
    void ReadSettings(const QString& fileName);
    // Why the settings file last read gave only defaults (empty, not text,
    // unreadable), naming it; empty when it was usable or missing.
    const QString& settingsProblem() const { return settingsProblem_; }
    // Writes every key to the file under the root; failures are silent.
    void WriteSettings();
    // Opens the file for appending (creating it empty when missing). On
    // failure shows the message and throws SettingsAccessError.
    void CheckWriteAccess(const QString& fileName);

    QDate FirstDayOfPeriod() const;
    // One "column=value" line per field of the row, in column order.
    void SetUserProperties(const db::Row& row);
    void SetCompanyProperties(const db::Row& row);

    bool isLoaded() const { return loaded_; }
    // A run that never came up writes nothing back.
    void discardWriteBack() { loaded_ = false; }
    // False when the stored password could not be opened (another key
    // file, damaged text): the load failed and the stored value is left
    // alone at write-back.
    bool passwordReadable() const { return passwordReadable_; }

    // Run state and settings. Texts are kept whole (no 254-character cut).
    quintptr mainWindowHandle = 0;
    int branch = 0;                 // "Estabelecimento"
    QString companyName;
    QString branchTaxNumber;        // CNPJ, 14 digits
    QString branchStateRegistration;
    QString branchMunicipalRegistration;
    int company = 0;                // "Empresa"
    int year = 0;                   // "Ano"
    int month = 0;                  // "Mes"
    QString reportsFolder;          // "Reports"
    QString serverName;             // "ServerName"
    QString logName;                // "LogName"
    QString currentLogin;
    QString loginServerName;        // "LoginServerName"
    QString databasePassword;       // never written in the clear
    QString errorLog;               // "ErrorLog"
    int station = 0;                // "Station"
    int user = 0;                   // ID_USUARIO of the logged user, 0 before the login
    int userGroup = 0;
    QString securityFolder;         // "Security"
    QString shell;                  // "Shell"
    QString pluginFolder;           // "Plugins"
    QString lastLogin;              // "Login"
    QString version;
    QString wallpaper;              // "WindowWallpaper"
    QString secondWallpaper;        // "TarvelPaper"
    QString systemName = QStringLiteral("Fiscal");
    QString productLabel;
    int databaseKind = 0;           // "SGDB"
    NameValueLines userProperties;
    NameValueLines companyProperties;
    QString decimalSeparator;       // "DecimalSeparator": "," or "."
    QString thousandSeparator;      // "ThousandSeparator": "," or "."
    bool multiAlias = false;        // "MultiAlias"
    bool backupReminder = false;    // "AlertaBackup"
    QString hostName;               // "HostName"
    QString hostPath;               // "HostPath"
    bool updateReminder = false;    // "AlertaAtualizacao"
    bool hostedMode = false;        // "MultiAliasWeb"
    // "EsperaBloqueio": seconds a save waits for a row another user's save
    // holds before its round fails (0: fails at once); the settings file's
    // default is 5.
    int lockTimeoutSeconds = 0;
    QString magneticFolder;         // "DiretorioMagneticos"
    QString clientCode;             // hosted mode only
    QString clientDatabase;

private:
    QString readPassword(const IniFile& ini, const QString& fileName);

    QString workingDirectory_;
    QString executableFolder_;
    bool loaded_ = false;
    QString settingsProblem_;
    bool passwordReadable_ = true;
};

}  // namespace fiscal::core
