/*
 * Reads and changes users, their rights and their passwords in the database. LocateUser is the
 * common entry: CheckPassword, GetUserValue and ChangeOwnPassword all judge the row it returns.
 * Each database access runs through inTransaction, which joins an active transaction or makes one
 * of its own, so these functions can call one another and still end as one unit. Flags are stored
 * as "S", and a missing or null column reads as not set.
 */
#include "login/user_access.h"

#include "ini/ini_file.h"
#include "ssl/password_hash.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace fiscal::core {

namespace {

// Runs work inside the connection's transaction, starting (and ending) one
// only when none is active.
template <typename Work>
auto inTransaction(db::Connection& connection, Work&& work)
{
    // Only the call that started the transaction ends it. A nested call gets false, does its work
    // and leaves commit or rollback to the outer one; its exception travels up to there.
    const bool started = connection.startTransactionIfNone();
    try {
        // A void result cannot be kept in a variable, so that case has its own branch. In the
        // other the result is taken before the commit and returned after it.
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            if (started) connection.commitIfActive();
        } else {
            auto result = work();
            if (started) connection.commitIfActive();
            return result;
        }
    } catch (...) {
        if (started) connection.rollbackIfActive();
        throw;
    }
}

QString flag(const db::Row& row, const char* name)
{
    const int i = row.indexOf(QLatin1String(name));
    // Blanks around the value are trimmed, so that padding does not spoil a comparison with "S".
    return i < 0 || row.at(i).isNull() ? QString() : row.at(i).toString().trimmed();
}

// A missing or null column gives 0, which the callers treat as no user or no group.
int number(const db::Row& row, const char* name)
{
    const int i = row.indexOf(QLatin1String(name));
    return i < 0 || row.at(i).isNull() ? 0 : row.at(i).toInt();
}

// Accepts a letter or underscore followed by up to 62 more characters, 63 in all. LoadProperties
// needs it because a table name goes into the statement's text.
bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]{0,62}$"));
    return re.match(name).hasMatch();
}

}  // namespace

ReservedLogins readReservedLogins(const TsysControl& control)
{
    ReservedLogins logins;
    QString path = control.settingsFilePath();
    // The fallback file is read only when the main one does not exist; the two are not merged.
    if (!QFileInfo::exists(path)) path = control.fallbackFilePath();
    if (!QFileInfo::exists(path)) return logins;
    const IniFile ini(path);
    const QString templateLogin =
        ini.readString(control.systemName, QLatin1String(ReservedLogins::kTemplateKey)).trimmed();
    const QString administrator =
        ini.readString(control.systemName, QLatin1String(ReservedLogins::kAdministratorKey)).trimmed();
    // A key that is missing or blank leaves the default login in place.
    if (!templateLogin.isEmpty()) logins.templateLogin = templateLogin;
    if (!administrator.isEmpty()) logins.administratorLogin = administrator;
    return logins;
}

// The callers pass kind L to search by login, with id 0, and kind C to search by id, with an empty
// login. A row whose RID_USUARIO is 0 or null means that nobody was found.
std::optional<db::Row> LocateUser(TsysDataModules& data, int userId, const QString& login, QChar kind)
{
    // Longer than the column: no such login (and no truncation error).
    if (kind == u'L' && login.size() > kMaxLoginLength) return std::nullopt;
    db::Connection& c = data.database();
    db::Row row = inTransaction(c, [&] {
        return c.executeProcedure(QStringLiteral("SP_LOCATE_USUARIO"),
                                  {{QStringLiteral("PID_USUARIO"), userId},
                                   {QStringLiteral("PUS_LOGIN"), login},
                                   {QStringLiteral("PTIPO_LOCATE"), QString(kind)}});
    });
    if (number(row, "RID_USUARIO") == 0) return std::nullopt;
    return row;
}

// Only judges the password: it neither counts failures nor locks anyone, which is left to the
// caller.
PasswordCheck CheckPassword(TsysDataModules& data, const QString& login, const QString& password)
{
    PasswordCheck check;
    const std::optional<db::Row> row = LocateUser(data, 0, login, u'L');
    // A user without a group is answered just like one that does not exist, with the check as it
    // was constructed.
    if (!row || number(*row, "RUS_GRUPO") == 0) return check;
    check.userId = number(*row, "RID_USUARIO");
    check.userGroup = number(*row, "RUS_GRUPO");
    // Tested before the password, so a locked user gets the same answer whether the password is
    // right or wrong.
    if (flag(*row, "RUS_LOCKED") == u"S") {
        check.status = LoginStatus::Locked;
        return check;
    }
    if (ssl::verifyPassword(password, flag(*row, "RUS_SENHA"))) {
        check.status = LoginStatus::Accepted;
        check.mustChangePassword = flag(*row, "RUS_FORCEPASS") == u"S";
        return check;
    }
    if (flag(*row, "RUS_LOCKUSER") == u"S") {
        check.status = LoginStatus::WrongCounted;
        // At least one try, even if the column is 0 or null. The caller subtracts before it
        // compares, so an allowance of 1 locks at the first failure.
        check.triesAllowed = std::max(1, number(*row, "RUS_LOCKCOUNT"));
    } else {
        check.status = LoginStatus::WrongPassword;
    }
    return check;
}

