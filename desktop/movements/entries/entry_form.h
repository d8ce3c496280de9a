#pragma once
// The entry posting window "Lançamento de Notas Fiscais de Entrada" on the
// base data-entry window: the header's editors, the tax lines with their
// line editor and grid (title clicks for the tax discount, the fixed rate
// and the base reduction), the PIS/COFINS rows, the fixed-asset
// instalments and the freight pages. The rules live in EntryForm.

#include "entries/entry_data_form.h"
#include "entries/tax_line_dialogs.h"
#include "entries/tax_posting_window.h"

#include <memory>

namespace fiscal::movements {

class TDlgEntrada : public TaxPostingWindow {
    Q_OBJECT
public:
    TDlgEntrada(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                QWidget* parent = nullptr);
    ~TDlgEntrada() override;

    EntryForm& form() const { return static_cast<EntryForm&>(logic()); }
    // The asker of the questions; tests may put their own.
    void setAsker(EntryPostingAsker* asker) { form().setAsker(asker ? asker : dialogs_.get()); }

    // The entry's own header editors.
    QLineEdit *editNota, *editFilial;
    core::TDateEdit *editEmissao, *editEntrada;
    // The line editor's parts.
    QComboBox *cboImposto, *cboCusto;
    QLineEdit *editCfop, *editBase, *editAliq, *editImpostoValor, *editIsentas, *editOutras, *editObservacao;
    QPushButton *btnIncluirItem, *btnAlterarItem, *btnExcluirItem;
    QTableWidget* GridItem;
    // Instalments.
    QTableWidget* GridParcela;

    // Grid titles (the tax value, the rate and the base columns).
    void GridItemTitleButtonClick(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPosting() override;
    void typedValue(const QString& text) override { form().defTableLA_VALOR_CONTABILSetText(text); }

private:
    void keyOnHeader(QObject* watched);

    std::unique_ptr<DialogEntryAsker> dialogs_;
};

}  // namespace fiscal::movements
