/*
 * Builds the importer's main window and keeps it in step with janela_, which holds the state and
 * the logic. A user's event goes through acao: the matching handler or field of janela_ is called,
 * then atualizar writes the state back into the widgets, so the widgets follow janela_ and decide
 * nothing themselves. Because that writing could itself raise change signals, it runs with signals
 * blocked or relies on signals that only the user triggers. During an import janela_ calls back
 * through mostrarProgresso, which refreshes just the run's widgets and lets pending events
 * through.
 */
#include "frm_menu.h"

#include "actions/action_runner.h"
#include "dialogs/message_boxes.h"
#include "nfse/nfse_model.h"
#include "sped_pagina.h"
#include "vrk_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace fiscal::trindle {

namespace {

// A label over its field.
QWidget* rotulado(QLabel* label, QWidget* campo, QWidget* parent)
{
    // Adding the label and the field to this box's layout makes them children of the box, whatever
    // parent they were created with, so moving or hiding the box takes both along.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    label->setBuddy(campo);
    layout->addWidget(label);
    layout->addWidget(campo);
    return box;
}

QWidget* rotulado(const QString& texto, QWidget* campo, QWidget* parent)
{
    return rotulado(new QLabel(texto, parent), campo, parent);
}

// Returns the widget with its own type, so that creating, naming and assigning it to a member fit
// in one expression without a cast.
template <class W>
W* nomeado(W* widget, const char* nome)
{
    widget->setObjectName(QLatin1String(nome));
    return widget;
}

QStringList nomesLayouts()
{
    // The names are in the order of the enumeration's numbers, so the position of a radio button
    // is the number of its TLayoutMunicipios value.
    QStringList nomes;
    for (int i = 0; i < nfse::kQuantidadeLayouts; ++i)
        nomes << nfse::nomeLayout(static_cast<nfse::TLayoutMunicipios>(i));
    return nomes;
}

// A group box holding one field, as the tax page's panels do.
QWidget* painel(const QString& titulo, QWidget* campo, QWidget* parent)
{
    auto* box = new QGroupBox(titulo, parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(campo);
    return box;
}

}  // namespace

// janela_ is created before the body runs, because montar already reads its tab captions. It
// receives the message boxes as a callback and so shows its messages without knowing this window.
TFrmMenu::TFrmMenu(QString programFolder, QString workingDirectory, QStringList arguments, QWidget* parent)
    : QMainWindow(parent),
      janela_(std::make_unique<TrindleJanela>(
          std::move(programFolder), std::move(workingDirectory), std::move(arguments),
          [](TrindleJanela::TipoMensagem tipo, const QString& texto) {
              if (tipo == TrindleJanela::TipoMensagem::Erro)
                  core::ShowErrorMessage(texto);
              else
                  core::ShowInfoMessage(texto);
          }))
{
    setObjectName(QStringLiteral("FrmMenu"));
    setWindowTitle(TrindleJanela::titulo());
    montar();
    resize(918, 652);
    // Moves the window by the distance between the two centres, after resize has fixed the size.
    // On a 1920 by 1040 area, a frame of 918 by 652 at the origin has its centre at (458, 325) and
    // the screen at (959, 519), so the window goes to (501, 194).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    // Lets the window repaint while an import occupies this thread. processEvents also delivers
    // clicks, so mostrarAndamento comes first and disables the import button before any waiting
    // click is handled.
    janela_->mostrarProgresso = [this] {
        mostrarAndamento();
        QApplication::processEvents();
    };
    // Comes after montar and the progress callback, so whatever FormCreate reports finds them in
    // place. It does not go through acao, hence the explicit atualizar that gives the widgets
    // their first contents.
    core::RunAction([this] { janela_->FormCreate(); });
    atualizar();
}

// Defined here, where TrindleJanela is a complete type, as the deleter of the unique_ptr needs.
TFrmMenu::~TFrmMenu() = default;

// Creates the widgets and then connects them, without filling in any state; that is left to
// atualizar. The connections come last so that nothing done while building, such as adding the
// first tab, reaches janela_.
void TFrmMenu::montar()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* main = new QVBoxLayout(central);
    main->setContentsMargins(8, 6, 8, 6);
    main->setSpacing(6);

    // ---- the company and its lists, the layout, the system page ----
    auto* top = new QHBoxLayout;
    top->setSpacing(8);

