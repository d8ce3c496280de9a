#pragma once
// The login form: the list of users, the login and the masked password.
// It only collects what is typed; the desktop program checks it.

#include <QDialog>
#include <QString>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace fiscal::core {
class TsysDataModules;
}

namespace fiscal::login {

// One user of the list.
struct TUsuario {
    int id = 0;
    QString nome;
    QString login;
    bool super = false;
};

// The users the list offers: rows of USUARIO that are users (US_GRUPO above
// 0), ordered by name, without the reserved template login. Throws
// db::Error.
std::vector<TUsuario> readLoginUsers(core::TsysDataModules& data);

class TPasswordDlg : public QDialog {
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);

    void setUsers(std::vector<TUsuario> users);
    const std::vector<TUsuario>& users() const { return users_; }

    QListWidget* lstUsuario() const { return list_; }
    QLineEdit* editLogin() const { return login_; }
    QLineEdit* editPassword() const { return password_; }
    QPushButton* btnOk() const { return ok_; }
    QPushButton* btnCancelar() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<TUsuario> users_;
    QListWidget* list_;
    QLineEdit* login_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace fiscal::login
