// Command table and dispatch, the security items and the action runner,
// without a database.
#include "actions/action_runner.h"
#include "dialogs/message_boxes.h"
#include "initial_rights.h"
#include "mainwin/command_table.h"
#include "mainwin/menu_security.h"
#include "table/sys_dataset.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <algorithm>
#include <set>
#include <gtest/gtest.h>

using namespace fiscal::core;

namespace {

// Adds a security item whose object name equals its command, so failure texts can be matched by
// name. The menu is the parent and deletes the item.
TMenuSecurity* item(QMenu* menu, const QString& command, int rights, const QString& pluginId = QStringLiteral("100"))
{
    auto* i = new TMenuSecurity(command, menu);
    i->setObjectName(command);
    i->setCommandID(command);
    i->setPluginID(pluginId);
    i->setPluginFile(QStringLiteral("Wendril.dll"));
    i->SetOptions(rights);
    menu->addAction(i);
    return i;
}

}  // namespace

// An item is enabled when its rights include 1 or 2. Thus 1 + 4 = 5 enables it, while 4 + 8 + 16 =
// 28 does not, however many rights that is.
TEST(MenuSecurity, EnabledOnlyWithPartialOrBrowse)
{
    struct Case {
        int rights;
        bool enabled;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {4, false}, {8, false}, {16, false},
                          {4 | 8 | 16, false}, {1 | 4, true}, {31, true}};
    for (const Case& c : cases) {
        TMenuSecurity it(QStringLiteral("x"));
        QAction bound;
        // The bound action must follow the item, since a toolbar button built on it would
        // otherwise stay usable.
        it.setAction(&bound);
        it.SetOptions(c.rights);
        EXPECT_EQ(it.isEnabled(), c.enabled) << c.rights;
        EXPECT_EQ(bound.isEnabled(), c.enabled) << c.rights;
        // Nothing switches it on without the rights, whichever way it is asked.
        it.SetEnabled(true);
        // The qualified call goes straight to the base class and passes by the item's own
        // SetEnabled, so the rule has to hold there too.
        it.QAction::setEnabled(true);
        bound.setEnabled(true);
        EXPECT_EQ(it.isEnabled(), c.enabled) << c.rights;
        EXPECT_EQ(bound.isEnabled(), c.enabled) << c.rights;
    }
    TMenuSecurity fresh(QStringLiteral("&Impostos"));
    // Without SetOptions an item has no rights and starts disabled.
    EXPECT_FALSE(fresh.isEnabled());
    EXPECT_EQ(fresh.typeAcess(), TTypeSecurity::tsOption);
    EXPECT_EQ(fresh.styleItem(), MenuItemStyle::Normal);
    // Until a display name is set, the menu text stands in for it, without the accelerator mark.
    EXPECT_EQ(fresh.GetDisplayName(), QStringLiteral("Impostos"));
    fresh.setDisplayName(QStringLiteral("Cadastro de impostos"));
    EXPECT_EQ(fresh.GetDisplayName(), QStringLiteral("Cadastro de impostos"));
}

