#pragma once
// The connection data that every program of an installation reads from a
// module's settings file alike: the stored database password and the rule
// that turns a server and a database path into coordinates. They sit here,
// below the desktop core, so that the importer and the generators read them
// the same way as the desktop program without depending on it.

#include "db/database.h"

#include <QString>

namespace fiscal {
class IniFile;
}

namespace fiscal::db {

// The key of the database password in a module's section; its value is
// encrypted with the installation's key file beside the settings file.
inline constexpr const char* kDatabasePasswordKey = "DatabasePassword";

// The database user of the assessment's formulas: it may only read the
// tables and views that formulas need (the schema grants them). The
// embedded engine checks its privileges without a password.
inline constexpr const char* kFormulaReaderUser = "FORMULA_LEITURA";

// The password of the formulas' user on a server (the embedded engine needs
// none), kept as the database password is.
inline constexpr const char* kFormulaPasswordKey = "FormulaPassword";

// The database password of a section as the programs read it: the default
// password while the key is missing, a value typed in the clear as it is, an
// encrypted one opened with the key file beside fileName. An encrypted value
// that does not open throws Error with unreadablePasswordText, which names
// the key, never a value. Another key of the same kind may be named.
QString storedDatabasePassword(const IniFile& ini, const QString& section, const QString& fileName,
                               const QString& defaultPassword = QLatin1String(kDefaultDatabasePassword),
                               const QString& key = QLatin1String(kDatabasePasswordKey));

// A database given by a server and a path on it. The server "localhost" (or
// none) with a plain path opens the file in this process; a path that names
// its own host ("host:path") keeps it; any other server is reached over the
// network as "server:path". An empty user is the administrator.
Coordinates serverCoordinates(const QString& server, const QString& database, const QString& userName,
                              const QString& password);

}  // namespace fiscal::db
