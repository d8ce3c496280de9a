#pragma once
// The company, branch and period selection dialog: thin widgets over
// CompanySelection. SelectCompanyDialog runs it modally.

#include "dialogs/form_dialog.h"
#include "selection/company_selection.h"

#include <functional>

class QComboBox;
class QPushButton;

namespace fiscal::core {

class TsysDlgSelecaoEmpresa : public FormDialog {
public:
    TsysDlgSelecaoEmpresa(db::Connection& database, TsysControl& control, QWidget* parent = nullptr,
                          QDate today = QDate::currentDate());

    CompanySelection& selection() { return selection_; }

    QComboBox* editEmp() const { return editEmp_; }
    QComboBox* cboNomeEmpresa() const { return cboNomeEmpresa_; }
    QComboBox* editFilial() const { return editFilial_; }
    QComboBox* cboNomeFilial() const { return cboNomeFilial_; }
    QComboBox* cboMes() const { return cboMes_; }
    QComboBox* cboAno() const { return cboAno_; }
    QPushButton* okButton() const { return ok_; }

    // The company text once OK was pressed, empty otherwise.
    const QString& companyText() const { return result_; }

private:
    void refresh();
    void onOk();

    CompanySelection selection_;
    QComboBox* editEmp_;
    QComboBox* cboNomeEmpresa_;
    QComboBox* editFilial_;
    QComboBox* cboNomeFilial_;
    QComboBox* cboMes_;
    QComboBox* cboAno_;
    QPushButton* ok_;
    QString result_;
    bool updating_ = false;
};

// Runs the dialog over the logged user's companies: the company text
// ("00001 - EMPRESA X") on OK, empty when cancelled. The settings object
// holds the choice afterwards; branchText receives " [ 00003 - LOJA ]".
// runModal replaces the modal loop (tests); by default exec().
QString SelectCompanyDialog(QWidget* owner, db::Connection& database, TsysControl& control,
                            QString* branchText = nullptr,
                            const std::function<int(TsysDlgSelecaoEmpresa&)>& runModal = {});

}  // namespace fiscal::core
