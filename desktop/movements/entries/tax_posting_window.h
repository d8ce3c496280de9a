#pragma once
// The window of the postings with tax lines (entries and exits) on the base
// data-entry window, written once: the header's editors the two share, the
// totals, the freight pages, the tax lines through the shared line editor,
// the PIS/COFINS rows, the person typed or picked, and the record shown.
// The entry and exit windows add their own editors, tabs and keys.

#include "entries/posting_window.h"
#include "entries/tax_lines_editor.h"
#include "entries/tax_posting_form.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace fiscal::movements {

class TaxPostingWindow : public PostingWindow {
    Q_OBJECT
public:
    // Header.
    QLineEdit *editSerie, *editValorContabil;
    QPushButton* btnPessoa;
    QLabel *lblNomePessoa, *lblFilial;
    QComboBox *cboEspecie, *cboTipo;
    QLineEdit *editTotIcms, *editTotSubst, *editTotIpi, *editTotOutro;
    QTabWidget* Notebook1;  // "Impostos", "PIS/COFINS" and the kind's own
    // Tax lines: the shared line editor and grid.
    TaxLinesEditor* linesEditor;
    // PIS/COFINS rows.
    QComboBox* cboProduto;
    QLineEdit* editValorProduto;
    QPushButton* btnIncluirProduto;
    QTableWidget* GridItemProduto;
    // Freight.
    QTabWidget* tabNotaCarga;
    QLineEdit *editValorCarga, *editNotaCarga, *editSerieCarga, *editRemetente;
    core::TDateEdit* editEmissaoCarga;

protected:
    TaxPostingWindow(std::unique_ptr<core::DataEntryForm> form, const QString& title, QWidget* parent);

    TaxPostingForm& postingForm() const { return static_cast<TaxPostingForm&>(logic()); }

    // The header's first rows: the internal number, the person, the species
    // offered and the series.
    QFormLayout* beginHeader(QVBoxLayout* main, const QStringList& species);
    void addPaymentRow(QFormLayout* header);
    // The branch of a transfer: its own editor (or button) beside its name.
    void addBranchRow(QFormLayout* header, QWidget* editor);
    void addValueRow(QFormLayout* header);
    // The totals and the freight pages under the header.
    void addTotalsAndFreight(QVBoxLayout* main);
    // The lines' page (taxes offered as "description, id") and the
    // PIS/COFINS page; the host's own callbacks set beforehand are kept.
    void addLinesAndProducts(TaxLinesHost host, const std::vector<std::pair<QString, int>>& taxList);
    // The person typed, the person picked, the value typed, a product added;
    // and the record shown whenever it changes.
    void connectCommon();

    // The accounting value typed, complete.
    virtual void typedValue(const QString& text) = 0;
    // What both show: caption, person, branch, value, totals, freight, the
    // lines and the PIS/COFINS rows.
    void showHeader(bool freight);
    void pickPerson();
    void addProduct();
    // Delete on the PIS/COFINS rows, after the question; false for another grid.
    bool deleteProductRow(QObject* watched);
};

}  // namespace fiscal::movements
