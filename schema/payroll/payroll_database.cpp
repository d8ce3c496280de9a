/*
 * Creates the payroll database by handing the payroll scripts to createProductDatabase, with the
 * caller's other arguments passed through unchanged.
 */
#include "payroll_database.h"

#include "product_database.h"

namespace fiscal::schema {

QString createPayrollDatabase(const db::Coordinates& where, Reporter& reporter, const QString& errorFile,
                              bool* created)
{
    return createProductDatabase(where, reporter, payrollScripts(), errorFile, created);
}

}  // namespace fiscal::schema
