#pragma once
// Who may use the desktop program and what each user may do: the user
// lookup, the password check and the lock rule, the rights of a user on a
// command and on a branch, the user's and company's property rows, help
// texts and the one way a password is stored.
//
// Everything runs on the data module's fiscal connection (TarvelServer):
// the checks inside its transaction when one is active, else in one of
// their own. Database errors escape as db::Error.

#include "db/database.h"
#include "ssl/password_hash.h"

#include <QString>
#include <optional>

namespace fiscal::core {

class TsysControl;
class TsysDataModules;

// The login dialog's limits; the login column holds 20 characters.
inline constexpr int kMaxLoginLength = 20;
inline constexpr int kMaxPasswordLength = ssl::kLoginPasswordMaxBytes;

// Whether the login dialog can take the password whole (ssl::passwordFitsLogin).
bool PasswordFitsLogin(const QString& password);

// Logins with a meaning of their own, kept in the system's section of the
// settings file. The template login's rights decide which commands exist
// at all; only the administrator login may delete users.
struct ReservedLogins {
    static constexpr const char* kTemplateKey = "TemplateLogin";
    static constexpr const char* kAdministratorKey = "AdministratorLogin";
    QString templateLogin = QStringLiteral("admin_tarvel_master");
    QString administratorLogin = QStringLiteral("supkeep_zeta");
};
// Read from the settings file under the root (or the fallback beside the
// program); the defaults for missing or blank keys.
ReservedLogins readReservedLogins(const TsysControl& control);

// SP_LOCATE_USUARIO by login ('L') or by id ('C'): the procedure's outputs
// when the user exists (RID_USUARIO not 0), else nothing.
std::optional<db::Row> LocateUser(TsysDataModules& data, int userId, const QString& login, QChar kind);

enum class LoginStatus {
    UnknownUser,    // no such login, or the login of a group
    Locked,         // US_LOCKED 'S'
    WrongPassword,  // wrong, and the user is not locked by wrong passwords
    WrongCounted,   // wrong, and wrong passwords lock the user
    Accepted,
};

struct PasswordCheck {
    LoginStatus status = LoginStatus::UnknownUser;
    // WrongCounted: wrong passwords one login may type before the lock
    // (US_LOCKCOUNT, at least 1).
    int triesAllowed = 0;
    int userId = 0;     // 0 for an unknown user
    int userGroup = 0;
    // Accepted: US_FORCEPASS 'S', so a new password must be chosen now.
    bool mustChangePassword = false;
};

// Checks a typed password against the user's stored hash (constant-time).
// Nothing is written.
PasswordCheck CheckPassword(TsysDataModules& data, const QString& login, const QString& password);

// Sets US_LOCKED to 'S'.
void LockUser(TsysDataModules& data, int userId);

// Rights mask of the user on the access number: partial 1, browse 2,
// insert 4, edit 8, delete 16 (the group's rights when the user has none
// of its own).
enum RightsBit { kRightPartial = 1, kRightBrowse = 2, kRightInsert = 4, kRightEdit = 8, kRightDelete = 16 };
int GetAccess(TsysDataModules& data, int userId, int accessNumber);
bool HasAnyRight(TsysDataModules& data, int userId, int accessNumber);
// 2 when the user may browse the branch, else 0.
int HasCompanyAccess(TsysDataModules& data, int userId, int company, int branch);
// The output R<column> of SP_LOCATE_USUARIO for the user found by id, or
// nothing when the user (or the output) does not exist.
std::optional<db::Value> GetUserValue(TsysDataModules& data, int userId, const QString& column);

// Fills the settings object's user properties (the user's row of
// PROPRIEDADE_USUARIO, else its group's) and, when tableName is not blank,
// the company properties (the table's row of the chosen company, and of the
// chosen branch when multiBranch). tableName comes from code; anything but
// a plain identifier is refused with db::Error.
void LoadProperties(TsysDataModules& data, const QString& tableName, bool multiBranch);

// The help text of a tag (empty when none).
QString GetHelpText(TsysDataModules& data, int tag);

// Shown by the main window as the network address.
QString GetNetAddress();

// ---- Passwords ----------------------------------------------------------------

// The text US_SENHA stores for a typed password (a salted hash; the
// iteration count is for tests only). Used by the users form and here.
QString StoredPasswordText(const QString& password, int iterations = 0);

// Stores a new password for the user: the hash, US_LASTPASS now and
// US_FORCEPASS as given; the row is stamped by writerId. Runs in the
// connection's transaction when one is active. False when no user row has
// that id.
bool SetUserPassword(db::Connection& connection, int userId, const QString& newPassword, bool forceChange,
                     int writerId, int iterations = 0);

enum class PasswordChange {
    Changed,
    WrongCurrent,      // "Senha atual inválida !"
    Empty,             // "A nova senha não pode ficar em branco !"
    TooLong,           // "A nova senha pode ter no máximo 10 caracteres (letras acentuadas contam como dois) !"
    Mismatch,          // "A confirmação não confere com a nova senha !"
    SameAsCurrent,     // "A nova senha deve ser diferente da atual !"
    NotAllowed,        // "O usuário [%s] não pode mudar a própria senha !"
    UnknownUser,       // "Usuário [%s] não encontrado"
};
// The message of a result for the user's login ("" for Changed).
QString passwordChangeMessage(PasswordChange result, const QString& login);

// The logged user's own change: the current password must verify, the new
// one is checked and stored (US_FORCEPASS back to 'N'). A user may change
// it when US_CHANGEPASS is 'S' or a change is required (US_FORCEPASS 'S').
PasswordChange ChangeOwnPassword(TsysDataModules& data, int userId, const QString& current,
                                 const QString& newPassword, const QString& confirmation, int iterations = 0);

}  // namespace fiscal::core