    auto* campos = new QGridLayout;
    campos->setVerticalSpacing(4);
    campos->setHorizontalSpacing(8);
    edt_diretorio_db = nomeado(new QLineEdit(central), "edt_diretorio_db");
    edt_diretorio_db->setReadOnly(true);
    cb_empresa = nomeado(new TVrkCombobox(central), "cb_empresa");
    cb_filial = nomeado(new TVrkCombobox(central), "cb_filial");
    cb_produto = nomeado(new TVrkCombobox(central), "cb_produto");
    lb_Produtos_Servicos = nomeado(new QLabel(TrindleJanela::rotuloServicos(), central), "lb_Produtos_Servicos");
    cb_centro_custo = nomeado(new TVrkCombobox(central), "cb_centro_custo");
    // Lets eventFilter see the Delete key before the combo box does.
    cb_centro_custo->installEventFilter(this);
    cb_Fabricante = nomeado(new TVrkCombobox(central), "cb_Fabricante");
    campos->addWidget(rotulado(QStringLiteral("Banco de Dados"), edt_diretorio_db, central), 0, 0);
    campos->addWidget(rotulado(QStringLiteral("Empresa"), cb_empresa, central), 1, 0);
    campos->addWidget(rotulado(QStringLiteral("Filial"), cb_filial, central), 2, 0);
    campos->addWidget(rotulado(lb_Produtos_Servicos, cb_produto, central), 3, 0);
    campos->addWidget(rotulado(QStringLiteral("Centro de Custo (Tomados ou Prestados)"), cb_centro_custo, central), 4, 0);
    campos->addWidget(rotulado(QStringLiteral("Fabricante Padrão Produtos"), cb_Fabricante, central), 5, 0);
    // The empty row after the last field takes the spare height, which keeps the fields together
    // at the top.
    campos->setRowStretch(6, 1);
    top->addLayout(campos, 1);

    auto* meio = new QVBoxLayout;
    meio->setSpacing(4);
    rzRD_LayoutXML = nomeado(new TRadioGroup(QStringLiteral("Layout dos Municipios"), nomesLayouts(), 2, central),
                             "rzRD_LayoutXML");
    meio->addWidget(rzRD_LayoutXML);
    rzPagDetalheNota = nomeado(new QTabWidget(central), "rzPagDetalheNota");
    {
        auto* pesquisa = new QWidget(rzPagDetalheNota);
        auto* layout = new QHBoxLayout(pesquisa);
        layout->setContentsMargins(4, 4, 4, 4);
        rdgCodProdutoNFe = nomeado(new TRadioGroup(QStringLiteral("Cód Produto NF-e"),
                                                   {QStringLiteral("Cód Produto"), QStringLiteral("EAN 13")}, 1,
                                                   pesquisa),
                                   "rdgCodProdutoNFe");
        rdgCodProdutoBrovik = nomeado(
            new TRadioGroup(QStringLiteral("Cód Produto Brovik"),
                            {QStringLiteral("Cód Produto"), QStringLiteral("Referencia"), QStringLiteral("Referencia2")},
                            1, pesquisa),
            "rdgCodProdutoBrovik");
        layout->addWidget(rdgCodProdutoNFe);
        layout->addWidget(rdgCodProdutoBrovik);
        rzPagDetalheNota->addTab(pesquisa, QStringLiteral("Tipo de Pesquisa Produto"));

        auto* outras = new QWidget(rzPagDetalheNota);
        auto* grid = new QGridLayout(outras);
        grid->setContentsMargins(4, 4, 4, 4);
        grid->setVerticalSpacing(2);
        rdgTipoMovimentacao = nomeado(
            new TRadioGroup(QStringLiteral("Tipo Movimentacao"),
                            {QStringLiteral("Compra / Venda"), QStringLiteral("Consumo"), QStringLiteral("Devolução")}, 1,
                            outras),
            "rdgTipoMovimentacao");
        ckCompara_Nome = nomeado(new QCheckBox(QStringLiteral("Compara Nome Produto"), outras), "ckCompara_Nome");
        ckCadastrar_Faturas = nomeado(new QCheckBox(QStringLiteral("Cadastrar Faturas"), outras), "ckCadastrar_Faturas");
        ckCadastrar_Faturas->setToolTip(QStringLiteral("Cadastra Faturas com suas devidas datas de vencimento"));
        ckData_Entrada = nomeado(new QCheckBox(QStringLiteral("Data Entrada"), outras), "ckData_Entrada");
        ckData_Entrada->setToolTip(QStringLiteral("Informar a data de entrada da NF-e "));
        MaskEdit1 = nomeado(new QLineEdit(outras), "MaskEdit1");
        MaskEdit2 = nomeado(new QLineEdit(outras), "MaskEdit2");
        // Both date fields start locked and share one mask, which puts the slashes in place and
        // accepts digits only.
        for (QLineEdit* data : {MaskEdit1, MaskEdit2}) {
            data->setInputMask(QStringLiteral("99/99/9999;_"));
            data->setReadOnly(true);
            data->setEnabled(false);
            data->setMaximumWidth(90);
        }
        grid->addWidget(rdgTipoMovimentacao, 0, 0, 4, 1);
        grid->addWidget(ckCompara_Nome, 0, 1);
        grid->addWidget(ckCadastrar_Faturas, 1, 1);
        grid->addWidget(ckData_Entrada, 2, 1);
        auto* datas = new QHBoxLayout;
        datas->addWidget(MaskEdit1);
        datas->addWidget(MaskEdit2);
        grid->addLayout(datas, 3, 1);
        rzPagDetalheNota->addTab(outras, QStringLiteral("Outras Opções"));
    }
    meio->addWidget(rzPagDetalheNota, 1);
    top->addLayout(meio, 1);

