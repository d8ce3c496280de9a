/*
 * Builds the window in code and turns a press of "Iniciar Integração" into one run. A module
 * button goes through btnClick, which picks the page, sets the mode and loads that module's
 * lookups on first use. Starting gathers the widgets into a plain struct, hands it to the
 * accounting or the Brovik run together with the list of a summary dialog, and shows the outcome
 * through mostraDesfecho. The state shared between these steps is the mode and two flags saying
 * which lookups are loaded. The check boxes of the fiscal page are also kept in an ini file
 * between openings.
 */
#include "dlg_central_integracao.h"

#include "db/database.h"
#include "dialogs/message_boxes.h"
#include "exchange/forms/dlg_erro_importacao.h"
#include "fiscal/dm_fiscal.h"
#include "integration/brovik_regime.h"
#include "ini/ini_file.h"
#include "mainwin/form_factory.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "actions/action_runner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::integration {

// The generic config location carries no application name, so the accounting and the fiscal
// program of one user read and write the same file. It is only the constructor's default argument;
// another path can be passed in.
QString arquivoPreferenciasIntegracao()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarvel/Integracao.ini");
}

// Both leiaPreferencias and gravePreferencias use this section; with a different name here, boxes
// saved earlier would no longer be found and would fall back to their defaults.
QString secaoPreferenciasIntegracao() { return QStringLiteral("Software/Tarvel/Integracao"); }

namespace {

// Dynamic property that moduleButton writes and btnClick reads back as the mode.
const char* const kTag = "Tag";

// The object name is more than a label: btnClick cuts its first three letters to find the page and
// to build the title, so it has to be "btn" followed by the page's object name.
QToolButton* moduleButton(QWidget* parent, const char* name, const QString& text, const QString& hint, int tag)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(90);
    b->setProperty(kTag, tag);
    return b;
}

QCheckBox* box(QWidget* parent, const char* name, const QString& text, bool checked)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

QComboBox* lookup(QWidget* parent, const char* name, int minimumWidth)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(minimumWidth);
    return c;
}

// A code lookup and a name lookup over the same rows: the code shows the
// id, the name the text, both carry the id, and choosing in one shows the
// same row in the other.
void fillPair(QComboBox* code, QComboBox* name, const std::vector<db::Row>& rows, const QString& idColumn,
              const QString& nameColumn)
{
    // Both boxes are filled in one pass, so a row has the same index in each; selectId relies on
    // that. Signals stay blocked while the rows are replaced, so listeners see no half-filled
    // list.
    const QSignalBlocker b1(code), b2(name);
    code->clear();
    name->clear();
    for (const db::Row& r : rows) {
        const int id = r.value(idColumn).toInt();
        code->addItem(QString::number(id), id);
        name->addItem(r.value(nameColumn).toString().trimmed(), id);
    }
    // QComboBox makes the first item added to an empty box current. Going back to -1 leaves
    // nothing chosen, so a company or branch has to be picked by the user or by selectId.
    code->setCurrentIndex(-1);
    name->setCurrentIndex(-1);
}

// Searches the code box alone and applies the index to both, which holds only for boxes filled
// together by fillPair. An id that is not listed gives -1 and clears both.
void selectId(QComboBox* code, QComboBox* name, int id)
{
    const int i = code->findData(id);
    code->setCurrentIndex(i);
    name->setCurrentIndex(i);
}

// Connects each box to the other. The activated signal comes from the user's choice and not from
// setCurrentIndex, so the two do not call each other in a loop; for the same reason selectId does
// not run the changed callback, and a caller that needs it must do that work itself.
void pair(QComboBox* a, QComboBox* b, std::function<void()> changed = {})
{
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        QObject::connect(from, qOverload<int>(&QComboBox::activated), to, [from, to, changed](int) {
            // The other box is moved before the callback runs. carregaFiliais reads the code box,
            // so when the user chooses by name it would otherwise load the branches of the
            // previous company.
            to->setCurrentIndex(to->findData(from->currentData()));
            if (changed) changed();
        });
    }
}

