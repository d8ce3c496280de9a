/*
 * Keeps two row lists, companies_ and branches_, and a chosen row in each, and copies a confirmed
 * choice into the shared settings object. Start loads the companies and replays the remembered
 * choice through ChooseCompany and ChooseBranch, the same calls the dialog makes for a click.
 * Choosing a company reloads the branches and disables OK; only a valid branch enables it again.
 * The settings object is read during selection and written only by Accept and BranchCaption, so a
 * cancelled dialog leaves it as it was.
 */
#include "selection/company_selection.h"

#include "settings/sys_control.h"
#include "utils/sys_format.h"

namespace fiscal::core {

QString CompanyText(int company, const QString& name)
{
    // The number is padded with zeros to five digits, so 1 gives "00001" and a longer number is
    // kept whole. The name goes in last, so a "%1" inside a company name is not taken for a place
    // marker.
    return QStringLiteral("%1 - %2").arg(company, 5, 10, QLatin1Char('0')).arg(name);
}

QString BranchText(int branch, const QString& name)
{
    return QStringLiteral(" [ %1 - %2 ]").arg(branch, 5, 10, QLatin1Char('0')).arg(name);
}

QString PeriodCaption(int year, int month)
{
    // Full upper-casing, so that "março" becomes "MARÇO" like the other months.
    return QStringLiteral(" Período :") + (u' ' + LongMonthName(month) + QStringLiteral(" de ") + QString::number(year)).toUpper();
}

QStringList CompanySelection::YearCaptions()
{
    QStringList years;
    // Both ends are included, so row i stands for the year kFirstYear + i. Start and Accept
    // convert with the same offset, so a change of order or a gap here would store the wrong year.
    for (int y = kFirstYear; y <= kLastYear; ++y) years << QString::number(y);
    return years;
}

CompanySelection::CompanySelection(db::Connection& database, TsysControl& control, QDate today)
    : db_(database), control_(control), today_(today)
{
}

void CompanySelection::Start()
{
    companies_.clear();
    for (const db::Row& r : db_.selectProcedure(QStringLiteral("SP_LIST_EMP_ACESSO"),
                                                {{QStringLiteral("PID_USUARIO"), control_.user}}))
        companies_.push_back({r.value(QStringLiteral("ID_EMPRESA")).toInt(),
                              r.value(QStringLiteral("EM_NOMERAZAO")).toString().trimmed()});
    // Everything of an earlier run is dropped before the preselection, because Start returns early
    // when the remembered company is not in the list.
    companyIndex_ = -1;
    companyCode_.clear();
    companyName_.clear();
    clearBranch();
    branches_.clear();
    branchEnabled_ = false;
    okEnabled_ = false;

    // A month outside 1..12 (a first run) would become a working period of
    // month 0: the current month is offered instead.
    monthIndex = (control_.month >= 1 && control_.month <= 12) ? control_.month - 1 : today_.month() - 1;
    // Gives the row in YearCaptions, e.g. 2025 - 1980 = 45, or -1 outside the range. If the stored
    // year and today's year are both outside, yearIndex stays -1 and Accept leaves the stored year
    // alone.
    auto yearIndexOf = [](int year) { return (year >= kFirstYear && year <= kLastYear) ? year - kFirstYear : -1; };
    yearIndex = yearIndexOf(control_.year);
    if (yearIndex < 0) yearIndex = yearIndexOf(today_.year());

    const int company = CompanyIndexOf(control_.company);
    if (company < 0) return;
    // The company must come first: it loads the branches that BranchIndexOf searches. It does not
    // write to the settings, so control_.branch still holds the remembered branch on the next
    // line.
    ChooseCompany(company);
    const int branch = BranchIndexOf(control_.branch);
    if (branch >= 0) ChooseBranch(branch);
}

int CompanySelection::CompanyIndexOf(int id) const
{
    for (size_t i = 0; i < companies_.size(); ++i)
        if (companies_[i].id == id) return int(i);
    return -1;
}

int CompanySelection::BranchIndexOf(int id) const
{
    // Searches only the branches of the company chosen last, so the same id under another company
    // is not found.
    for (size_t i = 0; i < branches_.size(); ++i)
        if (branches_[i].id == id) return int(i);
    return -1;
}

void CompanySelection::clearBranch()
{
    // okEnabled_ is not touched here; callers must turn it off themselves, since Accept relies on
    // it meaning that a branch is chosen.
    branchIndex_ = -1;
    branchCode_.clear();
    branchName_.clear();
}

void CompanySelection::openBranches(int company)
{
    branches_.clear();
    for (const db::Row& r : db_.selectProcedure(
             QStringLiteral("SP_LIST_FILIAL_ACESSO"),
             {{QStringLiteral("PID_USUARIO"), control_.user}, {QStringLiteral("PID_EMPRESA"), company}}))
        branches_.push_back({r.value(QStringLiteral("ID_EMPRESA")).toInt(), r.value(QStringLiteral("ID_FILIAL")).toInt(),
                             r.value(QStringLiteral("FL_NOME")).toString().trimmed()});
}

void CompanySelection::ChooseCompany(int index)
{
    // The old branch belongs to the old company, so it is dropped and OK stays off until
    // ChooseBranch succeeds, even when the same company is picked again.
    okEnabled_ = false;
    clearBranch();
    if (index < 0 || index >= int(companies_.size())) {
        companyIndex_ = -1;
        companyCode_.clear();
        companyName_.clear();
        branches_.clear();
        branchEnabled_ = false;
        return;
    }
    companyIndex_ = index;
    companyCode_ = QString::number(companies_[size_t(index)].id);
    companyName_ = companies_[size_t(index)].name;
    openBranches(companies_[size_t(index)].id);
    branchEnabled_ = true;
}

void CompanySelection::ChooseBranch(int index)
{
    // A row outside the list, -1 included, counts as choosing nothing: it clears the previous
    // branch instead of keeping it.
    if (!branchEnabled_ || index < 0 || index >= int(branches_.size())) {
        clearBranch();
        okEnabled_ = false;
        return;
    }
    branchIndex_ = index;
    branchCode_ = QString::number(branches_[size_t(index)].id);
    branchName_ = branches_[size_t(index)].name;
    okEnabled_ = true;
}

QString CompanySelection::Accept()
{
    // Must stay ahead of the assignments below: past this point a company and a branch are chosen,
    // and the settings start to change.
    if (!okEnabled_) return {};
    const int company = companyCode_.toInt();
    const int branch = branchCode_.toInt();

    // The branch's identification in force today. Without it the fields
    // are emptied, so that another branch's tax number never stays behind.
    control_.branch = branch;
    control_.companyName = companyName_;
    control_.branchTaxNumber.clear();
    control_.branchStateRegistration.clear();
    control_.branchMunicipalRegistration.clear();
    // The procedure is asked by company and date, not by branch, so the chosen branch is picked
    // out of its rows in the loop. If no row matches, the company name from the list stays in the
    // settings.
    for (const db::Row& r : db_.selectProcedure(QStringLiteral("SP_LOCATE_FILIAL_DADOS"),
                                                {{QStringLiteral("PID_EMPRESA"), company},
                                                 {QStringLiteral("PEXERCICIO"), today_}})) {
        if (r.value(QStringLiteral("RID_FILIAL")).toInt() != branch) continue;
        control_.branch = r.value(QStringLiteral("RID_FILIAL")).toInt();
        control_.companyName = r.value(QStringLiteral("REM_NOMERAZAO")).toString().trimmed();
        control_.branchTaxNumber = r.value(QStringLiteral("RFL_CGC")).toString().trimmed();
        control_.branchStateRegistration = r.value(QStringLiteral("RFL_INSCRICAOESTADUAL")).toString().trimmed();
        control_.branchMunicipalRegistration = r.value(QStringLiteral("RFL_INSCRICAOMUNICIPAL")).toString().trimmed();
        break;
    }

    control_.company = company;
    // Row 45 is stored as 1980 + 45 = 2025. An index of -1 fails the check and keeps the year
    // already in the settings; the month below works the same way, with row 0 stored as 1.
    if (yearIndex >= 0 && yearIndex <= kLastYear - kFirstYear) control_.year = kFirstYear + yearIndex;
    if (monthIndex >= 0 && monthIndex < 12) control_.month = monthIndex + 1;
    // Uses the name shown in the list, which can differ from the one the branch row has just put
    // into control_.companyName.
    return CompanyText(company, companyName_);
}

QString CompanySelection::BranchCaption()
{
    // An empty code does not convert, so without a branch the id becomes 0 and the text starts
    // with " [ 00000 - ". The settings are changed even though the call looks like a plain getter,
    // so it belongs after a confirmed choice.
    bool ok = false;
    const int branch = branchCode_.toInt(&ok);
    control_.branch = ok ? branch : 0;
    control_.company = companyCode_.toInt();
    return BranchText(control_.branch, branchName_);
}

}  // namespace fiscal::core
