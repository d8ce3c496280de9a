#pragma once
// The withholding-events screen: a view over TTelaReinf, which holds the
// connection, the rows and the component.
#include "tela_reinf.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace fiscal::events::telas {

struct TListasLibs;

class TPaginaProtocolos;

class TFrmEFD : public QDialog {
    Q_OBJECT
public:
    TFrmEFD(std::unique_ptr<TTelaReinf> tela, QWidget* parent = nullptr);
    ~TFrmEFD() override;

    // The start of a call after the form's creation: the connection, the
    // rows, the component's settings and the screen's fields and pages.
    // False when the screen must close at once (the database got its row
    // counter now and the user is asked to open it again).
    bool Preparar(int abaEventos, int eventosAuto);

    TEmp_Quillon vEmpregador;

    TTelaReinf& Tela() { return *tela_; }

    // The call's company, branch, period, module, CNPJ/CPF and schemas.
    TContextoTela Contexto;

    QLabel* db = nullptr;
    QLabel* lb_status_ambiente = nullptr;
    QLabel* lb_eventos = nullptr;
    QTabWidget* Pg_Tabelas = nullptr;
    QTabWidget* PgQuillon = nullptr;
    QListWidget* rd_eventos = nullptr;
    QComboBox* cbVersaoDF = nullptr;
    QComboBox* cbTEmpregador = nullptr;
    QComboBox* cb_operacao = nullptr;
    QComboBox* cb_ambiente = nullptr;
    QComboBox* cb_UF = nullptr;
    QCheckBox* ck_XML_Quillon = nullptr;
    QCheckBox* Checb_ZeraBase = nullptr;
    QLineEdit* edtCaminho = nullptr;
    QLineEdit* edtSenha = nullptr;
    QLineEdit* edtNumSerie = nullptr;
    QPushButton* btn_Enviar = nullptr;
    QPushButton* btn_grava_configuracoes = nullptr;
    // "WebService": the hosts of both environments and the software house.
    QLineEdit* edtHostProducao1 = nullptr;
    QLineEdit* edtHostProducao2 = nullptr;
    QLineEdit* edtHostHomologacao1 = nullptr;
    QLineEdit* edtHostHomologacao2 = nullptr;
    QLineEdit* edtSoftCnpj = nullptr;
    QLineEdit* edtSoftRazao = nullptr;
    QLineEdit* edtSoftContato = nullptr;
    QLineEdit* edtSoftTelefone = nullptr;
    QLineEdit* edtSoftEmail = nullptr;
    QPushButton* btn_grava_webservice = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QToolButton* sbtnCaminhoCert = nullptr;
    QToolButton* sbtnGetCert = nullptr;
    QComboBox* cbSSLLib = nullptr;
    QComboBox* cbCryptLib = nullptr;
    QComboBox* cbHttpLib = nullptr;
    QComboBox* cbXmlSignLib = nullptr;
    QComboBox* cbSSLType = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    // "Dados", "Consulta Protocolo" and "Visualizar Lotes": the sent batches.
    TPaginaProtocolos* protocolos = nullptr;

private:
    void criar();
    void aoMudarNumSerie(const QString& numSerie);
    void aoMudarAmbiente(int posicao);
    void CarregaLibs();
    TLibsReinf posicoesLibs() const;
    TListasLibs listasLibs() const;
    void AtualizarSSLLibsCombo(const TLibsReinf& libs);
    void cbSSLLibChange();
    void btn_grava_configuracoesClick();
    void btn_grava_webserviceClick();
    void btn_EnviarClick();
    // The event list shows only the kinds the chosen layout has.
    void OcultarEventosForaDoLeiaute();
    void sbtnCaminhoCertClick();
    void sbtnGetCertClick();
    void BitBtn1Click();
    void testarCertificado(int qual);

    std::unique_ptr<TTelaReinf> tela_;
};

}  // namespace fiscal::events::telas
