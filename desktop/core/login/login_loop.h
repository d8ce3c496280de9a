#pragma once
// The login of the desktop program: the login dialog of Hallox comes back
// until a user types a valid password, gives up, or types too many wrong
// passwords (then the user is locked). A user whose password must be
// changed chooses a new one before the login counts.

#include <QString>
#include <optional>

class QWidget;

namespace fiscal::core {

class TsysDataModules;

struct NewPassword {
    QString password;
    QString confirmation;
};

// The dialogs the login shows.
class LoginPresenter {
public:
    virtual ~LoginPresenter() = default;
    // The login dialog with the texts preset; true on OK with the texts typed.
    virtual bool askLogin(QString& login, QString& password) = 0;
    // A required change of the user's password: nothing when cancelled.
    virtual std::optional<NewPassword> askNewPassword(const QString& login) = 0;
    // Called once when the loop ends, in every way.
    virtual void finished() {}
};

// The real dialogs: GetPasswordDlg of Hallox (loaded from the installation
// when it is not loaded, freed when the loop ends) and the password change
// dialog. Throws StartupError when the library or its export is missing.
class HalloxLoginPresenter : public LoginPresenter {
public:
    HalloxLoginPresenter(TsysDataModules& data, QWidget* mainWindow);
    bool askLogin(QString& login, QString& password) override;
    std::optional<NewPassword> askNewPassword(const QString& login) override;
    void finished() override;

private:
    TsysDataModules& data_;
    QWidget* mainWindow_;
};

// True when a user logged in: then, and only then, the settings object
// holds the user, the user's group, the current login and the "Login"
// setting. Wrong passwords are counted per user within one run of the
// loop. Messages go through the message boxes; database errors escape.
bool LoginLoop(TsysDataModules& data, LoginPresenter& presenter);

// The logged user's "Mudar Senha": asks the current and the new password
// until they are accepted or the dialog is cancelled; true when changed.
bool ChangePasswordOfLoggedUser(TsysDataModules& data, QWidget* parent);

}  // namespace fiscal::core
