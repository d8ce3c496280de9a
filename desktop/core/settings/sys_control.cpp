/*
 * Loads the program's settings from an ini file into public fields and writes them back when the
 * object is destroyed. LoadSettings picks the file, ReadSettings checks that it can be written,
 * then fills and corrects the fields, and WriteSettings stores them under the root folder,
 * whichever file was read. Two flags guard the write-back: loaded_ stops it until a load has
 * succeeded, and passwordReadable_ keeps a stored password that could not be opened from being
 * overwritten. Every path and the ini section derive from systemName, so changing that field
 * redirects both reading and writing.
 */
#include "settings/sys_control.h"

#include "db/stored_password.h"
#include "ssl/secret_box.h"
#include "utils/message_presenter.h"
#include "utils/sys_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>

namespace fiscal::core {

namespace {

QString correctedSeparator(const QString& value, const QString& system, const QString& fallback)
{
    // Only a comma or a point is accepted, first from the file, then from the system. With ";" in
    // the file and "." in the system the result is "."; if the system uses a space for grouping,
    // the fallback is taken.
    if (value == QLatin1String(",") || value == QLatin1String(".")) return value;
    if (system == QLatin1String(",") || system == QLatin1String(".")) return system;
    return fallback;
}

QString withTrailingSlash(const QString& folder)
{
    // An empty folder stays empty; adding a slash would turn a missing setting into the root of
    // the file system.
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\')) return folder;
    return folder + u'/';
}

// An identical copy, replacing an older one. A file above the settings
// files' cap is not copied (the reading refuses it and says why).
void copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly) || source.size() > kMaxSettingsBytes) return;
    // Asking for one byte more than the cap reveals a file that has grown since its size was
    // checked.
    const QByteArray bytes = source.read(kMaxSettingsBytes + 1);
    if (bytes.size() > kMaxSettingsBytes) return;
    // QSaveFile replaces the target only on commit, so programs reading the copy never see it half
    // written. A failure at any step is silent and leaves the older copy in place.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) return;
    target.write(bytes);
    target.commit();
}

}  // namespace

TsysControl::TsysControl(QString workingDirectory, QString executableFolder)
{
    if (workingDirectory.isEmpty()) workingDirectory = QDir::currentPath();
    // Without an application object Qt cannot tell the executable's folder; the working folder
    // then takes its place below.
    if (executableFolder.isEmpty() && QCoreApplication::instance())
        executableFolder = QCoreApplication::applicationDirPath();
    // Made absolute once, here, so a later change of the process's current folder does not move
    // the settings paths. cleanPath also removes a trailing slash, which rootFolder depends on.
    workingDirectory_ = QDir::cleanPath(QDir(workingDirectory).absolutePath());
    executableFolder_ = executableFolder.isEmpty() ? workingDirectory_ : QDir::cleanPath(executableFolder);
}

TsysControl::~TsysControl()
{
    if (!loaded_) return;
    try {
        // An exception leaving a destructor would end the program, so whatever the writing throws
        // is swallowed here.
        WriteSettings();
    } catch (...) {
    }
}

QString TsysControl::rootFolder() const
{
    // For a path, absolutePath() gives the folder that contains it: "/srv/Fiscal" gives "/srv",
    // returned as "/srv/". With a slash at the end of the working folder it would give the folder
    // itself.
    return withTrailingSlash(QFileInfo(workingDirectory_).absolutePath());
}

QString TsysControl::settingsFilePath() const
{
    // With the root "/srv/" and the system name "Fiscal" this is "/srv/ZoltuFiscal/Fiscal.ini".
    return rootFolder() + QStringLiteral("Zoltu") + systemName + u'/' + systemName + QStringLiteral(".ini");
}

QString TsysControl::workingCopyPath() const
{
    return workingDirectory_ + u'/' + systemName + QStringLiteral(".ini");
}

QString TsysControl::fallbackFilePath() const
{
    return executableFolder_ + u'/' + systemName + QStringLiteral(".ini");
}

QString TsysControl::aliasesFilePath() const
{
    return rootFolder() + QStringLiteral("Zoltu") + systemName + QStringLiteral("/aliases.ini");
}

