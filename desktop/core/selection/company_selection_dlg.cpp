/*
 * Puts combo boxes over a CompanySelection and keeps the two in step in one direction at a time. A
 * user's pick goes to the selection object, which decides what follows from it, and refresh then
 * redraws the boxes and the OK button from its state. The month and year boxes only store their
 * index. OK calls Accept, keeps the returned text and closes the dialog; SelectCompanyDialog reads
 * that text after the modal loop has ended.
 */
#include "selection/company_selection_dlg.h"

#include "utils/sys_format.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace fiscal::core {

namespace {

void fill(QComboBox* box, const QStringList& items, int current, bool enabled)
{
    // Clearing and refilling a combo box changes its current index, which would emit signals
    // although nobody picked anything.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    // Set after the items, because the row has to exist by then. Adding items to an empty box
    // selects its first row, so -1 must be applied here to show that nothing is chosen.
    box->setCurrentIndex(current);
    box->setEnabled(enabled);
}

}  // namespace

TsysDlgSelecaoEmpresa::TsysDlgSelecaoEmpresa(db::Connection& database, TsysControl& control, QWidget* parent,
                                             QDate today)
    : FormDialog(parent), selection_(database, control, today), editEmp_(new QComboBox), cboNomeEmpresa_(new QComboBox),
      editFilial_(new QComboBox), cboNomeFilial_(new QComboBox), cboMes_(new QComboBox), cboAno_(new QComboBox),
      ok_(new QPushButton(QStringLiteral("&Ok")))
{
    setObjectName(QStringLiteral("TsysDlgSelecaoEmpresa"));
    setWindowTitle(QStringLiteral("Selecionando EMPRESA / FILIAL"));
    // Wide enough for its title in the window frame and for a company's
    // full name in the name list.
    setMinimumWidth(440);
    setHeading(QStringLiteral("Opções para selecionar uma Empresa"));
    setDescription(QStringLiteral("Informe o código ou nome da EMPRESA, selecione uma FILIAL em seguida clique em OK."));
    editEmp_->setObjectName(QStringLiteral("editEmp"));
    cboNomeEmpresa_->setObjectName(QStringLiteral("cboNomeEmpresa"));
    editFilial_->setObjectName(QStringLiteral("editFilial"));
    cboNomeFilial_->setObjectName(QStringLiteral("cboNomeFilial"));
    cboMes_->setObjectName(QStringLiteral("cboMes"));
    cboAno_->setObjectName(QStringLiteral("cboAno"));
    ok_->setObjectName(QStringLiteral("btnOk"));

    auto* companyBox = new QGroupBox(QStringLiteral("Empresa"));
    auto* companyRow = new QHBoxLayout(companyBox);
    companyRow->addWidget(editEmp_, 1);
    companyRow->addWidget(cboNomeEmpresa_, 4);

    auto* branchBox = new QGroupBox(QStringLiteral("Descrição da Filial"));
    auto* branchForm = new QFormLayout(branchBox);
    branchForm->addRow(QStringLiteral("Codigo "), editFilial_);
    branchForm->addRow(QStringLiteral("Nome"), cboNomeFilial_);

    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(cboMes_);
    periodRow->addWidget(cboAno_);
    // Filled before the signals are connected, so the automatic selection of the first row does
    // not reach the selection object.
    cboMes_->addItems(MonthCaptions());
    cboAno_->addItems(CompanySelection::YearCaptions());

    body()->addWidget(companyBox);
    body()->addWidget(branchBox);
    body()->addLayout(periodRow);
    addButton(ok_);
    ok_->setDefault(true);

    // One handler serves both company boxes, and another both branch boxes. That works because
    // refresh fills the code and name lists in the same order, so a row index means the same entry
    // in either box.
    auto company = [this](int index) {
        if (updating_) return;
        selection_.ChooseCompany(index);
        refresh();
    };
    auto branch = [this](int index) {
        if (updating_) return;
        selection_.ChooseBranch(index);
        refresh();
    };
    // QComboBox::activated is emitted only for a choice by the user, even when the same row is
    // picked again; re-picking a company therefore reloads its branches and clears the chosen
    // branch.
    connect(editEmp_, &QComboBox::activated, this, company);
    connect(cboNomeEmpresa_, &QComboBox::activated, this, company);
    connect(editFilial_, &QComboBox::activated, this, branch);
    connect(cboNomeFilial_, &QComboBox::activated, this, branch);
    // currentIndexChanged is also emitted when code changes the index, which is why refresh blocks
    // signals around these two boxes. No refresh is needed here, since the period affects no other
    // widget.
    connect(cboMes_, &QComboBox::currentIndexChanged, this, [this](int i) { selection_.monthIndex = i; });
    connect(cboAno_, &QComboBox::currentIndexChanged, this, [this](int i) { selection_.yearIndex = i; });
    connect(ok_, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);

    // Runs the company query, and the branch query if the remembered company is found, while the
    // dialog is being constructed. The refresh that follows shows the preselection.
    selection_.Start();
    refresh();
}

void TsysDlgSelecaoEmpresa::refresh()
{
    // While this is set the company and branch handlers return at once, so redrawing cannot start
    // another choice and another refresh.
    updating_ = true;
    QStringList codes, names;
    for (const SelectableCompany& c : selection_.companies()) {
        codes << QString::number(c.id);
        names << c.name;
    }
    // The company boxes stay enabled even with an empty list, whereas the branch boxes follow
    // branchBoxesEnabled and open only once a company is chosen.
    fill(editEmp_, codes, selection_.companyIndex(), true);
    fill(cboNomeEmpresa_, names, selection_.companyIndex(), true);
    codes.clear();
    names.clear();
    for (const SelectableBranch& b : selection_.branches()) {
        codes << QString::number(b.id);
        names << b.name;
    }
    fill(editFilial_, codes, selection_.branchIndex(), selection_.branchBoxesEnabled());
    fill(cboNomeFilial_, names, selection_.branchIndex(), selection_.branchBoxesEnabled());
    {
        const QSignalBlocker a(cboMes_), b(cboAno_);
        cboMes_->setCurrentIndex(selection_.monthIndex);
        cboAno_->setCurrentIndex(selection_.yearIndex);
    }
    ok_->setEnabled(selection_.okEnabled());
    updating_ = false;
}

void TsysDlgSelecaoEmpresa::onOk()
{
    if (!selection_.okEnabled()) return;
    // The text is stored before accept() ends the modal loop, because the caller reads
    // companyText() as soon as the loop returns.
    result_ = selection_.Accept();
    accept();
}

QString SelectCompanyDialog(QWidget* owner, db::Connection& database, TsysControl& control, QString* branchText,
                            const std::function<int(TsysDlgSelecaoEmpresa&)>& runModal)
{
    TsysDlgSelecaoEmpresa dialog(database, control, owner);
    const int code = runModal ? runModal(dialog) : dialog.exec();
    // The text is checked as well as the code: a runModal that returns Accepted without OK having
    // been handled leaves it empty, and that counts as a cancel.
    if (code != QDialog::Accepted || dialog.companyText().isEmpty()) return {};
    // BranchCaption also writes the branch and company ids to the settings; after OK they are the
    // ones Accept has already stored.
    if (branchText) *branchText = dialog.selection().BranchCaption();
    if (owner) {
        QWidget* window = owner->window();
        // A minimized window is restored before it is maximized. This happens only after a
        // confirmed choice; a cancel leaves the owner's window as it is.
        if (window->isMinimized()) window->showNormal();
        window->showMaximized();
    }
    return dialog.companyText();
}

}  // namespace fiscal::core
