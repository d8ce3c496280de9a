#pragma once
// A whole DMED run with no window: the ISS tax checked, the year's payers
// read, every line composed before the file is touched, and the file
// taking the old one's place only when whole. The dialog's rules and the
// tests drive it alike.

#include "dmed/dmed_composer.h"
#include "dmed/dmed_loader.h"

#include <QString>

namespace fiscal::db {
class Connection;
}

namespace fiscal::dmed {

enum class DmedOutcome { Written, NoPayers };

// A year without payers writes nothing. DmedError, DeclarationFileError or
// a database error stop the run with the target untouched.
DmedOutcome writeDmed(db::Connection& db, const DmedScope& scope, const DmedChoices& choices, const QString& target);

}  // namespace fiscal::dmed
