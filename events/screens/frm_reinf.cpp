#include "frm_reinf.h"

#include "table/action_runner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fiscal::events::telas {

TFrmEFD::TFrmEFD(std::unique_ptr<TTelaReinf> tela, QWidget* parent) : QDialog(parent), tela_(std::move(tela))
{
    criar();
}

TFrmEFD::~TFrmEFD() = default;

void TFrmEFD::criar()
{
    setObjectName(QStringLiteral("FrmEFD"));
    setWindowTitle(QStringLiteral("EFD-Reinf"));
    auto* raiz = new QVBoxLayout(this);

    auto* titulo = new QHBoxLayout;
    db = new QLabel(this);
    db->setObjectName(QStringLiteral("db"));
    lb_status_ambiente = new QLabel(this);
    lb_status_ambiente->setObjectName(QStringLiteral("lb_status_ambiente"));
    lb_status_ambiente->setAlignment(Qt::AlignCenter);
    titulo->addWidget(db, 1);
    titulo->addWidget(lb_status_ambiente);
    raiz->addLayout(titulo);

    auto* corpo = new QHBoxLayout;
    Pg_Tabelas = new QTabWidget(this);
    Pg_Tabelas->setObjectName(QStringLiteral("Pg_Tabelas"));
    auto* paginaEventos = new QWidget(Pg_Tabelas);
    auto* eventosLayout = new QVBoxLayout(paginaEventos);
    rd_eventos = new QListWidget(paginaEventos);
    rd_eventos->setObjectName(QStringLiteral("rd_eventos"));
    rd_eventos->addItems(EventosReinf());
    eventosLayout->addWidget(rd_eventos);
    Pg_Tabelas->addTab(paginaEventos, QStringLiteral("Eventos"));
    corpo->addWidget(Pg_Tabelas, 1);

    PgQuillon = new QTabWidget(this);
    PgQuillon->setObjectName(QStringLiteral("PgQuillon"));
    // EFD-Reinf: the run's choices.
    auto* paginaReinf = new QWidget(PgQuillon);
    auto* reinfLayout = new QFormLayout(paginaReinf);
    cbVersaoDF = new QComboBox(paginaReinf);
    cbVersaoDF->setObjectName(QStringLiteral("cbVersaoDF"));
    cbVersaoDF->addItems(VersoesReinf());
    cbVersaoDF->setCurrentIndex(kVersaoReinfInicial);
    cbTEmpregador = new QComboBox(paginaReinf);
    cbTEmpregador->setObjectName(QStringLiteral("cbTEmpregador"));
    cbTEmpregador->addItems(TiposContribuinte());
    cbTEmpregador->setCurrentIndex(0);
    cb_operacao = new QComboBox(paginaReinf);
    cb_operacao->setObjectName(QStringLiteral("cb_operacao"));
    cb_operacao->addItems({QStringLiteral("INCLUSÃO"), QStringLiteral("ALTERAÇÃO"), QStringLiteral("EXCLUSÃO")});
    ck_XML_Quillon = new QCheckBox(QStringLiteral("Salvar XML Quillon"), paginaReinf);
    ck_XML_Quillon->setObjectName(QStringLiteral("ck_XML_Quillon"));
    ck_XML_Quillon->setChecked(true);
    Checb_ZeraBase = new QCheckBox(QStringLiteral("Zera Base Homologação"), paginaReinf);
    Checb_ZeraBase->setObjectName(QStringLiteral("Checb_ZeraBase"));
    Checb_ZeraBase->hide();
    reinfLayout->addRow(QStringLiteral("Versão"), cbVersaoDF);
    reinfLayout->addRow(QStringLiteral("Contribuinte"), cbTEmpregador);
    reinfLayout->addRow(QStringLiteral("Operação"), cb_operacao);
    reinfLayout->addRow(ck_XML_Quillon);
    reinfLayout->addRow(Checb_ZeraBase);
    btn_Enviar = new QPushButton(QStringLiteral("Gerar e Enviar"), paginaReinf);
    btn_Enviar->setObjectName(QStringLiteral("btn_Enviar"));
    // The generation run and the saving of the settings join the screen
    // with their own steps; until then a click must not look like work done.
    btn_Enviar->setEnabled(false);
    reinfLayout->addRow(btn_Enviar);
    PgQuillon->addTab(paginaReinf, QStringLiteral("EFD-Reinf"));
    // Certificado: the certificate, the environment and the state.
    auto* paginaCert = new QWidget(PgQuillon);
    auto* certLayout = new QFormLayout(paginaCert);
    edtCaminho = new QLineEdit(paginaCert);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    edtSenha = new QLineEdit(paginaCert);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtNumSerie = new QLineEdit(paginaCert);
    edtNumSerie->setObjectName(QStringLiteral("edtNumSerie"));
    cb_ambiente = new QComboBox(paginaCert);
    cb_ambiente->setObjectName(QStringLiteral("cb_ambiente"));
    cb_ambiente->addItems({QStringLiteral("PRODUÇÃO"), QStringLiteral("HOMOLOGAÇÃO")});
    cb_UF = new QComboBox(paginaCert);
    cb_UF->setObjectName(QStringLiteral("cb_UF"));
    cb_UF->addItems(UFs());
    cb_UF->setCurrentIndex(-1);
    certLayout->addRow(QStringLiteral("Certificado (arquivo)"), edtCaminho);
    certLayout->addRow(QStringLiteral("Senha"), edtSenha);
    certLayout->addRow(QStringLiteral("Num. de Série"), edtNumSerie);
    certLayout->addRow(QStringLiteral("Ambiente"), cb_ambiente);
    certLayout->addRow(QStringLiteral("UF"), cb_UF);
    btn_grava_configuracoes = new QPushButton(QStringLiteral(" Configurações"), paginaCert);
    btn_grava_configuracoes->setObjectName(QStringLiteral("btn_grava_configuracoes"));
    btn_grava_configuracoes->setEnabled(false);
    certLayout->addRow(btn_grava_configuracoes);
    PgQuillon->addTab(paginaCert, QStringLiteral("Certificado"));
    // The pages that the sending, the consults and the batch list fill.
    for (const char* pagina : {"WebService", "XML LOG", "Dados", "Teste Certificado", "Consulta Protocolo",
                               "Visualizar Lotes"})
        PgQuillon->addTab(new QWidget(PgQuillon), QString::fromUtf8(pagina));
    corpo->addWidget(PgQuillon, 1);
    raiz->addLayout(corpo, 1);

    lb_eventos = new QLabel(this);
    lb_eventos->setObjectName(QStringLiteral("lb_eventos"));
    raiz->addWidget(lb_eventos);

    resize(904, 560);
    Pg_Tabelas->setCurrentIndex(0);
    PgQuillon->setCurrentIndex(0);

    connect(edtNumSerie, &QLineEdit::textChanged, this,
            [this](const QString& texto) { core::RunAction([&] { aoMudarNumSerie(texto); }); });
    connect(cb_ambiente, &QComboBox::currentIndexChanged, this,
            [this](int posicao) { core::RunAction([&] { aoMudarAmbiente(posicao); }); });
}

