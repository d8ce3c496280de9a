#include "settings/working_context.h"

#include "settings/sys_control.h"

namespace fiscal::core {

QDate WorkingContext::period() const
{
    if (year <= 0 || month < 1 || month > 12) return {};
    return QDate(year, month, 1);
}

WorkingContext CurrentChoice(const TsysControl& control)
{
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
