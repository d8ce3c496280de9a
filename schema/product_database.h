#pragma once
// Databases of other products (the Brovik stand-in, the payroll stand-in)
// made from script items of the updater's form and run by the updater's
// own statement runner, without recording a version: such a database keeps
// no version of ours.

#include "updater.h"

#include <QString>
#include <vector>

namespace fiscal::schema {

// Creates the database when its file is missing (embedded paths only) and
// runs every item on it, in order. Returns the error's text, or an empty
// text on success; a failed statement stops the run (unless the reporter
// answers to go on) and its text names the item's file, the statement's
// number and head, and the engine's message. A file made by this call is
// removed again when the run fails.
QString createProductDatabase(const db::Coordinates& where, Reporter& reporter, const std::vector<ScriptItem>& items,
                              const QString& errorFile, bool* created = nullptr);

}  // namespace fiscal::schema
