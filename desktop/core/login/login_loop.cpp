/*
 * Runs the login and the logged user's password change. LoginLoop asks the presenter for texts,
 * has CheckPassword judge them and then accepts, asks again or locks the user, all within one
 * transaction. HalloxLoginPresenter supplies the dialogs, passing texts to the Hallox library
 * through fixed byte buffers and unloading it in finished. Passwords are overwritten once they
 * have been used.
 */
#include "login/login_loop.h"

#include "dialogs/message_boxes.h"
#include "login/change_password_dlg.h"
#include "login/user_access.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "startup/sys_startup.h"

#include <QLineEdit>
#include <QPointer>
#include <cstring>
#include <map>
#include <string.h>
#include <vector>

namespace fiscal::core {

namespace {

// Copies text into a zero-terminated buffer of capacity bytes, cut at a
// character boundary so that the terminator always fits.
void fillBuffer(std::vector<char>& buffer, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // One byte is kept for the terminator, then the cut moves back while it would split a
    // character. With a capacity of 5, "abcé" has 5 bytes: n starts at 4, byte 4 is the second
    // half of "é", so n drops to 3 and "abc" is copied.
    qsizetype n = std::min<qsizetype>(bytes.size(), qsizetype(buffer.size()) - 1);
    while (n > 0 && n < bytes.size() && (uchar(bytes[n]) & 0xC0) == 0x80) --n;
    std::fill(buffer.begin(), buffer.end(), '\0');
    std::memcpy(buffer.data(), bytes.constData(), size_t(n));
}

QString readBuffer(const std::vector<char>& buffer)
{
    // The search for the terminator ends at the buffer's size, so it cannot run past it.
    return QString::fromUtf8(buffer.data(), qsizetype(strnlen(buffer.data(), buffer.size())));
}

void wipe(std::vector<char>& buffer)
{
    // Unlike memset, explicit_bzero is not removed by the optimizer when the buffer is not read
    // afterwards.
    explicit_bzero(buffer.data(), buffer.size());
}

void wipe(QString& text)
{
    // The fill comes first because clear alone drops the text without overwriting it.
    text.fill(u'\0');
    text.clear();
}

}  // namespace

HalloxLoginPresenter::HalloxLoginPresenter(TsysDataModules& data, QWidget* mainWindow)
    : data_(data), mainWindow_(mainWindow)
{
}

// Both texts go in as presets and are replaced only on OK; a cancelled dialog leaves them as they
// were.
bool HalloxLoginPresenter::askLogin(QString& login, QString& password)
{
    HalloxLoader& hallox = HalloxLoader::instance();
    if (!hallox.isLoaded()) hallox.LoadHallox(data_.control().rootFolder());
    // Tested after the load as well, since without the exported function there is no dialog to
    // call.
    if (!hallox.GetPasswordDlg)
        throw StartupError(QStringLiteral("Não foi possível abrir a biblioteca [%1] ")
                               .arg(HalloxLoader::libraryPath(data_.control().rootFolder())));
    // One byte more than the length told to the library, for the terminator.
    std::vector<char> loginBuffer(kMaxLoginLength + 1);
    std::vector<char> passwordBuffer(kMaxPasswordLength + 1);
    fillBuffer(loginBuffer, login);
    fillBuffer(passwordBuffer, password);
    const bool ok = hallox.GetPasswordDlg(mainWindow_, loginBuffer.data(), passwordBuffer.data(),
                                          kMaxLoginLength, kMaxPasswordLength, &data_);
    if (ok) {
        // The library writes within the lengths; the last byte stays a terminator regardless.
        loginBuffer.back() = '\0';
        passwordBuffer.back() = '\0';
        login = readBuffer(loginBuffer);
        password = readBuffer(passwordBuffer);
    }
    wipe(passwordBuffer);
    return ok;
}

std::optional<NewPassword> HalloxLoginPresenter::askNewPassword(const QString& login)
{
    // The current password is not asked: LoginLoop has just verified it and passes it on itself.
    TdlgMudaSenha dialog(login, false, kMaxPasswordLength, mainWindow_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return NewPassword{dialog.newEdit()->text(), dialog.confirmationEdit()->text()};
}

void HalloxLoginPresenter::finished()
{
    HalloxLoader::instance().UnloadHallox();
}

bool LoginLoop(TsysDataModules& data, LoginPresenter& presenter)
{
    TsysControl& control = data.control();
    db::Connection& connection = data.database();
    QString login = control.hostedMode ? QString() : control.lastLogin;
    QString password;
    bool loggedIn = false;
    bool started = false;
    // Wrong passwords still allowed, per user: failures of one login never
    // count against another.
    std::map<int, int> remaining;
    try {
        // CheckPassword, ChangeOwnPassword and LockUser join this transaction instead of starting
        // their own, so their work is committed at the end of the loop. If the caller already had
        // one active, ending it is left to the caller.
        started = connection.startTransactionIfNone();
        for (;;) {
            if (!presenter.askLogin(login, password)) break;
            const PasswordCheck check = CheckPassword(data, login, password);
            if (check.status == LoginStatus::Accepted) {
                // A required change has to succeed before the login counts. Refusals show their
                // message and ask again; cancelling leaves changed false and ends the loop without
                // a login.
                bool changed = !check.mustChangePassword;
                while (!changed) {
                    std::optional<NewPassword> chosen = presenter.askNewPassword(login);
                    if (!chosen) break;
                    const PasswordChange result = ChangeOwnPassword(data, check.userId, password, chosen->password,
                                                                    chosen->confirmation);
                    wipe(chosen->password);
                    wipe(chosen->confirmation);
                    if (result == PasswordChange::Changed)
                        changed = true;
                    else
                        ShowErrorMessage(passwordChangeMessage(result, login));
                }
                if (!changed) break;
                control.user = check.userId;
                control.userGroup = check.userGroup;
                control.currentLogin = login;
                control.lastLogin = login;
                loggedIn = true;
                break;
            }
            if (check.status == LoginStatus::WrongPassword) {
                ShowErrorMessage(QStringLiteral("Senha inválida !"));
            } else if (check.status == LoginStatus::Locked) {
                ShowErrorMessage(QStringLiteral("O Acesso do usuário [%1] está bloqueado !").arg(login));
            } else if (check.status == LoginStatus::UnknownUser) {
                ShowErrorMessage(QStringLiteral("Usuário [%1] não encontrado").arg(login));
            } else {
                // try_emplace sets the allowance only at the user's first failure; later ones find
                // the reduced count. With 3 tries the messages say 2, then 1, and the third
                // failure locks the user.
                auto it = remaining.try_emplace(check.userId, check.triesAllowed).first;
                if (--it->second > 0) {
                    ShowErrorMessage(
                        QStringLiteral("Senha inválida falta(m) [%1] tentativa(s) !").arg(it->second));
                } else {
                    LockUser(data, check.userId);
                    // Leaves by break and not by an exception, so that the lock is committed below
                    // and not rolled back.
                    break;
                }
            }
        }
    } catch (...) {
        // The password is wiped and the presenter told before the error goes on, as on the normal
        // way out.
        wipe(password);
        if (started) connection.rollbackIfActive();
        presenter.finished();
        throw;
    }
    wipe(password);
    presenter.finished();
    if (started) connection.commitIfActive();
    return loggedIn;
}

// Each pass opens a new, empty dialog, so after a refusal all three passwords are typed again.
// ChangeOwnPassword brings its own transaction when none is active, so none stays open here while
// the user types.
bool ChangePasswordOfLoggedUser(TsysDataModules& data, QWidget* parent)
{
    const TsysControl& control = data.control();
    for (;;) {
        TdlgMudaSenha dialog(control.currentLogin, true, kMaxPasswordLength, parent);
        if (dialog.exec() != QDialog::Accepted) return false;
        QString current = dialog.currentEdit()->text();
        QString chosen = dialog.newEdit()->text();
        QString confirmation = dialog.confirmationEdit()->text();
        const PasswordChange result = ChangeOwnPassword(data, control.user, current, chosen, confirmation);
        wipe(current);
        wipe(chosen);
        wipe(confirmation);
        if (result == PasswordChange::Changed) {
            ShowInfoMessage(QStringLiteral("Senha alterada com sucesso !"));
            return true;
        }
        ShowErrorMessage(passwordChangeMessage(result, control.currentLogin));
    }
}

}  // namespace fiscal::core
