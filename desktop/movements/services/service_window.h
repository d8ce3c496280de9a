#pragma once
// The windows of the service invoices on the base data-entry window, one
// class for both sides as their form: the invoice header in its tabs
// ("&Geral", "&SPED Pis/Cofins" and, for services taken, "&EFD Reinf R4000"
// with the income-nature panel), the tax lines and the PIS/COFINS detail
// rows, the page "Registro [ R2010 ]" (R2020) and the search grid's import
// of the period's rows. Services provided add the fiscal printer, the
// cancellation reason and the instalments. The rules live in ServiceForm.

#include "services/service_form.h"

#include "entries/posting_window.h"

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace fiscal::movements {

class DialogServiceAsker;

class ServiceWindow : public PostingWindow {
    Q_OBJECT
public:
    ~ServiceWindow() override;

    ServiceForm& form() const { return static_cast<ServiceForm&>(logic()); }
    void setAsker(ServicePostingAsker* asker);

    QTabWidget* tabHeader;  // "&Geral", "&SPED Pis/Cofins", "&EFD Reinf R4000" (services taken)
    // "&Geral".
    QLineEdit *editEspecie, *editSerie, *editSubSerie, *editNotaInicial, *editNotaFinal;
    QComboBox* cboFornecedor;
    QLabel *lblRegime, *lblUf;
    core::TDateEdit *editSaida, *editDataRetencao, *editDataExe;
    QToolButton *btnAutoIncremento1, *btnAutoIncremento2;
    QComboBox *cboTipo, *cboTipoNota, *cboSituacao, *cboCusto, *cboConfig, *cboOperacao, *cboEmitente;
    QLineEdit *editChave, *editTotIss, *editTotIrrf, *editTotOutro, *editValorContabil;
    // Services provided.
    QComboBox *cboEcf, *cboMotivo;
    core::TDateEdit* editDataPublicacao;
    QLineEdit* editOcorrencia;
    QLabel *lblMotivo = nullptr, *lblPublicacao = nullptr, *lblOcorrencia = nullptr;
    // "&SPED Pis/Cofins".
    QLineEdit *editBasePis, *editValorPis, *editBaseCofins, *editValorCofins, *editPisRet, *editCofinsRet;
    // "&EFD Reinf R4000".
    QLineEdit *editNatureza, *editObs, *editRecibo;
    QLabel* lblNatureza;
    QPushButton *btnNatureza, *btnRemoverNatureza;
    core::TDateEdit* editDataPagamento;
    QGroupBox* pnlNatureza;  // "Tabelas de Codigos Natureza de Rendimentos"
    QLineEdit* editCodigoNatureza;
    QTableWidget* gridNatureza;
    QToolButton* btnFecharNatureza;
    // Lines.
    QTabWidget* Notebook1;  // "Impostos", "Detalhamento Pis/Cofins"
    QComboBox* cboImposto;
    QLineEdit *editBase, *editAliq, *editImpostoValor, *editIsentas, *editOutras, *editObservacao;
    QPushButton *btnIncluirItem, *btnAlterarItem, *btnExcluirItem;
    QTableWidget* GridItem;
    QComboBox *cboServico, *cboCstPis, *cboCstCofins, *cboOrigem, *cboNatBase;
    QLineEdit* editValorItem;
    QPushButton* btnIncluirServico;
    QTableWidget* GridServico;
    QTableWidget* GridRateio;  // the apportionment, read only
    QWidget* tabParcela;       // "Parcelamento Retenção" (services provided)
    QTableWidget* GridParcela;
    core::TDateEdit* editParcelaData;
    QLineEdit* editParcelaValor;
    QPushButton* btnIncluirParcela;
    // Page "Registro [ R2010 ]".
    QWidget* tabR2010;
    QTableWidget* GridR2010;
    QAction* acImportarR2010;
    QLabel* lblImportados;  // "Lançamentos Importados", on the search page

    enum Column { ColImposto, ColBase, ColAliquota, ColImposto_Valor, ColIsentas, ColOutras, ColObservacao, ColContabil };

    // The tax-value title: the discount prompt over the current line.
    void GridItemTitleButtonClick(int column);
    void fillR2010();
    void fillNatures(int filter);

protected:
    ServiceWindow(std::unique_ptr<core::DataEntryForm> form, const QString& caption, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void showPosting() override;

private:
    void showLines();
    void showDetails();
    void showRateio();
    void showReinf();
    void showProvided();
    void enableInstalments();
    void postEditedLine(int index);
    // The editors of the lines blank for a new line.
    void showNewLine();
    void addDetailRow();
    void keyOnHeader(QObject* watched);
    void pickNatureRow(int row);
    // Pads the invoice numbers of the search grid and draws the imported invoices' rows in blue.
    void decorateLocateGrid();
    void showImportedLegend(int row);

    std::unique_ptr<DialogServiceAsker> dialogs_;
    bool decoratePending_ = false;
    bool natureIconLoaded_ = false;
    std::vector<bool> locateImported_;
};

// "Notas Fiscais de Serviços Tomados" (Ctrl+F8).
class TDlgServicoEnt : public ServiceWindow {
    Q_OBJECT
public:
    TDlgServicoEnt(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                   db::Connection* tarvel = nullptr, QWidget* parent = nullptr);
    ServiceTakenForm& form() const { return static_cast<ServiceTakenForm&>(logic()); }
};

// "Notas Fiscais de Serviços Prestados" (Ctrl+F12).
class TDlgServico : public ServiceWindow {
    Q_OBJECT
public:
    TDlgServico(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal,
                db::Connection* tarvel = nullptr, QWidget* parent = nullptr);
    ServiceProvidedForm& form() const { return static_cast<ServiceProvidedForm&>(logic()); }
};

}  // namespace fiscal::movements
