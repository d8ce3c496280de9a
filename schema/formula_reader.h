#pragma once
// The database user through which the assessment's formulas read: SELECT on
// the tables and views of the books, nothing on the users, their rights and
// the audit trail, on the settings that hold secrets (the EFD-Reinf
// certificate's password, the DME's password), on the sequences or on
// any procedure. A formula's own SQL thus cannot rewind a key sequence or
// read a password hash, whatever text it sends.

#include "db/database.h"

#include <QStringList>

namespace fiscal::schema {

// What formulas never read.
QStringList tablesClosedToFormulas();

// Grants SELECT on every other table and view of the database to
// db::kFormulaReaderUser (again after each update, so that new tables are
// readable too), in a transaction of its own, and takes back SELECT on a
// closed table granted before it was closed. Throws db::Error.
void grantFormulaReading(db::Connection& connection);

}  // namespace fiscal::schema
