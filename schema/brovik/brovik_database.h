#pragma once
// The stand-in Brovik database: the other product's database as far as this
// system reads and writes it, made from script items of the updater's form
// and run by the updater's statement runner. Used by the tests and by the
// demonstration installation; a real installation uses the other product's
// own database.

#include "updater.h"

#include <QString>
#include <vector>

namespace fiscal::schema {

// The items of schema/brovik/manifest.txt, in its order; made at build time.
std::vector<ScriptItem> brovikScripts();

// Creates the database when its file is missing (embedded paths only) and
// runs every item on it; nothing is recorded in it, no version table is
// made. Returns the error's text, or an empty text on success.
QString createBrovikDatabase(const db::Coordinates& where, Reporter& reporter, const QString& errorFile,
                             bool* created = nullptr);

// <root>/Dados/BROVIK.FDB, the demonstration database.
QString brovikDemoDatabase(const QString& root);

// The demonstration layout: the database above (an existing one is kept as
// it is), ZoltuAutomacao/Automacao.ini whose section [Automacao] points at
// it (kept when it exists), and the alias Automacao in
// ZoltuFiscal/aliases.ini (added when the file has none; the rest of the
// file is kept). Returns the error's text, or empty.
QString createBrovikDemo(const QString& root, Reporter& reporter, const QString& errorFile);

}  // namespace fiscal::schema
