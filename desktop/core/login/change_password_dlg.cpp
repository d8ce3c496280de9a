/*
 * Builds the password dialog and only collects texts; it neither checks nor stores them. The
 * caller runs it, reads the edits once it is accepted and hands them to ChangeOwnPassword, whose
 * refusals are shown outside the dialog.
 */
#include "login/change_password_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fiscal::core {

TdlgMudaSenha::TdlgMudaSenha(const QString& login, bool askCurrent, int maxLength, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgMudaSenha"));
    setWindowTitle(QStringLiteral("Mudar Senha"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Usuário: %1").arg(login), this);
    layout->addWidget(heading);
    auto* form = new QFormLayout;
    // Gives every password field the same hidden echo and an object name by which it can be found.
    auto edit = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        // Not cut here: a longer password is refused with its message
        // instead of being stored shorter than the user believes.
        return e;
    };
    // When the current password is not asked, current_ stays null, so currentEdit must not be used
    // by such a caller.
    if (askCurrent) {
        current_ = edit("editSenhaAtual");
        form->addRow(QStringLiteral("Senha &atual :"), current_);
    }
    new_ = edit("editNovaSenha");
    confirmation_ = edit("editConfirmacao");
    form->addRow(QStringLiteral("&Nova senha :"), new_);
    form->addRow(QStringLiteral("&Confirme a senha :"), confirmation_);
    layout->addLayout(form);
    // The limit counts UTF-8 bytes, as the login's buffers do, where a letter such as "é" takes
    // two.
    auto* limit = new QLabel(
        QStringLiteral("A senha pode ter até %1 caracteres (letras acentuadas contam como dois).").arg(maxLength), this);
    limit->setObjectName(QStringLiteral("labLimite"));
    layout->addWidget(limit);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("btnOk"));
    ok_->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btnCancelar"));
    // Ok closes the dialog whatever was typed, even with empty fields.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace fiscal::core
