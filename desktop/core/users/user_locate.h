#pragma once
// The users form's search: the locate statement over USUARIO without the
// reserved template login, unless that login is the one searching.

#include "forms/locate_page.h"

namespace fiscal::core {

SqlStatement BuildUserLocateStatement(const QStringList& selectFields, const std::optional<QStringList>& orderFields,
                                      const LocateCriteria& criteria, const QString& currentLogin,
                                      const QString& templateLogin);

}  // namespace fiscal::core