void TFrmEFD::aoMudarNumSerie(const QString& numSerie)
{
    const bool semSerie = numSerie.trimmed().isEmpty();
    if (!semSerie) edtCaminho->clear();
    edtCaminho->setEnabled(semSerie);
    edtSenha->setEnabled(semSerie);
}

void TFrmEFD::aoMudarAmbiente(int posicao)
{
    const QString texto = StatusAmbiente(posicao);
    if (texto.isEmpty()) return;
    lb_status_ambiente->setText(texto);
    lb_status_ambiente->setStyleSheet(posicao == 0 ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
    Checb_ZeraBase->setVisible(posicao == 1);
}

void TFrmEFD::Preparar(int abaEventos, int eventosAuto)
{
    TTelaReinf& t = *tela_;
    t.Conectar();
    db->setText(QStringLiteral("Banco de Dados :") + t.Chamada().database);
    t.AbrirConsultas();

    // The certificate edits as the row holds them; the serial number comes
    // last so that its change handler empties and disables the path.
    const TConfigReinf& linha = t.LinhaConfig();
    edtCaminho->setText(linha.caminho);
    edtSenha->setText(linha.senha);
    edtNumSerie->setText(linha.numSerie);
    aoMudarNumSerie(edtNumSerie->text());
    cb_ambiente->setCurrentIndex(t.Ambiente());
    aoMudarAmbiente(cb_ambiente->currentIndex());
    cb_UF->setCurrentIndex(t.PosicaoUF());

    t.ConfigurarComponente(cbVersaoDF->currentIndex());
    t.AplicarCertificado(edtCaminho->text(), edtSenha->text(), edtNumSerie->text());

    cID_Empresa = t.IdEmpresa();
    cID_Filial = t.IdFilial();
    cExercicio = t.Chamada().exercicio;
    cModulo = QStringLiteral("Fiscal");
    cVersaoFiscal = t.Chamada().versaoFiscal;
    cCNPJ_CPF = t.Chamada().nrInsc;
    DiretorioSchema = t.Chamada().schemas;
    Pg_Tabelas->setCurrentIndex(0);
    PgQuillon->setCurrentIndex(0);
    if (abaEventos >= 0 && abaEventos < Pg_Tabelas->count()) Pg_Tabelas->setCurrentIndex(abaEventos);
    rd_eventos->setCurrentRow(eventosAuto >= 0 && eventosAuto < rd_eventos->count() ? eventosAuto : -1);
}

}  // namespace fiscal::events::telas