// Inside LoginLoop the update belongs to the loop's transaction and lasts only if that one is
// committed.
void LockUser(TsysDataModules& data, int userId)
{
    db::Connection& c = data.database();
    inTransaction(c, [&] {
        c.execute(QStringLiteral("UPDATE USUARIO SET US_LOCKED = 'S' WHERE ID_USUARIO = :ID_USUARIO"),
                  {{QStringLiteral("ID_USUARIO"), userId}});
    });
}

// Builds the mask from five independent flags: a user with only browse and edit set to "S" gets
// kRightBrowse | kRightEdit. When no flag is set the mask is 0, which HasAnyRight reads as no
// access.
int GetAccess(TsysDataModules& data, int userId, int accessNumber)
{
    db::Connection& c = data.database();
    const db::Row row = inTransaction(c, [&] {
        return c.executeProcedure(QStringLiteral("SP_LOCATE_ACESSO"), {{QStringLiteral("PID_USUARIO"), userId},
                                                                        {QStringLiteral("PID_ACESSO"), accessNumber}});
    });
    int mask = 0;
    if (flag(row, "RAC_PARTIAL") == u"S") mask |= kRightPartial;
    if (flag(row, "RAC_BROWSE") == u"S") mask |= kRightBrowse;
    if (flag(row, "RAC_INSERT") == u"S") mask |= kRightInsert;
    if (flag(row, "RAC_EDIT") == u"S") mask |= kRightEdit;
    if (flag(row, "RAC_DELETE") == u"S") mask |= kRightDelete;
    return mask;
}

bool HasAnyRight(TsysDataModules& data, int userId, int accessNumber)
{
    return GetAccess(data, userId, accessNumber) != 0;
}

int HasCompanyAccess(TsysDataModules& data, int userId, int company, int branch)
{
    db::Connection& c = data.database();
    const db::Row row = inTransaction(c, [&] {
        return c.executeProcedure(QStringLiteral("SP_LOCATE_ACESSO_EMP"),
                                  {{QStringLiteral("PID_EMPRESA"), company},
                                   {QStringLiteral("PID_FILIAL"), branch},
                                   {QStringLiteral("PID_USUARIO"), userId}});
    });
    // Only the browse flag decides, and the answer is either 2 or 0.
    return flag(row, "RAC_BROWSE") == u"S" ? 2 : 0;
}

// Takes the column by its table name and adds the R that the procedure's results carry: US_LOGIN
// is looked up as RUS_LOGIN. No value means that the user or the column was not found; a column
// that is null comes back as a null value inside the optional.
std::optional<db::Value> GetUserValue(TsysDataModules& data, int userId, const QString& column)
{
    const std::optional<db::Row> row = LocateUser(data, userId, QString(), u'C');
    if (!row) return std::nullopt;
    const int i = row->indexOf(u'R' + column);
    if (i < 0) return std::nullopt;
    return row->at(i);
}

// Loads the user's properties, then those of the company from the named table. An empty table name
// loads the user's part alone.
void LoadProperties(TsysDataModules& data, const QString& tableName, bool multiBranch)
{
    const QString table = tableName.trimmed();
    // Checked before any query, because the name is placed in the SQL text below, where a
    // parameter cannot stand for a table.
    if (!table.isEmpty() && !isIdentifier(table))
        throw db::Error(QStringLiteral("Nome de tabela inválido [%1]").arg(table));
    TsysControl& control = data.control();
    db::Connection& c = data.database();
    inTransaction(c, [&] {
        db::Row user = c.selectOne(QStringLiteral("SELECT * FROM PROPRIEDADE_USUARIO WHERE ID_USUARIO = :ID"),
                                   {{QStringLiteral("ID"), control.user}});
        // A user without a row of his own takes the row of his group; groups are looked up in the
        // same table by their number. If both are missing, the settings receive an empty row.
        if (user.isEmpty())
            user = c.selectOne(QStringLiteral("SELECT P.* FROM PROPRIEDADE_USUARIO P JOIN USUARIO U "
                                              "ON P.ID_USUARIO = U.US_GRUPO WHERE U.ID_USUARIO = :ID"),
                               {{QStringLiteral("ID"), control.user}});
        control.SetUserProperties(user);
        if (table.isEmpty()) return;
        QString sql = QStringLiteral("SELECT * FROM %1 WHERE ID_EMPRESA = :ID_EMPRESA").arg(table);
        db::Params params{{QStringLiteral("ID_EMPRESA"), control.company}};
        // The branch narrows the search only for tables that keep one row per branch.
        if (multiBranch) {
            sql += QStringLiteral(" AND ID_FILIAL = :ID_FILIAL");
            params.emplace_back(QStringLiteral("ID_FILIAL"), control.branch);
        }
        control.SetCompanyProperties(c.selectOne(sql, params));
    });
}

