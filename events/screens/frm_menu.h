#pragma once
// The payroll-events screen: a view over TTelaFolha, which holds the
// connection, the rows, the settings files and the component.
#include "tela_folha.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace fiscal::events::telas {

struct TListasLibs;

class TFrmMenu : public QDialog {
    Q_OBJECT
public:
    TFrmMenu(std::unique_ptr<TTelaFolha> tela, QWidget* parent = nullptr);
    ~TFrmMenu() override;

    // The start of a call after the form's creation: the connection, the
    // rows, the component's settings and the screen's fields and pages.
    void Preparar(int abaEventos, int eventosAuto);
    // What the screen does as it is shown: the payroll product's settings
    // file (its absence stops the opening), the employer, the environment
    // label, the queries and the library lists.
    void FormShow();

    TTelaFolha& Tela() { return *tela_; }
    db::Connection& FB_Connect() { return tela_->Conexao(); }

    // The call's company, branch, period (and cDecimo13), module, CNPJ/CPF
    // and schemas.
    TContextoTela Contexto;
    TEmp_Quillon vEmpregador;
    QString vSerialCertificado;

    QLabel* db = nullptr;
    QLabel* lb_Exercicio = nullptr;
    QLabel* lb_versao = nullptr;
    QLabel* lb_status_ambiente = nullptr;
    QLabel* lb_eventos = nullptr;
    QToolButton* Image1 = nullptr;
    QTabWidget* Pg_Tabelas = nullptr;
    QTabWidget* PgQuillon = nullptr;
    QTabWidget* PgCertificados = nullptr;
    QListWidget* rdg_eventos_tabelas = nullptr;
    QListWidget* rdg_eventos_nao_periodicos = nullptr;
    QListWidget* rdg_eventos_periodicos = nullptr;
    QComboBox* cb_tipo_evento_S3000 = nullptr;
    QComboBox* cbAviso = nullptr;
    QCheckBox* ck_Agrupar_Eventos_Pagamento = nullptr;
    QCheckBox* ck_S1210_Dezembro = nullptr;
    QCheckBox* ck_S1210_Decimo13 = nullptr;
    QComboBox* cb_Forma_Envio = nullptr;
    QComboBox* cbVersaoDF = nullptr;
    QComboBox* cbTEmpregador = nullptr;
    QComboBox* cb_operacao = nullptr;
    QCheckBox* ck_XML_Quillon = nullptr;
    QCheckBox* ck_Vencidos = nullptr;
    QPushButton* btn_grava_configuracoes = nullptr;
    QPushButton* btn_Enviar = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QComboBox* cbSSLLib = nullptr;
    QComboBox* cbCryptLib = nullptr;
    QComboBox* cbHttpLib = nullptr;
    QComboBox* cbXmlSignLib = nullptr;
    QComboBox* cbSSLType = nullptr;
    QLineEdit* edtNumSerie = nullptr;
    QLineEdit* edtCaminho = nullptr;
    QLineEdit* edtSenha = nullptr;
    QLineEdit* edtNumSerieA3 = nullptr;
    QToolButton* sbtnGetCert = nullptr;
    QToolButton* sbtnGetCertA3 = nullptr;
    QToolButton* sbtnCaminhoCert = nullptr;
    QComboBox* cb_ambiente = nullptr;
    QPlainTextEdit* MemoXmlLog = nullptr;
    QPlainTextEdit* MemoDados = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QComboBox* cb_ambiente_protocolo = nullptr;
    QComboBox* cb_evento_protocolo = nullptr;
    QListWidget* lst_protocolos = nullptr;

private:
    void FormCreate();
    TListasLibs listasLibs() const;
    void ChangeCombos();
    void edtNumSerieChange();
    void cb_ambienteChange(int posicao);
    void Pg_TabelasChange(int pagina);
    void PgQuillonChange(int pagina);
    void rdg_eventos_nao_periodicosClick();
    void rdg_eventos_periodicosClick();
    void cb_tipo_evento_S3000Change(int posicao);
    void sbtnGetCertClick();
    void sbtnCaminhoCertClick();
    void BitBtn1Click();
    void btn_grava_configuracoesClick();
    void testarCertificado(int qual);
    void preencherEdits(const TConfigFolha& linha);

    std::unique_ptr<TTelaFolha> tela_;
};

}  // namespace fiscal::events::telas
