#pragma once
// The user's text of a refusal by the referential rules of the database
// (the four ERWIN_ exceptions of the tI_, tU_ and tD_ triggers): what is
// missing, or what still depends on the row, named in Portuguese from the
// exception and the tables, instead of the engine's own report.

#include <QString>

namespace fiscal::db {
class Error;
}

namespace fiscal::core {

// The Portuguese name of a table of the schema, with its article ("a
// configuração contábil do código fiscal na empresa"); an unknown table
// gives "o registro de <TABLE>".
QString tableDescription(const QString& table);

// The message for an engine error raised by a referential rule, or by a
// column that must be filled left empty; empty when the error is neither.
QString referentialMessage(const db::Error& error);

}  // namespace fiscal::core
