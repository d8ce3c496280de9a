// The desktop program's forms reach the main window through the command
// table's class names.
#include "assessment/dlg_apuracao.h"
#include "assessment/dlg_cad_formula.h"
#include "assessment/guias/guia_form.h"
#include "entries/entry_form.h"
#include "guias/guia_fixture.h"
#include "kelvane_forms.h"
#include "mainwin/command_table.h"
#include "mainwin/fiscal_commands.h"
#include "mainwin/form_factory.h"
#include "mainwin_fixture.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using fiscal::test::MainFixture;

namespace {

struct Registered {
    Registered() { kelvane::registerForms(); }
    ~Registered()
    {
        for (const QString& name : kelvane::formClassNames()) unregisterFormClass(name);
    }
};

}  // namespace

TEST(KelvaneForms, EveryRegisteredClassIsTheFormOfItsCommand)
{
    Registered registered;
    for (const char* command : {"PluginApuracao", "PluginFormula", "PluginGuia", "PluginEntrada"}) {
        SCOPED_TRACE(command);
        const CommandEntry* entry = findFiscalCommand(QString::fromLatin1(command));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(kelvane::formClassNames().contains(entry->formClass));
        EXPECT_TRUE(isFormClassRegistered(entry->formClass));
    }
    EXPECT_EQ(kelvane::formClassNames().size(), 4);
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
    test::grant(c, MainFixture::kUser, 180, 2);
    test::grant(c, MainFixture::kUser, 185, 2 | 8);
    f.logIn();

    formula->trigger();
    ASSERT_TRUE(f.messages.shown().empty()) << f.messages.shown()[0].text.toStdString();
    ASSERT_EQ(w.pageControl()->count(), 1);
    QPointer<QWidget> page = w.pageControl()->widget(0);
    auto* form = qobject_cast<assessment::TDlgCadFormula*>(page.data());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(w.loginLogoutLabel()->isEnabled());

    // Its close reaches the main window: the page goes and the frame comes back.
    page->close();
    QElapsedTimer t;
    t.start();
    while (!page.isNull() && t.elapsed() < 2000) QTest::qWait(10);
    ASSERT_TRUE(page.isNull());
    EXPECT_EQ(w.pageControl()->count(), 0);
    EXPECT_TRUE(w.loginLogoutLabel()->isEnabled());
}

// The forms over the chosen company's fiscal module open from their commands.
TEST(KelvaneForms, TheCompanysFormsOpenFromTheirCommands)
{
    Registered registered;
    MainFixture f(true);
    db::Connection& c = f.login.db();
    for (const char* statement : test::guias::kFixture) c.execute(QString::fromUtf8(statement));
    f.login.control.company = 91;
    f.login.control.branch = 1;
    f.login.control.year = 2024;
    f.login.control.month = 5;
    auto& w = f.window();
    w.addContainer(CreateFiscalCommands(w));
    QMenu* menu = w.addSecurityMenu(QStringLiteral("Movimentação"), 200);
    TMenuSecurity* entrada = w.addCommandItem(menu, QStringLiteral("PluginEntrada"));
    TMenuSecurity* apuracao = w.addCommandItem(menu, QStringLiteral("PluginApuracao"));
    TMenuSecurity* guia = w.addCommandItem(menu, QStringLiteral("PluginGuia"));
    for (int access : {200, 210, 300, 4070}) test::grant(c, MainFixture::kUser, access, 2 | 4 | 8);
    f.logIn();

    entrada->trigger();
    apuracao->trigger();
    guia->trigger();
    for (const auto& shown : f.messages.shown()) ADD_FAILURE() << shown.text.toStdString();
    ASSERT_EQ(w.pageControl()->count(), 3);
    EXPECT_NE(dynamic_cast<movements::TDlgEntrada*>(w.pageControl()->widget(0)), nullptr);
    EXPECT_NE(qobject_cast<assessment::ApuracaoWindow*>(w.pageControl()->widget(1)), nullptr);
    EXPECT_NE(qobject_cast<assessment::TRpt_Guia*>(w.pageControl()->widget(2)), nullptr);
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
