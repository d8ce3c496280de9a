#pragma once
// The exit posting window "Lançamento de Notas Fiscais de Saída" on the base
// data-entry window: the header's editors with the number range, the
// printer and "&Transferência", the tax lines through the line editor and
// grid the entry window shares (the observation title reads and rebuilds
// the ECF note), the PIS/COFINS rows and the freight pages. The rules live
// in ExitForm.

#include "exits/exit_form.h"

#include "forms/dlg_default.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace fiscal::movements {

class TaxLinesEditor;
class DialogExitAsker;

class TDlgSaida : public core::TDlgDefault {
    Q_OBJECT
public:
    TDlgSaida(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
              QWidget* parent = nullptr);
    ~TDlgSaida() override;

    ExitForm& form() const { return static_cast<ExitForm&>(logic()); }
    // The asker of the questions; tests may put their own.
    void setAsker(ExitPostingAsker* asker);

    // Header.
    QLabel* lblCaption;
    QLineEdit *editLancamento, *editPessoa, *editSerie, *editNotaInicial, *editNotaFinal, *editValorContabil;
    QPushButton *btnPessoa, *btnTransferencia;
    QToolButton *btnAutoIncremento1, *btnAutoIncremento2;
    QLabel *lblNomePessoa, *lblFilial;
    QComboBox *cboEspecie, *cboTipo, *cboECF;
    core::TDateEdit* editSaida;
    QLineEdit *editTotIcms, *editTotSubst, *editTotIpi, *editTotOutro;
    QTabWidget* Notebook1;  // "Impostos", "PIS/COFINS"
    // Tax lines.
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void act(const std::function<void()>& f);
    void showExit();
    void showDetails();
    void personTyped();
    void addProduct();
    void keyOnHeader(QObject* watched);

    std::unique_ptr<DialogExitAsker> dialogs_;
    bool showing_ = false;
    bool browsing_ = true;
};

}  // namespace fiscal::movements
