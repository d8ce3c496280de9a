/*
 * Builds the EFD-Reinf dialog in code and turns its fields into calls on the TTelaReinf it owns,
 * which does the connecting, saving and sending. The constructor creates the widgets and signal
 * connections; Preparar must then run before use, since it connects, loads the saved row into the
 * fields and applies them to the component. A send copies the fields into a TPedidoEnvio, lends
 * the tela callbacks for questions and pauses, and shows the result. The protocol pages belong to
 * a TPaginaProtocolos that shares this form's event list, environment list and serial number
 * field.
 */
#include "frm_reinf.h"

#include "reinf_envio.h"

#include "frm_reinf_protocolos.h"
#include "frm_comum.h"
#include "frm_selecionar_certificado.h"

#include "actions/action_runner.h"
#include "dialogs/message_boxes.h"
#include "fis_quillon_exception.h"

#include <QTimer>
#include <QEventLoop>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QToolButton>
#include <QUrl>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fiscal::events::telas {

// The tela has to be in tela_ before criar runs, because criar reads Configuracao() for the
// WebService fields and passes *tela_ to the protocol pages.
TFrmEFD::TFrmEFD(std::unique_ptr<TTelaReinf> tela, QWidget* parent) : QDialog(parent), tela_(std::move(tela))
{
    criar();
}

// tela_ is destroyed with this class's members, before the QWidget base deletes the child widgets,
// so code that runs while a child is being destroyed must not call the tela.
TFrmEFD::~TFrmEFD() = default;

