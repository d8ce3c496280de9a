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
class QStackedWidget;
class QTableWidget;
class QToolButton;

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
    // "Cliente Consumidor" of the properties page: the company's persons.
    QComboBox* cboConsumidor = nullptr;
    QLabel* lblExercicio;
    QPushButton *btnNovaFilial, *btnAlterarFilial, *btnExcluirFilial;
    QPushButton* btnPainelReinf;  // opens and closes the EFD-Reinf panel
    QAction *acNovaFilial, *acAlterarFilial, *acExcluirFilial, *acExcluirRegistro;
    // The editor of a branch field.
    QWidget* branchEditor(const QString& field) const;
    // "Propriedade Empresa": the combo of a property column.
    QComboBox* propertyEditor(const QString& field) const;

    // The grid and the editors shown again from the list.
    void refreshBranches();

    // The EFD-Reinf panel: a button and a page per record.
    QWidget* pnlReinf;
    QStackedWidget* pgReinf;
    QPushButton* btnReinf[5];
    // "EFD-Reinf": the guidance text of a label double clicked.
    QWidget* DicasQuillon;
    QLabel* lblDica;
    // "Importar Empresa do Tarvel Folha".
    QToolButton* imgImportar;
    void showReinfPage(int page);
    // The editor of a column of a record's page.
    QWidget* reinfEditor(int page, const QString& column) const;
    QLabel* reinfLabel(int page, const QString& text) const;
    // The client code of the hosted mode handed to the import tool.
    void setClientCode(const QString& code) { clientCode_ = code; }
    void setRootFolder(const QString& folder) { rootFolder_ = folder; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addReinfPanel(QWidget* parent);
    void showReinf();
    void importCompany();
    core::TsysDataModules_Fiscal& fiscal_;
    std::map<std::pair<int, QString>, QWidget*> reinfEditors_;
    std::map<std::pair<int, QString>, QLabel*> reinfLabels_;
    std::map<QString, QComboBox*> reinfProps_;  // the columns of the second connection
    QString clientCode_, rootFolder_;

    void addBranchEditors(QWidget* page);
    void addPropertyEditors(QWidget* page);
    void showProperties();
    void loadConsumers();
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
