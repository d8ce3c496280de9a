#pragma once
// The IBGE municipality table (IBGE: ID_MUNICIPIO the 7-digit code, ID_UF the
// 2-digit state code, MUNICIPIO the name in capitals without accents), which
// the version scripts do not create: the import program gives it to a
// database that lacks it, through the script IBGE_SQL made at build time
// from the repository's copy of the published table.

#include "db/database.h"

#include <QString>

namespace fiscal::trindle {

// The text of the script IBGE_SQL: the table, its index on (ID_UF,
// ID_MUNICIPIO) and one INSERT per municipality, with "COMMIT WORK;" after
// every 500.
const QString& IBGE_SQL();

// Whether the table is there, from the database's metadata. A connection
// that fails throws db::Error: a failure is never taken for a missing table.
bool tabelaIbgeExiste(db::Connection& connection);

// Runs a script of statements that end with ";" at the end of a line
// ("--" lines are comments) in the connection's transaction, started when
// none is active; "COMMIT WORK;" commits what came before and goes on in a
// new one, and the end commits. A failing statement rolls back what was not
// committed and throws its error.
void executarScript(db::Connection& connection, const QString& script);

// Creates and fills the table, only when the metadata says it is missing;
// true when it was created. A script that fails drops the half-filled table
// and throws db::Error with the engine's message.
// (The script is IBGE_SQL unless a test gives another.)
bool criarTabelaIbge(db::Connection& connection, const QString& script = IBGE_SQL());

}  // namespace fiscal::trindle
