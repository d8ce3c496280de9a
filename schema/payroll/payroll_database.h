#pragma once
// The stand-in payroll database: the payroll product's database as far as
// the payroll-events screen reads and writes it, made from script items of
// the updater's form and run by the updater's statement runner. Used by the
// tests and by the test host's manual runs; a real installation uses the
// payroll product's own database.

#include "updater.h"

#include <QString>
#include <vector>

namespace fiscal::schema {

// The items of schema/payroll/manifest.txt, in its order; made at build time.
std::vector<ScriptItem> payrollScripts();

// Creates the database when its file is missing (embedded paths only) and
// runs every item on it; nothing is recorded in it. Returns the error's
// text (naming the item and the statement that failed), or an empty text.
QString createPayrollDatabase(const db::Coordinates& where, Reporter& reporter, const QString& errorFile,
                              bool* created = nullptr);

}  // namespace fiscal::schema
