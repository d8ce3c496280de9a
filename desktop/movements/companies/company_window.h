#pragma once
// The window of the companies form: the company's names, the grid of its
// branches with the actions on them and the editors of the branch shown.
// The rules live in CompanyForm; this only binds and forwards.

#include "companies/company_form.h"

#include "forms/dlg_default.h"

#include <map>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace fiscal::movements {

class TDlgCadEmpresa : public core::TDlgDefault {
    Q_OBJECT
public:
    TDlgCadEmpresa(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                   QWidget* parent = nullptr);

    CompanyForm& form() const { return static_cast<CompanyForm&>(logic()); }

    QLineEdit *editCodigo, *editRazao, *editFantasia;
    QTabWidget* pgFilial;  // "Detalhe Filial"
    QTableWidget* GridFilial;
    QLabel* lblExercicio;
    QPushButton *btnNovaFilial, *btnAlterarFilial, *btnExcluirFilial;
    QAction *acNovaFilial, *acAlterarFilial, *acExcluirFilial, *acExcluirRegistro;
    // The editor of a branch field.
    QWidget* branchEditor(const QString& field) const;
    // "Propriedade Empresa": the combo of a property column.
    QComboBox* propertyEditor(const QString& field) const;

    // The grid and the editors shown again from the list.
    void refreshBranches();

private:
    void addBranchEditors(QWidget* page);
    void addPropertyEditors(QWidget* page);
    void showProperties();
    void branchEdited(const QString& field, const db::Value& value);
    void showBranch();
    void gridRowChanged(int row);

    std::map<QString, QWidget*> editors_;
    std::map<QString, QComboBox*> properties_;
    std::vector<std::unique_ptr<core::TSysQuery>> lookups_;
    std::vector<int> shownRows_;
    bool showing_ = false;
};

}  // namespace fiscal::movements