TEST(Dispatch, RoutesByContainerAndCommandNameAndReportsEachFailure)
{
    QMenuBar bar;
    QMenu* menu = bar.addMenu(QStringLiteral("Movimentação"));
    // Written in lower case while the container has "PluginEntrada": names must match whatever
    // their case.
    TMenuSecurity* entrada = item(menu, QStringLiteral("pluginentrada"), 1);
    TMenuSecurity* saida = item(menu, QStringLiteral("PluginSaida"), 2);
    TMenuSecurity* unknown = item(menu, QStringLiteral("PluginNada"), 2);
    // A command that exists and has a handler, but with insert as its only right, so the refusal
    // can only come from the rights check.
    TMenuSecurity* insertOnly = item(menu, QStringLiteral("PluginEntrada"), 4);
    TMenuSecurity* otherId = item(menu, QStringLiteral("PluginEntrada"), 2, QStringLiteral("200"));
    QAction bound;
    bound.setObjectName(QStringLiteral("actSaida"));
    // Sending the bound action must lead to the same item, as the third case shows.
    saida->setAction(&bound);
    QAction loose;
    loose.setObjectName(QStringLiteral("actSolta"));
    QObject button;
    button.setObjectName(QStringLiteral("btnQualquer"));

    QStringList ran;
    // Holds the same command name under another ID and comes first in the list. A search by name
    // alone would run this handler for every "PluginEntrada".
    CommandContainer other(QStringLiteral("200"));
    other.add(QStringLiteral("PluginEntrada"), [&](TMenuSecurity&) { ran << QStringLiteral("200/Entrada"); });
    CommandContainer first(QStringLiteral("100"));
    first.add(QStringLiteral("PluginEntrada"), [&](TMenuSecurity& s) { ran << QStringLiteral("Entrada ") + s.commandID(); });
    // Two containers may share an ID: the search has to go on to this one for "PluginSaida" after
    // the first has no match.
    CommandContainer second(QStringLiteral("100"));
    second.add(QStringLiteral("PluginSaida"), [&](TMenuSecurity& s) { ran << QStringLiteral("Saida ") + s.commandID(); });
    // Also matches "PluginEntrada", but the first container is asked earlier and wins, so this
    // text must never turn up.
    second.add(QStringLiteral("PLUGINENTRADA"), [&](TMenuSecurity&) { ran << QStringLiteral("second Entrada"); });
    const std::vector<CommandContainer*> containers{&other, &first, &second};

    // Each case expects either a handler's text or an error, never both.
    struct Case {
        QObject* sender;
        int user;
        QString ran;    // empty: refused
        QString error;  // the exact text when refused
    };
    // User 0 means nobody is logged in. The loose action belongs to no item in the bar and the
    // plain object is no action at all, which gives two different errors.
    const Case cases[] = {
        {entrada, 7, QStringLiteral("Entrada pluginentrada"), {}},
        {saida, 7, QStringLiteral("Saida PluginSaida"), {}},
        {&bound, 7, QStringLiteral("Saida PluginSaida"), {}},
        {otherId, 7, QStringLiteral("200/Entrada"), {}},
        {unknown, 7, {}, QStringLiteral("Comando não executado [PluginNada] [Wendril.dll] ")},
        {&loose, 7, {}, QStringLiteral("Comando não encontrado para o evento [actSolta]!")},
        {&button, 7, {}, QStringLiteral("Evento errado [btnQualquer]!")},
        {entrada, 0, {}, QStringLiteral("Nenhum usuário conectado !")},
        {insertOnly, 7, {}, QStringLiteral("Acesso não permitido [PluginEntrada] !")},
    };
    for (const Case& c : cases) {
        ran.clear();
        QString error;
        try {
            DispatchCommand(c.sender, &bar, containers, c.user);
        } catch (const CommandError& e) {
            error = e.message();
        }
        // Comparing both values also proves that a refused command did not run before the error
        // was raised.
        EXPECT_EQ(ran.join(u','), c.ran) << c.sender->objectName().toStdString();
        EXPECT_EQ(error, c.error) << c.sender->objectName().toStdString();
    }
}