void TsysControl::LoadSettings()
{
    const QString rootFile = settingsFilePath();
    if (QFileInfo(rootFile).isFile()) {
        // The copy is made before the reading, so the working folder receives it even if
        // ReadSettings then throws over the password. Its own failure does not stop the load.
        copyFile(rootFile, workingCopyPath());
        ReadSettings(rootFile);
    } else {
        ReadSettings(fallbackFilePath());
    }
    // Set last: if the first load throws, the flag stays false and the destructor does not write
    // half-filled fields over the stored settings.
    loaded_ = true;
}

void TsysControl::CheckWriteAccess(const QString& fileName)
{
    QFile file(fileName);
    // Append mode tests the right to write without truncating what the file holds.
    if (file.open(QIODevice::Append)) {
        file.close();
        return;
    }
    const QString quote = QStringLiteral("\"");
    const QString message = QStringLiteral("\r\r") + QStringLiteral("Permissão de escrita insuficiente para o usuário ") +
                            quote + WindowsUserName().left(128) + quote + QStringLiteral(" no arquivo ") + quote +
                            fileName + quote + QStringLiteral("\r") + QStringLiteral("I/O erro: ") + file.errorString();
    // Shown here as well as thrown, so code that catches the exception need not show the message
    // again.
    ShowErrorMessage(message);
    throw SettingsAccessError(message);
}

QString TsysControl::StoredDatabasePassword(const IniFile& ini, const QString& section, const QString& fileName)
{
    try {
        return db::storedDatabasePassword(ini, section, fileName);
    } catch (const db::Error& e) {
        // Turned into the settings error type so that callers handle an unwritable file and an
        // unreadable password alike. Being static, this method shows nothing and changes no state;
        // readPassword adds both.
        throw SettingsAccessError(e.message());
    }
}

QString TsysControl::readPassword(const IniFile& ini, const QString& fileName)
{
    // Reset on each attempt, so a successful read after a failed one lets WriteSettings store the
    // password again.
    passwordReadable_ = true;
    try {
        return StoredDatabasePassword(ini, systemName, fileName);
    } catch (const SettingsAccessError& e) {
        passwordReadable_ = false;
        ShowErrorMessage(e.message());
        throw;
    }
}

void TsysControl::ReadSettings(const QString& fileName)
{
    // Comes before the reading because it throws when the file cannot be written. A missing file
    // is created empty here, and the reads below then yield their defaults.
    CheckWriteAccess(fileName);
    const IniFile ini(fileName);
    const QString& s = systemName;
    auto text = [&](const char* key, const QString& def = {}) { return ini.readString(s, QLatin1String(key), def); };
    auto number = [&](const char* key, int def = 0) { return ini.readInteger(s, QLatin1String(key), def); };
    auto flag = [&](const char* key, bool def) { return ini.readBool(s, QLatin1String(key), def); };

    loginServerName = text("LoginServerName");
    // Read ahead of nearly all other fields: if it throws, only loginServerName has been replaced
    // so far.
    databasePassword = readPassword(ini, fileName);
    serverName = text("ServerName", systemName);
    logName = text("LogName", QStringLiteral("ZoltuRozudova"));
    // The field's current value is the default, so a missing key keeps the separator set before;
    // the correction further down settles an empty or odd one.
    decimalSeparator = text("DecimalSeparator", decimalSeparator);
    thousandSeparator = text("ThousandSeparator", thousandSeparator);
    station = number("Station");
    lastLogin = text("Login");
    company = number("Empresa");
    branch = number("Estabelecimento");
    year = number("Ano");
    month = number("Mes");
    securityFolder = text("Security");
    shell = text("Shell");
    pluginFolder = text("Plugins");
    errorLog = text("ErrorLog");
    wallpaper = text("WindowWallpaper");
    secondWallpaper = text("TarvelPaper");
    databaseKind = number("SGDB");
    // The slash is added on reading because WriteSettings stores the folder without one.
    reportsFolder = withTrailingSlash(text("Reports"));
    multiAlias = flag("MultiAlias", false);
    hostedMode = flag("MultiAliasWeb", false);
    magneticFolder = text("DiretorioMagneticos");
    backupReminder = flag("AlertaBackup", true);
    updateReminder = flag("AlertaAtualizacao", true);
    hostName = text("HostName");
    hostPath = text("HostPath");
    // Set by hand where a shared server needs another wait; never written back.
    lockTimeoutSeconds = std::clamp(number("EsperaBloqueio", 5), 0, 60);

    const QLocale system = QLocale::system();
    // Runs after the reads, since it corrects what they returned. Decimal and thousand separators
    // are corrected independently of each other.
    decimalSeparator = correctedSeparator(decimalSeparator, system.decimalPoint(), QStringLiteral(","));
    thousandSeparator = correctedSeparator(thousandSeparator, system.groupSeparator(), QStringLiteral("."));
    const QDate today = QDate::currentDate();
    // Only a year of 0, as from a missing key, is replaced; other values pass unchanged. The month
    // is checked against its full range, so 0 and 13 both become the current month.
    if (year == 0) year = today.year();
    if (month < 1 || month > 12) month = today.month();
}

