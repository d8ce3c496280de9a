#pragma once
// "Central de Integração Zorezovo Tarvel": the docked page from which the
// accountant copies another system's data into the books. The module
// buttons on the left choose what is brought over; in the fiscal program
// that is the Brovik module, whose page picks the Brovik company and branch
// that feed the working company, what to bring and the period; in the
// accounting program it is the Fiscal module, whose page picks the fiscal
// company whose purchases become accounting items. The starts themselves
// are CentralIntegracaoBrovik and IniciarIntegracaoContabil; this window
// binds and shows.

#include "integration/central_integracao.h"
#include "integration/integracao_contabil.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QToolButton;

namespace fiscal::core {
class TsysControl;
class TsysDataModules;
}  // namespace fiscal::core

namespace fiscal::exchange {
class TsysDlgErroImportacao;
}

namespace fiscal::integration {

// The user's own file of the remembered boxes of the page "Fiscal", and
// its section.
QString arquivoPreferenciasIntegracao();
QString secaoPreferenciasIntegracao();  // "Software/Tarvel/Integracao"

class TsysDlgCentralIntegracao : public QWidget {
    Q_OBJECT
public:
    TsysDlgCentralIntegracao(core::TsysControl& control, core::TsysDataModules& data,
                             QString arquivoPreferencias = arquivoPreferenciasIntegracao(), QWidget* parent = nullptr);
    ~TsysDlgCentralIntegracao() override;

    // The Tag of the module button last pressed; 0 at opening.
    int modo() const { return modo_; }

    void btnClick(QToolButton* botao);
    void btnIniciarClick();

    // Shows the summary of a run (modally, unless a test replaces it).
    std::function<void(exchange::TsysDlgErroImportacao&)> mostraResumo;
    // Makes the integration of a start (the real one when empty).
    CentralIntegracaoBrovik::Fabrica fabricaIntegracao;

    QToolButton *btnDados, *btnFiscal, *btnFolha, *btnBrovik, *btnContabil;
    QLabel* labModulo;
    QStackedWidget* notebook;
    QDateEdit *dt_Inicial, *dt_Final;
    QPushButton *btnIniciar, *btnFechar;
    QStatusBar* statusBar;

    // Page "Brovik".
    QComboBox *wwLkupId_empresa, *wwLkupNomeRazao, *wwLkupId_filial, *wwLkNome_filial;
    QCheckBox *chkPessoas, *chkCompra, *chkVenda, *chkServico, *chkCupomFiscal;
    QCheckBox *chkVendaCompra, *chkDevolucao, *chkSaidaEntrada, *chkTransferencia, *chkConsumo, *chkTransporte;
    QComboBox* cbDepartamento;

    // Page "Fiscal".
    QComboBox *editEmpFiscal, *editNomeEmpFiscal;
    QCheckBox *chkApuracao, *chkCompras, *chkVendas, *chkServicos, *chkTomados;
    QComboBox *cbAgrupaCompras, *cbAgrupaVendas, *cbAgrupaServicos;

private:
    QWidget* makeBrovikPage();
    QWidget* makeFiscalPage();
    void abreBrovik();
    void abreFiscal();
    void carregaFiliais();
    void leiaPreferencias();
    void gravePreferencias();
    InicioBrovik inicioBrovik() const;
    InicioContabil inicioContabil() const;
    void iniciaContabil();
    void mostraDesfecho(const ResultadoIntegracao& resultado, exchange::TsysDlgErroImportacao& resumo);

    core::TsysControl& control_;
    core::TsysDataModules& data_;
    QString arquivoPreferencias_;
    int modo_ = 0;
    bool brovikAberto_ = false;
    bool fiscalAberto_ = false;
};

}  // namespace fiscal::integration
