#pragma once
// "DMA": the month tree of the working year with the assessment states, the
// five tabs of the figures the books do not hold, the branches to declare
// and "&Gerar Disco". The rules live in DmaForm; the window binds its
// controls to the chosen month's figures and forwards every edit.

#include "dma/dma_form.h"
#include "dma/figure_controls.h"
#include "report/sys_report.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace fiscal::core {
class TsysControl;
class TsysDataModules_Fiscal;
}  // namespace fiscal::core

namespace fiscal::declarations {
class TsysDlgSelManyEmp;
}

namespace fiscal::dma {

class TRpt_DMA : public core::TsysFormReport {
    Q_OBJECT
public:
    TRpt_DMA(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_DMA() override;

    DmaForm& rules() { return *form_; }
    // "Empresa(s) &selecionada(s)...": creates the selection on first use
    // and shows it.
    void btnSelEmpClick();
    // "&Gerar Disco".
    void GerarDisco();
    // The selection, once created.
    declarations::TsysDlgSelManyEmp* selecao() const { return selecao_.get(); }

    QTreeWidget* TreeViewMeses = nullptr;
    QPushButton* btnSelEmp = nullptr;
    QLineEdit* EditArquivo = nullptr;
    QTabWidget* TabSet = nullptr;
    QSpinBox* edtLayout = nullptr;
    QCheckBox *chkRetificadora = nullptr, *chkBaixa = nullptr, *chkInscrUnica = nullptr, *chkMudanca = nullptr;
    QDateEdit* edtBalanco = nullptr;
    QComboBox* cboContador = nullptr;
    std::array<std::array<QLineEdit*, 3>, 7> edtEstoqueInicial{}, edtEstoqueFinal{};
    std::array<QLineEdit*, 9> edtExportacao{};
    std::array<QLineEdit*, 10> edtOutros{};
    QLineEdit* edtDiferimento = nullptr;
    QSpinBox *edtEmpregados = nullptr, *edtKwh = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildTree();
    void showStates();
    void nodeChanged(QTreeWidgetItem* item);
    void showFigures();
    void enableEntry(bool on);

    core::TsysDataModules_Fiscal& fiscal_;
    std::unique_ptr<DmaForm> form_;
    FigureControls controls_{[this] { form_->edited(); }};
    std::unique_ptr<declarations::TsysDlgSelManyEmp> selecao_;
};

}  // namespace fiscal::dma
