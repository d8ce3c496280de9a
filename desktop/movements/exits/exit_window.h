#pragma once
// The exit posting window "Lançamento de Notas Fiscais de Saída" on the base
// data-entry window: the header's editors with the number range, the
// printer and "&Transferência", the tax lines through the line editor and
// grid the entry window shares (the observation title reads and rebuilds
// the ECF note), the PIS/COFINS rows and the freight pages. The rules live
// in ExitForm.

#include "entries/tax_posting_window.h"
#include "exits/exit_form.h"

#include <memory>

class QToolButton;

namespace fiscal::movements {

class DialogExitAsker;

class TDlgSaida : public TaxPostingWindow {
    Q_OBJECT
public:
    TDlgSaida(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
              QWidget* parent = nullptr);
    ~TDlgSaida() override;

    ExitForm& form() const { return static_cast<ExitForm&>(logic()); }
    // The asker of the questions; tests may put their own.
    void setAsker(ExitPostingAsker* asker);

    // The exit's own header editors.
    QLineEdit *editNotaInicial, *editNotaFinal;
    QPushButton* btnTransferencia;
    QToolButton *btnAutoIncremento1, *btnAutoIncremento2;
    QComboBox* cboECF;
    core::TDateEdit* editSaida;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPosting() override;
    void typedValue(const QString& text) override { form().defTableLA_VALOR_CONTABILSetText(text); }

private:
    void keyOnHeader(QObject* watched);

    std::unique_ptr<DialogExitAsker> dialogs_;
};

}  // namespace fiscal::movements
