#pragma once
// The rights a new installation starts with. The supervisor group must be
// able to reach every command, the users form among them, or nobody could
// ever grant a right to anyone.

#include "db/database.h"

#include <vector>

namespace fiscal::schema {

// Every access number the desktop program checks (its commands, its
// window's utilities and its security menus' own), each once, ascending.
// The desktop's command table carries the same numbers; its tests hold the
// two lists equal.
const std::vector<int>& allAccessNumbers();

// Every right (partial, browse, insert, edit, delete) on every access number
// for the user or group, in one transaction of its own.
void GrantAllRights(db::Connection& connection, int userOrGroupId);

}  // namespace fiscal::schema
