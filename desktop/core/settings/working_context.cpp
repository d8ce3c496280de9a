/*
 * Copies the user's current choice out of the settings object and works out the first or last day
 * of its month.
 */
#include "settings/working_context.h"

#include "settings/sys_control.h"
#include "utils/sys_utils.h"

namespace fiscal::core {

QDate WorkingContext::periodDay(bool last) const
{
    return last ? LastDayOfPeriod(year, month) : FirstDayOfPeriod(year, month);
}

WorkingContext CurrentChoice(const TsysControl& control)
{
    // Copied field by field: a field added to WorkingContext keeps its default until it is
    // assigned here.
    WorkingContext c;
    c.company = control.company;
    c.branch = control.branch;
    c.year = control.year;
    c.month = control.month;
    c.user = control.user;
    c.companyName = control.companyName;
    c.branchTaxNumber = control.branchTaxNumber;
    c.userLogin = control.currentLogin;
    return c;
}

}  // namespace fiscal::core
