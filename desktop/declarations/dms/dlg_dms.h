#pragma once
// "DMS": writes the municipal monthly services declaration of the working
// branch for a month of the working year and a kind of service, into a
// folder; the file takes its name from the branch's municipal registration,
// the month and the kind.

#include "dialogs/form_dialog.h"
#include "dms/dms_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace fiscal::dms {

class TsysDlgDMS : public core::FormDialog {
public:
    TsysDlgDMS(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int month,
               QWidget* parent = nullptr);

    DmsForm& form() { return form_; }
    bool busy() const { return busy_; }

    // "Gerar DMS".
    void GeraDMS();
    // The folder picker beside the folder's edit.
    void SpeedButton1Click();

    QGroupBox *def_GroupBoxMes, *GroupBox1, *gbFile;
    QComboBox *def_cboMes, *cboTipoServico;
    QLineEdit* EditArquivo;
    QToolButton* SpeedButton1;
    QPushButton* btnDMS;
    QProgressBar* Animate;
    QLabel* LabelMsg;

protected:
    void reject() override;
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setBusy(bool busy);

    DmsForm form_;
    bool busy_ = false;
};

}  // namespace fiscal::dms
