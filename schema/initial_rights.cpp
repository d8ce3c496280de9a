/*
 * Holds the fixed list of access numbers and writes one ACESSO row per number for a given user or
 * group, in a single transaction committed after the last row.
 */
#include "initial_rights.h"

namespace fiscal::schema {

const std::vector<int>& allAccessNumbers()
{
    static const std::vector<int> numbers{
        13, 40, 60, 80, 100, 110, 120, 130, 135, 136, 140, 150, 160, 170, 180, 185, 190, 195, 196, 200, 210,
        220, 240, 260, 280, 300, 310, 341, 910, 915, 4000, 4010, 4020, 4030, 4040, 4050, 4060, 4070, 4080, 4090, 4100, 4110,
        4120, 4130, 4140, 4150, 4151, 4152, 4153, 4154, 4155, 4160, 4161, 4162, 4163, 4164, 4183, 4190, 5010,
        6001, 6002, 6003, 6004, 6005, 6006, 6007, 6008, 6009, 6010, 6011, 6012, 6013, 6014, 6015, 6016, 6017,
        6020, 6021, 6022, 6023, 6024, 6025, 6026, 6027, 6028, 6029, 6030, 6031, 6032,
    };
    return numbers;
}

void GrantAllRights(db::Connection& connection, int userOrGroupId)
{
    db::Transaction tx(connection);
    tx.start();
    // A row is matched on ID_USUARIO and ID_ACESSO, so a second run overwrites the existing row
    // with five 'S' values instead of adding another; rights narrowed since then are widened
    // again.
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

}  // namespace fiscal::schema
