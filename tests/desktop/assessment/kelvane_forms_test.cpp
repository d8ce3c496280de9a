// The desktop program's forms reach the main window through the command
// table's class names.
#include "assessment/dlg_cad_formula.h"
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
