#pragma once
// "Dmed": writes the annual DMED file of the working branch for a movement
// year, with the calendar year of its layout, the accountant responsible,
// the declarant's type, the original or rectifying declaration, the special
// situation and the file's place. A failed run leaves the previous file as
// it was.

#include "dialogs/form_dialog.h"
#include "dmed/dmed_form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace fiscal::dmed {

class TsysDlgDmed : public core::FormDialog {
public:
    TsysDlgDmed(db::Connection& connection, int company, int branch, const QDate& workingMonth,
                QWidget* parent = nullptr);

    DmedForm& form() { return form_; }

    // "Gerar Dmed".
    void GeraDmed();
    void rgIdentificadorClick();
    // The file picker beside EditArquivo.
    void btnArquivoClick();

    QGroupBox *GroupBox2, *GroupBox1, *GroupBox4, *rgIdentificador, *rgdeclarenteespecial, *gbFile;
    QComboBox *cboAnoReferencia, *cboAnoCalendario, *wwDBLookupCombo1, *cboTipoDeclarante;
    QRadioButton *rbRetificadora, *rbOriginal, *rbEspecialSim, *rbEspecialNao;
    QLabel *Label2, *lbnrecibo;
    QLineEdit *nrecibo, *EditArquivo;
    QToolButton* btnArquivo;
    QPushButton* btnDmed;

private:
    void readChoices();

    DmedForm form_;
};

}  // namespace fiscal::dmed
