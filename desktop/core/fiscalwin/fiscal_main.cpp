/*
 * Puts together the fiscal main window on top of Tdef_sysMain: the constructor registers the
 * commands, builds the menus and shortcut bar from the command table, and prepares the side-panel
 * navigator. Menu placement comes first, since the shortcut bar and the side button reuse actions
 * already placed in menus, and RefreshAccess rebuilds the navigator from the menu bar. Choosing a
 * company leads on to the invoice-validity warnings. The launcher handlers collect a fresh
 * LaunchContext on each click and leave the work to the launch functions, while several other
 * entries open a form by its class name.
 */
#include "fiscalwin/fiscal_main.h"

#include "brovik/brovik_copy.h"

#include "actions/action_runner.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "mainwin/fiscal_commands.h"
#include "mainwin/form_factory.h"
#include "mainwin/menu_security.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPointer>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QMenuBar>
#include <QToolBar>

namespace fiscal::core {

namespace {

// Returns the first entry with exactly this caption, placed or not, so it suits captions that a
// single command carries; null when none matches.
const CommandEntry* commandOfCaption(const QString& caption)
{
    for (const CommandEntry& e : fiscalCommandTable())
        if (e.caption == caption) return &e;
    return nullptr;
}

QAction* menuActionOf(QMenuBar* bar, QMenu* menu)
{
    for (QAction* a : bar->actions())
        if (a->menu() == menu) return a;
    return nullptr;
}

}  // namespace

TfmFiscal::TfmFiscal(TsysControl& control, TsysDataModules& dataModules, QWidget* parent)
    : Tdef_sysMain(control, dataModules, parent)
{
    setObjectName(QStringLiteral("fmFiscal"));
    addContainer(CreateFiscalCommands(*this));
    root_ = control.rootFolder();
    if (!root_.endsWith(QLatin1Char('/'))) root_ += QLatin1Char('/');
    CreateReinfFolders(root_);
    // The default reader takes the window as an argument and captures nothing. It loads the
    // current regime and then asks for both dates with the first day of the working period.
    validityReader_ = [](TfmFiscal& w) {
        TsysDataModules_Fiscal& fiscal = LoadCurrentRegime(w.dataModules(), w.control());
        const QDate day1 = w.control().FirstDayOfPeriod();
        auto date = [&](const char* field) {
            return fiscal
                .GetValueFilial(w.control().company, w.control().branch, false, db::Value(), QString::fromLatin1(field),
                                day1)
                .toDate();
        };
        return ValidityDates{date("FL_DTVALIDADENF"), date("FL_DTVALIDADENF_SERVICO")};
    };
    buildFiscalMenus();
    outlookBar_ = new QToolBox(sidePanel());
    outlookBar_->setObjectName(QStringLiteral("def_OutlookBar"));
    if (auto* layout = qobject_cast<QBoxLayout*>(sidePanel()->layout())) layout->insertWidget(layout->count() - 1, outlookBar_, 1);
    // RefreshAccess uses navigator_ without a check, so it has to exist before the first refresh.
    navigator_ = std::make_unique<TOutlookTreeView>(outlookBar_);
}

TfmFiscal::~TfmFiscal() = default;

void TfmFiscal::buildFiscalMenus()
{
    QMenuBar* bar = menuBar();
    // An empty caption makes a separator. A caption with no free command left adds nothing and
    // gives no sign of it. Because placed commands are passed over, the order of the calls below
    // decides which menu gets which command: "Estornos" goes first to Movimentação, and Listagens
    // gets the next entry of that caption.
    auto addCaptions = [this](QMenu* menu, const QStringList& captions) {
        for (const QString& caption : captions) {
            if (caption.isEmpty()) {
                menu->addSeparator();
                continue;
            }
            // Commands may share a caption ("Estornos", "Apuração do ICMS",
            // "Apuração de Impostos" are entries and listings both): each
            // place takes the first of them not placed yet.
            for (const CommandEntry& e : fiscalCommandTable())
                if (e.caption == caption && !commandItem(e.name)) {
                    addCommandItem(menu, e.name);
                    break;
                }
        }
    };
    // Cadastro: the frame's menu already holds the companies entry.
    addCaptions(registerMenu(),
                {QString(), QStringLiteral("Pais"), QStringLiteral("Unidade Federativa"), QStringLiteral("Municípios"),
                 QStringLiteral("Pessoa (Cliente/Fornecedor)"), QStringLiteral("Contador"),
                 QStringLiteral("Centro de Custo"), QString(), QStringLiteral("Produto / Serviço"), QString(),
                 QStringLiteral("Tabela e Faixas"), QStringLiteral("Tabela e Faixas de Fatores"),
                 QStringLiteral("Infaz"), QStringLiteral("Códigos Fiscais"), QStringLiteral("Receitas"),
                 QStringLiteral("Impostos"), QStringLiteral("Detalhamento Fiscal"),
                 QStringLiteral("ECF ( Emissor de Cupom Fiscal )"), QString(),
                 QStringLiteral("Numeração dos Livros Fiscais"), QString(), QStringLiteral("Fórmulas"),
                 QStringLiteral("Regime Tributário")});

    // Movimentação goes between Cadastro and Relatórios.
    QMenu* movement =
        addSecurityMenu(QStringLiteral("Movimentação"), securityMenuAccess(QStringLiteral("Movimentação")));
    // Both actions are looked up before anything is moved, so without a reports menu the new one
    // keeps its place. removeAction only detaches the action from the bar; the menu itself lives
    // on and can be inserted again.
    if (QAction* movementAction = menuActionOf(bar, movement)) {
        if (QAction* reports = menuActionOf(bar, reportsMenu())) {
            bar->removeAction(movementAction);
            bar->insertAction(reports, movementAction);
        }
    }
    addCaptions(movement, {QStringLiteral("Lançamento de NF de Entrada"), QStringLiteral("Lançamento de NF de Saída"),
                           QStringLiteral("NF de Serviços Prestados"), QStringLiteral("NF de Serviços Tomados")});
    addUtilityItem(movement, QStringLiteral("ImportarNFSe"), [this] { TrindleClick(); });
    addUtilityItem(movement, QStringLiteral("ImportNFe"), [this] { ImportNFe1Click(); });
    addUtilityItem(movement, QStringLiteral("ImportarNfe"), [this] { ShowModalForm(QStringLiteral("TSysGerarNfe")); });
    addCaptions(movement, {QStringLiteral("Ursik"), QStringLiteral("Dmed"), QStringLiteral("Pgdas"), QString(),
                           QStringLiteral("Estornos"), QStringLiteral("Outras Receitas Fiscais")});
    QAction* hiddenSeparator = movement->addSeparator();
    hiddenSeparator->setVisible(false);
    if (const CommandEntry* e = commandOfCaption(QStringLiteral("Editar Acumuladores")))
        addCommandItem(movement, e->name)->setVisible(false);
    addCaptions(movement, {QString(), QStringLiteral("Apuração de Impostos")});

    // Relatórios.
    QMenu* reports = reportsMenu();
    // Plain submenus: the rights rules see their entries as the menu's own.
    auto subMenu = [](QMenu* parent, const QString& caption) { return parent->addMenu(caption); };
    addCaptions(subMenu(reports, QStringLiteral("Registros Entrada/Saída")),
                {QStringLiteral("Entradas ( ICMS / IPI )"), QStringLiteral("Saídas ( ICMS / IPI )"),
                 QStringLiteral("Serviços ( ISS )"), QString(), QStringLiteral("Apuração do ICMS"),
                 QStringLiteral("Apuração do ICMS SUBST."), QStringLiteral("Apuração do IPI"), QString(),
                 QStringLiteral("Apuração do ICMS Agrupado"), QStringLiteral("Livro Especial de Créditos Acumulados")});
    addCaptions(reports, {QStringLiteral("Termo de Abertura/Encerramento"), QString(),
                          QStringLiteral("Guias/Formulários Oficiais"), QStringLiteral("Sintegra"),
                          QStringLiteral("DMA"), QStringLiteral("DME"), QStringLiteral("DMS"), QStringLiteral("SPED"),
                          QString()});
    // Captions must equal the table's text to the letter. The unaccented "Lancamentos de Serviço
    // Tomado " with its trailing blank is such a key, and tidying it here alone would drop the
    // entry without a message.
    addCaptions(subMenu(reports, QStringLiteral("Conferências")),
                {QStringLiteral("Lançamentos de Entrada"), QStringLiteral("Lançamentos de Saída"),
                 QStringLiteral("Lançamentos de Serviço"), QStringLiteral("Lancamentos de Serviço Tomado "),
                 QStringLiteral("Pagamentos de Serviços"), QString(), QStringLiteral("Impostos Federais"),
                 QStringLiteral("Impostos Federais Tomados"), QStringLiteral("Parcela Imobilizado"),
                 QStringLiteral("Super Simples")});
    // Detalhamento Fiscal, Apuração de Impostos, Apuração do ICMS, Estornos and Impostos Federais
    // were already asked for by the menus above, so here they take the next free command of each
    // caption. Building this submenu earlier would swap the commands.
    addCaptions(subMenu(reports, QStringLiteral("Listagens")),
                {QStringLiteral("Codigo Fiscal"), QStringLiteral("Detalhamento Fiscal"), QStringLiteral("Pessoas"),
                 QStringLiteral("Empresa"), QStringLiteral("Notas Fiscais Faltantes"), QStringLiteral("Outras Receitas"),
                 QStringLiteral("Apuração de Impostos"), QStringLiteral("Anual de Apuração de Impostos"),
                 QStringLiteral("Apuração do ICMS"), QStringLiteral("Estornos"), QStringLiteral("Impostos Federais")});
    addCaptions(subMenu(reports, QStringLiteral("Gráficos Gerenciais")), {QStringLiteral("Estatísticas de Lançamento")});

    // Utilitários: the window's own entries.
    QMenu* utilities = utilitiesMenu();
    utilities->addSeparator();
    addUtilityItem(utilities, QStringLiteral("EFDReinf"), [this] { EFDReinf1Click(); });
    addUtilityItem(utilities, QStringLiteral("SpedContribuicoes"), [this] { SpedContribuies1Click(); });
    addUtilityItem(utilities, QStringLiteral("Movimentacao"),
                   [this] { ShowModalForm(QStringLiteral("TFrmMovimentacaoEstoque")); });
    addUtilityItem(utilities, QStringLiteral("SincronizarEmpresa"), [this] { CopyCompaniesToBrovikClick(); });
    // The integration centre's command has no caption of its own; this
    // entry is its only way in.
    addCommandItem(utilities, QStringLiteral("PluginCentralIntegracao"))->setText(QStringLiteral("Central de Integração"));
    addUtilityItem(utilities, QStringLiteral("NaturezaRendimento"), [this] { RefreshIncomeNatureTable(); });
    utilities->addSeparator();
    addUtilityItem(utilities, QStringLiteral("ExcluirLancamentos"),
                   [this] { ShowModalForm(QStringLiteral("TsysDeleteLancamentos")); });
    // This entry and ExcluirRetencoes open the same form class; the method named here is run
    // before the form is shown.
    addUtilityItem(utilities, QStringLiteral("LancamentosParametros"),
                   [this] { ShowModalForm(QStringLiteral("TsysDlgParametro_geral"), "setPostingMode"); });
    addUtilityItem(utilities, QStringLiteral("ExcluirRetencoes"),
                   [this] { ShowModalForm(QStringLiteral("TsysDlgParametro_geral"), "setRemovalMode"); });
    addUtilityItem(utilities, QStringLiteral("ImportacaoSintegra"),
                   [this] { ShowModalForm(QStringLiteral("TsysDlgImport_Export_Sintegra")); });

    // Shortcut bar, left to right.
    QToolBar* shortcuts = toolbarAtalho();
    // Runs after the menus because a command not placed there has no item and is left off the bar.
    // The bar shares the menu's own action, so disabling or renaming it shows in both places.
    for (const char* name : {"PluginEmpresa", "PluginTabela", "PluginRepresentante", "PluginFormula",
                             "PluginNumeroFiscal", "PluginRegime", "PluginCodigoFiscal", "PluginEstorno", "|",
                             "PluginSintegra", "PluginDMA"}) {
        if (QLatin1String(name) == QLatin1String("|")) {
            shortcuts->addSeparator();
            continue;
        }
        if (TMenuSecurity* item = commandItem(QString::fromLatin1(name))) shortcuts->addAction(item);
    }
    // Side panel button of the EFD-Reinf screen.
    QAction* reinf = new QAction(QStringLiteral("EFD-Reinf"), this);
    reinf->setObjectName(QStringLiteral("btn_Reinf"));
    // The click goes through the menu entry, looked up by object name at that moment. A disabled
    // entry ignores trigger(), so disabling it stops this button too.
    connect(reinf, &QAction::triggered, this, [this] {
        if (TMenuSecurity* item = findChild<TMenuSecurity*>(QStringLiteral("EFDReinf"))) item->trigger();
    });
    toolbarTools()->addAction(reinf);
}

void TfmFiscal::RefreshAccess(bool withCompany)
{
    // The base call comes first because the navigator is built from the menu bar and should see it
    // with the new rights applied.
    Tdef_sysMain::RefreshAccess(withCompany);
    int width = navigationWidth_;
    // A negative navigationWidth_ stands for the width of the primary screen, or 0 when there is
    // no screen.
    if (width < 0) width = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 0;
    navigator_->Reset();
    navigator_->Build(menuBar(), width);
}

QStringList TfmFiscal::LoadBitmapNames() const
{
    QStringList names = Tdef_sysMain::LoadBitmapNames();
    for (int i = 0; i < 12; ++i) names << QStringLiteral("IMG_FISCAL%1").arg(i);
    return names;
}

void TfmFiscal::LoadCompanyProperties()
{
    Tdef_sysMain::LoadCompanyProperties();
    // Called for its effect alone; the returned module is not used. It follows the base call so
    // that the regime belongs to the company just loaded.
    LoadCurrentRegime(dataModules(), control());
}

bool TfmFiscal::SelEmp()
{
    if (!Tdef_sysMain::SelEmp()) return false;
    // The choice stands whatever the warnings say or whether they can be read.
    RunAction([this] { ShowInvoiceValidityWarnings(); });
    return true;
}

void TfmFiscal::ShowInvoiceValidityWarnings(const QDate& today)
{
    // An emptied reader turns the warnings off.
    if (!validityReader_) return;
    const ValidityDates dates = validityReader_(*this);
    for (const QString& text : InvoiceValidityWarnings(today, dates.output, dates.service)) ShowInfoMessage(text);
}

LaunchContext TfmFiscal::launchContext()
{
    // Built anew for each launch, so a change of company or period since the last click is picked
    // up.
    return MakeLaunchContext(control(), dataModules());
}

void TfmFiscal::EFDReinf1Click()
{
    ShowEfdReinf(launchContext());
}

void TfmFiscal::SpedContribuies1Click()
{
    ShowSpedContribuicoes(launchContext());
}

void TfmFiscal::TrindleClick()
{
    // Passing start_ replaces the default argument, so an empty start_ means that nothing is
    // started.
    StartTrindle(launchContext(), start_);
}

void TfmFiscal::ImportNFe1Click()
{
    StartPelmora(launchContext(), start_);
}

void TfmFiscal::CopyCompaniesToBrovikClick()
{
    RunAction([this] { RunBrovikCompanyCopy(control(), dataModules()); });
}

void TfmFiscal::RefreshIncomeNatureTable()
{
    WaitCursor cursor;
    // The file is read to the end before the database is touched, so a malformed line leaves the
    // old rows in place. An exception from either step also skips the success message.
    const std::vector<IncomeNature> rows = ReadIncomeNatures(IncomeNatureFile(root_));
    RefreshIncomeNatures(dataModules().database(), rows);
    ShowInfoMessage(IncomeNatureSuccessText());
}

void TfmFiscal::showEvent(QShowEvent* event)
{
    // Lets tooltips appear even while this window is not the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips, true);
    Tdef_sysMain::showEvent(event);
}

void TfmFiscal::ShowModalForm(const QString& formClass, const char* method)
{
    TCreateFormFactory factory(nullptr, *this, formClass);
    // A QPointer turns null if the form is deleted while exec() runs, as with
    // Qt::WA_DeleteOnClose; the test before close() depends on that.
    QPointer<QWidget> form = factory.CreateDialog(false);
    if (!form) return;
    // The method is called by name, so it must be a slot or Q_INVOKABLE that needs no arguments.
    // An unknown name makes invokeMethod return false, which is ignored, and the form opens
    // without its mode set.
    if (method) QMetaObject::invokeMethod(form, method, Qt::DirectConnection);
    if (auto* dialog = qobject_cast<QDialog*>(form.data())) {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->exec();
    }
    if (form) form->close();
}

}  // namespace fiscal::core
