#include "db/stored_password.h"

#include "ini/ini_file.h"
#include "ssl/secret_box.h"

#include <QDir>
#include <QFileInfo>

namespace fiscal::db {

namespace {

bool isLocalServer(const QString& server)
{
    const QString s = server.trimmed();
    return s.isEmpty() || s.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString storedDatabasePassword(const IniFile& ini, const QString& section, const QString& fileName,
                               const QString& defaultPassword, const QString& key)
{
    if (!ini.valueExists(section, key)) return defaultPassword;
    const QString stored = ini.readString(section, key);
    // A value typed by hand in the clear is taken as it is.
    if (!ssl::isEncryptedSecret(stored)) return stored;
    try {
        return ssl::decryptSecret(stored, ssl::secretKeyPath(QFileInfo(fileName).absolutePath()));
    } catch (const ssl::Error& e) {
        // Connecting with the built-in password instead would hide the fault
        // and try a password the installation never chose.
        throw Error(unreadablePasswordText(QDir::toNativeSeparators(fileName), section, key, e.message()));
    }
}

Coordinates serverCoordinates(const QString& server, const QString& database, const QString& userName,
                              const QString& password)
{
    Coordinates where;
    if (isLocalServer(server) || namesItsHost(database))
        where.database = database;
    else
        where.database = server.trimmed() + u':' + database;
    if (!userName.isEmpty()) where.user = userName;
    where.password = password;
    return where;
}

}  // namespace fiscal::db
