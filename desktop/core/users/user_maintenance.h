#pragma once
// The rules of the users, groups and rights form without its widgets: the
// row of USUARIO being edited, its command and branch rights, the group
// change that hands the user back to the group's rights, the checks and
// the save in one transaction, and the administrator-only delete. A group
// is a row without group (US_GRUPO null or 0).

#include "db/database.h"
#include "users/rights_tree.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fiscal::core {

class TsysDataModules;

// A refusal with the user's message ("Acesso permitido somente ao SUPERVISOR !").
class UserFormError : public std::runtime_error {
public:
    explicit UserFormError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct UserRecord {
    int id = 0;  // 0 until inserted
    QString name;
    QString login;
    QString password;      // typed; empty keeps the stored one
    QString confirmation;  // of the typed password
    bool passwordTyped = false;
    bool supervisor = false;
    bool duplicateLogin = false;
    bool lockOnWrongPassword = false;
    int lockCount = 0;
    bool forcePasswordChange = false;
    std::optional<int> expiryDays;
    bool locked = false;
    bool mayChangePassword = false;
    int group = 0;  // 0: the row is a group
    QDateTime lastPassword;
    QDateTime lastLogin;
};

struct GroupEntry {
    int id;
    QString login;
    bool supervisor;
    std::vector<GroupEntry> members;  // empty for members
};

// A row of the form's list of users.
struct UserListEntry {
    int id;
    QString login;
    QString name;
    bool supervisor;
};

// "Última mudança de senha :" and "Última conexão :" texts.
QString LastPasswordText(const QDateTime& when);
QString LastLoginText(const QDateTime& when);

class UserMaintenance {
public:
    enum class Mode { Browse, Insert, Edit };

    // The users command: only a supervisor gets the form, and the main menu
    // must be there to build the rights tree. Throws UserFormError.
    static void CheckOpen(TsysDataModules& data, bool menuPresent);

    // rights: the command's mask; commands: the main menu's security items.
    UserMaintenance(TsysDataModules& data, int rights, std::vector<RightsCommand> commands, int iterations = 0);

    // Groups ordered by login with their members ordered by login.
    std::vector<GroupEntry> Groups() const;
    // Every row of USUARIO, groups and users, ordered by login: what the
    // form lists to choose a row from. The reserved template login is left
    // out unless it is the one logged in, as the locate leaves it out.
    std::vector<UserListEntry> Users() const;

    Mode mode() const { return mode_; }
    // The logged user's id.
    int currentUser() const;
    UserRecord record;

    void New();
    void Load(int id);
    void Edit();
    void Cancel();

    // The trees for the current row: a row being inserted shows its
    // group's rights, any other row its own. Built on first use.
    RightsTree& Rights();
    BranchTree& Branches();
    bool treesEditable() const { return (rights_ & (4 | 8)) != 0; }
    bool rightsTouched();

    // Checking a node of a tree puts the row into editing.
    void SetCommandState(int node, CheckState state);
    void SetBranchState(int node, CheckState state);

    // Another group for the row; asks whether the group's rights replace
    // the ones changed in this edit. False when the old group stays.
    bool ChangeGroup(int group);

    // Checks and writes the row and its changed rights in one transaction,
    // with the audit record. False after a message (the save stopped).
    // reapplyRights: the saved row is the logged user or the user's group.
    bool Save(bool* reapplyRights = nullptr);

    // Only the administrator login may delete; false after the message.
    bool Delete();

private:
    void loadRow(int id);
    int rightsOwner() const;

    TsysDataModules& data_;
    int rights_;
    std::vector<RightsCommand> commands_;
    int iterations_;
    Mode mode_ = Mode::Browse;
    int loadedGroup_ = 0;
    bool useGroupRights_ = false;
    QString loadedLogin_;
    RightsTree rightsTree_;
    BranchTree branchTree_;
};

}  // namespace fiscal::core
