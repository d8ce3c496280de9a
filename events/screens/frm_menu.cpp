/*
 * Builds and drives the payroll event dialog. FormCreate makes the widgets in code and connects
 * their signals; Preparar then opens the data through tela_ and fills the fields; FormShow reads
 * the environment selected there, lists the protocols and fills the five library lists. The
 * handlers keep the widgets consistent with each other and pass the current field values to tela_
 * for the database, certificate and configuration work. Connections that reach tela_ go through
 * core::RunAction.
 */
#include "frm_menu.h"

#include "frm_comum.h"
#include "frm_selecionar_certificado.h"

#include "fis_quillon_exception.h"
#include "actions/action_runner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::events::telas {

namespace {

constexpr const char* kTitulo = "Gerador Quillon Zoltu Zorezovo";
constexpr const char* kVersao = "Versão : 3.35-16";

QListWidget* lista(const char* nome, const QStringList& itens, QWidget* pagina, QLayout* layout)
{
    auto* l = new QListWidget(pagina);
    l->setObjectName(QLatin1String(nome));
    l->addItems(itens);
    layout->addWidget(l);
    return l;
}

// The widget is only created here; the caller lays it out. Adding items to an empty combo box
// selects the first, so a list that must start with no choice is set to -1 afterwards, and one
// created without items stays at -1 until it is filled.
QComboBox* combo(const char* nome, const QStringList& itens, QWidget* dono)
{
    auto* c = new QComboBox(dono);
    c->setObjectName(QLatin1String(nome));
    c->addItems(itens);
    return c;
}

// Returns the pointer with its own type, so a widget can be created, named and assigned to its
// member in one expression. The object name lets findChild reach the widget.
template <typename W>
W* nomeado(W* w, const char* nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

}  // namespace

// Takes ownership of tela, which must not be null: the handlers use it unchecked. Building the
// widgets does not touch it, so data appears only with Preparar and FormShow.
TFrmMenu::TFrmMenu(std::unique_ptr<TTelaFolha> tela, QWidget* parent) : QDialog(parent), tela_(std::move(tela))
{
    FormCreate();
}

TFrmMenu::~TFrmMenu() = default;

// Order matters here in two ways: the order of the tabs gives the page numbers that the change
// handlers test, and the signals of the lists, fields and tabs are connected at the end, so that
// setting start values runs no handler.
void TFrmMenu::FormCreate()
{
    setObjectName(QStringLiteral("FrmMenu"));
    setWindowTitle(QString::fromUtf8(kTitulo));
    // Without a frame there is no title bar to close the dialog by, which is why the header
    // carries Image1.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* raiz = new QVBoxLayout(this);

    // The header: title, version, period and the close image.
    auto* cabecalho = new QHBoxLayout;
    auto* titulo = nomeado(new QLabel(QString::fromUtf8(kTitulo), this), "lb_titulo");
    titulo->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    lb_versao = nomeado(new QLabel(QString::fromUtf8(kVersao), this), "lb_versao");
    lb_Exercicio = nomeado(new QLabel(this), "lb_Exercicio");
    Image1 = nomeado(new QToolButton(this), "Image1");
    Image1->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    Image1->setAutoRaise(true);
    cabecalho->addWidget(titulo, 1);
    cabecalho->addWidget(lb_Exercicio);
    cabecalho->addWidget(lb_versao);
    cabecalho->addWidget(Image1);
    raiz->addLayout(cabecalho);
    db = nomeado(new QLabel(this), "db");
    raiz->addWidget(db);

    auto* corpo = new QHBoxLayout;
    // The event-kind pages.
    Pg_Tabelas = nomeado(new QTabWidget(this), "Pg_Tabelas");
    // Pg_TabelasChange works by page number, so these pages keep their order: 0 table events, 1
    // non-periodic, 2 periodic, 3 SST.
    auto* pgTabela = new QWidget(Pg_Tabelas);
    auto* lTabela = new QVBoxLayout(pgTabela);
    rdg_eventos_tabelas = lista("rdg_eventos_tabelas", EventosTabela(), pgTabela, lTabela);
    Pg_Tabelas->addTab(pgTabela, QStringLiteral("Eventos de Tabela"));

    auto* pgNaoPer = new QWidget(Pg_Tabelas);
    auto* lNaoPer = new QVBoxLayout(pgNaoPer);
    rdg_eventos_nao_periodicos = lista("rdg_eventos_nao_periodicos", EventosNaoPeriodicos(), pgNaoPer, lNaoPer);
    auto* linhaS3000 = new QFormLayout;
    cb_tipo_evento_S3000 = combo("cb_tipo_evento_S3000", TiposEventoS3000(), pgNaoPer);
    cb_tipo_evento_S3000->setCurrentIndex(-1);
    cbAviso = combo("cbAviso", {QStringLiteral("Aviso"), QStringLiteral("Cancelamento")}, pgNaoPer);
    linhaS3000->addRow(QStringLiteral("Exclusão S-3000"), cb_tipo_evento_S3000);
    linhaS3000->addRow(QStringLiteral("Aviso Prévio"), cbAviso);
    lNaoPer->addLayout(linhaS3000);
    Pg_Tabelas->addTab(pgNaoPer, QStringLiteral("Eventos Não Periódicos"));

    auto* pgPer = new QWidget(Pg_Tabelas);
    auto* lPer = new QVBoxLayout(pgPer);
    rdg_eventos_periodicos = lista("rdg_eventos_periodicos", EventosPeriodicos(), pgPer, lPer);
    ck_Agrupar_Eventos_Pagamento = nomeado(
        new QCheckBox(QStringLiteral("Agrupar Eventos [ S-1200 , S-1210 e S-1299 ] "), pgPer), "ck_Agrupar_Eventos_Pagamento");
    ck_S1210_Dezembro = nomeado(new QCheckBox(QStringLiteral("S-1210 Dezembro"), pgPer), "ck_S1210_Dezembro");
    ck_S1210_Decimo13 = nomeado(new QCheckBox(QStringLiteral("S-1210 Décimo Terceiro"), pgPer), "ck_S1210_Decimo13");
    for (QCheckBox* c : {ck_Agrupar_Eventos_Pagamento, ck_S1210_Dezembro, ck_S1210_Decimo13}) lPer->addWidget(c);
    Pg_Tabelas->addTab(pgPer, QStringLiteral("Eventos Periódicos"));
    // The SST import fills this page.
    Pg_Tabelas->addTab(new QWidget(Pg_Tabelas), QStringLiteral("Eventos SST [ XML Externos ]"));
    corpo->addWidget(Pg_Tabelas, 1);

    // The settings pages.
    PgQuillon = nomeado(new QTabWidget(this), "PgQuillon");
    auto* pgQuillon = new QWidget(PgQuillon);
    auto* lQuillon = new QFormLayout(pgQuillon);
    // Same order as the first three event pages: Pg_TabelasChange copies the page number into this
    // list.
    cb_Forma_Envio = combo("cb_Forma_Envio",
                           {QStringLiteral("Iniciais ou Tabelas "), QStringLiteral("Não periódicos"),
                            QStringLiteral("Periódicos.")},
                           pgQuillon);
    cbVersaoDF = combo("cbVersaoDF", VersoesQuillon(), pgQuillon);
    cbVersaoDF->setCurrentIndex(kVersaoQuillonInicial);
    cbTEmpregador = combo("cbTEmpregador", TiposEmpregador(), pgQuillon);
    cbTEmpregador->setCurrentIndex(0);
    cb_operacao = combo("cb_operacao",
                        {QStringLiteral("INCLUSÃO"), QStringLiteral("ALTERAÇÃO"), QStringLiteral("EXCLUSÃO")},
                        pgQuillon);
    ck_XML_Quillon = nomeado(new QCheckBox(QStringLiteral(" Salvar XML Quillon"), pgQuillon), "ck_XML_Quillon");
    ck_XML_Quillon->setChecked(true);
    ck_Vencidos = nomeado(new QCheckBox(QStringLiteral(" Exibir Certificados Vencidos"), pgQuillon), "ck_Vencidos");
    btn_grava_configuracoes =
        nomeado(new QPushButton(QStringLiteral("Salvar Config"), pgQuillon), "btn_grava_configuracoes");
    btn_Enviar = nomeado(new QPushButton(QStringLiteral("Gerar e Enviar"), pgQuillon), "btn_Enviar");
    // Sending is not part of this screen yet.
    btn_Enviar->setEnabled(false);
    BitBtn1 = nomeado(new QPushButton(QStringLiteral("Quillon Home"), pgQuillon), "BitBtn1");
    lb_status_ambiente = nomeado(new QLabel(pgQuillon), "lb_status_ambiente");
    lb_status_ambiente->setAlignment(Qt::AlignCenter);
    lb_status_ambiente->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lb_eventos = nomeado(new QLabel(pgQuillon), "lb_eventos");
    lQuillon->addRow(QStringLiteral("Forma de Envio"), cb_Forma_Envio);
    lQuillon->addRow(QStringLiteral("Versão"), cbVersaoDF);
    lQuillon->addRow(QStringLiteral("Empregador"), cbTEmpregador);
    lQuillon->addRow(QStringLiteral("Operação"), cb_operacao);
    lQuillon->addRow(ck_XML_Quillon);
    lQuillon->addRow(ck_Vencidos);
    lQuillon->addRow(btn_grava_configuracoes);
    lQuillon->addRow(btn_Enviar);
    lQuillon->addRow(BitBtn1);
    lQuillon->addRow(lb_status_ambiente);
    lQuillon->addRow(lb_eventos);
    PgQuillon->addTab(pgQuillon, QStringLiteral("Quillon"));

    auto* pgCert = new QWidget(PgQuillon);
    auto* lCert = new QVBoxLayout(pgCert);
    auto* libs = new QFormLayout;
    cbSSLLib = combo("cbSSLLib", {}, pgCert);
    cbCryptLib = combo("cbCryptLib", {}, pgCert);
    cbHttpLib = combo("cbHttpLib", {}, pgCert);
    cbXmlSignLib = combo("cbXmlSignLib", {}, pgCert);
    cbSSLType = combo("cbSSLType", {}, pgCert);
    libs->addRow(QStringLiteral("SSLLib"), cbSSLLib);
    libs->addRow(QStringLiteral("CryptLib"), cbCryptLib);
    libs->addRow(QStringLiteral("HttpLib"), cbHttpLib);
    libs->addRow(QStringLiteral("XmlSignLib"), cbXmlSignLib);
    libs->addRow(QStringLiteral("SSLType"), cbSSLType);
    lCert->addLayout(libs);
    PgCertificados = nomeado(new QTabWidget(pgCert), "PgCertificados");
    auto* a1 = new QWidget(PgCertificados);
    auto* lA1 = new QFormLayout(a1);
    edtNumSerie = nomeado(new QLineEdit(a1), "edtNumSerie");
    edtCaminho = nomeado(new QLineEdit(a1), "edtCaminho");
    edtSenha = nomeado(new QLineEdit(a1), "edtSenha");
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    sbtnGetCert = nomeado(new QToolButton(a1), "sbtnGetCert");
    sbtnGetCert->setText(QStringLiteral("..."));
    sbtnCaminhoCert = nomeado(new QToolButton(a1), "sbtnCaminhoCert");
    sbtnCaminhoCert->setText(QStringLiteral("..."));
    auto linhaCom = [&](QWidget* campo, QToolButton* botao) {
        auto* h = new QHBoxLayout;
        h->addWidget(campo, 1);
        if (botao) h->addWidget(botao);
        return h;
    };
    lA1->addRow(QStringLiteral("Num. Série"), linhaCom(edtNumSerie, sbtnGetCert));
    lA1->addRow(QStringLiteral("Caminho"), linhaCom(edtCaminho, sbtnCaminhoCert));
    lA1->addRow(QStringLiteral("Senha"), edtSenha);
    PgCertificados->addTab(a1, QStringLiteral("Certificado A1"));
    auto* a3 = new QWidget(PgCertificados);
    auto* lA3 = new QFormLayout(a3);
    edtNumSerieA3 = nomeado(new QLineEdit(a3), "edtNumSerieA3");
    sbtnGetCertA3 = nomeado(new QToolButton(a3), "sbtnGetCertA3");
    sbtnGetCertA3->setText(QStringLiteral("..."));
    lA3->addRow(QStringLiteral("Num. Série"), linhaCom(edtNumSerieA3, sbtnGetCertA3));
    PgCertificados->addTab(a3, QStringLiteral("Certificado A3"));
    lCert->addWidget(PgCertificados, 1);
    // This must stay page 1, the number PgQuillonChange tests before applying the certificate
    // again.
    PgQuillon->addTab(pgCert, QStringLiteral("Certificado | Assinar XML"));

    auto* pgWeb = new QWidget(PgQuillon);
    auto* lWeb = new QFormLayout(pgWeb);
    // The position carries the meaning: preencherEdits selects 1 for webService 1 and 0 for
    // anything else, and saving passes the position on. cb_ambiente_protocolo needs the same
    // order, since PgQuillonChange copies the position across.
    cb_ambiente = combo("cb_ambiente", {QStringLiteral("PRODUÇÃO"), QStringLiteral("HOMOLOGAÇÃO")}, pgWeb);
    lWeb->addRow(QStringLiteral("Ambiente"), cb_ambiente);
    // The proxy fields are kept on the page; nothing reads them.
    for (const char* campo : {"Proxy Host", "Proxy Porta", "Proxy Usuário", "Proxy Senha"}) {
        auto* e = new QLineEdit(pgWeb);
        if (QLatin1String(campo) == QLatin1String("Proxy Senha")) e->setEchoMode(QLineEdit::Password);
        lWeb->addRow(QString::fromUtf8(campo), e);
    }
    PgQuillon->addTab(pgWeb, QStringLiteral("WebService"));

    MemoXmlLog = nomeado(new QPlainTextEdit(PgQuillon), "MemoXmlLog");
    MemoXmlLog->setReadOnly(true);
    PgQuillon->addTab(MemoXmlLog, QStringLiteral("XML LOG"));

    auto* pgDados = new QWidget(PgQuillon);
    auto* lDados = new QVBoxLayout(pgDados);
    MemoDados = nomeado(new QPlainTextEdit(pgDados), "MemoDados");
    lDados->addWidget(MemoDados, 1);
    for (const char* b : {"Consulta Protocolo", "Consulta Funcionário"}) {
        auto* botao = new QPushButton(QString::fromUtf8(b), pgDados);
        botao->setEnabled(false);  // the consults come with their own pages
        lDados->addWidget(botao);
    }
    PgQuillon->addTab(pgDados, QStringLiteral("Dados"));

    auto* pgTeste = new QWidget(PgQuillon);
    auto* lTeste = new QVBoxLayout(pgTeste);
    // The click handler copies qual because it runs after FormCreate has returned. Kind 3 is left
    // unconnected; InformarDoCertificado has no case for it and would show the issuer, as for 5.
    auto botao = [&](const char* nome, const char* texto, int qual) {
        auto* b = nomeado(new QPushButton(QString::fromUtf8(texto), pgTeste), nome);
        lTeste->addWidget(b);
        if (qual != 3)
            connect(b, &QPushButton::clicked, this, [this, qual] { core::RunAction([&] { testarCertificado(qual); }); });
        return b;
    };
    Button1 = botao("Button1", "Data de Validade", 1);
    Button2 = botao("Button2", "Num. de Série", 2);
    Button3 = botao("Button3", "Dados Certificado", 3);
    Button4 = botao("Button4", "CNPJ / CPF", 4);
    Button5 = botao("Button5", "Certificadora", 5);
    lTeste->addStretch(1);
    PgQuillon->addTab(pgTeste, QStringLiteral("Teste Cert."));

    auto* pgProt = new QWidget(PgQuillon);
    auto* lProt = new QFormLayout(pgProt);
    cb_ambiente_protocolo =
        combo("cb_ambiente_protocolo", {QStringLiteral("PRODUÇÃO"), QStringLiteral("HOMOLOGAÇÃO")}, pgProt);
    cb_evento_protocolo = combo("cb_evento_protocolo",
                                {QStringLiteral("S-2200"), QStringLiteral("S-2299"), QStringLiteral("S-1200")}, pgProt);
    cb_evento_protocolo->setCurrentIndex(-1);
    lst_protocolos = nomeado(new QListWidget(pgProt), "lst_protocolos");
    lProt->addRow(QStringLiteral("Ambiente"), cb_ambiente_protocolo);
    lProt->addRow(QStringLiteral("Evento"), cb_evento_protocolo);
    lProt->addRow(lst_protocolos);
    PgQuillon->addTab(pgProt, QStringLiteral("Consulta Protocolo"));
    PgQuillon->addTab(new QWidget(PgQuillon), QStringLiteral("Visualizar Lotes"));
    corpo->addWidget(PgQuillon, 1);
    raiz->addLayout(corpo, 1);

    resize(904, 600);
    lb_eventos->clear();
    Pg_Tabelas->setCurrentIndex(0);
    PgQuillon->setCurrentIndex(0);
    cb_Forma_Envio->setCurrentIndex(0);

    connect(Image1, &QToolButton::clicked, this, &QDialog::reject);
    // textChanged also fires for setText, so a new serial number set by code empties the path just
    // as a typed one does.
    connect(edtNumSerie, &QLineEdit::textChanged, this, [this] { core::RunAction([&] { edtNumSerieChange(); }); });
    connect(cb_ambiente, &QComboBox::currentIndexChanged, this,
            [this](int posicao) { core::RunAction([&] { cb_ambienteChange(posicao); }); });
    connect(Pg_Tabelas, &QTabWidget::currentChanged, this,
            [this](int pagina) { core::RunAction([&] { Pg_TabelasChange(pagina); }); });
    connect(PgQuillon, &QTabWidget::currentChanged, this,
            [this](int pagina) { core::RunAction([&] { PgQuillonChange(pagina); }); });
    // itemClicked answers the user's click; setCurrentRow, used by Preparar and by the S-3000
    // list, does not run this handler.
    connect(rdg_eventos_nao_periodicos, &QListWidget::itemClicked, this,
            [this] { core::RunAction([&] { rdg_eventos_nao_periodicosClick(); }); });
    connect(rdg_eventos_periodicos, &QListWidget::itemClicked, this,
            [this] { core::RunAction([&] { rdg_eventos_periodicosClick(); }); });
    // Uses clicked, not toggled: rdg_eventos_periodicosClick unticks the box by code, and toggled
    // would then clear the row the user has just chosen.
    connect(ck_Agrupar_Eventos_Pagamento, &QCheckBox::clicked, this, [this] { rdg_eventos_periodicos->setCurrentRow(-1); });
    // Choosing a kind to exclude also selects the S-3000 line. setCurrentRow sends no itemClicked,
    // so rdg_eventos_nao_periodicosClick does not put this list back to 0: position 5 chosen here
    // stays 5.
    connect(cb_tipo_evento_S3000, &QComboBox::activated, this, [this] {
        for (int i = 0; i < rdg_eventos_nao_periodicos->count(); ++i)
            if (CodigoDaEntrada(rdg_eventos_nao_periodicos->item(i)->text()) == QLatin1String("S-3000"))
                rdg_eventos_nao_periodicos->setCurrentRow(i);
    });
    // currentIndexChanged also sees changes made by code, so Contexto.decimo13 follows when
    // Pg_TabelasChange resets the list to -1.
    connect(cb_tipo_evento_S3000, &QComboBox::currentIndexChanged, this,
            [this](int posicao) { cb_tipo_evento_S3000Change(posicao); });
    // The library lists use activated, which is sent for the user's choice only; otherwise filling
    // and positioning them in FormShow or Mostrar would apply half-set combinations.
    connect(cbSSLLib, &QComboBox::activated, this, [this] { core::RunAction([&] { ChangeCombos(); }); });
    connect(cbSSLType, &QComboBox::activated, this,
            [this] { core::RunAction([&] { tela_->AplicarLibs(listasLibs().Posicoes()); }); });
    for (QComboBox* c : {cbCryptLib, cbHttpLib, cbXmlSignLib})
        connect(c, &QComboBox::activated, this, [this] {
            core::RunAction([&] {
                // Mostrar gets back the positions just read, so no choice moves; the call is there
                // to enable or disable the TLS list for the transport now chosen.
                listasLibs().Mostrar(listasLibs().Posicoes());
                tela_->AplicarLibs(listasLibs().Posicoes());
            });
        });
    connect(cbVersaoDF, &QComboBox::currentIndexChanged, this,
            [this](int posicao) { core::RunAction([&] { tela_->AplicarVersao(posicao); }); });
    connect(cbTEmpregador, &QComboBox::currentIndexChanged, this,
            [this] { core::RunAction([&] { vEmpregador = tela_->getEmpregador(); }); });
    for (QToolButton* b : {sbtnGetCert, sbtnGetCertA3})
        connect(b, &QToolButton::clicked, this, [this] { core::RunAction([&] { sbtnGetCertClick(); }); });
    connect(sbtnCaminhoCert, &QToolButton::clicked, this, [this] { core::RunAction([&] { sbtnCaminhoCertClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { core::RunAction([&] { BitBtn1Click(); }); });
    connect(btn_grava_configuracoes, &QPushButton::clicked, this,
            [this] { core::RunAction([&] { btn_grava_configuracoesClick(); }); });
}

void TFrmMenu::preencherEdits(const TConfigFolha& linha)
{
    // The serial number comes last: its change handler empties and
    // disables the path, so a stored serial wins over a stored file.
    edtCaminho->setText(linha.caminho);
    edtSenha->setText(linha.senha);
    edtNumSerie->setText(linha.numSerie);
    // setText sends no signal when the text is unchanged. With 123 already in the field and 123 in
    // the row, only this direct call empties the path set above; with both empty, it still sets
    // the enabled state and the colours.
    edtNumSerieChange();
    cb_ambiente->setCurrentIndex(linha.webService == 1 ? 1 : 0);
}

// To be called before FormShow, which reads the environment selected here. Both arguments are
// positions and may be out of range, -1 for instance, in which case that choice is skipped.
void TFrmMenu::Preparar(int abaEventos, int eventosAuto)
{
    TTelaFolha& t = *tela_;
    t.Conectar();
    db->setText(t.RotuloBanco());
    t.AbrirConsultas();
    t.LiberarCertificado();
    preencherEdits(t.LinhaConfig());
    t.ConfigurarComponente(cbVersaoDF->currentIndex());
    // The certificate is taken from the fields as preencherEdits left them, not from the stored
    // row: with a stored serial number the path passed here is empty.
    t.AplicarCertificado(edtCaminho->text(), edtSenha->text(), edtNumSerie->text());

    Contexto = ContextoDaChamada(t.Chamada(), t.IdEmpresa(), t.IdFilial(), true);
    Pg_Tabelas->setCurrentIndex(0);
    PgQuillon->setCurrentIndex(0);
    if (abaEventos >= 0 && abaEventos < Pg_Tabelas->count()) Pg_Tabelas->setCurrentIndex(abaEventos);
    // The row is selected after the page because a change to page 0 or 2 clears this list. With
    // abaEventos 1 and eventosAuto 3 the second page opens with its fourth row selected, provided
    // the list has that many.
    if (eventosAuto >= 0 && eventosAuto < rdg_eventos_nao_periodicos->count())
        rdg_eventos_nao_periodicos->setCurrentRow(eventosAuto);
    lb_Exercicio->setText(RotuloExercicio(t.Chamada().exercicio, t.Chamada().decimo13));
    setProperty("cDecimo13", Contexto.decimo13);
}

// Clears each list before filling it, so running this again does not double the entries.
void TFrmMenu::FormShow()
{
    TTelaFolha& t = *tela_;
    t.CarregarFolhaIni();
    vEmpregador = t.getEmpregador();
    // Called directly because Preparar may have selected position 0, which was already current and
    // sent no signal; the status label would stay blank.
    cb_ambienteChange(cb_ambiente->currentIndex());
    t.AbrirEventos();
    lst_protocolos->clear();
    for (const ::fiscal::db::Row& r : t.QryEventos())
        lst_protocolos->addItem(r[QStringLiteral("TP_EVENTO")].toString() + QStringLiteral(" - ")
                                + r[QStringLiteral("NUM_PROTOCOLO")].toString());
    // The five lists over their names, then the positions the file keeps
    // (written now when it has none).
    const std::pair<QComboBox*, QStringList> listas[] = {{cbSSLLib, NomesSSLLib()},
                                                         {cbCryptLib, NomesCryptLib()},
                                                         {cbHttpLib, NomesHttpLib()},
                                                         {cbXmlSignLib, NomesXmlSignLib()},
                                                         {cbSSLType, NomesSSLType()}};
    for (const auto& [c, nomes] : listas) {
        c->clear();
        c->addItems(nomes);
        c->setCurrentIndex(0);
    }
    // Positions are set after the names are in, since an empty combo box has no item to select.
    // They are then read back from the lists and applied, so tela_ gets what the screen really
    // shows.
    listasLibs().Mostrar(t.CarregarLibs());
    t.AplicarLibs(listasLibs().Posicoes());
}

// Initialised by position: the order has to follow the fields of TListasLibs. All five have the
// same type, so a swap would compile and set the wrong library.
TListasLibs TFrmMenu::listasLibs() const
{
    return {cbSSLLib, cbCryptLib, cbHttpLib, cbXmlSignLib, cbSSLType};
}

void TFrmMenu::ChangeCombos()
{
    // The companion lists are set first, so the positions applied are the whole family's and not
    // just the new SSL choice.
    if (listasLibs().MostrarFamilia()) tela_->AplicarLibs(listasLibs().Posicoes());
}

// A certificate is named either by serial number or by file. A serial number, blanks not counted,
// locks path and password and empties the path; the password keeps its text and is still passed to
// tela_.
void TFrmMenu::edtNumSerieChange()
{
    const bool semSerie = edtNumSerie->text().trimmed().isEmpty();
    const QString fundo = semSerie ? QStringLiteral("background-color: palette(base);")
                                   : QStringLiteral("background-color: palette(button);");
    edtCaminho->setEnabled(semSerie);
    edtSenha->setEnabled(semSerie);
    edtCaminho->setStyleSheet(fundo);
    // setStyleSheet replaces the whole sheet, so the mask character set in FormCreate has to be
    // repeated here.
    edtSenha->setStyleSheet(fundo + QStringLiteral(" lineedit-password-character: 42;"));
    if (!semSerie) {
        edtNumSerieA3->setText(edtNumSerie->text());
        edtCaminho->clear();
    }
}

void TFrmMenu::cb_ambienteChange(int posicao)
{
    const QString texto = StatusAmbiente(posicao);
    // With no status text for a position, the label keeps its last text and colour.
    if (texto.isEmpty()) return;
    lb_status_ambiente->setText(texto);
    lb_status_ambiente->setStyleSheet(posicao == 0 ? QStringLiteral("font-weight: bold; color: green;")
                                                   : QStringLiteral("font-weight: bold; color: red;"));
}

// Entering page 0, 1 or 2 clears the choices on the other two, so that none lingers on a page no
// longer open. Page 3 clears nothing.
void TFrmMenu::Pg_TabelasChange(int pagina)
{
    // Pages 0 to 2 have a matching entry; page 3 is past the last of the three and leaves none
    // selected.
    cb_Forma_Envio->setCurrentIndex(pagina < cb_Forma_Envio->count() ? pagina : -1);
    if (pagina == 0) {
        rdg_eventos_nao_periodicos->setCurrentRow(-1);
        rdg_eventos_periodicos->setCurrentRow(-1);
    } else if (pagina == 1) {
        rdg_eventos_tabelas->setCurrentRow(-1);
        rdg_eventos_periodicos->setCurrentRow(-1);
        cb_tipo_evento_S3000->setCurrentIndex(-1);
    } else if (pagina == 2) {
        rdg_eventos_tabelas->setCurrentRow(-1);
        rdg_eventos_nao_periodicos->setCurrentRow(-1);
    }
}

void TFrmMenu::PgQuillonChange(int pagina)
{
    // The protocol page follows the main environment on each page change, overriding what was
    // picked there.
    cb_ambiente_protocolo->setCurrentIndex(cb_ambiente->currentIndex());
    if (pagina == 1) {
        // Entering the certificate page releases the certificate and applies the fields again, so
        // values edited since the last time count.
        tela_->LiberarCertificado();
        tela_->AplicarCertificado(edtCaminho->text(), edtSenha->text(), edtNumSerie->text());
        PgCertificados->setCurrentIndex(0);
        edtNumSerieChange();
    }
    // Not tied to the log page: the text is refreshed on every page change once an event is
    // chosen.
    if (cb_evento_protocolo->currentIndex() >= 0)
        MemoXmlLog->setPlainText(tela_->TextoXmlLog(cb_evento_protocolo->currentText()));
}

void TFrmMenu::rdg_eventos_nao_periodicosClick()
{
    QListWidgetItem* item = rdg_eventos_nao_periodicos->currentItem();
    if (!item) return;
    if (LeCargos(item->text())) tela_->ReabrirCargos();
    // Clicking S-3000 puts the list of excluded kinds on its first entry, even when another was
    // chosen; any other line empties it. A change of position also updates Contexto.decimo13.
    cb_tipo_evento_S3000->setCurrentIndex(CodigoDaEntrada(item->text()) == QLatin1String("S-3000") ? 0 : -1);
}

void TFrmMenu::rdg_eventos_periodicosClick()
{
    // Choosing a single event and grouping the payment events exclude each other; the check box's
    // own handler clears the row in return.
    ck_Agrupar_Eventos_Pagamento->setChecked(false);
    tela_->ReabrirCargos();
}

void TFrmMenu::cb_tipo_evento_S3000Change(int posicao)
{
    Contexto.decimo13 = Decimo13DoTipoS3000(posicao);
    // Seen by whoever drives the screen from outside the library.
    setProperty("cDecimo13", Contexto.decimo13);
}

void TFrmMenu::sbtnGetCertClick()
{
    const auto serial = TfrmSelecionarCertificado::Escolher(tela_->CertificadosDoSeletor(ck_Vencidos->isChecked()), this);
    if (!serial) return;
    vSerialCertificado = *serial;
    edtNumSerie->setText(vSerialCertificado);
    edtNumSerieA3->setText(vSerialCertificado);
    // A changed serial number has by now emptied the path through edtNumSerieChange, so the
    // certificate is applied by serial number and password.
    tela_->AplicarCertificado(edtCaminho->text(), edtSenha->text(), edtNumSerie->text());
}

void TFrmMenu::sbtnCaminhoCertClick()
{
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Certificado"), tela_->PastaDoCertificado(),
                                                         QStringLiteral("Arquivos XML (*.PFX *.pfx);;Todos os Arquivos (*)"));
    // A cancelled dialog returns an empty name and keeps the current path. The path is only
    // written to the field here; PgQuillonChange applies it when the certificate page is next
    // entered.
    if (!arquivo.isEmpty()) edtCaminho->setText(arquivo);
}

void TFrmMenu::BitBtn1Click()
{
    AbrirPortal(this, tela_->Configuracao().portalFolha, QStringLiteral("Quillon Home"));
}

void TFrmMenu::testarCertificado(int qual)
{
    // Tests what the fields hold now, saved or not.
    InformarDoCertificado(tela_->CertificadoCarregado(edtCaminho->text(), edtSenha->text(), edtNumSerie->text()), qual);
}

void TFrmMenu::btn_grava_configuracoesClick()
{
    // A refused statement shows its own error (the action runner): no
    // closing message, and the screen stays open with what was typed.
    tela_->SalvarConfg(edtCaminho->text(), edtSenha->text(), edtNumSerie->text(), cb_ambiente->currentIndex());
    Informar(QStringLiteral("Sistema vai fechar para atualizar as configurações"));
    tela_->LiberarCertificado();
    // The row is read back into the fields after the save, and this may move cb_ambiente; its
    // position is therefore read again for AplicarAmbiente.
    preencherEdits(tela_->LinhaLida());
    tela_->AplicarAmbiente(cb_ambiente->currentIndex());
    // SalvarConfg is not given the library positions; this separate call saves them.
    tela_->GravarLibs(listasLibs().Posicoes());
    Informar(QStringLiteral("Configurações Gravadas..."));
    // Ends the dialog as accepted, while the close image ends it as rejected.
    accept();
}

}  // namespace fiscal::events::telas
