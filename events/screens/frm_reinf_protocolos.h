#pragma once
// The pages of the withholding screen that show the sent batches: "Dados"
// (the report of the last consult and its button), "Consulta Protocolo"
// (the batch list with its menu and response panel) and the status bar of
// "Visualizar Lotes". A view over TProtocolosReinf; the form adds the pages
// in its own order.
#include "reinf_protocolos.h"

#include <QColor>
#include <QObject>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QToolButton;
class QWidget;

namespace fiscal::events::telas {

class TFrmEFD;

// The colour a row of the list is painted with.
QColor CorDaLinha(TCorRetorno cor);

class TPaginaProtocolos : public QObject {
    Q_OBJECT
public:
    TPaginaProtocolos(TFrmEFD& form, TTelaReinf& tela);
    ~TPaginaProtocolos() override;

    TProtocolosReinf& Protocolos() { return *protocolos_; }

    // After "Gerar e Enviar": the list shows the run's kind in the run's
    // environment, on its newest batch.
    void AposEnvio();

    QWidget* paginaDados = nullptr;
    QWidget* paginaProtocolo = nullptr;
    QWidget* paginaLotes = nullptr;

    QPlainTextEdit* MemoDados = nullptr;
    QPushButton* btn_consulta_recibo = nullptr;
    QComboBox* cb_eventos_enviados = nullptr;
    QComboBox* cb_modalidade_evento = nullptr;
    QTableWidget* dbg_eventos_enviados = nullptr;
    QFrame* pn_ocorrencias = nullptr;
    QPlainTextEdit* db_memo_log_eventos = nullptr;
    QToolButton* btn_fechar_painel = nullptr;
    QPushButton* btn_processar_ev = nullptr;
    // "Visualizar Lotes": the batches of the last run with their state.
    QTableWidget* dbg_lotes = nullptr;
    QStatusBar* StatusEventos = nullptr;
    QList<QLabel*> paineisStatus;
    QAction* VerificaStatus1 = nullptr;
    QAction* ConsultarProtocolo1 = nullptr;
    QAction* ListadeEventosEnviados1 = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void criarDados();
    void criarProtocolo();
    void criarLotes();
    void preencherLotes();
    void cb_eventos_enviadosChange();
    void rd_eventosClick(int posicao);
    void preencherGrade(int idSelecionado);
    void atualizarStatus();
    const TLinhaProtocolo* linhaSelecionada() const;
    void mostrarPainel(bool listaSempre);
    void mostrarNoPainel();
    void excluirSelecionado();
    void btn_consulta_reciboClick();
    void VerificaStatus1Click();
    void mostrarPagina(const QString& titulo);
    void aplicarSerie();

    TFrmEFD& form_;
    TTelaReinf& tela_;
    std::unique_ptr<TProtocolosReinf> protocolos_;
    bool listaNoPainel_ = false;  // the panel shows the list of sent events, else the report
};

}  // namespace fiscal::events::telas
