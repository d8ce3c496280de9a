// The fiscal main window's own parts, without a database: the folders made
// at creation, the fiscal menus, the validity warnings after a company
// choice and the importer's launcher.
#include "fiscalwin/fiscal_main.h"

#include "dialogs/message_boxes.h"
#include "mainwin/form_factory.h"
#include "initial_rights.h"
#include "mainwin/menu_security.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "mainwin_fixture.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <QMenu>
#include <QMenuBar>
#include <QToolBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fiscal::core;

namespace {

// Builds a main window in a folder of its own, with no database. The window refers to the data
// modules and the control, so it is declared last: members are destroyed in reverse order, and the
// window goes before what it uses.
struct Window {
    QString root = fiscal::test::tempDir();
    std::unique_ptr<TsysControl> control;
    std::unique_ptr<TsysDataModules> data;
    std::unique_ptr<TfmFiscal> window;
    Window()
    {
        QDir().mkpath(root + QStringLiteral("/Fiscal"));
        // The control gets the "Fiscal" folder inside the root, but the tests look for
        // "ZoltuFiscal" and "Dll" directly under the root, as neighbours of that folder.
        control = std::make_unique<TsysControl>(root + QStringLiteral("/Fiscal"), root + QStringLiteral("/Fiscal"));
        data = std::make_unique<TsysDataModules>(*control);
        window = std::make_unique<TfmFiscal>(*control, *data);
    }
};

// Constructing the window is enough to make the folders and fill the menu bar; it is not shown and
// nobody logs in.
TEST(FiscalMain, CreationMakesTheReinfFoldersAndTheMenus)
{
    Window w;
    EXPECT_TRUE(QDir(w.root + QStringLiteral("/ZoltuFiscal/EFD-Reinf/Schemas/Reinf")).exists());
    QStringList tops;
    for (QAction* a : w.window->menuBar()->actions()) tops << a->text();
    const qsizetype cadastro = tops.indexOf(QStringLiteral("Cadastro"));
    const qsizetype movement = tops.indexOf(QStringLiteral("Movimentação"));
    const qsizetype reports = tops.indexOf(QStringLiteral("Relatórios"));
    // A missing title has index -1, and a "Movimentação" in first place would then satisfy the
    // next comparison, so the test stops here in that case.
    ASSERT_GE(cadastro, 0);
    EXPECT_EQ(movement, cadastro + 1);
    EXPECT_EQ(reports, movement + 1);
    EXPECT_NE(w.window->commandItem(QStringLiteral("PluginEntrada")), nullptr);
    EXPECT_NE(w.window->findChild<TMenuSecurity*>(QStringLiteral("ImportarNFSe")), nullptr);
    EXPECT_NE(w.window->findChild<TMenuSecurity*>(QStringLiteral("EFDReinf")), nullptr);
    EXPECT_EQ(w.window->LoadBitmapNames().last(), QStringLiteral("IMG_FISCAL11"));
}

// The listings share their captions with the entries and the books; each
// is an item of its own in "Listagens".
TEST(FiscalMain, TheListingsMenuHoldsTheListingsOfSharedCaptions)
{
    Window w;
    struct Item {
        const char* command;
        const char* menu;
    };
    for (const Item& i : {Item{"PluginListApuracao", "Listagens"}, Item{"PluginListMensalICMS", "Listagens"},
                          Item{"PluginRelEstorno", "Listagens"}, Item{"PluginListOutrasReceitas", "Listagens"},
                          Item{"PluginListApuracaoAnual", "Listagens"}, Item{"PluginApuracao", "Movimentação"},
                          Item{"PluginEstorno", "Movimentação"}, Item{"PluginRegistroICMS", "Registros Entrada/Saída"}}) {
        SCOPED_TRACE(i.command);
        // Looking an item up by its command keeps apart items that carry the same caption.
        TMenuSecurity* item = w.window->commandItem(QString::fromLatin1(i.command));
        ASSERT_NE(item, nullptr);
        QStringList menus;
        // An action's associated objects may include widgets other than menus, so these are
        // filtered by type. The expected menu has to be among those found; the item may sit in
        // others too.
        for (QObject* m : item->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(m)) menus << menu->title();
        EXPECT_TRUE(menus.contains(QString::fromUtf8(i.menu))) << menus.join(u',').toStdString();
    }
}

TEST(FiscalMain, ValidityWarningsAreShownAsInformation)
{
    Window w;
    const QDate today(2026, 12, 16);
    // The reader takes the place of the one that would ask the database. It gives an output date
    // 20 days ahead and a service date 10 days past, so one warning of each kind is due.
    w.window->setValidityReader([&](TfmFiscal&) {
        return TfmFiscal::ValidityDates{today.addDays(20), today.addDays(-10)};
    });
    ScriptedMessages messages;
    // While this object lives, messages go to the recording list and no box waits for a click.
    ScopedMessagePresenter scoped(messages);
    w.window->ShowInvoiceValidityWarnings(today);
    // The count is asserted before the list is indexed. The output note's warning comes first,
    // then the service note's.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Faltam exatamente 0 mes(es) e 20 dia(s) para o término da "
                                                       "validade da nota fiscal desta empresa!"));
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("A Nota fiscal de serviço VENCEU A VALIDADE !"));
}