    rzPageRozudova = nomeado(new QTabWidget(central), "rzPageRozudova");
    // The button's position is what janela_ receives, so the order counts: 0 is NFS-e, 1 NF-e and
    // 2 CT-e in both groups. The Fiscal group adds Modelo 62 at the end, as 3, to leave the others
    // unchanged.
    const QStringList tipos{QStringLiteral("Importar [ NFS-e ]"), QStringLiteral("Importar [NF-e]"),
                            QStringLiteral("Importar [CT-e]")};
    // Puts a radio group at the top of a page of its own; the stretch below it absorbs the rest of
    // the height.
    auto pagina = [this](TRadioGroup* grupo) {
        auto* page = new QWidget(rzPageRozudova);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(grupo);
        layout->addStretch();
        return page;
    };
    rdgTipoXML_Brovik = nomeado(new TRadioGroup(QString(), tipos, 1, rzPageRozudova), "rdgTipoXML_Brovik");
    rdgTipoXML_Fiscal = nomeado(
        new TRadioGroup(QString(), tipos + QStringList{QStringLiteral("Importar [NFS-e Modelo 62]")}, 1, rzPageRozudova),
        "rdgTipoXML_Fiscal");
    Rdg_Sped = nomeado(new TRadioGroup(QString(), {QStringLiteral("Sped  Fiscal")}, 1, rzPageRozudova), "Rdg_Sped");
    // The order of these tabs is fixed by janela_: atualizar turns paginaSistema into a tab index,
    // with Automação at 0, Fiscal at 1 and Sped at 2.
    rzPageRozudova->addTab(pagina(rdgTipoXML_Brovik), QStringLiteral("Automação"));
    rzPageRozudova->addTab(pagina(rdgTipoXML_Fiscal), QStringLiteral("Fiscal"));
    rzPageRozudova->addTab(pagina(Rdg_Sped), QStringLiteral("Sped"));
    rzPageRozudova->setFixedWidth(230);
    top->addWidget(rzPageRozudova);
    main->addLayout(top);

