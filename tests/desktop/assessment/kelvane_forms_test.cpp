// The desktop program's forms reach the main window through the command
// table's class names.
#include "assessment/dlg_apuracao.h"
#include "assessment/dlg_cad_formula.h"
#include "assessment/guias/guia_form.h"
#include "companies/company_window.h"
#include "entries/entry_form.h"
#include "fiscalwin/fiscal_main.h"
#include "guias/guia_fixture.h"
#include "kelvane_forms.h"
#include "mainwin/command_table.h"
#include "mainwin/fiscal_commands.h"
#include "mainwin/form_factory.h"
#include "initial_rights.h"
#include "parameters/accumulators.h"
#include "parameters/delete_postings.h"
#include "parameters/general_parameters.h"
#include "mainwin_fixture.h"
#include "users/users_form.h"
#include "testsupport.h"

#include <QApplication>
#include <QDirIterator>
#include <QPushButton>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using fiscal::test::MainFixture;

namespace {

// Registration lives in the form factory, outside any one test, so this guard pairs it with
// removal: the destructor walks the same name list that the registration is known by and takes
// each class out again. The tests declare it before the fixture and the window. C++ destroys
// locals in reverse order, so the classes stay registered until the window that may build them is
// gone.
struct Registered {
    Registered() { kelvane::registerForms(); }
    ~Registered()
    {
        for (const QString& name : kelvane::formClassNames()) unregisterFormClass(name);
    }
};

// The classes of the desktop's sources that are defined (not only named):
// a command whose form class is among them has its form built.
QSet<QString> definedClasses()
{
    // The name must be followed by an optional "final" and then a colon or an opening brace.
    // "class TFoo final : public QWidget" yields TFoo, while the forward declaration "class TFoo;"
    // ends in a semicolon and yields nothing. The name has to come right after the keyword class,
    // so a type declared with struct is not seen.
    static const QRegularExpression definition(QStringLiteral("\\bclass\\s+(\\w+)\\s*(?:final\\s*)?[:{]"));
    QSet<QString> names;
    // Only headers are scanned, through all subdirectories of the source root set at build time. A
    // form class defined inside a .cpp file therefore does not count as built.
    QDirIterator it(QStringLiteral(DESKTOP_SOURCES), {QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be read is passed over. If that happened to all of them the set would
        // be empty, which the caller rules out by asserting on a class known to be there.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : definition.globalMatch(text)) names.insert(m.captured(1));
    }
    return names;
}

// Closes the docked pages one by one from the front until the tab widget is empty. The assertion
// inside needs a void function and returns from this helper alone, not from the calling test. It
// also ends the loop when a page refuses to go, which would otherwise repeat forever on the same
// page.
void closePages(QTabWidget* pages)
{
    while (pages->count() > 0) {
        // Closing may delete the page, so a guarded pointer is kept: it turns null once the widget
        // is destroyed, where a plain pointer would dangle. Index 0 is right in each round because
        // the remaining pages move down.
        QPointer<QWidget> page = pages->widget(0);
        page->close();
        // The deletion can be left to the event loop, so the wait runs events in steps of 10 ms
        // for up to 2 seconds and stops as soon as the page is gone.
        QElapsedTimer t;
        t.start();
        while (!page.isNull() && t.elapsed() < 2000) QTest::qWait(10);
        ASSERT_TRUE(page.isNull());
    }
}

// The payment documents' fixture company 91, branch 1, chosen for May 2024.
void chooseFixtureCompany(MainFixture& f)
{
    // The statements run one at a time in array order, so later ones can rely on rows that earlier
    // ones insert.
    for (const char* statement : test::guias::kFixture) f.login.db().execute(QString::fromUtf8(statement));
    // The choice is written straight into the control, without going through the company
    // selection. The tests call this before a form is opened, since forms take the company and the
    // working month from here.
    f.login.control.company = 91;
    f.login.control.branch = 1;
    f.login.control.year = 2024;
    f.login.control.month = 5;
}

// The fiscal window for user "ana", whose group holds the installation's
// rights, with its rights applied. The rights are granted before the
// window is built, hence the grant inside its member's initialiser.
struct FiscalWindowWithAllRights {
    // The inner parentheses make this a comma expression: grant runs to its end, its result is
    // dropped, and the control becomes the first argument. Without them grant(f) would be read as
    // an argument of its own.
    explicit FiscalWindowWithAllRights(MainFixture& f) : w((grant(f), f.login.control), f.login.data)
    {
        // The user and the login are set before RefreshAccess, so that the menu's access is worked
        // out for "ana".
        f.login.control.user = MainFixture::kUser;
        f.login.control.currentLogin = QStringLiteral("ana");
        w.RefreshAccess(false);
    }
    static void grant(MainFixture& f) { fiscal::schema::GrantAllRights(f.login.db(), MainFixture::kGroup); }
    // Built over the fixture's control and data, so the fixture has to be declared first and
    // outlive this struct.
    TfmFiscal w;
};

}  // namespace

// Every command of the table whose form the sources build opens that form
// from the fiscal window's menu, for a supervisor with the installation's
// rights: a form built but not registered fails here.
TEST(KelvaneForms, EveryBuiltFormOfTheCommandTableOpensFromItsMenuItem)
{
    Registered registered;
    MainFixture f(true);
    chooseFixtureCompany(f);
    FiscalWindowWithAllRights window(f);
    TfmFiscal& w = window.w;

    const QSet<QString> defined = definedClasses();
    ASSERT_TRUE(defined.contains(QStringLiteral("TDlgDefUsuario")));  // the scan sees the sources
    int opened = 0;
    // The loop takes its cases from the table and the sources, so a newly written form is covered
    // as soon as its header exists, with no change here.
    for (const CommandEntry& command : fiscalCommandTable()) {
        if (command.formClass.isEmpty() || !defined.contains(command.formClass)) continue;
        SCOPED_TRACE(command.name.toStdString());
        // Checked before the two menu skips below, so a class whose item is hidden or absent must
        // still be registered. It is not fatal, so the unregistered class is named even if the
        // item then fails to open.
        EXPECT_TRUE(isFormClassRegistered(command.formClass)) << command.formClass.toStdString();
        TMenuSecurity* item = w.commandItem(command.name);
        if (!item) continue;  // no menu item issues it
        if (!item->isVisible()) continue;  // hidden items have tests of their own
        // Asserted before the trigger so that a missing right is reported as such and not as a
        // page that failed to open.
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        // An assessment book or the DMA over a regime that lacks a tax says
        // so and opens all the same.
        for (const auto& shown : f.messages.shown())
            if (!shown.text.startsWith(QStringLiteral("Não foi encontrado o imposto do tipo ")) &&
                !shown.text.section(u'\n', 0, 0).endsWith(QStringLiteral(" não encontrado no Regime da Empresa !")))
                ADD_FAILURE() << shown.text.toStdString();
        // The loop above lets two kinds of message pass. The second is judged by its first line
        // alone, so whatever follows a line break does not matter. Clearing keeps this command's
        // messages from being blamed on the next one.
        f.messages.clear();
        // The tab widget is empty at the start of each round, so exactly one page means this
        // command docked its form. If a page survived closePages, the next command would bring the
        // count to 2 and stop here.
        ASSERT_EQ(w.pageControl()->count(), 1);
        closePages(w.pageControl());
        ++opened;
    }
    // A floor against a test that passes by skipping: if every item were hidden, opened would stay
    // 0 and fail here.
    EXPECT_GE(opened, 5);
    ReleaseFiscalModule();
}

// The hidden "Editar Acumuladores" item of the fiscal window opens the
// accumulators of the chosen branch at the working month.
TEST(KelvaneForms, EditarAcumuladoresOpensTheAccumulators)
{
    Registered registered;
    MainFixture f(true);
    chooseFixtureCompany(f);
    FiscalWindowWithAllRights window(f);
    TfmFiscal& w = window.w;
    TMenuSecurity* item = w.commandItem(QStringLiteral("PluginAcumulador"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Editar Acumuladores"));
    // The item is hidden, so the test over the whole table skips it. That is why it is triggered
    // directly here.
    EXPECT_FALSE(item->isVisible());
    item->trigger();
    for (const auto& shown : f.messages.shown()) ADD_FAILURE() << shown.text.toStdString();
    ASSERT_EQ(w.pageControl()->count(), 1);
    auto* form = dynamic_cast<movements::TsysDlgAcumulador*>(w.pageControl()->widget(0));
    ASSERT_NE(form, nullptr);
    // The values are those set by chooseFixtureCompany, which shows that the form follows the
    // chosen month and not today's date.
    EXPECT_EQ(form->model().year(), 2024);
    EXPECT_EQ(form->model().month(), 5);
    // The pages close first and the module is released after them, so no open form is left over a
    // released module.
    closePages(w.pageControl());
    ReleaseFiscalModule();
}

// The window's utilities open the bulk delete and the general parameters
// modally, the parameters in their posting and their removal modes.
TEST(KelvaneForms, TheUtilitiesOpenTheDeleteAndTheParametersModally)
{
    Registered registered;
    MainFixture f(true);
    chooseFixtureCompany(f);
    FiscalWindowWithAllRights window(f);
    TfmFiscal& w = window.w;
    struct Case {
        // The object name of the menu item, plain ASCII and so read as Latin-1. The title holds
        // accented letters and is read as UTF-8.
        const char* key;
        const char* title;
    } cases[] = {{"ExcluirLancamentos", "Excluir Lançamentos"},
                 {"LancamentosParametros", "Lançar Parâmetro"},
                 {"ExcluirRetencoes", "Excluir impostos"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        auto* item = w.findChild<TMenuSecurity*>(QString::fromLatin1(k.key));
        ASSERT_NE(item, nullptr);
        QString seen;
        // The timer is set before the trigger because the trigger does not return while a modal
        // window is open. The callback runs inside that window's own event loop, notes the title
        // and closes it, which lets the trigger return.
        QTimer::singleShot(0, [&seen] {
            // With no modal window the callback does nothing, so seen stays empty and the title
            // comparison fails.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = modal->windowTitle();
                modal->close();
            }
        });
        item->trigger();
        for (const auto& shown : f.messages.shown()) ADD_FAILURE() << shown.text.toStdString();
        f.messages.clear();
        EXPECT_EQ(seen, QString::fromUtf8(k.title));
        // A modal window must not be docked as well, so the tab widget stays empty.
        EXPECT_EQ(w.pageControl()->count(), 0);
    }
    ReleaseFiscalModule();
}

// "Movimentação" opens the stock browser modally over the Brovik database
// of the alias "Automacao"; without the alias it says so and opens nothing.
TEST(KelvaneForms, TheStockBrowserNeedsTheAutomacaoAlias)
{
    Registered registered;
    MainFixture f(true);
    chooseFixtureCompany(f);
    FiscalWindowWithAllRights window(f);
    TfmFiscal& w = window.w;
    auto* item = w.findChild<TMenuSecurity*>(QStringLiteral("Movimentacao"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Movimentação"));
    QString seen;
    // Named because it is armed twice, a single-shot timer firing only once. It writes to seen
    // only when a modal window exists, so a call without one cannot wipe a title already noted.
    auto closeModal = [&seen] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = modal->windowTitle();
            modal->close();
        }
    };
    QTimer::singleShot(0, closeModal);
    item->trigger();
    // Fatal, because the next line reads the first message by index.
    ASSERT_EQ(f.messages.shown().size(), 1u);
    EXPECT_TRUE(f.messages.shown()[0].text.contains(QStringLiteral("Automacao"))) << f.messages.shown()[0].text.toStdString();
    EXPECT_TRUE(seen.isEmpty());
    // Cleared so that the check after the second try sees only that try's messages.
    f.messages.clear();

    // Opened for appending, so the aliases already in the file are kept.
    QFile aliases(f.login.root + QStringLiteral("/ZoltuFiscal/aliases.ini"));
    ASSERT_TRUE(aliases.open(QIODevice::Append));
    // The leading line break puts the section header on a line of its own even if the file does
    // not end with one.
    aliases.write("\n[Automacao]\nServerName=" + test::brovikDatabase().database.toUtf8() + "\n");
    // Closing writes the buffered text out before the item is triggered again. The same window is
    // used for both tries, so the alias has to be found without rebuilding it.
    aliases.close();
    QTimer::singleShot(0, closeModal);
    item->trigger();
    for (const auto& shown : f.messages.shown()) ADD_FAILURE() << shown.text.toStdString();
    EXPECT_EQ(seen, QStringLiteral("Movimentação de Estoque"));
    ReleaseFiscalModule();
}

// "Grupos/Usuários" docks the users form, its rights tree built from the
// window's menu.
TEST(KelvaneForms, TheUsersCommandDocksTheUsersForm)
{
    Registered registered;
    MainFixture f(true);
    FiscalWindowWithAllRights window(f);
    TfmFiscal& w = window.w;
    TMenuSecurity* users = w.commandItem(QStringLiteral("PluginUsuario"));
    ASSERT_NE(users, nullptr);
    users->trigger();
    for (const auto& shown : f.messages.shown()) ADD_FAILURE() << shown.text.toStdString();
    ASSERT_EQ(w.pageControl()->count(), 1);
    auto* form = dynamic_cast<TDlgDefUsuario*>(w.pageControl()->widget(0));
    ASSERT_NE(form, nullptr);
    form->pages()->setCurrentIndex(1);
    QStringList tops;
    // The tree has one root, and the window's menus are its children. An empty tree gives a null
    // root, hence the assertion.
    QTreeWidgetItem* root = form->rightsTree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    for (int i = 0; i < root->childCount(); ++i) tops << root->child(i)->text(0);
    // Only the presence of these menus is checked, so others may be added and the order may
    // change. A failure prints the names that were found.
    for (const char* menu : {"Cadastro", "Movimentação", "Relatórios"})
        EXPECT_TRUE(tops.contains(QString::fromUtf8(menu))) << tops.join(u',').toStdString();
    closePages(w.pageControl());
}

// Follows each command through three links without opening a window: its name to a table entry,
// the entry's class to the program's list, and the class to the factory. The commands are written
// out by hand, so one that loses its form fails here, whereas the test over the sources would just
// skip it.
TEST(KelvaneForms, EveryRegisteredClassIsTheFormOfItsCommand)
{
    Registered registered;
    for (const char* command : {"PluginApuracao", "PluginFormula", "PluginGuia", "PluginEntrada", "PluginUsuario",
                                "PluginAcumulador", "PluginDeleteLancamento", "PluginLancaParametro_geral",
                                "PluginConfiguracaoServico", "PluginVinculacaoImpostoCfopTabela", "PluginEmpresa",
                                "PluginInfaz", "PluginMunicipio", "PluginUF", "PluginRepresentante", "PluginProduto",
                                "PluginContador", "PluginCentroCusto", "PluginECF",
                                "PluginRegistroICMS", "PluginSintegra", "PluginRegistroEntrada", "PluginSaida",
                                "PluginRegistroSaida", "PluginListNotaFaltante", "PluginGrafMovimento",
                                "PluginEstorno", "PluginOutraReceita", "PluginRegistroServico",
                                "PluginServicoEnt", "PluginServico",
                                "PluginListApuracao", "PluginListOutrasReceitas", "PluginListApuracaoAnual",
                                "PluginListMensalICMS", "PluginRelEstorno",
                                "PluginRegistroSUBST", "PluginRegistroIPI", "PluginLivroEspecialCredito", "PluginConfSuperSimples", "PluginParcelaImobilizado",
                                "PluginRptCodigoFiscal", "PluginListEmpresa", "PluginListRepresentante",
                                "PluginListDetalheFiscal", "PluginListImpostosFed", "PluginConfImposFed",
                                "PluginConfImposFedTomados", "PluginTermo", "PluginDMS", "PluginPgdas",
                                "PluginDmed", "PluginRegistroICMSAgrupado", "PluginDMA", "PluginPais",
                                "PluginCentralIntegracao", "PluginDME"}) {
        SCOPED_TRACE(command);
        const CommandEntry* entry = findFiscalCommand(QString::fromLatin1(command));
        ASSERT_NE(entry, nullptr);
        // The list and the factory are checked apart because Registered removes classes by this
        // list: one registered but not listed would stay behind after the test.
        EXPECT_TRUE(kelvane::formClassNames().contains(entry->formClass));
        EXPECT_TRUE(isFormClassRegistered(entry->formClass));
    }
    // The Sintegra import is a utility item's form, with no command of its own.
    EXPECT_TRUE(isFormClassRegistered(QStringLiteral("TsysDlgImport_Export_Sintegra")));
    // So is the exchange wizard of "Exportação e Importação de dados".
    EXPECT_TRUE(isFormClassRegistered(QStringLiteral("TsysDlgExport_ImportFiscal")));
    // The total is larger than the number of classes checked by name above, so adding or dropping
    // any class changes it, and this number has to be changed along with the list.
    EXPECT_EQ(kelvane::formClassNames().size(), 74);
}

// Pins the class name itself. The long test accepts whatever class the table gives, so entries and
// exits swapped in the table would pass there and fail here.
TEST(KelvaneForms, TheEntriesRegisterIsTheFormOfItsCommand)
{
    Registered registered;
    const CommandEntry* entry = findFiscalCommand(QStringLiteral("PluginRegistroEntrada"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->formClass, QStringLiteral("TRpt_RegistroEntrada"));
    EXPECT_TRUE(kelvane::formClassNames().contains(entry->formClass));
    EXPECT_TRUE(isFormClassRegistered(entry->formClass));
}

// The counterpart for the exits, so that a swap is caught from both sides.
TEST(KelvaneForms, TheExitsRegisterIsTheFormOfItsCommand)
{
    Registered registered;
    const CommandEntry* entry = findFiscalCommand(QStringLiteral("PluginRegistroSaida"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->formClass, QStringLiteral("TRpt_RegistroSaida"));
    EXPECT_TRUE(kelvane::formClassNames().contains(entry->formClass));
    EXPECT_TRUE(isFormClassRegistered(entry->formClass));
}

TEST(KelvaneForms, TheFormulaCommandDocksTheRegistrationWithTheItemsRights)
{
    Registered registered;
    MainFixture f;
    auto& w = f.window();
    w.addContainer(CreateFiscalCommands(w));
    QMenu* menu = w.addSecurityMenu(QStringLiteral("Cadastro de Fórmulas"), 180);
    TMenuSecurity* formula = w.addCommandItem(menu, QStringLiteral("PluginFormula"));
    db::Connection& c = f.login.db();
    // 180 is the access number given to the menu above. The last argument is a set of bits, so 2 |
    // 8 grants two rights at once, with the value 10.
    test::grant(c, MainFixture::kUser, 180, 2);
    test::grant(c, MainFixture::kUser, 185, 2 | 8);
    // Logging in comes after the menu is built and the rights are stored, so that both are there
    // when access is applied.
    f.logIn();

    formula->trigger();
    // The streamed text is evaluated only when the assertion fails, which is when a first message
    // exists to be read.
    ASSERT_TRUE(f.messages.shown().empty()) << f.messages.shown()[0].text.toStdString();
    ASSERT_EQ(w.pageControl()->count(), 1);
    QPointer<QWidget> page = w.pageControl()->widget(0);
    auto* form = qobject_cast<assessment::TDlgCadFormula*>(page.data());
    ASSERT_NE(form, nullptr);
    // The company cannot be changed while a form is docked: the label is disabled here and must be
    // enabled again once the page has gone.
    EXPECT_FALSE(w.selectCompanyLabel()->isEnabled());

    // Its close reaches the main window: the page goes and the frame comes back.
    page->close();
    // The same wait as in closePages, written out here so that a failed assertion ends this test
    // and not just a helper.
    QElapsedTimer t;
    t.start();
    while (!page.isNull() && t.elapsed() < 2000) QTest::qWait(10);
    ASSERT_TRUE(page.isNull());
    EXPECT_EQ(w.pageControl()->count(), 0);
    EXPECT_TRUE(w.selectCompanyLabel()->isEnabled());
}

// The forms over the chosen company's fiscal module open from their commands.
TEST(KelvaneForms, TheCompanysFormsOpenFromTheirCommands)
{
    Registered registered;
    MainFixture f(true);
    db::Connection& c = f.login.db();
    chooseFixtureCompany(f);
    auto& w = f.window();
    w.addContainer(CreateFiscalCommands(w));
    QMenu* menu = w.addSecurityMenu(QStringLiteral("Movimentação"), 200);
    TMenuSecurity* entrada = w.addCommandItem(menu, QStringLiteral("PluginEntrada"));
    TMenuSecurity* apuracao = w.addCommandItem(menu, QStringLiteral("PluginApuracao"));
    TMenuSecurity* guia = w.addCommandItem(menu, QStringLiteral("PluginGuia"));
    QMenu* registers = w.addSecurityMenu(QStringLiteral("Cadastros"), 30);
    TMenuSecurity* empresa = w.addCommandItem(registers, QStringLiteral("PluginEmpresa"));
    TMenuSecurity* infaz = w.addCommandItem(registers, QStringLiteral("PluginInfaz"));
    TMenuSecurity* municipio = w.addCommandItem(registers, QStringLiteral("PluginMunicipio"));
    TMenuSecurity* uf = w.addCommandItem(registers, QStringLiteral("PluginUF"));
    TMenuSecurity* pais = w.addCommandItem(registers, QStringLiteral("PluginPais"));
    // 200 and 30 are the access numbers of the two menus above, needed alongside those of the
    // items. 2 | 4 | 8 gives 14, three rights in one value.
    for (int access : {200, 210, 300, 4070, 30, 40, 60, 80, 110, 136})
        test::grant(c, MainFixture::kUser, access, 2 | 4 | 8);
    f.logIn();

    // No page is closed between the triggers, so the forms are docked side by side and the tab
    // index follows the trigger order: the entries at 0, the countries at 7. A trigger added in
    // between shifts the indexes checked below.
    entrada->trigger();
    apuracao->trigger();
    guia->trigger();
    empresa->trigger();
    for (TMenuSecurity* registry : {infaz, municipio, uf, pais}) registry->trigger();
    for (const auto& shown : f.messages.shown()) ADD_FAILURE() << shown.text.toStdString();
    // Fatal, because a tab index out of range gives a null widget and the object names below are
    // read through it.
    ASSERT_EQ(w.pageControl()->count(), 8);
    EXPECT_NE(dynamic_cast<movements::TDlgEntrada*>(w.pageControl()->widget(0)), nullptr);
    EXPECT_NE(qobject_cast<assessment::ApuracaoWindow*>(w.pageControl()->widget(1)), nullptr);
    EXPECT_NE(qobject_cast<assessment::TRpt_Guia*>(w.pageControl()->widget(2)), nullptr);
    EXPECT_NE(qobject_cast<movements::TDlgCadEmpresa*>(w.pageControl()->widget(3)), nullptr);
    // The four registries are told apart by object name, which needs no cast to their classes.
    EXPECT_EQ(w.pageControl()->widget(4)->objectName(), "TDlgCadInfaz");
    EXPECT_EQ(w.pageControl()->widget(5)->objectName(), "TDlgCadMunicipio");
    EXPECT_EQ(w.pageControl()->widget(6)->objectName(), "TDlgCadUf");
    EXPECT_EQ(w.pageControl()->widget(7)->objectName(), "TDlgCadPais");
    // The module is reached through a global function and must exist while the company's forms are
    // open. It is released at the end, after the last page has gone.
    EXPECT_NE(FiscalModule(), nullptr);

    while (w.pageControl()->count() > 0) {
        QPointer<QWidget> page = w.pageControl()->widget(0);
        page->close();
        QElapsedTimer t;
        t.start();
        while (!page.isNull() && t.elapsed() < 2000) QTest::qWait(10);
        ASSERT_TRUE(page.isNull());
    }
    ReleaseFiscalModule();
}