QString GetHelpText(TsysDataModules& data, int tag)
{
    db::Connection& c = data.database();
    const std::vector<db::Row> rows = inTransaction(c, [&] {
        return c.selectProcedure(QStringLiteral("SP_HELP"), {{QStringLiteral("PTAG"), tag},
                                                             {QStringLiteral("PHELP"), db::Value()},
                                                             {QStringLiteral("PTIPO"), QStringLiteral("X")}});
    });
    // No row and a null text both give an empty string; of several rows only the first is used.
    if (rows.empty()) return {};
    const db::Value& help = rows.front().value(QStringLiteral("RHELP"));
    return help.isNull() ? QString() : help.toString();
}

QString GetNetAddress()
{
    return QStringLiteral("Sem Acesso");
}

// ---- Passwords ----------------------------------------------------------------

QString StoredPasswordText(const QString& password, int iterations)
{
    // An iteration count of zero or less selects the library's default.
    return ssl::hashPassword(password, iterations > 0 ? iterations : ssl::kPasswordIterations);
}

bool SetUserPassword(db::Connection& connection, int userId, const QString& newPassword, bool forceChange,
                     int writerId, int iterations)
{
    // Hashed before the transaction begins, so a transaction started here is not held open during
    // the calculation.
    const QString stored = StoredPasswordText(newPassword, iterations);
    return inTransaction(connection, [&] {
        // True only when exactly one row was updated, so an unknown user id gives false and not an
        // error. With forceChange the stored flag makes CheckPassword demand a new password at the
        // next accepted login.
        return connection.execute(
                   QStringLiteral("UPDATE USUARIO SET US_SENHA = :US_SENHA, US_FORCEPASS = :US_FORCEPASS, "
                                  "US_LASTPASS = CURRENT_TIMESTAMP, ID_USUARIO_UPDATE = :WRITER, "
                                  "DT_UPDATE = CURRENT_TIMESTAMP WHERE ID_USUARIO = :ID_USUARIO"),
                   {{QStringLiteral("US_SENHA"), stored},
                    {QStringLiteral("US_FORCEPASS"), forceChange ? QStringLiteral("S") : QStringLiteral("N")},
                    {QStringLiteral("WRITER"), writerId},
                    {QStringLiteral("ID_USUARIO"), userId}}) == 1;
    });
}

bool PasswordFitsLogin(const QString& password)
{
    return ssl::passwordFitsLogin(password);
}

// Gives the text for each refusal and an empty one for success. The login appears only in the
// messages that name the user.
QString passwordChangeMessage(PasswordChange result, const QString& login)
{
    switch (result) {
    case PasswordChange::Changed: return {};
    case PasswordChange::WrongCurrent: return QStringLiteral("Senha atual inválida !");
    case PasswordChange::Empty: return QStringLiteral("A nova senha não pode ficar em branco !");
    case PasswordChange::TooLong:
        return QStringLiteral("A nova senha pode ter no máximo %1 caracteres (letras acentuadas contam como dois) !")
            .arg(kMaxPasswordLength);
    case PasswordChange::Mismatch: return QStringLiteral("A confirmação não confere com a nova senha !");
    case PasswordChange::SameAsCurrent: return QStringLiteral("A nova senha deve ser diferente da atual !");
    case PasswordChange::NotAllowed:
        return QStringLiteral("O usuário [%1] não pode mudar a própria senha !").arg(login);
    case PasswordChange::UnknownUser: return QStringLiteral("Usuário [%1] não encontrado").arg(login);
    }
    // Reached only by a value outside the enumeration.
    return {};
}

// The tests run from the user to the new password and the first failure decides the answer, so one
// message is shown at a time. The lookup, the checks and the update share one transaction; a
// refusal is a normal return and has written nothing.
PasswordChange ChangeOwnPassword(TsysDataModules& data, int userId, const QString& current,
                                 const QString& newPassword, const QString& confirmation, int iterations)
{
    db::Connection& c = data.database();
    return inTransaction(c, [&] {
        const std::optional<db::Row> row = LocateUser(data, userId, QString(), u'C');
        if (!row || number(*row, "RUS_GRUPO") == 0) return PasswordChange::UnknownUser;
        // A user without the right to change the password may still do so while a change is
        // required of him, or the login could not be completed.
        if (flag(*row, "RUS_CHANGEPASS") != u"S" && flag(*row, "RUS_FORCEPASS") != u"S")
            return PasswordChange::NotAllowed;
        // Comes before the tests of the new password, so nothing is said about that one until the
        // current password is right.
        if (!ssl::verifyPassword(current, flag(*row, "RUS_SENHA"))) return PasswordChange::WrongCurrent;
        if (newPassword.isEmpty()) return PasswordChange::Empty;
        if (!PasswordFitsLogin(newPassword)) return PasswordChange::TooLong;
        if (newPassword != confirmation) return PasswordChange::Mismatch;
        if (newPassword == current) return PasswordChange::SameAsCurrent;
        // The user is recorded as the writer of his own change, and false clears the
        // required-change flag, so the next login does not ask again. An update that touches no
        // row is reported as an unknown user.
        if (!SetUserPassword(c, userId, newPassword, false, userId, iterations)) return PasswordChange::UnknownUser;
        return PasswordChange::Changed;
    });
}

}  // namespace fiscal::core
