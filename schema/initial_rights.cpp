#include "initial_rights.h"

#include "command_table.h"

#include <algorithm>

namespace fiscal::core {

std::vector<int> allAccessNumbers()
{
    std::vector<int> numbers;
    for (const CommandEntry& c : fiscalCommandTable())
        if (c.accessNumber > 0) numbers.push_back(c.accessNumber);
    for (const UtilityEntry& u : utilityEntries())
        if (u.accessNumber > 0) numbers.push_back(u.accessNumber);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

void GrantAllRights(db::Connection& connection, int userOrGroupId)
{
    db::Transaction tx(connection);
    tx.start();
    db::Query q(tx, QStringLiteral("update or insert into ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, "
                                   "AC_INSERT, AC_EDIT, AC_DELETE) values (:U, :A, 'S', 'S', 'S', 'S', 'S') "
                                   "matching (ID_USUARIO, ID_ACESSO)"));
    for (int number : allAccessNumbers()) {
        q.bind(QStringLiteral("U"), userOrGroupId).bind(QStringLiteral("A"), number);
        q.execute();
    }
    q.close();
    tx.commit();
}

}  // namespace fiscal::core
