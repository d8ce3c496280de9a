/*
 * Builds the container that gives each row of the fiscal command table something to run. Most rows
 * open the form class named in the row; a few have handlers of their own that check for a
 * supervisor, hand data to the opened form or start an outside program. DispatchCommand has
 * already checked login and rights when a handler runs, and the handlers read the current user,
 * company and period from the host at that moment. Outside programs are started through
 * CommandLaunchers, so a caller can put other functions in their place.
 */
#include "mainwin/fiscal_commands.h"

#include "dialogs/message_boxes.h"
#include "login/user_access.h"
#include "mainwin/form_factory.h"
#include "mainwin/menu_security.h"
#include "mainwin/tarvel_message.h"
#include "settings/sys_control.h"
#include "utils/sys_utils.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QMetaObject>
#include <QProcess>
#include <QWidget>

namespace fiscal::core {

CommandLaunchers defaultLaunchers()
{
    CommandLaunchers l;
    l.startDetached = [](const QString& program, const QStringList& arguments, const QString& folder) {
        return QProcess::startDetached(program, arguments, folder);
    };
    l.runAndWait = [](const QString& program, const QStringList& arguments) { RunAndWait(program, arguments); };
    return l;
}

// Asks the database on each call instead of keeping the answer. With no logged user, no such user
// or no such output the result is false; otherwise " s " counts as "S", because blanks and case
// are ignored.
bool IsSupervisor(FormHost& host)
{
    const int user = host.hostControl().user;
    if (user == 0) return false;
    const std::optional<db::Value> super = GetUserValue(host.hostData(), user, QStringLiteral("US_SUPER"));
    return super && super->toString().trimmed().compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0;
}

namespace {

void openForm(FormHost& host, TMenuSecurity& item, const CommandEntry& command)
{
    TCreateFormFactory factory(&item, host, command.formClass);
    if (command.kind == CommandKind::DataForm)
        factory.ShowDataForm(true);
    else
        factory.ShowForm(true);
}

void openUsers(FormHost& host, TMenuSecurity& item, const CommandEntry& command)
{
    if (!IsSupervisor(host)) throw CommandError(QStringLiteral("Acesso permitido somente ao SUPERVISOR !"));
    // The menu is fetched before the form is created, so a failure here leaves no form open.
    const quintptr menu = SendTarvelMessage(host.hostWidget(), TARVEL_GET_MAINMENU);
    if (menu == 0) throw CommandError(QStringLiteral("Aplicação não retornou o menu principal solicitado !"));
    TCreateFormFactory factory(&item, host, command.formClass);
    if (QWidget* form = factory.ShowDataForm(true)) {
        // The rights tree of the form is built from the menu.
        auto* bar = reinterpret_cast<QMenuBar*>(menu);
        form->setProperty("mainMenu", QVariant::fromValue<QObject*>(bar));
        // Qt looks the method up by its normalised signature, so the form must declare it as a
        // slot or invokable with exactly this parameter type. The property is set first and is
        // there for forms without the method; the direct call finishes before openUsers returns.
        if (form->metaObject()->indexOfMethod("setMainMenu(QMenuBar*)") >= 0)
            QMetaObject::invokeMethod(form, "setMainMenu", Qt::DirectConnection, Q_ARG(QMenuBar*, bar));
    }
}

void openParameters(FormHost& host, TMenuSecurity& item, const CommandEntry& command)
{
    TCreateFormFactory factory(&item, host, command.formClass);
    if (QWidget* form = factory.ShowForm(true)) {
        if (form->metaObject()->indexOfMethod("setPostingMode()") >= 0)
            QMetaObject::invokeMethod(form, "setPostingMode", Qt::DirectConnection);
        else
            form->setProperty("postingMode", true);
    }
}

void runSped(FormHost& host, const CommandLaunchers& launchers)
{
    const TsysControl& c = host.hostControl();
    // The folder serves twice: to check that the jar exists, and as the working folder of the new
    // process, where the bare jar name after -jar is resolved. The arguments are positional, and
    // the month is counted from zero, so month 3 is passed as "2".
    const QString folder = c.workingDirectory();
    const QString jar = QDir(folder).filePath(QString::fromLatin1(kSpedJar));
    if (!QFileInfo(jar).isFile()) {
        ShowErrorMessage(QStringLiteral("Módulo SPED não foi localizado na máquina!"));
        return;
    }
    // The program takes the database password only on its command line.
    const QStringList arguments{QStringLiteral("-jar"),
                                QString::fromLatin1(kSpedJar),
                                c.hostName,
                                c.hostPath,
                                c.loginServerName,
                                c.databasePassword,
                                QString::number(c.company),
                                QString::number(c.branch),
                                QString::number(c.year),
                                QString::number(c.month - 1)};
    launchers.startDetached(QStringLiteral("java"), arguments, folder);
}

void runUrsik(FormHost& host, const CommandLaunchers& launchers)
{
    // User 7 in month 3 of 2024 gives the arguments "7" and "03/2024"; a month of 0 is raised to 1
    // and gives "01/2024".
    const TsysControl& c = host.hostControl();
    const QString program = QDir(c.workingDirectory()).filePath(QString::fromLatin1(kUrsikProgram));
    if (!QFileInfo(program).isFile()) {
        ShowErrorMessage(QStringLiteral("Módulo Ursik não encontrado!"));
        return;
    }
    // The working month after the user: Ursik's period starts on it.
    launchers.runAndWait(program, {QString::number(c.user), QStringLiteral("%1/%2")
                                                                .arg(std::max(1, c.month), 2, 10, QLatin1Char('0'))
                                                                .arg(c.year)});
}

}  // namespace

std::unique_ptr<CommandContainer> CreateFiscalCommands(FormHost& host, CommandLaunchers launchers)
{
    auto container = std::make_unique<CommandContainer>(QString::fromLatin1(kFiscalPluginId),
                                                        QStringLiteral("5.0a1"),
                                                        QStringLiteral("Biblioteca de Cadastros do Fiscal"));
    // The handlers keep this pointer, so the host must outlive the container. The launchers are
    // copied into the handlers that need them.
    FormHost* h = &host;
    for (const CommandEntry& command : fiscalCommandTable()) {
        const CommandEntry* e = &command;
        std::function<void(TMenuSecurity&)> run;
        // These names are compared with case, although CommandContainer::find ignores it. The kind
        // Special selects nothing here: a new row of that kind without its own branch goes to
        // openForm and is shown as a plain form.
        if (e->name == QLatin1String("PluginUsuario"))
            run = [h, e](TMenuSecurity& item) { openUsers(*h, item, *e); };
        else if (e->name == QLatin1String("PluginLancaParametro_geral"))
            run = [h, e](TMenuSecurity& item) { openParameters(*h, item, *e); };
        else if (e->name == QLatin1String("PluginSPED"))
            run = [h, launchers](TMenuSecurity&) { runSped(*h, launchers); };
        else if (e->name == QLatin1String("PluinImportNFe"))
            run = [](TMenuSecurity&) {};
        else if (e->name == QLatin1String("PluginUrsik"))
            run = [h, launchers](TMenuSecurity&) { runUrsik(*h, launchers); };
        else
            // "Editar Acumuladores" opens the accumulators; the service
            // configuration has a command of its own.
            run = [h, e](TMenuSecurity& item) { openForm(*h, item, *e); };
        container->add(e->name, std::move(run));
    }
    return container;
}

}  // namespace fiscal::core
