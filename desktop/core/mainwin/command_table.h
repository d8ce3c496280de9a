#pragma once
// The named commands of the desktop program and the way a menu click
// reaches one: the sender's security item names a command container and a
// command; the first container with that identifier runs the first command
// of that name, ignoring case.

#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

class QMenuBar;
class QObject;

namespace fiscal::core {

class TMenuSecurity;

// The fiscal program's container.
inline constexpr const char* kFiscalPluginId = "100";
inline constexpr const char* kFiscalPluginFile = "Wendril.dll";

enum class CommandKind {
    DataForm,  // docked data-entry form with the item's rights
    Form,      // docked form
    Special,   // its own handler
};

struct CommandEntry {
    QString name;
    QString caption;   // the menu item that issues it; empty when none does
    int accessNumber;  // every command has one, so every command is checked
    QString shortcut;  // a key sequence, empty when none
    QString formClass; // empty for commands that open no form
    CommandKind kind;
};

// Every command of the fiscal container, in the container's order.
const std::vector<CommandEntry>& fiscalCommandTable();
// By name, ignoring case; null when none.
const CommandEntry* findFiscalCommand(const QString& name);

// The window's own utilities that reach data or other programs: they are
// checked against these access numbers like the commands.
struct UtilityEntry {
    QString key;
    QString caption;
    int accessNumber;
};
const std::vector<UtilityEntry>& utilityEntries();
const UtilityEntry* findUtility(const QString& key);

// The main window's top-level security menus. A menu without partial or
// browse right greys everything under it, so its number is checked like a
// command's.
struct SecurityMenuEntry {
    QString caption;
    int accessNumber;
};
const std::vector<SecurityMenuEntry>& securityMenus();
// The number of the menu of that caption; 0 when none.
int securityMenuAccess(const QString& caption);

// A command refused or not found; the text is the user's message.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct PluginCommand {
    QString name;
    std::function<void(TMenuSecurity& sender)> execute;
};

class CommandContainer {
public:
    CommandContainer(QString pluginId, QString version = {}, QString description = {})
        : pluginId_(std::move(pluginId)), version_(std::move(version)), description_(std::move(description)) {}
    virtual ~CommandContainer() = default;

    const QString& pluginId() const { return pluginId_; }
    const QString& version() const { return version_; }
    const QString& description() const { return description_; }
    void add(QString name, std::function<void(TMenuSecurity&)> execute)
    {
        commands_.push_back({std::move(name), std::move(execute)});
    }
    const std::vector<PluginCommand>& commands() const { return commands_; }
    // The first command of the name, ignoring case; null when none.
    const PluginCommand* find(const QString& name) const;

private:
    QString pluginId_;
    QString version_;
    QString description_;
    std::vector<PluginCommand> commands_;
};

// "Nenhum usuário conectado !": nothing runs before a login.
QString noUserMessage();

// Runs the command of a menu click. The sender is a security item or an
// action bound to one. Refused without a logged user (loggedUser 0) and
// when the item's rights hold neither partial nor browse. Throws
// CommandError.
void DispatchCommand(QObject* sender, QMenuBar* mainMenu, const std::vector<CommandContainer*>& containers,
                     int loggedUser);

}  // namespace fiscal::core
