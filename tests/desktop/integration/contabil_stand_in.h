#pragma once
// The databases of the accounting integration's tests: the stand-in
// accounting database (tests/data/desktop/integration/contabil_stand_in.sql)
// with the chart of company 7, and the seeded fiscal database with the
// purchases of March 2026 (compras_fiscal.sql).

#include "db/database.h"

namespace fiscal::test {

// The accounting company of contabil_seed.sql.
inline constexpr int kAccountingCompany = 7;

db::Coordinates accountingDatabase();
// seededFiscalDatabase() with the purchases.
db::Coordinates purchasesDatabase();
// The purchases run on a seeded fiscal database.
db::Coordinates withPurchases(const db::Coordinates& where);

}  // namespace fiscal::test
