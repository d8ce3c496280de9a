#pragma once
// The working context of a window: the company, branch and month the user
// chose, and the logged user, with their names. The main window makes one
// from its choice whenever a form opens; the form keeps it for its whole
// life and hands it to its table, searches and generated SQL, so two forms
// of one process may work on two companies and a choice made later never
// changes what an open form reads or writes.

#include <QDate>
#include <QString>

namespace fiscal::core {

class TsysControl;

// The company and branch the company and branch conditions of the
// generated SQL use.
struct CompanyBranch {
    int company = 0;
    int branch = 0;
    bool operator==(const CompanyBranch&) const = default;
};

struct WorkingContext {
    int company = 0;         // "Empresa"
    int branch = 0;          // "Estabelecimento"
    int year = 0;
    int month = 0;
    int user = 0;            // ID_USUARIO, 0 before the login
    QString companyName;
    QString branchTaxNumber; // CNPJ of the branch
    QString userLogin;

    CompanyBranch companyBranch() const { return {company, branch}; }
    // The first (or last) day of the working month; invalid while no month
    // was chosen.
    QDate periodDay(bool last = false) const;
    bool operator==(const WorkingContext&) const = default;
};

// The choice the settings object holds now (what the company selection
// and the login left in it).
WorkingContext CurrentChoice(const TsysControl& control);

}  // namespace fiscal::core