// Follows the values from the window's connection and control into the importer's arguments:
// "srv:/dados/fiscal.fdb" loses its server prefix, and the folder "/mag/" and the code "C1" are
// joined into "/mag/C1".
TEST(FiscalMain, ImporterGetsTheConnectionOfTheWindow)
{
    Window w;
    w.data->TarvelConection().server = QStringLiteral("srv");
    w.data->TarvelConection().database = QStringLiteral("srv:/dados/fiscal.fdb");
    w.control->company = 2;
    w.control->branch = 1;
    w.control->magneticFolder = QStringLiteral("/mag/");
    w.control->clientCode = QStringLiteral("C1");
    QStringList got;
    QString program;
    // The starter only records the call, so the importer need not exist in the temporary folder.
    w.window->setDetachedStarter([&](const QString& p, const QStringList& a, const QString&) {
        program = p;
        got = a;
        return true;
    });
    w.window->TrindleClick();
    EXPECT_EQ(program, w.root + QStringLiteral("/Dll/ZoltuTrindle"));
    EXPECT_EQ(got, (QStringList{QStringLiteral("srv"), QStringLiteral("/dados/fiscal.fdb"), QStringLiteral("2"),
                                QStringLiteral("1"), QStringLiteral("/mag/C1")}));
}

// Grants rights to one user and checks what the navigator shows for them. The window is declared
// after the fixture whose control and data it uses, so it is destroyed first.
TEST(FiscalMain, RightsRefreshRebuildsTheNavigatorOnWideScreens)
{
    fiscal::test::MainFixture f;
    TfmFiscal w(f.login.control, f.login.data);
    fiscal::test::grant(f.login.db(), fiscal::test::MainFixture::kUser, 910, 2);  // Cadastro
    fiscal::test::grant(f.login.db(), fiscal::test::MainFixture::kUser, 40, 2);   // Empresas/Filiais
    fiscal::test::grant(f.login.db(), fiscal::test::MainFixture::kUser, 136, 2);  // Pais
    f.login.control.user = fiscal::test::MainFixture::kUser;
    f.login.control.currentLogin = QStringLiteral("ana");

    // At 1023 the navigator stays empty, and at 1280 it is filled with the same rights, so the
    // width alone makes the difference.
    w.setNavigationWidth(1023);
    w.RefreshAccess(false);
    EXPECT_EQ(w.outlookBar()->count(), 0);

    w.setNavigationWidth(1280);
    // The second round refreshes a navigator that is already filled. If the old pages or nodes
    // were not cleared first, the headers or the node list would differ from the first round.
    for (int round = 0; round < 2; ++round) {
        w.RefreshAccess(false);
        QStringList headers;
        for (int i = 0; i < w.outlookBar()->count(); ++i) headers << w.outlookBar()->itemText(i);
        EXPECT_EQ(headers.mid(0, 2), (QStringList{QStringLiteral("Cadastro"), QStringLiteral("Movimentação")}));
        // The trees are found by a name numbered from 1, while the pages are counted from 0. The
        // names must be the same again after the rebuild.
        auto* tree = w.outlookBar()->widget(0)->findChild<QTreeWidget*>(QStringLiteral("def_Treeview_1"));
        ASSERT_TRUE(tree);
        QStringList nodes;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) nodes << tree->topLevelItem(i)->text(0);
        EXPECT_EQ(nodes, (QStringList{QStringLiteral("Empresas/Filiais"), QStringLiteral("Pais")})) << round;
        auto* movement = w.outlookBar()->widget(1)->findChild<QTreeWidget*>(QStringLiteral("def_Treeview_2"));
        ASSERT_TRUE(movement);
        // No item of this menu was granted, yet its page is there, with an empty tree.
        EXPECT_EQ(movement->topLevelItemCount(), 0);
    }
}

// A new installation's grant to the supervisor group enables every security
// item of the window, the menus' own included, and fills the navigator.
TEST(FiscalMain, TheInstallationsGrantEnablesEveryMenuOfTheGroup)
{
    fiscal::test::MainFixture f;
    TfmFiscal w(f.login.control, f.login.data);
    // The rights go to the group while the window is refreshed for the user, so the items are
    // enabled only if the group's rights reach its member.
    fiscal::schema::GrantAllRights(f.login.db(), fiscal::test::MainFixture::kGroup);
    f.login.control.user = fiscal::test::MainFixture::kUser;
    f.login.control.currentLogin = QStringLiteral("ana");
    w.setNavigationWidth(1280);
    w.RefreshAccess(false);
    const std::vector<int> granted = fiscal::schema::allAccessNumbers();
    for (TMenuSecurity* item : securityItems(w.menuBar())) {
        SCOPED_TRACE(item->GetDisplayName().toStdString());
        // The binary search relies on the access numbers being in ascending order. It also ties
        // the two sides together: an item added to the window with a number missing from the
        // installation's list fails here.
        EXPECT_TRUE(std::binary_search(granted.begin(), granted.end(), item->accessNumber()));
        EXPECT_EQ(item->options(), 31);
        // Qt greys a hidden action; the navigator hides the menus it shows.
        if (item->isVisible()) EXPECT_TRUE(item->isEnabled());
    }
    QStringList headers;
    for (int i = 0; i < w.outlookBar()->count(); ++i) headers << w.outlookBar()->itemText(i);
    for (const char* menu : {"Cadastro", "Movimentação", "Relatórios"})
        EXPECT_TRUE(headers.contains(QString::fromUtf8(menu))) << headers.join(u',').toStdString();
}

