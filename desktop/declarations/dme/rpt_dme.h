#pragma once
// "DME": the month tree of the working year with the assessment states, the
// two tabs of the figures the books do not hold (the company's DME password
// among them, masked), "&Gerar Disco" with the password confirmation, and
// then the report "dme.rtm" of the same figures on the screen. The rules
// live in DmeForm; the window binds its controls to the chosen month's
// figures and forwards every edit.

#include "dme/dme_form.h"
#include "dma/figure_controls.h"
#include "report/report.h"
#include "report/report_data.h"
#include "report/sys_report.h"

#include <QList>
#include <functional>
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

namespace fiscal::dme {

class TRpt_DME : public core::TsysFormReport {
    Q_OBJECT
public:
    TRpt_DME(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_DME() override;

    DmeForm& rules() { return *form_; }
    report::Report& ppReport1() { return report_; }
    // "&Gerar Disco": the password step, the file, then the report.
    void GerarDisco();
    void PrepareReport() override;

    QTreeWidget* TreeViewMeses = nullptr;
    QPushButton* btnSelEmp = nullptr;
    QLineEdit* EditArquivo = nullptr;
    QCheckBox* chkServico = nullptr;
    QTabWidget* TabSet = nullptr;
    QSpinBox* edtLayout = nullptr;
    QCheckBox *chkRetificadora = nullptr, *chkBaixa = nullptr, *chkMudanca = nullptr, *chkTransporte = nullptr,
              *chkAuxiliar = nullptr, *chkProdutiva = nullptr;
    QLineEdit* edtConfirmaSenha = nullptr;  // the stored password
    QLineEdit* edtSenha = nullptr;          // the confirmation, never stored
    QDateEdit* edtBalanco = nullptr;
    QComboBox* cboContador = nullptr;
    QLineEdit *edtEstoqueInicial = nullptr, *edtEstoqueFinal = nullptr, *edtSaldoInicial = nullptr,
              *edtSaldoFinal = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void nodeChanged(QTreeWidgetItem* item);
    void showFigures();
    void enableEntry(bool on);
    void bindReport();

    core::TsysDataModules_Fiscal& fiscal_;
    std::unique_ptr<DmeForm> form_;
    dma::FigureControls controls_{[this] { form_->edited(); }};
    report::Report report_;
    report::DataSet del_plEmpresa;
};

}  // namespace fiscal::dme