    // ---- the document tabs ----
    pastas_ = new QFileSystemModel(this);
    // Folders and drives only, since the trees choose a folder and its files are listed beside
    // them. Both trees share this one model, so the disk is read once for the two.
    pastas_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    pastas_->setRootPath(QDir::rootPath());
    rzPageNotas = nomeado(new QTabWidget(central), "rzPageNotas");
    // Fills in the tree and list members through its reference parameters; they are null until
    // this call returns.
    QWidget* tomado = paginaArquivos(0, rzDir_ServicoTomados, rzLst_NFSe_Tomadas);
    tomado->setObjectName(QStringLiteral("TabServicoTomado"));
    rzPageNotas->addTab(tomado, janela_->captionTomado);
    TabServicoPrestado = paginaArquivos(1, rzDir_ServicoPrestados, rzLst_NFSe_Prestadas);
    TabServicoPrestado->setObjectName(QStringLiteral("TabServicoPrestado"));
    rzPageNotas->addTab(TabServicoPrestado, janela_->captionPrestado);
    // The SPED file's page imports into the fiscal database; the NF-e and
    // CT-e page and the on-line query show and offer nothing.
    rzPageNotas->addTab(new TSpedPagina(
                                 *janela_, [this](int p) { rsBarra_Processo->setValue(p); }, rzPageNotas), QStringLiteral("Sped Fiscal"));
    // The empty pages hold their positions: without them "Config. Impostos" would move from index
    // 5 to 3, and the index exchanged with janela_ in rzPageNotasChange and abaAtiva would mean
    // another tab.
    rzPageNotas->addTab(new QWidget(rzPageNotas), QStringLiteral("NF-e | CT-e"));
    rzPageNotas->addTab(new QWidget(rzPageNotas), QStringLiteral(" XML On-Line ( NF-e )"));
    {
        auto* aliquotas = nomeado(new QWidget(rzPageNotas), "tab_aliquotas");
        auto* layout = new QGridLayout(aliquotas);
        edt_IRRF_Aliq = nomeado(new QLineEdit(aliquotas), "edt_IRRF_Aliq");
        edt_CS_Aliq = nomeado(new QLineEdit(aliquotas), "edt_CS_Aliq");
        cb_opt_simplesnacinal = nomeado(new TVrkCombobox(aliquotas), "cb_opt_simplesnacinal");
        for (QLineEdit* aliquota : {edt_IRRF_Aliq, edt_CS_Aliq}) aliquota->setAlignment(Qt::AlignRight);
        layout->addWidget(painel(QStringLiteral("IRRF"), edt_IRRF_Aliq, aliquotas), 0, 0);
        layout->addWidget(painel(QStringLiteral("Contribuição Social"), edt_CS_Aliq, aliquotas), 0, 1);
        layout->addWidget(painel(QStringLiteral("Optante Simples Nacional"), cb_opt_simplesnacinal, aliquotas), 0, 2);
        chk_aliquotas_pis_cofins = nomeado(new QCheckBox(QStringLiteral("Incluir Aliquota ( Pis e Cofins ) "), aliquotas),
                                           "chk_aliquotas_pis_cofins");
        layout->addWidget(chk_aliquotas_pis_cofins, 1, 0, 1, 3);
        layout->setColumnStretch(3, 1);
        layout->setRowStretch(2, 1);
        rzPageNotas->addTab(aliquotas, QStringLiteral("Config. Impostos"));
    }
    // The six captions are long: a little smaller, they fit the window's
    // width without scrolling the tabs.
    QFont abas = rzPageNotas->tabBar()->font();
    // Scales the style's own size instead of fixing one: a font of 10 points becomes 8.5.
    abas.setPointSizeF(abas.pointSizeF() * 0.85);
    rzPageNotas->tabBar()->setFont(abas);
    rzPageNotas->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 4px 5px; border: 1px solid palette(mid); background: palette(button); }"
        "QTabBar::tab:selected { background: palette(base); border-bottom-color: palette(base); }"
        "QTabBar::tab:disabled { color: palette(mid); }"));
    main->addWidget(rzPageNotas, 1);

    // ---- the lists' totals and the run ----
    auto* totais = new QHBoxLayout;
    rz_ck_todas_entradas = nomeado(new QCheckBox(QStringLiteral("Todas"), central), "rz_ck_todas_entradas");
    lb_TotalEntrada = nomeado(new QLabel(central), "lb_TotalEntrada");
    lb_nome_xml = nomeado(new QLabel(central), "lb_nome_xml");
    totais->addWidget(rz_ck_todas_entradas);
    totais->addSpacing(16);
    totais->addWidget(lb_TotalEntrada);
    totais->addSpacing(16);
    totais->addWidget(lb_nome_xml, 1);
    main->addLayout(totais);

    auto* rodape = new QHBoxLayout;
    lb_status = nomeado(new QLabel(QStringLiteral("  Status Processo . . ."), central), "lb_status");
    // Created after the Sped page, whose progress callback writes to it. The callback reads the
    // member when it is called, so the page must not report progress before this line has run.
    rsBarra_Processo = nomeado(new QProgressBar(central), "rsBarra_Processo");
    rsBarra_Processo->setRange(0, 100);
    rsBarra_Processo->setValue(0);
    btn_importar = nomeado(new QPushButton(QStringLiteral("Importar Notas"), central), "btn_importar");
    btn_importar->setToolTip(QStringLiteral("Importar Notas Eletônicas ( NFS-e, NF-e )"));
    RzBitBtn1 = nomeado(new QPushButton(QStringLiteral("Visualizar Erros"), central), "RzBitBtn1");
    RzBitBtn1->setToolTip(QStringLiteral("Log de erros no processamento das notas"));
    LB = nomeado(new QLabel(TrindleJanela::versao(), central), "LB");
    rodape->addWidget(lb_status);
    rodape->addWidget(rsBarra_Processo, 1);
    rodape->addWidget(btn_importar);
    rodape->addWidget(RzBitBtn1);
    rodape->addSpacing(8);
    rodape->addWidget(LB);
    main->addLayout(rodape);

    // ---- the error viewer, over the window ----
    pn_log_erros = nomeado(new QGroupBox(central), "pn_log_erros");
    {
        auto* layout = new QVBoxLayout(pn_log_erros);
        auto* titulo = new QHBoxLayout;
        titulo->addWidget(new QLabel(QStringLiteral("Log de Erros "), pn_log_erros), 1);
        bt_fechar_log = nomeado(new QPushButton(QStringLiteral("X"), pn_log_erros), "bt_fechar_log");
        bt_fechar_log->setFixedWidth(28);
        titulo->addWidget(bt_fechar_log);
        layout->addLayout(titulo);
        lb_arquivo_log = nomeado(new QLabel(pn_log_erros), "lb_arquivo_log");
        lb_arquivo_log->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(lb_arquivo_log);
        memo_log_erros = nomeado(new QPlainTextEdit(pn_log_erros), "memo_log_erros");
        memo_log_erros->setReadOnly(true);
        memo_log_erros->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        layout->addWidget(memo_log_erros);
        // The panel is in no layout and floats over the other widgets, so it must paint its own
        // background or they would show through.
        pn_log_erros->setAutoFillBackground(true);
        pn_log_erros->resize(878, 400);
        // Starts hidden; atualizar moves, shows and raises it according to janela_.
        pn_log_erros->hide();
    }

    // ---- events ----
    connect(cb_empresa, &QComboBox::currentIndexChanged, this,
            [this](int i) { acao([this, i] { janela_->cb_EmpresaChange(i); }); });
    // currentIndexChanged also fires when code changes the index or refills the list, so each
    // combo box connected this way needs a blocker in atualizar.
    connect(cb_filial, &QComboBox::currentIndexChanged, this,
            [this](int i) { acao([this, i] { janela_->cb_FilialChange(i); }); });
    connect(cb_produto, &QComboBox::currentIndexChanged, this,
            [this](int i) { acao([this, i] { janela_->cb_produtoChange(i); }); });
    connect(cb_centro_custo, &QComboBox::currentIndexChanged, this,
            [this](int i) { acao([this, i] { janela_->cb_centro_custoChange(i); }); });
    connect(cb_Fabricante, &QComboBox::currentIndexChanged, this,
            [this](int i) { acao([this, i] { janela_->cb_FabricanteChange(i); }); });
    // Has no handler in janela_: the choice is stored in the same list object that atualizar later
    // hands back to the combo box.
    connect(cb_opt_simplesnacinal, &QComboBox::currentIndexChanged, this,
            [this](int i) { acao([this, i] { janela_->optanteSimples.ItemIndex = i; }); });
    // textEdited fires for typing but not for setText, so atualizar can write to this field
    // without a blocker.
    connect(edt_IRRF_Aliq, &QLineEdit::textEdited, this,
            [this](const QString& t) { acao([this, t] { janela_->aliquotaIRRF = t; }); });
    connect(edt_CS_Aliq, &QLineEdit::textEdited, this,
            [this](const QString& t) { acao([this, t] { janela_->aliquotaCS = t; }); });
    // clicked, unlike toggled, does not fire on setChecked, so the check boxes need no blocker in
    // atualizar either.
    connect(chk_aliquotas_pis_cofins, &QCheckBox::clicked, this,
            [this](bool on) { acao([this, on] { janela_->incluirAliquotas = on; }); });
    connect(rzRD_LayoutXML, &TRadioGroup::clicked, this,
            [this](int i) { acao([this, i] { janela_->rzRD_LayoutXMLClick(i); }); });
    connect(rdgTipoXML_Fiscal, &TRadioGroup::clicked, this,
            [this](int i) { acao([this, i] { janela_->rdgTipoXML_FiscalClick(i); }); });
    connect(Rdg_Sped, &TRadioGroup::clicked, this, [this](int i) { acao([this, i] { janela_->Rdg_SpedClick(i); }); });
    connect(rdgTipoXML_Brovik, &TRadioGroup::clicked, this,
            [this](int i) { acao([this, i] { janela_->rdgTipoXML_BrovikClick(i); }); });
    // Like the combo boxes, a tab widget announces changes made by code too; the three connected
    // here are blocked in atualizar.
    connect(rzPageRozudova, &QTabWidget::currentChanged, this,
            [this](int i) { acao([this, i] { janela_->rzPageRozudovaChange(i); }); });
    connect(rzPageNotas, &QTabWidget::currentChanged, this,
            [this](int i) { acao([this, i] { janela_->rzPageNotasChange(i); }); });
    connect(rzPagDetalheNota, &QTabWidget::currentChanged, this,
            [this](int i) { acao([this, i] { janela_->paginaDetalheNota = i; }); });
    connect(rdgCodProdutoNFe, &TRadioGroup::clicked, this,
            [this](int i) { acao([this, i] { janela_->codProdutoNFe = i; }); });
    connect(rdgCodProdutoBrovik, &TRadioGroup::clicked, this,
            [this](int i) { acao([this, i] { janela_->codProdutoBrovik = i; }); });
    connect(rdgTipoMovimentacao, &TRadioGroup::clicked, this,
            [this](int i) { acao([this, i] { janela_->tipoMovimentacao = i; }); });
    connect(ckCompara_Nome, &QCheckBox::clicked, this,
            [this](bool on) { acao([this, on] { janela_->comparaNomeProduto = on; }); });
    connect(ckCadastrar_Faturas, &QCheckBox::clicked, this,
            [this](bool on) { acao([this, on] { janela_->cadastrarFaturas = on; }); });
    connect(ckData_Entrada, &QCheckBox::clicked, this,
            [this](bool on) { acao([this, on] { janela_->ckData_EntradaClick(on); }); });
    connect(MaskEdit1, &QLineEdit::textEdited, this,
            [this](const QString& t) { acao([this, t] { janela_->dataEntrada = t; }); });
    connect(rz_ck_todas_entradas, &QCheckBox::clicked, this,
            [this](bool on) { acao([this, on] { janela_->rz_ck_todas_entradasClick(on); }); });
    connect(btn_importar, &QPushButton::clicked, this, [this] { acao([this] { janela_->btn_importarClick(); }); });
    connect(RzBitBtn1, &QPushButton::clicked, this, [this] { acao([this] { janela_->RzBitBtn1Click(); }); });
    connect(bt_fechar_log, &QPushButton::clicked, this, [this] { acao([this] { janela_->bt_fechar_logClick(); }); });
}