TEST(CommandTable, EveryCommandIsCheckedAndNamedOnce)
{
    const auto& table = fiscalCommandTable();
    // Has to be raised or lowered together with the table, so that no command comes or goes
    // unnoticed.
    EXPECT_EQ(table.size(), 73u);
    // Names are kept in lower case because the lookup ignores case; two names that differ only in
    // case would hide one another.
    QSet<QString> names;
    QSet<int> numbers;
    for (const CommandEntry& e : table) {
        EXPECT_GT(e.accessNumber, 0) << e.name.toStdString();
        EXPECT_FALSE(names.contains(e.name.toLower())) << e.name.toStdString();
        EXPECT_FALSE(numbers.contains(e.accessNumber)) << e.name.toStdString();
        names.insert(e.name.toLower());
        numbers.insert(e.accessNumber);
    }
    // ASSERT stops the test here, before the next line would follow a null pointer.
    ASSERT_NE(findFiscalCommand(QStringLiteral("pluginentrada")), nullptr);
    EXPECT_EQ(findFiscalCommand(QStringLiteral("pluginentrada"))->accessNumber, 210);
    EXPECT_EQ(findFiscalCommand(QStringLiteral("PluginUsuario"))->accessNumber, 915);
    EXPECT_EQ(findFiscalCommand(QStringLiteral("PluginUsuario"))->shortcut, QStringLiteral("Ctrl+Alt+U"));
    EXPECT_EQ(findFiscalCommand(QStringLiteral("PluginAcumulador"))->formClass, QStringLiteral("TsysDlgAcumulador"));
    EXPECT_EQ(findFiscalCommand(QStringLiteral("PluginConfiguracaoServico"))->formClass,
              QStringLiteral("TsysDlgConfigServico"));
    // The window's utilities that reach data have numbers of their own, apart
    // from the commands they stand for.
    for (const UtilityEntry& u : utilityEntries()) {
        EXPECT_GT(u.accessNumber, 0) << u.key.toStdString();
        // These two utilities are left out of the check because they may share a number with a
        // command.
        if (u.key != QLatin1String("ExcluirLancamentos") && u.key != QLatin1String("LancamentosParametros"))
            EXPECT_FALSE(numbers.contains(u.accessNumber)) << u.key.toStdString();
    }
}

TEST(CommandTable, TheFirstRightsOfAnInstallationCoverEveryCheckedNumber)
{
    // The installation tool grants the supervisor group the numbers of its
    // own list; a command or utility missing from it could never be granted.
    std::set<int> checked;
    for (const CommandEntry& e : fiscalCommandTable()) checked.insert(e.accessNumber);
    for (const UtilityEntry& u : utilityEntries()) checked.insert(u.accessNumber);
    for (const SecurityMenuEntry& m : securityMenus()) checked.insert(m.accessNumber);
    const std::vector<int>& granted = fiscal::schema::allAccessNumbers();
    EXPECT_TRUE(std::is_sorted(granted.begin(), granted.end()));
    // Equality works in both directions: a number that is checked but not granted fails, and so
    // does one that is granted but checked nowhere, or listed twice.
    EXPECT_EQ(std::vector<int>(checked.begin(), checked.end()), granted);
}

TEST(ActionRunner, SilentAbortIsQuietOtherErrorsAreShownAndTheCursorComesBack)
{
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    struct Case {
        std::function<void()> work;
        bool ok;
        QString shown;
    };
    // The last case throws something that is not a std::exception, so there is no text to show and
    // the general message is used.
    const Case cases[] = {
        {[] {}, true, {}},
        {[] { throw SilentAbort(); }, false, {}},
        {[] { throw CommandError(QStringLiteral("Acesso permitido somente ao SUPERVISOR !")); }, false,
         QStringLiteral("Acesso permitido somente ao SUPERVISOR !")},
        // The errors of the layers above the runner, accents and all.
        {[] { throw CommandError(noUserMessage()); }, false, QStringLiteral("Nenhum usuário conectado !")},
        {[] { throw MenuRightsError(QStringLiteral("BuildAcess [parametro nulo] ção")); }, false,
         QStringLiteral("BuildAcess [parametro nulo] ção")},
        {[] { throw std::runtime_error("falhou"); }, false, QStringLiteral("falhou")},
        {[] { throw 42; }, false, QStringLiteral("Erro inesperado")},
    };
    for (const Case& c : cases) {
        messages.clear();
        const bool ok = RunAction([&] {
            // Qt keeps override cursors on a stack and one restore removes one entry. Setting two
            // shows that the runner clears them all, also when the work throws.
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            c.work();
        });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(messages.shown().empty());
        } else {
            // ASSERT protects the two reads of the first message below from an empty list.
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
            EXPECT_EQ(messages.shown()[0].text, c.shown);
        }
    }
}
