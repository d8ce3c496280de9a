#pragma once
// Where Ursik's fiscal database is: the copy of the desktop program's
// settings beside the program, the installation's aliases and its stored
// password, read as the desktop program reads them.

#include "db/database.h"
#include "ursik_gerador.h"

#include <QString>

namespace fiscal::destda {

// The database text of the host rule: "localhost" exactly, or a blank host,
// gives the path alone; any other host (the same word in capitals included)
// gives "host:path".
QString BancoDoHost(const QString& hostName, const QString& hostPath);

// Where the program's database is, read from "Fiscal.ini" in the program's
// folder as name=value lines. An empty "HostPath" (a fresh installation's
// copy, before the desktop program filled it) takes the database of the
// alias that "ServerName" names in the installation's aliases file, as the
// desktop program does. The user is SYSDBA with the installation's stored
// password. A missing settings file, an unreadable password or no database
// throw, with a message that never holds the password.
db::Coordinates CoordenadasUrsik(const QString& pastaPrograma);

}  // namespace fiscal::destda
