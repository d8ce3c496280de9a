#pragma once
// The dialog in which a user chooses a new password: the current password
// (left out when it was just typed at the login), the new one and its
// confirmation, with the longest password the login takes (maxLength).

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace fiscal::core {

class TdlgMudaSenha : public QDialog {
public:
    TdlgMudaSenha(const QString& login, bool askCurrent, int maxLength, QWidget* parent = nullptr);

    QLineEdit* currentEdit() const { return current_; }  // null when not asked
    QLineEdit* newEdit() const { return new_; }
    QLineEdit* confirmationEdit() const { return confirmation_; }
    QPushButton* okButton() const { return ok_; }

private:
    QLineEdit* current_ = nullptr;
    QLineEdit* new_;
    QLineEdit* confirmation_;
    QPushButton* ok_;
};

}  // namespace fiscal::core
