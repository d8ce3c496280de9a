#pragma once
// Which company, branch and working month the user works on. The rules of
// the selection dialog live here, apart from its widgets: the companies and
// branches the logged user may browse, the paired code and name boxes, the
// period lists, and what a confirmed choice stores in the settings object.

#include "db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace fiscal::core {

class TsysControl;

// "00001 - EMPRESA X".
QString CompanyText(int company, const QString& name);
// " [ 00003 - LOJA ]".
QString BranchText(int branch, const QString& name);
// " Período : MARÇO DE 2025": the working month as the main window's
// period label shows it.
QString PeriodCaption(int year, int month);

struct SelectableCompany {
    int id = 0;
    QString name;
};
struct SelectableBranch {
    int company = 0;
    int id = 0;
    QString name;
};

class CompanySelection {
public:
    static constexpr int kFirstYear = 1980;
    static constexpr int kLastYear = 2030;
    // "1980" .. "2030".
    static QStringList YearCaptions();

    // today: the date branch data is read at and the current year.
    CompanySelection(db::Connection& database, TsysControl& control, QDate today = QDate::currentDate());

    // Reads the companies and preselects the remembered company, branch
    // and period (the state the dialog opens with).
    void Start();

    const std::vector<SelectableCompany>& companies() const { return companies_; }
    const std::vector<SelectableBranch>& branches() const { return branches_; }

    // Closing up either company box on a row (-1: none) or either branch box.
    void ChooseCompany(int index);
    void ChooseBranch(int index);
    // The row of a code, or -1.
    int CompanyIndexOf(int id) const;
    int BranchIndexOf(int id) const;

    // What the boxes show.
    QString companyCode() const { return companyCode_; }
    QString companyName() const { return companyName_; }
    QString branchCode() const { return branchCode_; }
    QString branchName() const { return branchName_; }
    int companyIndex() const { return companyIndex_; }
    int branchIndex() const { return branchIndex_; }
    bool branchBoxesEnabled() const { return branchEnabled_; }
    bool okEnabled() const { return okEnabled_; }

    // Period boxes: the month's index (0 = Janeiro) and the year's index in
    // YearCaptions; -1 when nothing is selected.
    int monthIndex = -1;
    int yearIndex = -1;

    // OK: stores company, branch, year, month and the branch's data in
    // force today into the settings object; the company text. Empty (and
    // nothing stored) while OK is disabled.
    QString Accept();

    // The branch text of the choice shown; stores the branch id shown (0
    // when not a number) and the company id shown as the settings'.
    QString BranchCaption();

private:
    void openBranches(int company);
    void clearBranch();

    db::Connection& db_;
    TsysControl& control_;
    QDate today_;
    std::vector<SelectableCompany> companies_;
    std::vector<SelectableBranch> branches_;
    int companyIndex_ = -1;
    int branchIndex_ = -1;
    QString companyCode_, companyName_, branchCode_, branchName_;
    bool branchEnabled_ = false;
    bool okEnabled_ = false;
};

}  // namespace fiscal::core