// The commands' keys open their forms from the window wherever the focus
// is: on the window itself or in a field of a docked page. A key the page in
// front uses for one of its own actions is the page's while it is in front.
TEST(FiscalMain, CommandShortcutsWorkFromTheWindowWhateverHasTheFocus)
{
    fiscal::test::MainFixture f;
    TfmFiscal w(f.login.control, f.login.data);
    fiscal::schema::GrantAllRights(f.login.db(), fiscal::test::MainFixture::kGroup);
    f.login.control.user = fiscal::test::MainFixture::kUser;
    f.login.control.currentLogin = QStringLiteral("ana");
    // On a wide screen the navigator takes the menus' place: they are hidden.
    w.setNavigationWidth(1280);
    w.RefreshAccess(false);
    TMenuSecurity* apuracao = w.commandItem(QStringLiteral("PluginApuracao"));
    ASSERT_NE(apuracao, nullptr);
    int entries = 0;
    // This page is a bare widget with no actions, so it claims no key and the window's shortcuts
    // stay in force while it is in front.
    registerFormClass(QStringLiteral("TDlgEntrada"), [&](const FormRequest&) {
        ++entries;
        return new QWidget;
    });
    int assessed = 0;
    registerFormClass(QStringLiteral("TDlgApuracao"), [&](const FormRequest&) {
        auto* page = new QWidget;
        auto* own = new QAction(QStringLiteral("Apurar Imposto(s)"), page);
        own->setShortcut(QKeySequence(Qt::Key_F9));
        QObject::connect(own, &QAction::triggered, [&] { ++assessed; });
        // A shortcut works only once its action has been added to a widget; being the page's child
        // is not enough.
        page->addAction(own);
        // The page owns this field, which is found again by type below to put the focus inside the
        // page.
        new QLineEdit(page);
        return page;
    });
    w.setLoginStep({});  // logged in above
    w.show();
    w.activateWindow();
    // Qt delivers shortcuts and focus to the active window only, so the key presses must wait for
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    QTest::keyClick(&w, Qt::Key_F10, Qt::ControlModifier);
    ASSERT_EQ(entries, 1);
    // Asserted and not just expected, because the next step uses the first page.
    ASSERT_EQ(w.pageControl()->count(), 1);
    // From a field inside the docked page.
    auto* field = new QLineEdit(w.pageControl()->widget(0));
    // A child added to a page that is already on screen starts hidden, and a hidden field cannot
    // take the focus.
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(w.pageControl()->count(), 2);

    // Opening the second page may have left no widget with the focus, so the window serves as
    // fallback. The page with its own F9 does not exist yet, so this press reaches the menu
    // command and opens it as the third page.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_F9);
    ASSERT_EQ(w.pageControl()->count(), 3);
    EXPECT_EQ(assessed, 0);
    // With the page now in front, the command has given up its key. If both kept F9, Qt would find
    // the shortcut ambiguous and trigger neither action.
    EXPECT_TRUE(apuracao->shortcut().isEmpty());
    // In front, the assessment page's F9 is its own.
    QWidget* page = w.pageControl()->currentWidget();
    page->findChild<QLineEdit*>()->setFocus();
    QTest::keyClick(page->findChild<QLineEdit*>(), Qt::Key_F9);
    // The press ran the page's action once, and the count of three below shows that it did not
    // also open another page.
    EXPECT_EQ(assessed, 1);
    EXPECT_EQ(w.pageControl()->count(), 3);
    // Bringing another page to the front must give F9 back to the command.
    w.pageControl()->setCurrentIndex(0);
    EXPECT_EQ(apuracao->shortcut(), QKeySequence(Qt::Key_F9));
    // The registered factories refer to this test's local counters, so they are taken out before
    // those go out of scope.
    unregisterFormClass(QStringLiteral("TDlgApuracao"));
    unregisterFormClass(QStringLiteral("TDlgEntrada"));
    // A message raised on the way would otherwise go unnoticed, as the fixture only records it.
    // Here each one fails the test with its own text.
    for (const auto& shown : f.messages.shown()) ADD_FAILURE() << shown.text.toStdString();
}

}  // namespace

TEST(FiscalMain, TheIntegrationCentreIsReachedFromTheUtilities)
{
    Window w;
    TMenuSecurity* item = w.window->commandItem(QStringLiteral("PluginCentralIntegracao"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Central de Integração"));
    EXPECT_EQ(item->tag(), 6013);
    // The menu must hold the very item that the command name finds, not another with the same
    // caption.
    EXPECT_TRUE(w.window->utilitiesMenu()->actions().contains(item));
}