// Runs before there is a connection, so nothing here may query the database. Starting values are
// set ahead of the matching connect calls, which keeps the handlers quiet while the screen is
// being built.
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
    // A row number here is a position in EventosReinf(). The send request, EventoDoLeiaute and the
    // protocol page's rd_eventosClick rely on that, so rows must not be sorted or removed.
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
    // Set before the handler is connected, so AplicarVersao does not run here; Preparar hands this
    // position to ConfigurarComponente instead.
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
    // Starts hidden; aoMudarAmbiente shows it when the environment list stands at position 1,
    // HOMOLOGAÇÃO.
    Checb_ZeraBase->hide();
    reinfLayout->addRow(QStringLiteral("Versão"), cbVersaoDF);
    reinfLayout->addRow(QStringLiteral("Contribuinte"), cbTEmpregador);
    reinfLayout->addRow(QStringLiteral("Operação"), cb_operacao);
    reinfLayout->addRow(ck_XML_Quillon);
    reinfLayout->addRow(Checb_ZeraBase);
    btn_Enviar = new QPushButton(QStringLiteral("Gerar e Enviar"), paginaReinf);
    btn_Enviar->setObjectName(QStringLiteral("btn_Enviar"));
    reinfLayout->addRow(btn_Enviar);
    BitBtn1 = new QPushButton(QStringLiteral("EFD-Reinf Home"), paginaReinf);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    reinfLayout->addRow(BitBtn1);
    PgQuillon->addTab(paginaReinf, QStringLiteral("EFD-Reinf"));
    // Certificado: the certificate, the environment and the state.
    auto* paginaCert = new QWidget(PgQuillon);
    auto* certLayout = new QFormLayout(paginaCert);
    edtCaminho = new QLineEdit(paginaCert);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    edtSenha = new QLineEdit(paginaCert);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    edtNumSerie = new QLineEdit(paginaCert);
    edtNumSerie->setObjectName(QStringLiteral("edtNumSerie"));
    cb_ambiente = new QComboBox(paginaCert);
    cb_ambiente->setObjectName(QStringLiteral("cb_ambiente"));
    // The order is fixed: 0 is production and 1 is homologation in aoMudarAmbiente, and the same
    // index is copied to and from cb_modalidade_evento on the protocol page.
    cb_ambiente->addItems({QStringLiteral("PRODUÇÃO"), QStringLiteral("HOMOLOGAÇÃO")});
    cb_UF = new QComboBox(paginaCert);
    cb_UF->setObjectName(QStringLiteral("cb_UF"));
    cb_UF->addItems(UFs());
    // Adding items to an empty combo box selects the first one, so the choice is taken back; with
    // -1, btn_EnviarClick sends an empty UF rather than one nobody chose.
    cb_UF->setCurrentIndex(-1);
    certLayout->addRow(QStringLiteral("Certificado (arquivo)"), edtCaminho);
    certLayout->addRow(QStringLiteral("Senha"), edtSenha);
    certLayout->addRow(QStringLiteral("Num. de Série"), edtNumSerie);
    certLayout->addRow(QStringLiteral("Ambiente"), cb_ambiente);
    certLayout->addRow(QStringLiteral("UF"), cb_UF);
    btn_grava_configuracoes = new QPushButton(QStringLiteral(" Configurações"), paginaCert);
    btn_grava_configuracoes->setObjectName(QStringLiteral("btn_grava_configuracoes"));
    sbtnCaminhoCert = new QToolButton(paginaCert);
    sbtnCaminhoCert->setObjectName(QStringLiteral("sbtnCaminhoCert"));
    sbtnCaminhoCert->setText(QStringLiteral("..."));
    certLayout->addRow(QStringLiteral("Arquivo do certificado"), sbtnCaminhoCert);
    sbtnGetCert = new QToolButton(paginaCert);
    sbtnGetCert->setObjectName(QStringLiteral("sbtnGetCert"));
    sbtnGetCert->setText(QStringLiteral("Selecionar Certificado"));
    certLayout->addRow(QStringLiteral("Certificado do repositório"), sbtnGetCert);
    // Makes one library list and adds its row to the certificate page. The label goes through
    // QLatin1String, so it must stay plain ASCII; accented text needs fromUtf8, as in the edit
    // helper below.
    auto lista = [&](const char* nome, const QStringList& itens, const char* rotulo) {
        auto* c = new QComboBox(paginaCert);
        c->setObjectName(QLatin1String(nome));
        c->addItems(itens);
        certLayout->addRow(QLatin1String(rotulo), c);
        return c;
    };
    cbSSLLib = lista("cbSSLLib", NomesSSLLib(), "SSLLib");
    cbCryptLib = lista("cbCryptLib", NomesCryptLib(), "CryptLib");
    cbHttpLib = lista("cbHttpLib", NomesHttpLib(), "HttpLib");
    cbXmlSignLib = lista("cbXmlSignLib", NomesXmlSignLib(), "XmlSignLib");
    cbSSLType = lista("cbSSLType", NomesSSLType(), "SSLType");
    // Saved last, once the certificate, the environment and the lists are set.
    certLayout->addRow(btn_grava_configuracoes);
    PgQuillon->addTab(paginaCert, QStringLiteral("Certificado"));
    // The pages that the sending, the consults and the batch list fill.
    // WebService: the service hosts of both environments and the software
    // house the R-1000 carries, kept in the library's settings file.
    auto* paginaWeb = new QWidget(PgQuillon);
    auto* webLayout = new QFormLayout(paginaWeb);
    // Makes one WebService field that starts with its configured value. Later typing stays in the
    // field until btn_grava_webserviceClick copies it back.
    auto edit = [&](const char* nome, const char* rotulo, const QString& valor) {
        auto* e = new QLineEdit(valor, paginaWeb);
        e->setObjectName(QLatin1String(nome));
        webLayout->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    const TConfiguracaoQuillon& cq = tela_->Configuracao();
    edtHostProducao1 = edit("edtHostProducao1", "Produção (leiaute 1.x)", cq.reinfHostProducao1);
    edtHostProducao2 = edit("edtHostProducao2", "Produção (leiaute 2.x)", cq.reinfHostProducao2);
    edtHostHomologacao1 = edit("edtHostHomologacao1", "Produção restrita (leiaute 1.x)", cq.reinfHostHomologacao1);
    edtHostHomologacao2 = edit("edtHostHomologacao2", "Produção restrita (leiaute 2.x)", cq.reinfHostHomologacao2);
    edtSoftCnpj = edit("edtSoftCnpj", "Software House: CNPJ", cq.softHouseCnpj);
    edtSoftRazao = edit("edtSoftRazao", "Razão Social", cq.softHouseRazao);
    edtSoftContato = edit("edtSoftContato", "Contato", cq.softHouseContato);
    edtSoftTelefone = edit("edtSoftTelefone", "Telefone", cq.softHouseTelefone);
    edtSoftEmail = edit("edtSoftEmail", "E-mail", cq.softHouseEmail);
    btn_grava_webservice = new QPushButton(QStringLiteral("Gravar WebService"), paginaWeb);
    btn_grava_webservice->setObjectName(QStringLiteral("btn_grava_webservice"));
    webLayout->addRow(btn_grava_webservice);
    PgQuillon->addTab(paginaWeb, QStringLiteral("WebService"));
    PgQuillon->addTab(new QWidget(PgQuillon), QStringLiteral("XML LOG"));
    // Has to come after rd_eventos and PgQuillon exist, because its constructor connects to both.
    // It is a QObject child of this form, which deletes it, and its three pages are added as tabs
    // at separate points below.
    protocolos = new TPaginaProtocolos(*this, *tela_);
    PgQuillon->addTab(protocolos->paginaDados, QStringLiteral("Dados"));
    auto* paginaTeste = new QWidget(PgQuillon);
    auto* testeLayout = new QVBoxLayout(paginaTeste);
    // The click lambda outlives this helper, so qual is captured by value. The inner lambda may
    // capture by reference as long as RunAction calls it before returning.
    auto botao = [&](const char* nome, const char* texto, int qual) {
        auto* b = new QPushButton(QString::fromUtf8(texto), paginaTeste);
        b->setObjectName(QLatin1String(nome));
        testeLayout->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, qual] { core::RunAction([&] { testarCertificado(qual); }); });
        return b;
    };
    // The last argument is the code that InformarDoCertificado receives to pick what it reports.
    // The codes follow the button names, so 3 is skipped here.
    Button1 = botao("Button1", "Data de Validade", 1);
    Button2 = botao("Button2", "Num. de Série", 2);
    Button4 = botao("Button4", "CNPJ / CPF", 4);
    Button5 = botao("Button5", "Certificadora", 5);
    testeLayout->addStretch(1);
    PgQuillon->addTab(paginaTeste, QStringLiteral("Teste Certificado"));
    // btn_EnviarClick finds this page by its title, and the protocol page finds "Dados" the same
    // way. A renamed tab would no longer be opened by those jumps unless the searched text changes
    // too.
    PgQuillon->addTab(protocolos->paginaProtocolo, QStringLiteral("Consulta Protocolo"));
    PgQuillon->addTab(protocolos->paginaLotes, QStringLiteral("Visualizar Lotes"));
    corpo->addWidget(PgQuillon, 1);
    raiz->addLayout(corpo, 1);

    lb_eventos = new QLabel(this);
    lb_eventos->setObjectName(QStringLiteral("lb_eventos"));
    raiz->addWidget(lb_eventos);

    resize(904, 560);
    Pg_Tabelas->setCurrentIndex(0);
    PgQuillon->setCurrentIndex(0);

    // textChanged also fires when code sets the text, so a serial number put in by the certificate
    // picker or by the protocol page clears the path just as typing does.
    connect(edtNumSerie, &QLineEdit::textChanged, this,
            [this](const QString& texto) { core::RunAction([&] { aoMudarNumSerie(texto); }); });
    connect(cb_ambiente, &QComboBox::currentIndexChanged, this,
            [this](int posicao) { core::RunAction([&] { aoMudarAmbiente(posicao); }); });
    // The library lists use activated, which Qt emits for a user's choice and not for
    // setCurrentIndex. Showing stored positions in them therefore does not call AplicarLibs again.
    connect(cbSSLLib, &QComboBox::activated, this, [this] { core::RunAction([&] { cbSSLLibChange(); }); });
    connect(cbSSLType, &QComboBox::activated, this,
            [this] { core::RunAction([&] { tela_->AplicarLibs(posicoesLibs()); }); });
    for (QComboBox* c : {cbCryptLib, cbHttpLib, cbXmlSignLib})
        connect(c, &QComboBox::activated, this, [this] {
            core::RunAction([&] {
                // The positions are read a second time after the refresh, so AplicarLibs gets what
                // the lists hold once Mostrar has run.
                AtualizarSSLLibsCombo(posicoesLibs());
                tela_->AplicarLibs(posicoesLibs());
            });
        });
    // No failure of a run may leave the click: the action runner shows it.
    connect(btn_Enviar, &QPushButton::clicked, this, [this]() { core::RunAction([&] { btn_EnviarClick(); }); });
    connect(btn_grava_webservice, &QPushButton::clicked, this,
            [this] { core::RunAction([&] { btn_grava_webserviceClick(); }); });
    connect(btn_grava_configuracoes, &QPushButton::clicked, this,
            [this] { core::RunAction([&] { btn_grava_configuracoesClick(); }); });
    connect(sbtnCaminhoCert, &QToolButton::clicked, this, [this] { core::RunAction([&] { sbtnCaminhoCertClick(); }); });
    connect(cbVersaoDF, &QComboBox::currentIndexChanged, this, [this](int posicao) {
        core::RunAction([&] { tela_->AplicarVersao(posicao); });
        // Kept outside the action runner's lambda, so the event list follows the version shown in
        // the combo even when AplicarVersao fails and the runner reports it.
        OcultarEventosForaDoLeiaute();
    });
    // The new position is not passed on here; vEmpregador is just read again from the tela. The
    // position itself travels in tipoContribuinte when a run is sent.
    connect(cbTEmpregador, &QComboBox::currentIndexChanged, this,
            [this] { core::RunAction([&] { vEmpregador = tela_->getEmpregador(); }); });
    connect(sbtnGetCert, &QToolButton::clicked, this, [this] { core::RunAction([&] { sbtnGetCertClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { core::RunAction([&] { BitBtn1Click(); }); });
}

TLibsReinf TFrmEFD::posicoesLibs() const
{
    return listasLibs().Posicoes();
}

// Loads the stored positions, shows them, then applies what the lists hold rather than the loaded
// values, so that screen and component agree.
void TFrmEFD::CarregaLibs()
{
    AtualizarSSLLibsCombo(tela_->CarregarLibs());
    tela_->AplicarLibs(posicoesLibs());
}

void TFrmEFD::AtualizarSSLLibsCombo(const TLibsReinf& libs)
{
    listasLibs().Mostrar(libs);
}

// Bundles the five list pointers for one call. They are matched by position, so this order must
// follow the order TListasLibs expects.
TListasLibs TFrmEFD::listasLibs() const
{
    return {cbSSLLib, cbCryptLib, cbHttpLib, cbXmlSignLib, cbSSLType};
}

// Applies the positions when MostrarFamilia reports true; on false the component keeps its present
// libraries.
void TFrmEFD::cbSSLLibChange()
{
    if (listasLibs().MostrarFamilia()) tela_->AplicarLibs(posicoesLibs());
}

// Rows are hidden and not removed, so the numbering survives: with row 2 hidden, the next kind is
// still row 3 and still matches EventosReinf().
void TFrmEFD::OcultarEventosForaDoLeiaute()
{
    for (int i = 0; i < rd_eventos->count(); ++i) {
        const bool oferecido = EventoDoLeiaute(i, cbVersaoDF->currentIndex());
        rd_eventos->item(i)->setHidden(!oferecido);
        // A hidden row can remain the current one, and btn_EnviarClick would then send a kind the
        // user cannot see. Setting -1 also signals the protocol page, whose handler returns at
        // once for a negative position.
        if (!oferecido && rd_eventos->currentRow() == i)
            rd_eventos->setCurrentRow(-1);
    }
}

// Takes a snapshot of the fields, sets the callbacks, runs Enviar and shows the outcome. Lists are
// passed as positions, so their item order is part of what Enviar relies on.
void TFrmEFD::btn_EnviarClick()
{
    TPedidoEnvio p;
    p.salvar = ck_XML_Quillon->isChecked();
    p.posicaoVersao = cbVersaoDF->currentIndex();
    p.textoVersao = cbVersaoDF->currentText();
    p.uf = cb_UF->currentIndex() >= 0 ? cb_UF->currentText() : QString();
    p.ambiente = cb_ambiente->currentIndex();
    p.posicaoEvento = rd_eventos->currentRow();
    p.tipoContribuinte = cbTEmpregador->currentIndex();
    p.operacao = cb_operacao->currentIndex();
    p.zeraBase = Checb_ZeraBase->isChecked();
    // Comes from the call's context, which Preparar fills, and not from a field on this screen.
    p.exercicio = Contexto.exercicio;
    p.caminho = edtCaminho->text();
    p.senha = edtSenha->text();
    p.numSerie = edtNumSerie->text();
    p.libs = posicoesLibs();
    // The callbacks must be in place before Enviar, which uses them to reach the user. Those that
    // capture this are stored in an object the form owns, so they do not outlive the form.
    tela_->ConfirmarFechamento = [](const QString& resumo) { return core::ConfirmYesNo(resumo); };
    tela_->ConfirmarSemR1000 = [](const QString& pergunta) { return core::ConfirmYesNo(pergunta); };
    tela_->EscolherCertificado = [this]() -> std::optional<QString> {
        return TfrmSelecionarCertificado::Escolher(tela_->CertificadosDoSeletor(), this);
    };
    // The pause between batches keeps the screen from taking input, so no
    // second run starts while the first one waits.
    tela_->Pausa = [this](int ms) {
        setEnabled(false);
        // A local event loop lets repaints and timers go on during the wait, where a sleep would
        // freeze the window. The timer fires once that loop is running, so a pause of 0 ms ends
        // too.
        QEventLoop espera;
        QTimer::singleShot(ms, &espera, &QEventLoop::quit);
        espera.exec(QEventLoop::ExcludeUserInputEvents);
        setEnabled(true);
    };
    const TResultadoEnvio r = tela_->Enviar(p);
    lb_eventos->setText(tela_->RotuloEventos());
    // AposEnvio runs before the page changes. It has already matched both environment lists, so
    // the page change handler sets an unchanged index and causes no second listing.
    if (r.despachado) {
        protocolos->MemoDados->setPlainText(tela_->RelatorioDoEnvio().join(QLatin1Char('\n')));
        protocolos->AposEnvio();
        for (int i = 0; i < PgQuillon->count(); ++i)
            if (PgQuillon->tabText(i) == QLatin1String("Consulta Protocolo")) PgQuillon->setCurrentIndex(i);
    }
    // Shown last, whether or not anything was dispatched, so the report and the new page are
    // already in place behind the message.
    if (!r.mensagem.isEmpty()) Informar(r.mensagem);
}

// Starts from a copy of the whole configuration, so settings without a field on this page, such as
// portalLogin, are saved with their present values and not blanked.
void TFrmEFD::btn_grava_webserviceClick()
{
    TConfiguracaoQuillon novos = tela_->Configuracao();
    novos.reinfHostProducao1 = edtHostProducao1->text();
    novos.reinfHostProducao2 = edtHostProducao2->text();
    novos.reinfHostHomologacao1 = edtHostHomologacao1->text();
    novos.reinfHostHomologacao2 = edtHostHomologacao2->text();
    novos.softHouseCnpj = edtSoftCnpj->text();
    novos.softHouseRazao = edtSoftRazao->text();
    novos.softHouseContato = edtSoftContato->text();
    novos.softHouseTelefone = edtSoftTelefone->text();
    novos.softHouseEmail = edtSoftEmail->text();
    tela_->SalvarAjustesReinf(novos);
    Informar(QStringLiteral("Configurações Gravadas..."));
}

void TFrmEFD::btn_grava_configuracoesClick()
{
    // A refused statement shows its own error (the action runner) and the
    // screen stays open with what the user typed.
    tela_->SalvarConfg(edtCaminho->text(), edtSenha->text(), edtNumSerie->text(), cb_ambiente->currentIndex(),
                       cb_UF->currentText());
    Informar(QStringLiteral("Sistema vai fechar para atualizar as configurações"));
    // Reached once SalvarConfg has returned without an exception, so a refused row changes neither
    // the environment nor the stored libraries.
    tela_->AplicarAmbiente(cb_ambiente->currentIndex());
    tela_->GravarLibs(posicoesLibs());
    Informar(QStringLiteral("Configurações Gravadas..."));
    // Comes last: an exception from the two calls above leaves the dialog open, although the
    // certificate row has been saved by then.
    accept();
}

// Chooses the folder where the file dialog opens: the program's folder, or when hosted the
// DiretorioMagneticos setting, created if needed. A slash is added where it is missing, so
// "/dados/mag" becomes "/dados/mag/".
void TFrmEFD::sbtnCaminhoCertClick()
{
    QString inicio = tela_->PastaPrograma();
    if (tela_->Hospedado()) {
        inicio = ValorFiscalIni(tela_->FiscalIni(), QStringLiteral("DiretorioMagneticos"));
        if (!inicio.isEmpty()) QDir().mkpath(inicio);
        if (!inicio.endsWith(QLatin1Char('/'))) inicio += QLatin1Char('/');
    }
    const QString arquivo = QFileDialog::getOpenFileName(
        this, QStringLiteral("Certificado"), inicio,
        QStringLiteral("Arquivos XML (*.PFX *.pfx);;Todos os Arquivos (*)"), nullptr);
    edtCaminho->setText(arquivo);
}

// Cancelling the picker gives no value and changes nothing. Otherwise setText triggers
// aoMudarNumSerie, which empties the path first, so AplicarCertificado receives the serial number
// without a competing file.
void TFrmEFD::sbtnGetCertClick()
{
    if (const auto serial = TfrmSelecionarCertificado::Escolher(tela_->CertificadosDoSeletor(), this)) {
        edtNumSerie->setText(*serial);
        tela_->AplicarCertificado(edtCaminho->text(), edtSenha->text(), edtNumSerie->text());
    }
}

void TFrmEFD::BitBtn1Click()
{
    AbrirPortal(this, tela_->Configuracao().portalLogin, QStringLiteral("EFD-Reinf Home"));
}

// Uses the fields as they stand, not the saved row, so a certificate can be tried before it is
// saved.
void TFrmEFD::testarCertificado(int qual)
{
    InformarDoCertificado(tela_->CertificadoCarregado(edtCaminho->text(), edtSenha->text(), edtNumSerie->text()), qual);
}

// Serial number and file exclude each other, and the serial number wins: "1A2B" clears the path
// and disables path and password, while blanks count as empty. Erasing the number enables both
// fields again but does not bring the old path back.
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
    // A position without a status text, such as no selection, leaves the label, its colour and the
    // check box as they were.
    if (texto.isEmpty()) return;
    lb_status_ambiente->setText(texto);
    lb_status_ambiente->setStyleSheet(posicao == 0 ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
    Checb_ZeraBase->setVisible(posicao == 1);
}

// The steps depend on their order: connection, queries and settings file come first, then the
// fields, then the component calls that read those fields. A false result leaves the fields
// unfilled, so the caller must not go on to show the screen.
bool TFrmEFD::Preparar(int abaEventos, int eventosAuto)
{
    TTelaReinf& t = *tela_;
    t.Conectar();
    db->setText(QStringLiteral("Banco de Dados :") + t.Chamada().database);
    t.AbrirConsultas();
    t.CarregarFiscalIni();
    if (!t.ExisteContadorLinhas()) {
        core::ShowWarningMessage(QString::fromUtf8(kContadorAusente));
        return false;
    }
    vEmpregador = t.getEmpregador();

    // The certificate edits as the row holds them; the serial number comes
    // last so that its change handler empties and disables the path.
    const TConfigReinf& linha = t.LinhaConfig();
    edtCaminho->setText(linha.caminho);
    edtSenha->setText(linha.senha);
    edtNumSerie->setText(linha.numSerie);
    // Called by hand because setText emits nothing when the text is unchanged. An empty serial
    // number on a new form would otherwise depend on the widgets' default state.
    aoMudarNumSerie(edtNumSerie->text());
    cb_ambiente->setCurrentIndex(t.Ambiente());
    // Same reason: a saved environment of 0 equals the combo's starting index, so no signal comes
    // and the status label would stay empty.
    aoMudarAmbiente(cb_ambiente->currentIndex());
    cb_UF->setCurrentIndex(t.PosicaoUF());

    t.ConfigurarComponente(cbVersaoDF->currentIndex());
    t.AplicarCertificado(edtCaminho->text(), edtSenha->text(), edtNumSerie->text());
    t.AplicarAmbiente(cb_ambiente->currentIndex());
    CarregaLibs();

    Contexto = ContextoDaChamada(t.Chamada(), t.IdEmpresa(), t.IdFilial(), false);
    Pg_Tabelas->setCurrentIndex(0);
    PgQuillon->setCurrentIndex(0);
    // An index outside the existing tabs is ignored and the first one stays open; with the single
    // tab that criar adds, a value of 3 has no effect.
    if (abaEventos >= 0 && abaEventos < Pg_Tabelas->count()) Pg_Tabelas->setCurrentIndex(abaEventos);
    // A valid row signals the protocol page, which lists that kind's batches at once. This is why
    // the queries must be open and cb_ambiente set by now. Out of range values select nothing.
    rd_eventos->setCurrentRow(eventosAuto >= 0 && eventosAuto < rd_eventos->count() ? eventosAuto : -1);
    // Runs after the selection, so a requested kind that the current version lacks is deselected
    // again.
    OcultarEventosForaDoLeiaute();
    return true;
}

}  // namespace fiscal::events::telas