// A database error gives its own message; for other exceptions the bytes of what() are read as
// UTF-8.
QString textoErro(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::Error*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

TsysDlgCentralIntegracao::TsysDlgCentralIntegracao(core::TsysControl& control, core::TsysDataModules& data,
                                                   QString arquivoPreferencias, QWidget* parent)
    : QWidget(parent), control_(control), data_(data), arquivoPreferencias_(std::move(arquivoPreferencias))
{
    setObjectName(QStringLiteral("TsysDlgCentralIntegracao"));
    setWindowTitle(QStringLiteral("Central de Integração Zorezovo Tarvel"));
    mostraResumo = [](exchange::TsysDlgErroImportacao& resumo) { resumo.exec(); };

    // The module bar.
    auto* bar = new QWidget(this);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->addWidget(new QLabel(QStringLiteral("Módulo"), bar));
    // The last argument is the mode, which is not unique to a button: Dados and Fiscal share 0,
    // Brovik and Contabil share 2, and Folha has 1. Code that needs to know the button must use
    // its name, not the mode.
    btnDados = moduleButton(bar, "btnDados", QStringLiteral("Dados"), QStringLiteral("Importar dados gerais"), 0);
    btnFiscal = moduleButton(bar, "btnFiscal", QStringLiteral("Fiscal"), QStringLiteral("Importar movimentação do Fiscal"), 0);
    btnFolha = moduleButton(bar, "btnFolha", QStringLiteral("Folha"),
                            QStringLiteral("Importar movimentação da Folha de Pagamento"), 1);
    btnBrovik = moduleButton(bar, "btnBrovik", QStringLiteral("Brovik"), QStringLiteral("Importar movimentação do Brovik "), 2);
    btnContabil = moduleButton(bar, "btnContabil", QStringLiteral("Contabil"),
                               QStringLiteral("Importar movimentação da Contabilidade"), 2);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton* b : {btnDados, btnFiscal, btnFolha, btnBrovik, btnContabil}) {
        group->addButton(b);
        barLayout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] { core::RunAction([this, b] { btnClick(b); }); });
    }
    barLayout->addStretch(1);

    labModulo = new QLabel(QStringLiteral("Módulo Dados"), this);
    labModulo->setObjectName(QStringLiteral("labModulo"));
    QFont title = labModulo->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 4);
    labModulo->setFont(title);

    // Has to exist before makeFiscalPage and makeBrovikPage run, since both create their page as
    // its child. btnClick looks pages up by object name, so the order in which they are added
    // carries no meaning.
    notebook = new QStackedWidget(this);
    notebook->setObjectName(QStringLiteral("notebook"));
    auto* dados = new QWidget(notebook);
    dados->setObjectName(QStringLiteral("Dados"));
    auto* folha = new QWidget(notebook);
    folha->setObjectName(QStringLiteral("Folha"));
    notebook->addWidget(dados);
    notebook->addWidget(makeFiscalPage());
    notebook->addWidget(folha);
    notebook->addWidget(makeBrovikPage());

    // The period and the buttons.
    const Periodo mes = Periodo::doMes(control_.year, control_.month);
    // The period opens on the whole working month: year 2024 and month 2 give 01/02/2024 to
    // 29/02/2024. The user can change either date afterwards.
    dt_Inicial = new QDateEdit(mes.inicial, this);
    dt_Inicial->setObjectName(QStringLiteral("dt_Inicial"));
    dt_Final = new QDateEdit(mes.final_, this);
    dt_Final->setObjectName(QStringLiteral("dt_Final"));
    for (QDateEdit* d : {dt_Inicial, dt_Final}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    auto* labInicial = new QLabel(QStringLiteral("Data &Inicial:"), this);
    labInicial->setBuddy(dt_Inicial);
    auto* labFinal = new QLabel(QStringLiteral("Data &Final :"), this);
    labFinal->setBuddy(dt_Final);
    btnIniciar = new QPushButton(QStringLiteral("Iniciar Integração"), this);
    btnIniciar->setObjectName(QStringLiteral("btnIniciar"));
    // Stays off until btnClick enables it for a mode that this program can start.
    btnIniciar->setEnabled(false);
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    connect(btnIniciar, &QPushButton::clicked, this, [this] { core::RunAction([this] { btnIniciarClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QWidget::close);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(labInicial);
    bottom->addWidget(dt_Inicial);
    bottom->addSpacing(12);
    bottom->addWidget(labFinal);
    bottom->addWidget(dt_Final);
    bottom->addStretch(1);
    bottom->addWidget(btnIniciar);
    bottom->addWidget(btnFechar);

    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    statusBar->setSizeGripEnabled(false);

    auto* right = new QVBoxLayout;
    right->addWidget(labModulo);
    right->addWidget(notebook, 1);
    right->addLayout(bottom);
    auto* top = new QHBoxLayout;
    top->addWidget(bar);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(statusBar);

    // Opening: the page "Dados", mode 0, the modules of this program.
    btnDados->setChecked(true);
    // Checking a button in code does not emit clicked, so btnClick has not run at this point: no
    // database is opened just by showing the window, and "Iniciar Integração" stays disabled even
    // though Dados looks pressed.
    notebook->setCurrentWidget(dados);
    btnContabil->setEnabled(false);
    btnFolha->setEnabled(false);
    // The program name is compared exactly, case included. A name that is neither "Contabil" nor
    // "Fiscal" leaves both buttons off, with Dados the one module that can be pressed.
    btnFiscal->setEnabled(control_.systemName == QLatin1String("Contabil"));
    btnBrovik->setEnabled(control_.systemName == QLatin1String("Fiscal"));
    // Must come after makeFiscalPage, which creates the boxes it sets.
    leiaPreferencias();
}

TsysDlgCentralIntegracao::~TsysDlgCentralIntegracao() = default;

// Creates the page and its defaults without touching a database; abreBrovik fills the company and
// branch lookups later. These boxes are not among the remembered ones, so they return to the
// states given here at each opening.
QWidget* TsysDlgCentralIntegracao::makeBrovikPage()
{
    auto* page = new QWidget(notebook);
    page->setObjectName(QStringLiteral("Brovik"));

    wwLkupId_empresa = lookup(page, "wwLkupId_empresa", 90);
    wwLkupNomeRazao = lookup(page, "wwLkupNomeRazao", 360);
    wwLkupId_filial = lookup(page, "wwLkupId_filial", 90);
    wwLkNome_filial = lookup(page, "wwLkNome_filial", 360);
    wwLkupId_empresa->setToolTip(QStringLiteral("Cód. Empresa"));
    wwLkupNomeRazao->setToolTip(QStringLiteral("Nome Empresa"));
    wwLkupId_filial->setToolTip(QStringLiteral("Cód. Filial"));
    wwLkNome_filial->setToolTip(QStringLiteral("Nome Filial"));
    // The company pair carries a callback because the branch list depends on the company; the
    // branch pair only keeps its two boxes in step.
    pair(wwLkupId_empresa, wwLkupNomeRazao, [this] { core::RunAction([this] { carregaFiliais(); }); });
    pair(wwLkupId_filial, wwLkNome_filial);

    auto* lookups = new QGridLayout;
    lookups->addWidget(new QLabel(QStringLiteral("Empresa"), page), 0, 0);
    lookups->addWidget(wwLkupId_empresa, 0, 1);
    lookups->addWidget(wwLkupNomeRazao, 0, 2);
    lookups->addWidget(new QLabel(QStringLiteral("Filial"), page), 1, 0);
    lookups->addWidget(wwLkupId_filial, 1, 1);
    lookups->addWidget(wwLkNome_filial, 1, 2);
    lookups->setColumnStretch(2, 1);

    auto* exportar = new QGroupBox(QStringLiteral("Exportar "), page);
    exportar->setObjectName(QStringLiteral("gbExportar"));
    chkPessoas = box(exportar, "chkPessoas", QStringLiteral("Pessoas"), true);
    chkCompra = box(exportar, "chkCompra", QStringLiteral("Compra"), true);
    chkVenda = box(exportar, "chkVenda", QStringLiteral("Venda"), true);
    chkServico = box(exportar, "chkServico", QStringLiteral("Serviço"), true);
    chkCupomFiscal = box(exportar, "chkCupomFiscal", QStringLiteral("Cupom Fiscal"), true);
    auto* exportarLayout = new QVBoxLayout(exportar);
    for (QCheckBox* c : {chkPessoas, chkCompra, chkVenda, chkServico, chkCupomFiscal}) exportarLayout->addWidget(c);

    auto* movimentacao = new QGroupBox(QStringLiteral("Movimentação: "), page);
    movimentacao->setObjectName(QStringLiteral("gbMovimentacao"));
    chkVendaCompra = box(movimentacao, "chkVendaCompra", QStringLiteral("Venda/Compra"), true);
    chkDevolucao = box(movimentacao, "chkDevolucao", QStringLiteral("Devolução"), true);
    // Saída/Entrada and Consumo are the two movements that start unchecked; the user has to ask
    // for them.
    chkSaidaEntrada = box(movimentacao, "chkSaidaEntrada", QStringLiteral("Saída/Entrada"), false);
    chkTransferencia = box(movimentacao, "chkTransferencia", QStringLiteral("Transferência"), true);
    chkConsumo = box(movimentacao, "chkConsumo", QStringLiteral("Consumo"), false);
    chkTransporte = box(movimentacao, "chkTransporte", QStringLiteral("Transporte"), true);
    auto* movimentacaoLayout = new QVBoxLayout(movimentacao);
    for (QCheckBox* c : {chkVendaCompra, chkDevolucao, chkSaidaEntrada, chkTransferencia, chkConsumo, chkTransporte})
        movimentacaoLayout->addWidget(c);

    cbDepartamento = lookup(page, "cbDepartamento", 120);
    // The item's data is the letter that inicioBrovik passes on, while the text is only for
    // display. A caption may be reworded freely, but the letter is what the run receives.
    cbDepartamento->addItem(QStringLiteral("Loja"), QStringLiteral("L"));
    cbDepartamento->addItem(QStringLiteral("Depósito"), QStringLiteral("D"));
    cbDepartamento->addItem(QStringLiteral("Geral"), QStringLiteral("G"));
    // The default is found by its letter, so it stays "Loja" if the items are reordered.
    cbDepartamento->setCurrentIndex(cbDepartamento->findData(QStringLiteral("L")));
    auto* departamento = new QFormLayout;
    departamento->addRow(QStringLiteral("Departamento"), cbDepartamento);

    auto* groups = new QHBoxLayout;
    groups->addWidget(exportar);
    groups->addWidget(movimentacao);
    groups->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(lookups);
    layout->addLayout(groups);
    layout->addLayout(departamento);
    layout->addStretch(1);
    return page;
}

// Creates the page with its company lookup empty; abreFiscal fills it when the module is first
// opened.
QWidget* TsysDlgCentralIntegracao::makeFiscalPage()
{
    auto* page = new QWidget(notebook);
    page->setObjectName(QStringLiteral("Fiscal"));
    editEmpFiscal = lookup(page, "editEmpFiscal", 90);
    editNomeEmpFiscal = lookup(page, "editNomeEmpFiscal", 360);
    editEmpFiscal->setToolTip(QStringLiteral("Cód. Empresa"));
    editNomeEmpFiscal->setToolTip(QStringLiteral("Nome Empresa"));
    pair(editEmpFiscal, editNomeEmpFiscal);
    auto* empresa = new QHBoxLayout;
    empresa->addWidget(new QLabel(QStringLiteral("Empresa"), page));
    empresa->addWidget(editEmpFiscal);
    empresa->addWidget(editNomeEmpFiscal, 1);

    // These states double as the defaults of leiaPreferencias: with no saved value, Apuração is on
    // and the other four are off.
    chkApuracao = box(page, "chkApuracao", QStringLiteral("Importar Apuração"), true);
    chkCompras = box(page, "chkCompras", QStringLiteral("Importar Compras"), false);
    chkVendas = box(page, "chkVendas", QStringLiteral("Importar Vendas"), false);
    chkServicos = box(page, "chkServicos", QStringLiteral("Importar Serviços"), false);
    chkTomados = box(page, "chkTomados", QStringLiteral("Importar Tomados"), false);

    auto grouping = [page](const char* name) {
        QComboBox* c = lookup(page, name, 140);
        c->addItem(QStringLiteral("Não agrupar"), 0);
        c->addItem(QStringLiteral("Agrupar por Dia"), 1);
        c->setEnabled(false);
        return c;
    };
    cbAgrupaCompras = grouping("cbAgrupaCompras");
    cbAgrupaVendas = grouping("cbAgrupaVendas");
    cbAgrupaServicos = grouping("cbAgrupaServicos");
    auto* agrupa = new QFormLayout;
    agrupa->addRow(QStringLiteral("&Compras :"), cbAgrupaCompras);
    agrupa->addRow(QStringLiteral("Ven&das :"), cbAgrupaVendas);
    agrupa->addRow(QStringLiteral("Serv&iços :"), cbAgrupaServicos);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(empresa);
    for (QCheckBox* c : {chkApuracao, chkCompras, chkVendas, chkServicos, chkTomados}) {
        layout->addWidget(c);
        // Each change is saved at once, so there is no separate save on closing. The connection is
        // made after box() has set the initial state, so building the page writes nothing. Since
        // toggled also fires on changes made in code, leiaPreferencias has to block it.
        connect(c, &QCheckBox::toggled, this, [this] { gravePreferencias(); });
    }
    layout->addLayout(agrupa);
    layout->addStretch(1);
    return page;
}

namespace {

// The remembered boxes, by the names they are kept under.
std::vector<std::pair<QString, QCheckBox*>> caixasLembradas(TsysDlgCentralIntegracao& d)
{
    // Single list for both reading and saving, so a box added here is remembered in both
    // directions. The strings are the keys in the file; renaming one loses the value stored under
    // the old name.
    return {{QStringLiteral("ImportarApuracao"), d.chkApuracao},
            {QStringLiteral("ImportarCompras"), d.chkCompras},
            {QStringLiteral("ImportarVendas"), d.chkVendas},
            {QStringLiteral("ImportarServicos"), d.chkServicos},
            {QStringLiteral("ImportarTomados"), d.chkTomados}};
}

}  // namespace

void TsysDlgCentralIntegracao::leiaPreferencias()
{
    const IniFile ini(arquivoPreferencias_);
    for (auto& [chave, caixa] : caixasLembradas(*this)) {
        // Without the block, the first box that changes would call gravePreferencias, which saves
        // all five, and the defaults of boxes not yet read would replace their stored values in
        // the file.
        const QSignalBlocker block(caixa);
        // The box's present state is the fallback, so a missing key leaves it as the page created
        // it.
        caixa->setChecked(ini.readBool(secaoPreferenciasIntegracao(), chave, caixa->isChecked()));
    }
}

void TsysDlgCentralIntegracao::gravePreferencias()
{
    // The folder may not exist on the first save; mkpath creates it with its parents and does no
    // harm when it is already there.
    QDir().mkpath(QFileInfo(arquivoPreferencias_).absolutePath());
    IniFile ini(arquivoPreferencias_);
    for (auto& [chave, caixa] : caixasLembradas(*this))
        ini.writeBool(secaoPreferenciasIntegracao(), chave, caixa->isChecked());
    // A box that cannot be remembered costs the user nothing but the next
    // opening's default; the status bar says so.
    if (!ini.save()) statusBar->showMessage(ini.errorString());
}

// Makes a module current: button, page, title and mode first, then the start button, and last the
// module's data. The method is public and can be called without a click, so it checks the button
// itself; the exclusive group then releases the previous one.
void TsysDlgCentralIntegracao::btnClick(QToolButton* botao)
{
    botao->setChecked(true);
    // "btnBrovik" becomes "Brovik", which serves both as the object name of the page and as the
    // end of the title.
    const QString pagina = botao->objectName().mid(3);
    // A name without a page keeps the current page on show. The search stops at direct children,
    // so a widget deeper inside a page cannot be taken for one.
    if (QWidget* page = notebook->findChild<QWidget*>(pagina, Qt::FindDirectChildrenOnly)) notebook->setCurrentWidget(page);
    labModulo->setText(QStringLiteral("Módulo ") + pagina);
    modo_ = botao->property(kTag).toInt();
    // Mode 0 is the accounting integration, which only the accounting
    // program offers: in the fiscal program "Dados" must not start it
    // against an accounting database the user never chose.
    const bool contabil = control_.systemName == QLatin1String("Contabil");
    // Mode 1 enables nothing. The button is set before the data is loaded, so its state does not
    // tell whether the lookups could be filled.
    btnIniciar->setEnabled((modo_ == 0 && contabil) || modo_ == 2);
    if (modo_ == 2) abreBrovik();
    if (modo_ == 0) abreFiscal();
}

void TsysDlgCentralIntegracao::abreBrovik()
{
    // The lookups are loaded once per window. Pressing the button again keeps the company and
    // branch the user has chosen instead of going back to the linked one.
    if (brovikAberto_) return;
    try {
        data_.openAlias(data_.TarvelBrovik());
        // The link to the Brovik company is stored in the fiscal database, so both are needed just
        // to fill this page.
        data_.openAlias(data_.TarvelFiscal());
        db::Connection& brovik = data_.TarvelBrovik().connection();
        fillPair(wwLkupId_empresa, wwLkupNomeRazao,
                 brovik.selectAll(QStringLiteral("select * from empresa\norder by em_nomerazao")),
                 QStringLiteral("ID_EMPRESA"), QStringLiteral("EM_NOMERAZAO"));
        const int vinculo = empresaBrovikVinculada(data_.TarvelFiscal().connection(), control_.company);
        // With no link the company stays unselected. A linked company that is not in the list has
        // the same effect, since selectId then clears both boxes.
        if (vinculo != 0) selectId(wwLkupId_empresa, wwLkupNomeRazao, vinculo);
        // Needed here because selectId does not trigger the pair's callback; without this call the
        // linked company would show with no branches to choose from.
        carregaFiliais();
        // Set only after every step has succeeded, so after a failed connection the next press of
        // the button tries again.
        brovikAberto_ = true;
    } catch (const std::exception& e) {
        core::ShowErrorMessage(QStringLiteral("Erro ao conectar a base do Brovik \r\n") + textoErro(e));
    }
}

// Replaces the branch list with that of the selected company. No company, or no Brovik connection,
// gives an empty list, so branches of an earlier company never remain. The branch is left
// unselected even when there is just one, and the user must choose it.
void TsysDlgCentralIntegracao::carregaFiliais()
{
    const QVariant empresa = wwLkupId_empresa->currentData();
    std::vector<db::Row> filiais;
    if (empresa.isValid() && data_.TarvelBrovik().connected())
        filiais = data_.TarvelBrovik().connection().selectAll(
            QStringLiteral("select * from filial where id_empresa =:id_empresa"),
            {{QStringLiteral("id_empresa"), empresa.toInt()}});
    fillPair(wwLkupId_filial, wwLkNome_filial, filiais, QStringLiteral("ID_FILIAL"), QStringLiteral("FL_NOME"));
}

// Counterpart of abreBrovik for the fiscal companies: loaded once, and tried again on the next
// press if anything fails, because the flag is set last.
void TsysDlgCentralIntegracao::abreFiscal()
{
    if (fiscalAberto_) return;
    try {
        data_.openAlias(data_.TarvelFiscal());
        db::Connection& fiscal = data_.TarvelFiscal().connection();
        fillPair(editEmpFiscal, editNomeEmpFiscal,
                 fiscal.selectAll(QStringLiteral("select * from empresa\norder by em_nomerazao")),
                 QStringLiteral("ID_EMPRESA"), QStringLiteral("EM_NOMERAZAO"));
        // A run takes the first fiscal company unless another is chosen:
        // the lookups show it.
        if (editEmpFiscal->count() > 0) selectId(editEmpFiscal, editNomeEmpFiscal, editEmpFiscal->itemData(0).toInt());
        if (editEmpFiscal->findData(control_.company) >= 0) {
            const db::Row link = fiscal.selectOne(
                QStringLiteral("select id_empresa_brovik from empresa where id_empresa_brovik is not null"));
            if (!link.isEmpty()) selectId(wwLkupId_empresa, wwLkupNomeRazao, link.at(0).toInt());
        }
        fiscalAberto_ = true;
    } catch (const std::exception& e) {
        core::ShowErrorMessage(QStringLiteral("Erro ao conectar a base do Fiscal \r\n") + textoErro(e));
    }
}

InicioBrovik TsysDlgCentralIntegracao::inicioBrovik() const
{
    InicioBrovik inicio;
    // The codes are passed as text. fillPair writes the id as the text of the code box, and a box
    // with nothing selected gives an empty string, which is what btnIniciarClick tests.
    inicio.codigoEmpresa = wwLkupId_empresa->currentText();
    inicio.codigoFilial = wwLkupId_filial->currentText();
    inicio.inicial = dt_Inicial->date();
    inicio.final_ = dt_Final->date();
    OpcoesBrovik& o = inicio.opcoes;
    o.compra = chkCompra->isChecked();
    o.venda = chkVenda->isChecked();
    o.servico = chkServico->isChecked();
    o.cupomFiscal = chkCupomFiscal->isChecked();
    o.pessoas = chkPessoas->isChecked();
    o.vendaCompra = chkVendaCompra->isChecked();
    o.devolucao = chkDevolucao->isChecked();
    o.saidaEntrada = chkSaidaEntrada->isChecked();
    o.transferencia = chkTransferencia->isChecked();
    o.consumo = chkConsumo->isChecked();
    o.transporte = chkTransporte->isChecked();
    // Passes the letter, such as "L", and not the caption "Loja".
    o.departamento = cbDepartamento->currentData().toString();
    return inicio;
}

InicioContabil TsysDlgCentralIntegracao::inicioContabil() const
{
    InicioContabil inicio;
    // The chosen fiscal company, else the first of the list.
    const int escolhida = editEmpFiscal->currentIndex() >= 0 ? editEmpFiscal->currentIndex() : 0;
    // With three companies and none chosen, the index -1 becomes 0 and the first company's id is
    // used. An empty list gives 0, so the start must be ready for an id of 0.
    inicio.empresaFiscal = editEmpFiscal->count() > 0 ? editEmpFiscal->itemData(escolhida).toInt() : 0;
    inicio.inicial = dt_Inicial->date();
    inicio.final_ = dt_Final->date();
    inicio.opcoes.apuracao = chkApuracao->isChecked();
    inicio.opcoes.compras = chkCompras->isChecked();
    inicio.opcoes.vendas = chkVendas->isChecked();
    inicio.opcoes.servicos = chkServicos->isChecked();
    inicio.opcoes.tomados = chkTomados->isChecked();
    return inicio;
}

// Opens the two databases, runs the accounting integration and shows its outcome. The summary
// dialog is created first because the run writes into its list; it is shown only if the outcome
// calls for it.
void TsysDlgCentralIntegracao::iniciaContabil()
{
    exchange::TsysDlgErroImportacao resumo(this);
    ResultadoIntegracao resultado;
    {
        // The inner block ends the cursor object's life before mostraDesfecho opens a message or
        // the summary.
        core::WaitCursor cursor;
        try {
            data_.openAlias(data_.TarvelFiscal());
            data_.openAlias(data_.TarvelContabil());
        } catch (const db::Error& e) {
            // Only a db::Error from opening is turned into an outcome here; another kind of
            // exception leaves the method.
            resultado = {Desfecho::Erro, mensagemErroImportacao(e.message())};
        }
        // The outcome starts as Incompleto, so Erro at this point can only mean that opening
        // failed, and the run is skipped because a connection may be missing.
        if (resultado.desfecho != Desfecho::Erro) {
            // The accounting program says how deep its chart is; none said
            // leaves the grade checks off.
            const ContextoContabil contexto{control_.company, control_.user,
                                            control_.companyProperties.value(QStringLiteral("grau_analitico")).toInt()};
            statusBar->showMessage(QStringLiteral("Integrando..."));
            resultado = IniciarIntegracaoContabil(data_.database(), data_.TarvelFiscal().connection(),
                                                  data_.TarvelContabil().connection(), contexto, inicioContabil(),
                                                  resumo.lista());
            statusBar->clearMessage();
        }
    }
    mostraDesfecho(resultado, resumo);
}

// Common end of both kinds of run. It only reports: whether the data was kept has been settled
// before the outcome gets here.
void TsysDlgCentralIntegracao::mostraDesfecho(const ResultadoIntegracao& resultado,
                                               exchange::TsysDlgErroImportacao& resumo)
{
    switch (resultado.desfecho) {
    case Desfecho::Incompleto:
        core::ShowWarningMessage(resultado.mensagem);
        break;
    case Desfecho::Concluida:
        core::ShowWarningMessage(resultado.mensagem);
        // A completed run can still carry warnings; the summary follows the message, and is left
        // out when the list is empty.
        if (!resumo.lista().isEmpty()) mostraResumo(resumo);
        break;
    case Desfecho::Resumo:
        // The lines of the summary are the explanation in this case, so the outcome's message is
        // not shown.
        mostraResumo(resumo);
        break;
    case Desfecho::Erro:
        core::ShowInfoMessage(resultado.mensagem);
        break;
    }
}

// Starts the run of the current mode. The method is public, so it repeats the checks behind the
// button's enabled state and does not count on the button having been disabled.
void TsysDlgCentralIntegracao::btnIniciarClick()
{
    if (modo_ == 0) {
        // The accounting integration belongs to the accounting program.
        if (control_.systemName == QLatin1String("Contabil"))
            iniciaContabil();
        else
            core::ShowInfoMessage(core::notAvailableMessage(QStringLiteral("Importar movimentação do Fiscal")));
        return;
    }
    // From here on the mode is Brovik; others end without a message.
    if (modo_ != 2) return;
    exchange::TsysDlgErroImportacao resumo(this);
    const InicioBrovik inicio = inicioBrovik();
    // Checked before any connection is opened, so a forgotten company or branch costs only a
    // warning. Spaces alone count as empty.
    if (inicio.codigoEmpresa.trimmed().isEmpty() || inicio.codigoFilial.trimmed().isEmpty()) {
        core::ShowWarningMessage(mensagemSelecioneEmpresaFilial());
        return;
    }
    ResultadoIntegracao resultado;
    {
        core::WaitCursor cursor;
        // There is no catch here, unlike in iniciaContabil: an exception goes on to the caller,
        // which for a click is core::RunAction.
        data_.openAlias(data_.TarvelBrovik());
        data_.openAlias(data_.TarvelFiscal());
        // The order matters: fiscal, which is written to, comes first and Brovik second. Both have
        // the same type, so the compiler would accept them swapped.
        CentralIntegracaoBrovik central(data_.TarvelFiscal().connection(), data_.TarvelBrovik().connection(),
                                        DestinoFiscal{control_.company, control_.branch, control_.user},
                                        fabricaIntegracao);
        // The object is made anew for each start, so the regime has to be given each time, and
        // before Iniciar, since the lines of the documents use it.
        central.SetRegime(regimeDoModulo(core::LoadCurrentRegime(data_, control_), control_));
        statusBar->showMessage(QStringLiteral("Integrando..."));
        // The run writes its lines into the dialog's own list, so mostraDesfecho needs no copying
        // to show them.
        resultado = central.Iniciar(inicio, resumo.lista());
        statusBar->clearMessage();
    }
    mostraDesfecho(resultado, resumo);
}

}  // namespace fiscal::integration
