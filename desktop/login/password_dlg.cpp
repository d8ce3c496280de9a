/*
 * Reads the users that may be offered for login and lets one be picked or typed in a modal form.
 * readLoginUsers filters the rows, setUsers keeps them in users_ and fills the list, and a click
 * on an entry copies that user's login into the edit. The list entries carry indexes into users_,
 * so the two must be replaced together. The caller reads the edits after exec() returns Accepted.
 */
#include "password_dlg.h"

#include "login/user_access.h"
#include "settings/sys_data_modules.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace fiscal::login {

std::vector<TUsuario> readLoginUsers(core::TsysDataModules& data)
{
    const QString reserved = core::readReservedLogins(data.control()).templateLogin;
    db::Connection& c = data.database();
    std::vector<TUsuario> users;
    for (const db::Row& row : c.selectAll(QStringLiteral("SELECT * FROM USUARIO ORDER BY US_NOME"))) {
        const db::Value& group = row.value(QStringLiteral("US_GRUPO"));
        TUsuario u;
        u.id = row.value(QStringLiteral("ID_USUARIO")).toInt();
        u.login = row.value(QStringLiteral("US_LOGIN")).toString();
        u.nome = row.value(QStringLiteral("US_NOME")).toString();
        // Trimmed first, so a value padded with blanks, such as "S  ", still counts.
        u.super = row.value(QStringLiteral("US_SUPER")).toString().trimmed() == u"S";
        // A null, zero or negative group marks a row that is no user. The reserved login is
        // compared exactly, including its case.
        if (group.isNull() || group.toInt() <= 0 || u.login == reserved) continue;
        users.push_back(std::move(u));
    }
    return users;
}

TPasswordDlg::TPasswordDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Acesso ao Sistema"));
    auto* layout = new QGridLayout(this);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstUsuario"));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list_, 0, 0, 1, 2);

    login_ = new QLineEdit(this);
    login_->setObjectName(QStringLiteral("editLogin"));
    auto* loginLabel = new QLabel(QStringLiteral("&Usuário :"), this);
    loginLabel->setBuddy(login_);
    layout->addWidget(loginLabel, 1, 0);
    layout->addWidget(login_, 1, 1);

    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("editPassword"));
    password_->setEchoMode(QLineEdit::Password);
    auto* passwordLabel = new QLabel(QStringLiteral("&Senha :"), this);
    passwordLabel->setBuddy(password_);
    layout->addWidget(passwordLabel, 2, 0);
    layout->addWidget(password_, 2, 1);

    ok_ = new QPushButton(QStringLiteral("&Entrar"), this);
    ok_->setObjectName(QStringLiteral("btnOk"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel_->setObjectName(QStringLiteral("btnCancelar"));
    // Without this the button would become the default one while it has the focus, and Enter would
    // cancel instead of accept.
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons, 3, 0, 1, 2);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The index comes from setUsers. It is checked against users_ before use, and -1 stands
        // for no item.
        const int i = item ? item->data(Qt::UserRole).toInt() : -1;
        if (i < 0 || i >= int(users_.size())) return;
        login_->setText(users_[size_t(i)].login);
        if (password_->isEnabled() && password_->isVisible()) password_->setFocus();
    });
}

// Clearing the list deletes its old items. A new item built with list_ as its parent is appended
// and owned by it, so nothing is freed here. The name is what the list shows; the login is looked
// up through the index on a click.
void TPasswordDlg::setUsers(std::vector<TUsuario> users)
{
    users_ = std::move(users);
    list_->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DirHomeIcon);
    for (size_t i = 0; i < users_.size(); ++i) {
        auto* item = new QListWidgetItem(icon, users_[i].nome, list_);
        item->setData(Qt::UserRole, int(i));
    }
}

// Runs when the form appears, after the caller has prefilled the edits: a known login puts the
// cursor in the password, a blank one in the login.
void TPasswordDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!login_->text().trimmed().isEmpty())
        password_->setFocus();
    else
        login_->setFocus();
}

}  // namespace fiscal::login
