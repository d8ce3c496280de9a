#pragma once
// "Sintegra": writes the Sintegra file of the working branch for a period,
// with a state filter, the rectification and hidden-series choices and the
// file's place. A run can be cancelled between groups of records; a
// cancelled or failed run leaves the previous file as it was.

#include "dialogs/form_dialog.h"
#include "sintegra_file/sintegra_form.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;

namespace fiscal::sintegra {

class TsysDlgSintegra : public core::FormDialog {
public:
    TsysDlgSintegra(db::Connection& connection, int company, int branch, int user, const QDate& workingMonth,
                    QWidget* parent = nullptr);

    SintegraForm& form() { return form_; }
    bool running() const { return running_; }

    // "&Gerar Sintegra".
    void GeraSintegra();
    // The file picker of SpeedButton1.
    void SpeedButton1Click();
    void editUFCloseUp();

    QGroupBox *gbUF, *gbPeriodo, *gbFile, *GroupBox1;
    QComboBox *editUF, *cboModelo;
    QDateEdit *dt_Inicial, *dt_Final;
    QCheckBox *ckbRetificadora, *chkOcultarSerie;
    QLineEdit* EditArquivo;
    QToolButton* SpeedButton1;
    QPlainTextEdit* Memo1;
    QPushButton* btnSintegra;
    QProgressBar* Animate;
    QLabel *LabelMsg, *Label2;

protected:
    void reject() override;
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBusy(bool busy);
    // Gives the window a turn now and then, so that the cancel button can
    // be pressed; true once a cancel was confirmed.
    bool cancelRequested();

    SintegraForm form_;
    bool running_ = false;
    qint64 lastTurn_ = -1;
};

}  // namespace fiscal::sintegra