void TsysControl::WriteSettings()
{
    const QString path = settingsFilePath();
    // The existing file is opened first and then changed key by key, so keys not named below keep
    // their stored values. If it cannot be read, nothing is written.
    IniFile ini(path);
    if (!ini.isReadable()) return;
    const QString& s = systemName;
    auto text = [&](const char* key, const QString& value) { ini.writeString(s, QLatin1String(key), value); };
    auto number = [&](const char* key, int value) { ini.writeInteger(s, QLatin1String(key), value); };
    auto flag = [&](const char* key, bool value) { ini.writeBool(s, QLatin1String(key), value); };

    text("LoginServerName", loginServerName);
    // After a failed decryption databasePassword does not hold the stored password, so writing it
    // would destroy the encrypted value still in the file.
    if (passwordReadable_) {
        try {
            // The key file is located from the folder of the settings file being written, which is
            // where a later read of that file will look for it.
            const QString keyFile = ssl::secretKeyPath(QFileInfo(path).absolutePath());
            text(kPasswordKey, ssl::encryptSecret(databasePassword, keyFile));
        } catch (const ssl::Error&) {
            // Without the key the stored value stays as it was: never the clear text.
        }
    }
    text("ServerName", serverName);
    text("LogName", logName);
    text("DecimalSeparator", decimalSeparator);
    text("ThousandSeparator", thousandSeparator);
    number("Station", station);
    text("Login", lastLogin);
    number("Empresa", company);
    number("Estabelecimento", branch);
    number("Ano", year);
    number("Mes", month);
    text("Security", securityFolder);
    text("Shell", shell);
    text("Plugins", pluginFolder);
    text("ErrorLog", errorLog);
    text("WindowWallpaper", wallpaper);
    text("TarvelPaper", secondWallpaper);
    number("SGDB", databaseKind);
    // A client's reports folder of the hosted mode is not kept.
    reportsFolder = rootFolder() + QStringLiteral("Zoltu") + systemName + QStringLiteral("/Reports");
    // The field itself has just been replaced too, so after a write-back it lacks its trailing
    // slash until the next read: "/srv/ZoltuFiscal/Reports" is read back as
    // "/srv/ZoltuFiscal/Reports/".
    text("Reports", reportsFolder);
    text("ServerName", serverName);
    text("LogName", logName);
    flag("MultiAlias", multiAlias);
    flag("MultiAliasWeb", hostedMode);
    text("DiretorioMagneticos", magneticFolder);
    flag("AlertaBackup", backupReminder);
    flag("AlertaAtualizacao", updateReminder);
    text("HostName", hostName);
    text("HostPath", hostPath);
    ini.save();
}

QDate TsysControl::FirstDayOfPeriod() const
{
    // Year 2025 and month 3 give 1 March 2025. Before any load both fields are 0, and QDate then
    // returns an invalid date.
    return QDate(year, month, 1);
}

namespace {
void fillProperties(NameValueLines& lines, const db::Row& row)
{
    // Cleared first so that no property of the previous user or company remains when the new row
    // has other columns.
    lines.clear();
    for (int i = 0; i < row.size(); ++i) lines.append(row.names().at(i), row.at(i).toString());
}
}  // namespace

void TsysControl::SetUserProperties(const db::Row& row)
{
    // The values are copied as text at this moment; a later change in the database shows only
    // after another call with a new row.
    fillProperties(userProperties, row);
}

void TsysControl::SetCompanyProperties(const db::Row& row)
{
    fillProperties(companyProperties, row);
}

}  // namespace fiscal::core
