#pragma once
// The first supervisor of a new installation. The seed rows hold the
// supervisor without a usable password; the installation stores the hash of
// the password chosen when it is created.

#include "db/database.h"

#include <QString>

namespace fiscal::schema {

inline constexpr int kFirstSupervisorId = 2;       // user row of the seed
inline constexpr int kSupervisorGroupId = 1;       // its group
inline constexpr char kFirstSupervisorLogin[] = "SUPERVISOR";

// Stores the hash of the password (never the password) for the seeded
// supervisor and marks (US_FORCEPASS 'S') that it must be changed at the
// first login; the user is unlocked and US_LASTPASS is set. Runs in the
// connection's transaction when one is active, else in its own. Throws
// fiscal::db::Error when the password is empty or the supervisor's row is
// missing.
void setFirstSupervisorPassword(fiscal::db::Connection& connection, const QString& password);

}  // namespace fiscal::schema
