/*
 * Holds the work behind the users form: listing groups and users, loading one USUARIO row into the
 * record, editing it with its rights trees, and saving or deleting it. New or Load sets the record
 * and the mode, and Edit turns browsing into editing. The trees are built on first use from the
 * rights of the user or of its group, and clearing them forces a fresh read. Save writes the row,
 * the password, the changed rights and the audit entry in one transaction, then loads the row
 * again. Database errors in Save and Delete are shown to the user and reported as false.
 */
#include "users/user_maintenance.h"

#include "dialogs/message_boxes.h"
#include "audit/audit_log.h"
#include "login/user_access.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "utils/sys_format.h"

#include <QDate>

namespace fiscal::core {

namespace {

QString sn(bool flag) { return flag ? QStringLiteral("S") : QStringLiteral("N"); }
bool isS(const db::Value& v) { return v.toString().trimmed() == QLatin1String("S"); }
// The record holds 0 for "no group" while the table holds null; loadRow makes the opposite
// conversion with COALESCE.
db::Value nullableGroup(int group) { return group == 0 ? db::Value() : db::Value(group); }

}  // namespace

QString LastPasswordText(const QDateTime& when)
{
    if (!when.isValid()) return QStringLiteral("O sistema não pôde detectar a última mudança de senha.");
    return LongDateTimeText(when) + u'.';
}

QString LastLoginText(const QDateTime& when)
{
    if (!when.isValid()) return QStringLiteral("O sistema não pôde detectar a última conexão.");
    return LongDateTimeText(when);
}

void UserMaintenance::CheckOpen(TsysDataModules& data, bool menuPresent)
{
    // A user without a row is refused just like one whose US_SUPER is not "S". The supervisor test
    // comes first, so others never get the message about the menu.
    const std::optional<db::Value> super = GetUserValue(data, data.control().user, QStringLiteral("US_SUPER"));
    if (!super || !isS(*super)) throw UserFormError(QStringLiteral("Acesso permitido somente ao SUPERVISOR !"));
    if (!menuPresent) throw UserFormError(QStringLiteral("Aplicação não retornou o menu principal solicitado !"));
}

UserMaintenance::UserMaintenance(TsysDataModules& data, int rights, std::vector<RightsCommand> commands, int iterations)
    : data_(data), rights_(rights), commands_(std::move(commands)), iterations_(iterations)
{
}

std::vector<GroupEntry> UserMaintenance::Groups() const
{
    db::Connection& c = data_.database();
    std::vector<GroupEntry> groups;
    // A group is simply a user without a group of its own, so a plain user outside any group is
    // listed here too, with no members. Members are read one level deep, with one more query per
    // group.
    for (const db::Row& g : c.selectAll(QStringLiteral("SELECT ID_USUARIO, US_LOGIN, US_SUPER FROM USUARIO "
                                                       "WHERE COALESCE(US_GRUPO, 0) = 0 ORDER BY US_LOGIN"))) {
        GroupEntry entry{g.at(0).toInt(), g.at(1).toString().trimmed(), isS(g.at(2)), {}};
        for (const db::Row& m : c.selectAll(QStringLiteral("SELECT ID_USUARIO, US_LOGIN, US_SUPER FROM USUARIO "
                                                           "WHERE US_GRUPO = :G AND ID_USUARIO <> :G ORDER BY US_LOGIN"),
                                            {{QStringLiteral("G"), entry.id}}))
            entry.members.push_back({m.at(0).toInt(), m.at(1).toString().trimmed(), isS(m.at(2)), {}});
        groups.push_back(std::move(entry));
    }
    return groups;
}

int UserMaintenance::currentUser() const { return data_.control().user; }

std::vector<UserListEntry> UserMaintenance::Users() const
{
    const QString reserved = readReservedLogins(data_.control()).templateLogin;
    // The template login appears in the list only when it is itself logged in, in any letter case.
    const bool showReserved = data_.control().currentLogin.compare(reserved, Qt::CaseInsensitive) == 0;
    std::vector<UserListEntry> users;
    for (const db::Row& u : data_.database().selectAll(
             QStringLiteral("SELECT ID_USUARIO, US_LOGIN, US_NOME, US_SUPER FROM USUARIO ORDER BY US_LOGIN"))) {
        const QString login = u.at(1).toString().trimmed();
        if (!showReserved && login.compare(reserved, Qt::CaseInsensitive) == 0) continue;
        users.push_back({u.at(0).toInt(), login, u.at(2).toString().trimmed(), isS(u.at(3))});
    }
    return users;
}

void UserMaintenance::New()
{
    // The record id stays 0 until Save receives one from the database. Clearing the trees makes
    // the next use build them from the group chosen for the new user.
    record = UserRecord{};
    mode_ = Mode::Insert;
    loadedGroup_ = 0;
    loadedLogin_.clear();
    rightsTree_.Clear();
    branchTree_.Clear();
}

void UserMaintenance::loadRow(int id)
{
    const db::Row r = data_.database().selectOne(
        QStringLiteral("SELECT ID_USUARIO, US_NOME, US_LOGIN, US_SUPER, US_DUPLIC, US_LOCKUSER, US_LOCKCOUNT, "
                       "US_FORCEPASS, US_DAYS, US_LOCKED, US_CHANGEPASS, COALESCE(US_GRUPO, 0) AS US_GRUPO, "
                       "US_LASTPASS, US_LASTLOGIN FROM USUARIO WHERE ID_USUARIO = :ID"),
        {{QStringLiteral("ID"), id}});
    if (r.isEmpty()) throw UserFormError(QStringLiteral("Usuário [%1] não encontrado").arg(id));
    // Starting from an empty record keeps values of the previously loaded user, such as a typed
    // password, from reaching this one.
    record = UserRecord{};
    record.id = r.value(QStringLiteral("ID_USUARIO")).toInt();
    record.name = r.value(QStringLiteral("US_NOME")).toString().trimmed();
    record.login = r.value(QStringLiteral("US_LOGIN")).toString().trimmed();
    record.supervisor = isS(r.value(QStringLiteral("US_SUPER")));
    record.duplicateLogin = isS(r.value(QStringLiteral("US_DUPLIC")));
    record.lockOnWrongPassword = isS(r.value(QStringLiteral("US_LOCKUSER")));
    record.lockCount = r.value(QStringLiteral("US_LOCKCOUNT")).toInt();
    record.forcePasswordChange = isS(r.value(QStringLiteral("US_FORCEPASS")));
    // A null US_DAYS leaves expiryDays unset rather than 0, and Save writes it back as null.
    if (!r.value(QStringLiteral("US_DAYS")).isNull()) record.expiryDays = r.value(QStringLiteral("US_DAYS")).toInt();
    record.locked = isS(r.value(QStringLiteral("US_LOCKED")));
    record.mayChangePassword = isS(r.value(QStringLiteral("US_CHANGEPASS")));
    record.group = r.value(QStringLiteral("US_GRUPO")).toInt();
    record.lastPassword = r.value(QStringLiteral("US_LASTPASS")).toDateTime();
    record.lastLogin = r.value(QStringLiteral("US_LASTLOGIN")).toDateTime();
    // Save compares the group with this value to find out whether the user has moved to another
    // group.
    loadedGroup_ = record.group;
    loadedLogin_ = record.login;
}

void UserMaintenance::Load(int id)
{
    loadRow(id);
    mode_ = Mode::Browse;
    // The trees must show the user's own rights again, even if a group change had switched them to
    // the group's.
    useGroupRights_ = false;
    rightsTree_.Clear();
    branchTree_.Clear();
}

void UserMaintenance::Edit()
{
    // Insert mode is left as it is, and an empty record cannot be edited. The tree and group
    // changes can therefore call this each time without checking the mode.
    if (mode_ == Mode::Browse && record.id != 0) mode_ = Mode::Edit;
}

void UserMaintenance::Cancel()
{
    rightsTree_.Clear();
    branchTree_.Clear();
    useGroupRights_ = false;
    // Load reads the row again, which discards the edited values. An unfinished new user has no
    // row, so its record is just emptied.
    if (mode_ == Mode::Edit) Load(record.id);
    else if (mode_ == Mode::Insert) {
        record = UserRecord{};
        mode_ = Mode::Browse;
    }
}

int UserMaintenance::rightsOwner() const
{
    // A new user has no id yet, so its trees start from the group's rights. The same holds after a
    // group change that takes over the group's rights. The result is 0 for a new user without a
    // group.
    return (mode_ == Mode::Insert || useGroupRights_) ? record.group : record.id;
}

RightsTree& UserMaintenance::Rights()
{
    if (!rightsTree_.isBuilt()) {
        const int owner = rightsOwner();
        // Owner 0 gets an empty mask for every command without a database query. The masks are
        // read only while the tree is being built, so later changes in the database show up only
        // after a Clear.
        rightsTree_.Build(commands_, [&](int access) { return owner == 0 ? 0 : GetAccess(data_, owner, access); });
    }
    return rightsTree_;
}

BranchTree& UserMaintenance::Branches()
{
    if (!branchTree_.isBuilt()) {
        const int owner = rightsOwner();
        db::Connection& c = data_.database();
        std::vector<BranchTree::Entry> entries;
        // BranchTree::Build needs this order, since it starts a new company node whenever the
        // company id changes.
        for (const db::Row& r : c.selectAll(QStringLiteral("SELECT F.ID_EMPRESA, E.EM_NOMERAZAO, F.ID_FILIAL "
                                                           "FROM FILIAL F JOIN EMPRESA E ON E.ID_EMPRESA = F.ID_EMPRESA "
                                                           "ORDER BY F.ID_EMPRESA, F.ID_FILIAL"))) {
            const int company = r.at(0).toInt(), branch = r.at(2).toInt();
            const std::vector<db::Row> data = c.selectProcedure(
                QStringLiteral("SP_LOCATE_FILIAL"), {{QStringLiteral("PID_EMPRESA"), company},
                                                     {QStringLiteral("PID_FILIAL"), branch},
                                                     {QStringLiteral("PEXERCICIO"), QDate::currentDate()},
                                                     {QStringLiteral("PLOCATE_MATRIZ"), QStringLiteral("N")}});
            // A branch for which the procedure returns no row still gets its node, with an empty
            // name and CNPJ, so its right can be set.
            const QString name = data.empty() ? QString() : data.front().value(QStringLiteral("RFL_NOME")).toString().trimmed();
            const QString cnpj = data.empty() ? QString() : data.front().value(QStringLiteral("RFL_CGC")).toString().trimmed();
            // Only the result 2 checks the branch; any other result, or having no owner, leaves it
            // unchecked.
            entries.push_back({company, r.at(1).toString().trimmed(), branch, name, cnpj,
                               owner != 0 && HasCompanyAccess(data_, owner, company, branch) == 2});
        }
        branchTree_.Build(entries);
    }
    return branchTree_;
}

bool UserMaintenance::rightsTouched()
{
    // A tree that was never built has no marks and counts as untouched, so this does not cause a
    // database read.
    return rightsTree_.anyModified() || branchTree_.anyModified();
}

void UserMaintenance::SetCommandState(int node, CheckState state)
{
    if (!treesEditable()) return;
    // The first click on a tree also moves a browsed record into edit mode; Save returns early in
    // browse mode and would not write the change.
    Edit();
    Rights().SetState(node, state);
}

void UserMaintenance::SetBranchState(int node, CheckState state)
{
    if (!treesEditable()) return;
    Edit();
    Branches().SetState(node, state);
}

bool UserMaintenance::ChangeGroup(int group)
{
    // Choosing the same group again must not clear the trees, which would lose rights changed but
    // not yet saved.
    if (group == record.group) return true;
    Edit();
    // The question is asked only when there are unsaved changes in the trees. "No" keeps the trees
    // and their marks, so Save writes those changes and does not delete the stored rights. Cancel
    // leaves the group as it was.
    if (rightsTouched()) {
        switch (ConfirmYesNoCancel(QStringLiteral("Deseja sobrepor os acessos desse usuário pelos acessos do grupo ?"))) {
        case ConfirmResult::Cancel: return false;
        case ConfirmResult::No: record.group = group; return true;
        case ConfirmResult::Yes: break;
        }
    }
    record.group = group;
    // The trees now show the new group's rights, which the row takes on.
    useGroupRights_ = true;
    // Clearing is what makes the switch take effect: the next use builds the trees for the new
    // owner. They come back without marks, which Save takes as the sign to drop the user's own
    // rights.
    rightsTree_.Clear();
    branchTree_.Clear();
    return true;
}

bool UserMaintenance::Save(bool* reapplyRights)
{
    // Set first, so that every early return and every failure leaves the caller with false.
    if (reapplyRights) *reapplyRights = false;
    if (mode_ == Mode::Browse) return true;
    // The confirmation counts only if a password was typed; otherwise the stored one is not
    // touched.
    if (record.passwordTyped && record.password != record.confirmation) {
        ShowErrorMessage(QStringLiteral("O campo [Confirme a Senha] deve ter o conteúdo igual do campo [Senha]"));
        return false;
    }
    // The login dialog takes no longer password: such a user could never log in.
    if (record.passwordTyped && !PasswordFitsLogin(record.password)) {
        ShowErrorMessage(passwordChangeMessage(PasswordChange::TooLong, record.login));
        return false;
    }
    TsysControl& control = data_.control();
    const ReservedLogins reserved = readReservedLogins(control);
    // Only the template login itself may save a record under that login. The comparison ignores
    // case, so another spelling is refused as well.
    if (record.login.compare(reserved.templateLogin, Qt::CaseInsensitive) == 0
        && control.currentLogin.compare(reserved.templateLogin, Qt::CaseInsensitive) != 0) {
        ShowErrorMessage(QStringLiteral("Não é possível salvar usuário com este nome \"%1\"").arg(record.name));
        return false;
    }

    db::Connection& c = data_.database();
    const bool inserting = mode_ == Mode::Insert;
    // Commit and rollback below run only if this call began the transaction. Inside one that was
    // already open, both are left to whoever opened it.
    const bool started = c.startTransactionIfNone();
    try {
        // These parameters serve both the insert procedure and the update statement, so their
        // names must match both.
        const db::Params fields{
            {QStringLiteral("PUS_LOGIN"), record.login},
            {QStringLiteral("PUS_NOME"), record.name},
            {QStringLiteral("PUS_DUPLIC"), sn(record.duplicateLogin)},
            {QStringLiteral("PUS_LOCKUSER"), sn(record.lockOnWrongPassword)},
            {QStringLiteral("PUS_LOCKCOUNT"), record.lockCount},
            {QStringLiteral("PUS_FORCEPASS"), sn(record.forcePasswordChange)},
            {QStringLiteral("PUS_DAYS"), record.expiryDays ? db::Value(*record.expiryDays) : db::Value()},
            {QStringLiteral("PUS_LOCKED"), sn(record.locked)},
            {QStringLiteral("PUS_SUPER"), sn(record.supervisor)},
            {QStringLiteral("PUS_CHANGEPASS"), sn(record.mayChangePassword)},
            {QStringLiteral("PUS_GRUPO"), nullableGroup(record.group)},
            {QStringLiteral("PID_USUARIO_UPDATE"), control.user},
        };
        if (inserting) {
            db::Params inputs = fields;
            inputs.push_back({QStringLiteral("PID_USUARIO"), record.id});
            inputs.push_back({QStringLiteral("PDT_UPDATE"), QDateTime::currentDateTime()});
            // The password is stored below through the one password setter.
            inputs.push_back({QStringLiteral("PUS_SENHA"), db::Value()});
            // The new id is needed at once: the password, the rights and the audit entry below are
            // all stored under it.
            record.id = c.executeProcedure(QStringLiteral("SP_INSERT_USUARIO"), inputs)
                            .value(QStringLiteral("RID_USUARIO"))
                            .toInt();
        } else {
            db::Params params = fields;
            params.push_back({QStringLiteral("PID_USUARIO"), record.id});
            c.execute(QStringLiteral("UPDATE USUARIO SET US_LOGIN = :PUS_LOGIN, US_NOME = :PUS_NOME, "
                                     "US_DUPLIC = :PUS_DUPLIC, US_LOCKUSER = :PUS_LOCKUSER, "
                                     "US_LOCKCOUNT = :PUS_LOCKCOUNT, US_FORCEPASS = :PUS_FORCEPASS, "
                                     "US_DAYS = :PUS_DAYS, US_LOCKED = :PUS_LOCKED, US_SUPER = :PUS_SUPER, "
                                     "US_CHANGEPASS = :PUS_CHANGEPASS, US_GRUPO = :PUS_GRUPO, "
                                     "ID_USUARIO_UPDATE = :PID_USUARIO_UPDATE, DT_UPDATE = CURRENT_TIMESTAMP "
                                     "WHERE ID_USUARIO = :PID_USUARIO"),
                      params);
        }
        // An empty password is not stored even if it was typed, so an edited user keeps the old
        // one.
        if (record.passwordTyped && !record.password.isEmpty())
            SetUserPassword(c, record.id, record.password, record.forcePasswordChange, control.user, iterations_);

        // The group changed and no right was changed by hand, so the user's own rows are removed.
        // Had a tree been touched, they would stay and only the marked rights would be written
        // below.
        if (!inserting && record.group != loadedGroup_ && !rightsTouched()) {
            const db::Params who{{QStringLiteral("ID"), record.id}};
            c.execute(QStringLiteral("DELETE FROM ACESSO WHERE ID_USUARIO = :ID"), who);
            c.execute(QStringLiteral("DELETE FROM ACESSOEMPRESA WHERE ID_USUARIO = :ID"), who);
        }
        // Only marked branches are written. If the branch tree was never built, its list is empty
        // and nothing happens.
        for (const BranchRight& r : branchTree_.Modified())
            c.executeProcedure(QStringLiteral("SP_EMP_ACESSO"), {{QStringLiteral("PID_EMPRESA"), r.company},
                                                                 {QStringLiteral("PID_FILIAL"), r.branch},
                                                                 {QStringLiteral("PID_USUARIO"), record.id},
                                                                 {QStringLiteral("PAC_BROWSE"), sn(r.browse)}});
        // The mask is split into one "S" or "N" per bit. Mask 6, for example, gives "S" for browse
        // and insert and "N" for partial, edit and delete.
        for (const CommandRights& r : rightsTree_.Modified())
            c.executeProcedure(QStringLiteral("SP_USER_ACESSO"),
                               {{QStringLiteral("PID_USUARIO"), record.id},
                                {QStringLiteral("PID_ACESSO"), r.accessNumber},
                                {QStringLiteral("PAC_PARTIAL"), sn(r.mask & 1)},
                                {QStringLiteral("PAC_BROWSE"), sn(r.mask & 2)},
                                {QStringLiteral("PAC_INSERT"), sn(r.mask & 4)},
                                {QStringLiteral("PAC_EDIT"), sn(r.mask & 8)},
                                {QStringLiteral("PAC_DELETE"), sn(r.mask & 16)}});

        const AuditFields audit{
            {QStringLiteral("ID_USUARIO"), QStringLiteral("Código"), QString::number(record.id)},
            {QStringLiteral("US_NOME"), QStringLiteral("Nome Completo"), record.name},
            {QStringLiteral("US_LOGIN"), QStringLiteral("Usuário"), record.login},
            {QStringLiteral("US_SUPER"), QStringLiteral("Usuário é Supervisor"), sn(record.supervisor)},
            {QStringLiteral("US_GRUPO"), QStringLiteral("Grupo US"), QString::number(record.group), true,
             record.group == 0},
        };
        // The audit entry is written before the commit, so a database error here also undoes the
        // user's changes when the transaction is this call's own.
        WriteAuditLog(data_, QStringLiteral("USUARIO"), inserting ? AuditKind::Insert : AuditKind::Update, {},
                      &audit);
        if (started) c.commitIfActive();
    } catch (const db::Error& e) {
        if (started) c.rollbackIfActive();
        // The id may already come from the insert that was rolled back. Back at 0, the record can
        // be saved again as a new user.
        if (inserting) record.id = 0;
        ShowErrorMessage(e.message());
        return false;
    }
    rightsTree_.ClearModified();
    branchTree_.ClearModified();
    // Rights can change for the logged-in user directly or through that user's group, so either
    // record asks the caller to apply them again.
    if (reapplyRights) *reapplyRights = record.id == control.user || record.id == control.userGroup;
    // Reading the row back returns the form to browse mode, clears the trees and makes the saved
    // group the new base for comparison.
    Load(record.id);
    return true;
}

bool UserMaintenance::Delete()
{
    TsysControl& control = data_.control();
    const ReservedLogins reserved = readReservedLogins(control);
    // Deleting is reserved for the administrator login. The test for an empty login comes first
    // because an empty reserved login would otherwise match it.
    if (control.currentLogin.isEmpty()
        || control.currentLogin.compare(reserved.administratorLogin, Qt::CaseInsensitive) != 0) {
        ShowErrorMessage(QStringLiteral("Acesso registro a Tarvel Zorezovo Dizudezidaz !"));
        return false;
    }
    if (record.id == 0) return false;
    db::Connection& c = data_.database();
    const bool started = c.startTransactionIfNone();
    try {
        const db::Params who{{QStringLiteral("ID"), record.id}};
        // The rights rows go before the user row, in the same transaction, so no rights remain for
        // a user that no longer exists.
        c.execute(QStringLiteral("DELETE FROM ACESSO WHERE ID_USUARIO = :ID"), who);
        c.execute(QStringLiteral("DELETE FROM ACESSOEMPRESA WHERE ID_USUARIO = :ID"), who);
        c.execute(QStringLiteral("DELETE FROM USUARIO WHERE ID_USUARIO = :ID"), who);
        const AuditFields audit{
            {QStringLiteral("ID_USUARIO"), QStringLiteral("Código"), QString::number(record.id)},
            {QStringLiteral("US_LOGIN"), QStringLiteral("Usuário"), record.login},
        };
        WriteAuditLog(data_, QStringLiteral("USUARIO"), AuditKind::Delete, {}, &audit);
        if (started) c.commitIfActive();
    } catch (const db::Error& e) {
        if (started) c.rollbackIfActive();
        ShowErrorMessage(e.message());
        return false;
    }
    // The deleted user must not stay in the form: with id 0, Edit and a second Delete do nothing.
    record = UserRecord{};
    mode_ = Mode::Browse;
    rightsTree_.Clear();
    branchTree_.Clear();
    return true;
}

}  // namespace fiscal::core
