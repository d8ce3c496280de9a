#pragma once
// "Manutenção dos Usuários": thin widgets over UserMaintenance. The pages
// "&Principal", "&Acesso" (the command rights), "Empresas/&Filiais" (the
// branch rights) and "Grupos".

#include "users/user_maintenance.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace fiscal::core {

class TDlgDefUsuario : public QWidget {
public:
    TDlgDefUsuario(TsysDataModules& data, int rights, std::vector<RightsCommand> commands, QWidget* parent = nullptr,
                   int iterations = 0);

    UserMaintenance& form() { return form_; }
    QTabWidget* pages() const { return pages_; }
    QTreeWidget* rightsTree() const { return rights_; }
    QTreeWidget* branchTree() const { return branches_; }
    QTreeWidget* groupsTree() const { return groups_; }
    // The users and groups already registered; a click shows the row.
    QListWidget* usersList() const { return users_; }
    QLineEdit* loginEdit() const { return login_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* passwordEdit() const { return password_; }
    QLineEdit* confirmationEdit() const { return confirmation_; }
    QComboBox* groupBox() const { return group_; }
    QCheckBox* supervisorBox() const { return super_; }
    QLabel* lastPasswordLabel() const { return lastPass_; }

    // The toolbar's actions.
    void New();
    void Load(int id);
    bool Save();
    void Cancel();
    bool Delete();

    // Called when the row saved was the logged user or the user's group.
    std::function<void()> onRightsChanged;

private:
    void showRecord();
    void readRecord();
    void fillGroups();
    void fillUsers();
    // A row chosen in the list; changes not saved are given up only when
    // the user agrees.
    void chooseUser(int id);
    void showRights();
    void showBranches();
    void paintRights();
    void paintBranches();
    void chooseGroup(int index);

    UserMaintenance form_;
    QTabWidget* pages_;
    QLineEdit* id_;
    QLineEdit* name_;
    QLineEdit* login_;
    QLineEdit* password_;
    QLineEdit* confirmation_;
    QCheckBox* super_;
    QCheckBox* duplic_;
    QCheckBox* lockUser_;
    QSpinBox* lockCount_;
    QCheckBox* forcePass_;
    QSpinBox* days_;
    QCheckBox* locked_;
    QCheckBox* changePass_;
    QComboBox* group_;
    QLabel* lastPass_;
    QLabel* lastLogin_;
    QTreeWidget* rights_;
    QTreeWidget* branches_;
    QTreeWidget* groups_;
    QListWidget* users_;
    std::vector<QTreeWidgetItem*> rightItems_;
    std::vector<QTreeWidgetItem*> branchItems_;
    bool painting_ = false;
};

}  // namespace fiscal::core