// Builds one page of folders and files, with lista 0 for the services taken and any other value
// for those provided. The two widgets go back to the caller through the references.
QWidget* TFrmMenu::paginaArquivos(int lista, QTreeView*& arvore, QListWidget*& arquivos)
{
    auto* page = new QWidget(rzPageNotas);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* split = new QSplitter(Qt::Horizontal, page);
    arvore = new QTreeView(split);
    arvore->setObjectName(lista == 0 ? QStringLiteral("rzDir_ServicoTomados") : QStringLiteral("rzDir_ServicoPrestados"));
    arvore->setModel(pastas_);
    // Leaves only the name column of the file system model.
    for (int c = 1; c < pastas_->columnCount(); ++c) arvore->hideColumn(c);
    arvore->header()->hide();
    // The folders open on the user's own.
    arvore->scrollTo(pastas_->index(QDir::homePath()));
    arvore->expand(pastas_->index(QDir::homePath()).parent());
    arquivos = new QListWidget(split);
    arquivos->setObjectName(lista == 0 ? QStringLiteral("rzLst_NFSe_Tomadas") : QStringLiteral("rzLst_NFSe_Prestadas"));
    split->addWidget(arvore);
    split->addWidget(arquivos);
    split->setSizes({330, 540});
    layout->addWidget(split);

    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would be to the old one.
    connect(arvore->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, lista](const QModelIndex& current) { escolherPasta(lista, current); });
    // Captures the pointer's value, so the handler stays tied to this page's list and does not
    // depend on the reference parameter after the method returns.
    connect(arquivos, &QListWidget::itemChanged, this, [this, lista, arquivos](QListWidgetItem* item) {
        // Row and mark are read here, not inside the action: the refresh that follows may rebuild
        // the list and delete the item, while a number and a flag stay valid.
        const int linha = arquivos->row(item);
        const bool marcado = item->checkState() == Qt::Checked;
        acao([this, lista, linha, marcado] {
            janela_->marcarArquivo(lista == 0 ? janela_->tomadas : janela_->prestadas, linha, marcado);
        });
    });
    return page;
}

