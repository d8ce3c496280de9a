#pragma once
// The entry posting window "Lançamento de Notas Fiscais de Entrada" on the
// base data-entry window: the header's editors, the tax lines with their
// line editor and grid (title clicks for the tax discount, the fixed rate
// and the base reduction), the PIS/COFINS rows, the fixed-asset
// instalments and the freight pages. The rules live in EntryForm.

#include "entries/entry_data_form.h"
#include "entries/tax_line_dialogs.h"

#include "forms/dlg_default.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace fiscal::movements {

class TaxLinesEditor;

class TDlgEntrada : public core::TDlgDefault {
    Q_OBJECT
public:
    TDlgEntrada(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                QWidget* parent = nullptr);
    ~TDlgEntrada() override;

    EntryForm& form() const { return static_cast<EntryForm&>(logic()); }
    // The asker of the questions; tests may put their own.
    void setAsker(EntryPostingAsker* asker) { form().setAsker(asker ? asker : dialogs_.get()); }

    // Header.
    QLabel* lblCaption;
    QLineEdit *editLancamento, *editPessoa, *editSerie, *editNota, *editValorContabil, *editFilial;
    QPushButton* btnPessoa;
    QLabel *lblNomePessoa, *lblFilial;
    QComboBox *cboEspecie, *cboTipo;
    core::TDateEdit *editEmissao, *editEntrada;
    QLineEdit *editTotIcms, *editTotSubst, *editTotIpi, *editTotOutro;
    QTabWidget* Notebook1;  // "Impostos", "PIS/COFINS", "Imobilizado"
    // Tax lines: the shared line editor and grid, and its parts.
    TaxLinesEditor* linesEditor;
    QComboBox *cboImposto, *cboCusto;
    QLineEdit *editCfop, *editBase, *editAliq, *editImpostoValor, *editIsentas, *editOutras, *editObservacao;
    QPushButton *btnIncluirItem, *btnAlterarItem, *btnExcluirItem;
    QTableWidget* GridItem;
    // PIS/COFINS rows.
    QComboBox* cboProduto;
    QLineEdit* editValorProduto;
    QPushButton* btnIncluirProduto;
    QTableWidget* GridItemProduto;
    // Instalments.
    QTableWidget* GridParcela;
    // Freight.
    QTabWidget* tabNotaCarga;
    QLineEdit *editValorCarga, *editNotaCarga, *editSerieCarga, *editRemetente;
    core::TDateEdit* editEmissaoCarga;

    // Grid titles (the tax value, the rate and the base columns).
    void GridItemTitleButtonClick(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void act(const std::function<void()>& f);
    void showEntry();
    void showLines();
    void showDetails();
    void showInEditor(const TaxLine& line);
    void postEditedLine(int index);
    void personTyped();
    void pickPerson();
    void addProduct();
    void keyOnHeader(QObject* watched);

    std::unique_ptr<DialogEntryAsker> dialogs_;
    bool showing_ = false;
};

}  // namespace fiscal::movements
