// The fiscal main window's own parts, without a database: the folders made
// at creation, the fiscal menus, the validity warnings after a company
// choice and the importer's launcher.
#include "fiscalwin/fiscal_main.h"

#include "dialogs/message_boxes.h"
#include "mainwin/menu_security.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "mainwin_fixture.h"
#include "testsupport.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QToolBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace fiscal::core;

namespace {

struct Window {
    QString root = fiscal::test::tempDir();
    std::unique_ptr<TsysControl> control;
    std::unique_ptr<TsysDataModules> data;
    std::unique_ptr<TfmFiscal> window;
    Window()
    {
        QDir().mkpath(root + QStringLiteral("/Fiscal"));
        control = std::make_unique<TsysControl>(root + QStringLiteral("/Fiscal"), root + QStringLiteral("/Fiscal"));
        data = std::make_unique<TsysDataModules>(*control);
        window = std::make_unique<TfmFiscal>(*control, *data);
    }
};

TEST(FiscalMain, CreationMakesTheReinfFoldersAndTheMenus)
{
    Window w;
    EXPECT_TRUE(QDir(w.root + QStringLiteral("/ZoltuFiscal/EFD-Reinf/Schemas/Reinf")).exists());
    QStringList tops;
    for (QAction* a : w.window->menuBar()->actions()) tops << a->text();
    const qsizetype cadastro = tops.indexOf(QStringLiteral("Cadastro"));
    const qsizetype movement = tops.indexOf(QStringLiteral("Movimentação"));
    const qsizetype reports = tops.indexOf(QStringLiteral("Relatórios"));
    ASSERT_GE(cadastro, 0);
    EXPECT_EQ(movement, cadastro + 1);
    EXPECT_EQ(reports, movement + 1);
    EXPECT_NE(w.window->commandItem(QStringLiteral("PluginEntrada")), nullptr);
    EXPECT_NE(w.window->findChild<TMenuSecurity*>(QStringLiteral("ImportarNFSe")), nullptr);
    EXPECT_NE(w.window->findChild<TMenuSecurity*>(QStringLiteral("EFDReinf")), nullptr);
    EXPECT_EQ(w.window->LoadBitmapNames().last(), QStringLiteral("IMG_FISCAL11"));
}

TEST(FiscalMain, ValidityWarningsAreShownAsInformation)
{
    Window w;
    const QDate today(2026, 12, 16);
    w.window->setValidityReader([&](TfmFiscal&) {
        return TfmFiscal::ValidityDates{today.addDays(20), today.addDays(-10)};
    });
    ScriptedMessages messages;
    ScopedMessagePresenter scoped(messages);
    w.window->ShowInvoiceValidityWarnings(today);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Faltam exatamente 0 mes(es) e 20 dia(s) para o término da "
                                                       "validade da nota fiscal desta empresa!"));
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("A Nota fiscal de serviço VENCEU A VALIDADE !"));
}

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

TEST(FiscalMain, RightsRefreshRebuildsTheNavigatorOnWideScreens)
{
    fiscal::test::MainFixture f;
    TfmFiscal w(f.login.control, f.login.data);
    fiscal::test::grant(f.login.db(), fiscal::test::MainFixture::kUser, 910, 2);  // Cadastro
    fiscal::test::grant(f.login.db(), fiscal::test::MainFixture::kUser, 40, 2);   // Empresas/Filiais
    fiscal::test::grant(f.login.db(), fiscal::test::MainFixture::kUser, 136, 2);  // Pais
    f.login.control.user = fiscal::test::MainFixture::kUser;
    f.login.control.currentLogin = QStringLiteral("ana");

    w.setNavigationWidth(1023);
    w.RefreshAccess(false);
    EXPECT_EQ(w.outlookBar()->count(), 0);

    w.setNavigationWidth(1280);
    for (int round = 0; round < 2; ++round) {
        w.RefreshAccess(false);
        QStringList headers;
        for (int i = 0; i < w.outlookBar()->count(); ++i) headers << w.outlookBar()->itemText(i);
        EXPECT_EQ(headers.mid(0, 2), (QStringList{QStringLiteral("Cadastro"), QStringLiteral("Movimentação")}));
        auto* tree = w.outlookBar()->widget(0)->findChild<QTreeWidget*>(QStringLiteral("def_Treeview_1"));
        ASSERT_TRUE(tree);
        QStringList nodes;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) nodes << tree->topLevelItem(i)->text(0);
        EXPECT_EQ(nodes, (QStringList{QStringLiteral("Empresas/Filiais"), QStringLiteral("Pais")})) << round;
        auto* movement = w.outlookBar()->widget(1)->findChild<QTreeWidget*>(QStringLiteral("def_Treeview_2"));
        ASSERT_TRUE(movement);
        EXPECT_EQ(movement->topLevelItemCount(), 0);
    }
}

}  // namespace