void TFrmMenu::escolherPasta(int lista, const QModelIndex& index)
{
    // The path is taken out at once, so the action carries plain text instead of an index that is
    // valid only while the model does not change.
    const QString pasta = pastas_->filePath(index);
    acao([this, lista, pasta] {
        if (lista == 0)
            janela_->rzDir_ServicoTomadosChange(pasta);
        else
            janela_->rzDir_ServicoPrestadosChange(pasta);
    });
}

// The single way from a user's event to janela_: it runs the handler and then redraws everything
// from the state it left. A new control should go through here as well, or the window will not
// show the effect until the next event. While an import lets events through, one call can start
// inside another.
void TFrmMenu::acao(const std::function<void()>& handler)
{
    core::RunAction(handler);
    core::RunAction([this] { atualizar(); });
}

void TFrmMenu::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window is shown again, but FormShow belongs to the first
    // only. The flag is set before the call, so that a show event arriving while FormShow runs
    // does not start it twice.
    if (mostrada_) return;
    mostrada_ = true;
    acao([this] { janela_->FormShow(); });
}

bool TFrmMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cb_centro_custo && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        acao([this] { janela_->cb_centro_custoKeyDown(kTeclaDelete); });
        // Reports the key as handled, so the combo box does not act on Delete itself; the new
        // selection comes from janela_ through the refresh.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Brings a list widget in line with its names and marks, rebuilding the items only when a name has
// changed.
void TFrmMenu::mostrarLista(QListWidget* widget, const ListaArquivosXML& lista)
{
    // Setting a mark emits itemChanged, which paginaArquivos connects to acao; unblocked, a
    // refresh would start further refreshes from within itself.
    const QSignalBlocker quiet(widget);
    bool same = widget->count() == lista.count();
    // The counts are compared first and the loop stops at the first difference, so at(i) stays
    // within the list. When the names match, the items are kept, and with them the current row and
    // the scroll position.
    for (int i = 0; same && i < widget->count(); ++i) same = widget->item(i)->text() == lista.nomes.at(i);
    if (!same) {
        widget->clear();
        for (const QString& nome : lista.nomes) {
            auto* item = new QListWidgetItem(nome, widget);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
    }
    // Done even when the items were kept, because the marks can change alone, for example through
    // the "Todas" box.
    for (int i = 0; i < widget->count(); ++i)
        widget->item(i)->setCheckState(lista.marcados.value(i) ? Qt::Checked : Qt::Unchecked);
}

// Copies the whole state of janela_ into the widgets and can be repeated at will, as it does not
// write to the state. Whatever a handler changes becomes visible here, so a new field of the state
// needs its line in this method.
void TFrmMenu::atualizar()
{
    TrindleJanela& j = *janela_;
    TrindleSession& s = j.sessao();
    // These nine announce changes made by code as well. Without the blockers, filling cb_empresa
    // would call cb_EmpresaChange as if the user had chosen a company. They last until the method
    // returns.
    const QSignalBlocker b1(cb_empresa), b2(cb_filial), b3(cb_produto), b4(cb_centro_custo), b5(cb_Fabricante),
        b6(cb_opt_simplesnacinal), b7(rzPageRozudova), b8(rzPageNotas), b9(rzPagDetalheNota);

    edt_diretorio_db->setText(j.diretorioBanco);
    cb_empresa->setLista(s.empresas);
    cb_filial->setLista(s.filiais);
    cb_produto->setLista(s.produtos);
    // Falls back to the default caption while the session has none of its own.
    lb_Produtos_Servicos->setText(s.rotuloProdutos.isEmpty() ? TrindleJanela::rotuloServicos() : s.rotuloProdutos);
    cb_centro_custo->setLista(s.centrosCusto);
    cb_Fabricante->setLista(s.fabricantes);
    cb_Fabricante->setEnabled(s.fabricanteHabilitado);

    rzRD_LayoutXML->setItemIndex(j.layoutMunicipio);
    rzRD_LayoutXML->setEnabled(j.layoutHabilitado);
    rzPageRozudova->setCurrentIndex(static_cast<int>(j.paginaSistema));
    rdgTipoXML_Brovik->setItemIndex(j.itemBrovik);
    rdgTipoXML_Fiscal->setItemIndex(j.itemFiscal);
    Rdg_Sped->setItemIndex(j.itemSped);

    rzPageNotas->setTabText(abaServicoTomado, j.captionTomado);
    rzPageNotas->setTabText(abaServicoPrestado, j.captionPrestado);
    // Comes before the line that selects the tab: hiding the current tab makes Qt choose another,
    // and setCurrentIndex then puts the state's choice back.
    rzPageNotas->setTabVisible(abaServicoPrestado, j.prestadoVisivel);
    rzPageNotas->setCurrentIndex(j.abaAtiva);
    mostrarLista(rzLst_NFSe_Tomadas, j.tomadas);
    mostrarLista(rzLst_NFSe_Prestadas, j.prestadas);
    lb_TotalEntrada->setText(j.lbTotalEntrada);
    rz_ck_todas_entradas->setChecked(j.todas);

    // Written only when different, because setText moves the cursor to the end. This runs after
    // every key typed in the field, and a comma put into the middle of "15" would otherwise throw
    // the cursor behind the 5.
    if (edt_IRRF_Aliq->text() != j.aliquotaIRRF) edt_IRRF_Aliq->setText(j.aliquotaIRRF);
    if (edt_CS_Aliq->text() != j.aliquotaCS) edt_CS_Aliq->setText(j.aliquotaCS);
    cb_opt_simplesnacinal->setLista(j.optanteSimples);
    chk_aliquotas_pis_cofins->setChecked(j.incluirAliquotas);

    rzPagDetalheNota->setCurrentIndex(j.paginaDetalheNota);
    rdgCodProdutoNFe->setItemIndex(j.codProdutoNFe);
    rdgCodProdutoBrovik->setItemIndex(j.codProdutoBrovik);
    rdgTipoMovimentacao->setItemIndex(j.tipoMovimentacao);
    ckCompara_Nome->setChecked(j.comparaNomeProduto);
    ckCadastrar_Faturas->setChecked(j.cadastrarFaturas);
    ckData_Entrada->setChecked(j.dataEntradaMarcada);
    if (MaskEdit1->text() != j.dataEntrada) MaskEdit1->setText(j.dataEntrada);
    MaskEdit1->setReadOnly(!j.dataEntradaEditavel);
    QPalette cores = MaskEdit1->palette();
    const QColor texto = j.dataEntradaCorJanela ? QApplication::palette().color(QPalette::Window)
                                                : QColor::fromRgb(TrindleJanela::kCinzaPainel);
    // A palette keeps a colour for each state of the widget, so all three are set; with only
    // Active changed, the colour would differ once the window loses focus or the field is
    // disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        cores.setColor(g, QPalette::Text, texto);
    MaskEdit1->setPalette(cores);

    memo_log_erros->setPlainText(j.memoErros);
    lb_arquivo_log->setText(QDir::toNativeSeparators(janela_->sessao().configuracao().arquivoLogErros()));
    // The position is relative to the central widget, the panel's parent, and is applied on each
    // refresh.
    pn_log_erros->move(j.painelErrosPosicao);
    pn_log_erros->setVisible(j.painelErrosVisivel);
    if (j.painelErrosVisivel) pn_log_erros->raise();

    // Shared with the progress callback, so a full refresh and a running import show the same
    // values in the same way.
    mostrarAndamento();
}

// The small part of the refresh that is run again and again during an import: button, file name,
// bar and current row. It leaves the lists and combo boxes alone, which keeps each step cheap.
void TFrmMenu::mostrarAndamento()
{
    const TrindleJanela& j = *janela_;
    // No second run while one is going on.
    btn_importar->setEnabled(!j.importando());
    lb_nome_xml->setText(j.nomeXml);
    rsBarra_Processo->setValue(j.progresso);
    // A negative row means that no file is being handled, so the list's selection stays where it
    // is.
    if (j.importando() && j.linhaImportacao >= 0) {
        // The row number counts within the list being imported, which vTipoAba_Ativa names; the
        // visible tab is not consulted.
        QListWidget* lista = j.vTipoAba_Ativa == TTipoImportacao::tpTomadorServico ? rzLst_NFSe_Tomadas : rzLst_NFSe_Prestadas;
        const QSignalBlocker quiet(lista);
        // The row is checked against the list's length, and setting it is skipped when it is
        // already current. Making a row current also scrolls it into view, so the user can follow
        // the import.
        if (j.linhaImportacao < lista->count() && lista->currentRow() != j.linhaImportacao)
            lista->setCurrentRow(j.linhaImportacao);
    }
}

}  // namespace fiscal::trindle
