/*
 * Shows one user or group row in widgets and hands every decision to a UserMaintenance object,
 * whose record is the state both sides share. Loading, creating or cancelling changes that record
 * first, and showRecord then copies it into the fields; readRecord copies the fields back before a
 * save or a group change. The two rights trees are built when their page is first shown and thrown
 * away whenever the row or its group changes. Clicks in them go to the form by node index, and the
 * whole tree is then repainted from the form's states. Button work runs inside a wrapper that
 * turns exceptions into an error box.
 */
#include "users/users_form.h"

#include "dialogs/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::core {

namespace {

// Any state other than checked or partly checked becomes unchecked; fromQt is the exact reverse,
// so a state painted and read back is unchanged.
Qt::CheckState toQt(CheckState s)
{
    return s == CheckState::Checked ? Qt::Checked : s == CheckState::PartlyChecked ? Qt::PartiallyChecked : Qt::Unchecked;
}

// The database's or the form's message in the error box.
void guarded(const std::function<void()>& work)
{
    // Handlers are tried in order, so UserFormError, which derives from std::runtime_error, must
    // come before std::exception. The first two use the QString message directly; the last has
    // only bytes, read as UTF-8.
    try {
        work();
    } catch (const UserFormError& e) {
        ShowErrorMessage(e.message());
    } catch (const db::Error& e) {
        ShowErrorMessage(e.message());
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

CheckState fromQt(Qt::CheckState s)
{
    return s == Qt::Checked ? CheckState::Checked : s == Qt::PartiallyChecked ? CheckState::PartlyChecked
                                                                              : CheckState::Unchecked;
}

}  // namespace

// The widgets are created without a parent and get one when the layouts and tab pages below take
// them in, so Qt deletes them with this window. The lists are filled before the first row is
// loaded, because showRecord looks up the row's group in the filled combo box.
TDlgDefUsuario::TDlgDefUsuario(TsysDataModules& data, int rights, std::vector<RightsCommand> commands, QWidget* parent,
                               int iterations)
    : QWidget(parent), form_(data, rights, std::move(commands), iterations), pages_(new QTabWidget), id_(new QLineEdit),
      name_(new QLineEdit), login_(new QLineEdit), password_(new QLineEdit), confirmation_(new QLineEdit),
      super_(new QCheckBox(QStringLiteral("Usuário é Supervisor"))),
      duplic_(new QCheckBox(QStringLiteral("Duplicar Login na Rede"))),
      lockUser_(new QCheckBox(QStringLiteral("Bloquear acesso quando errar a senha"))), lockCount_(new QSpinBox),
      forcePass_(new QCheckBox(QStringLiteral("Forçar mudança de senha na próxima conexão"))), days_(new QSpinBox),
      locked_(new QCheckBox(QStringLiteral("Acesso bloqueado"))),
      changePass_(new QCheckBox(QStringLiteral("Usuário pode mudar a própria senha"))), group_(new QComboBox),
      lastPass_(new QLabel), lastLogin_(new QLabel), rights_(new QTreeWidget), branches_(new QTreeWidget),
      groups_(new QTreeWidget), users_(new QListWidget)
{
    setObjectName(QStringLiteral("TDlgDefUsuario"));
    setWindowTitle(QStringLiteral("Manutenção dos Usuários"));
    id_->setReadOnly(true);
    for (QLineEdit* e : {password_, confirmation_}) e->setEchoMode(QLineEdit::Password);
    // Zero must stay in this range: it is how the field shows a password without expiry, and
    // readRecord turns it back into an empty expiryDays.
    days_->setRange(0, 9999);
    lockCount_->setRange(0, 99);

    auto* main = new QWidget;
    auto* fields = new QFormLayout(main);
    fields->addRow(QStringLiteral("&Código"), id_);
    fields->addRow(QStringLiteral("&Nome Completo"), name_);
    fields->addRow(QStringLiteral("Usuário"), login_);
    fields->addRow(QStringLiteral("&Senha"), password_);
    fields->addRow(QStringLiteral("Confirme a Senha"), confirmation_);
    fields->addRow(super_);
    fields->addRow(duplic_);
    auto* lockRow = new QHBoxLayout;
    lockRow->addWidget(lockUser_);
    lockRow->addWidget(lockCount_);
    lockRow->addWidget(new QLabel(QStringLiteral("veze(s)")));
    fields->addRow(lockRow);
    fields->addRow(forcePass_);
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(new QLabel(QStringLiteral("Senha expira em")));
    daysRow->addWidget(days_);
    daysRow->addWidget(new QLabel(QStringLiteral("dia(s)")));
    fields->addRow(daysRow);
    fields->addRow(locked_);
    fields->addRow(changePass_);
    fields->addRow(QStringLiteral("Grupo US"), group_);
    fields->addRow(QStringLiteral("Última mudança de senha :"), lastPass_);
    fields->addRow(QStringLiteral("Última conexão :"), lastLogin_);
    pages_->addTab(main, QStringLiteral("&Principal"));
    // The order of the tabs matters: page 1 must remain the command rights and page 2 the
    // branches, since the page numbers are tested here, in showRecord and in chooseGroup.
    for (QTreeWidget* t : {rights_, branches_, groups_}) t->setHeaderHidden(true);
    pages_->addTab(rights_, QStringLiteral("&Acesso"));
    pages_->addTab(branches_, QStringLiteral("Empresas/&Filiais"));
    pages_->addTab(groups_, QStringLiteral("Grupos"));

    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"&Novo", [this] { New(); }},   {"&Alterar", [this] { form_.Edit(); }}, {"&Salvar", [this] { Save(); }},
        {"&Cancelar", [this] { Cancel(); }}, {"&Excluir", [this] { Delete(); }}, {"&Fechar", [this] { close(); }}};
    for (const auto& [caption, run] : actions) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        // The object name is the caption without its mnemonic mark, so "&Novo" gives "btnNovo".
        b->setObjectName(QStringLiteral("btn") + QString::fromUtf8(caption).remove(u'&'));
        // A button's work never lets an error out of the event handler.
        connect(b, &QPushButton::clicked, this, [run] { guarded(run); });
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    auto* body = new QHBoxLayout;
    auto* list = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Usuários cadastrados"));
    caption->setBuddy(users_);
    users_->setObjectName(QStringLiteral("lstUsuarios"));
    users_->setMinimumWidth(240);
    list->addWidget(caption);
    list->addWidget(users_, 1);
    body->addLayout(list);
    body->addWidget(pages_, 1);
    layout->addLayout(body, 1);

    // textEdited fires for the user's typing and not for clear() or setText(), so showRecord can
    // empty both password fields without marking a password as typed.
    auto typed = [this] { form_.record.passwordTyped = true; form_.Edit(); };
    connect(password_, &QLineEdit::textEdited, this, typed);
    connect(confirmation_, &QLineEdit::textEdited, this, typed);
    connect(group_, &QComboBox::activated, this, [this](int i) { guarded([&] { chooseGroup(i); }); });
    // Trees are built when their page is opened; a row whose rights pages are never visited costs
    // no tree building here.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int page) {
        guarded([&] {
            if (page == 1) showRights();
            if (page == 2) showBranches();
        });
    });
    connect(rights_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // itemChanged also fires when the code sets data, flags or check states. Without this
        // test, painting would be taken for the user's clicks, put the row into editing and call
        // paintRights again from within itself.
        if (painting_) return;
        const int node = item->data(0, Qt::UserRole).toInt();
        form_.SetCommandState(node, fromQt(item->checkState(0)));
        // The whole tree is repainted, not just the clicked node, so that any other state the form
        // derives from this change shows as well.
        paintRights();
    });
    connect(branches_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (painting_) return;
        form_.SetBranchState(item->data(0, Qt::UserRole).toInt(), fromQt(item->checkState(0)));
        paintBranches();
    });
    connect(groups_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) {
        guarded([&] { chooseUser(item->data(0, Qt::UserRole).toInt()); });
    });
    connect(users_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The id is read out before chooseUser runs, because a load refills the list and deletes
        // the clicked item.
        guarded([&] { chooseUser(item->data(Qt::UserRole).toInt()); });
    });
    fillGroups();
    fillUsers();
    // The form opens on a registered row, the logged user's when listed,
    // rather than on empty fields that hide who is there already.
    guarded([this] {
        // The first row is the fallback and the logged user's row wins. With ids 7, 3, 9 and user
        // 3 logged in, first becomes 7, then 3, and the loop stops; with user 5, not listed, it
        // stays 7. An empty list leaves 0 and nothing is loaded.
        int first = 0;
        for (int i = 0; i < users_->count(); ++i) {
            const int id = users_->item(i)->data(Qt::UserRole).toInt();
            if (i == 0 || id == form_.currentUser()) first = id;
            if (id == form_.currentUser()) break;
        }
        if (first != 0) Load(first);
    });
    // Repeated outside the guard so the fields still match the record when the list was empty or
    // the load failed.
    showRecord();
}

// Rebuilds the list from the form and marks the record's row again, so it must run after the
// record has changed.
void TDlgDefUsuario::fillUsers()
{
    const QSignalBlocker block(users_);
    users_->clear();
    for (const UserListEntry& u : form_.Users()) {
        // The name is added only when it says more than the login: login "caixa" with name "Caixa"
        // shows "caixa", while name "Caixa Loja 2" shows "caixa - Caixa Loja 2".
        const QString text = u.name.isEmpty() || u.name.compare(u.login, Qt::CaseInsensitive) == 0
                                 ? u.login
                                 : u.login + QStringLiteral(" - ") + u.name;
        auto* item = new QListWidgetItem(text, users_);
        item->setData(Qt::UserRole, u.id);
        item->setToolTip(text);
        if (u.supervisor) item->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    }
    // The row shown is the one marked; a new row marks none.
    users_->setCurrentRow(-1);
    for (int i = 0; i < users_->count(); ++i)
        if (users_->item(i)->data(Qt::UserRole).toInt() == form_.record.id && form_.record.id != 0)
            users_->setCurrentRow(i);
}

void TDlgDefUsuario::chooseUser(int id)
{
    if (id == 0) return;
    if (form_.mode() != UserMaintenance::Mode::Browse && id != form_.record.id &&
        !ConfirmYesNo(QStringLiteral("As alterações deste usuário ainda não foram salvas. Deseja descartá-las ?"))) {
        // The click has already moved the mark to the other row; refilling puts it back on the row
        // still being edited.
        fillUsers();
        return;
    }
    Load(id);
}

// Refilling loses the combo box's selection, so Save and Delete call showRecord afterwards to
// select the record's group again.
void TDlgDefUsuario::fillGroups()
{
    const QSignalBlocker block(group_);
    group_->clear();
    // The blank entry carries 0, the group value of a row that is itself a group. Being at index
    // 0, it is also where a failed findData lands.
    group_->addItem(QString(), 0);
    groups_->clear();
    for (const GroupEntry& g : form_.Groups()) {
        group_->addItem(g.login, g.id);
        auto* item = new QTreeWidgetItem(groups_, {g.login});
        item->setData(0, Qt::UserRole, g.id);
        for (const GroupEntry& m : g.members) {
            auto* member = new QTreeWidgetItem(item, {m.login});
            member->setData(0, Qt::UserRole, m.id);
            if (m.supervisor) member->setIcon(0, style()->standardIcon(QStyle::SP_DialogYesButton));
        }
    }
    groups_->expandAll();
}

void TDlgDefUsuario::showRecord()
{
    const UserRecord& r = form_.record;
    id_->setText(r.id ? QString::number(r.id) : QString());
    name_->setText(r.name);
    login_->setText(r.login);
    // The stored password is never shown. Empty fields are the normal state, and an empty password
    // on saving keeps the stored one.
    password_->clear();
    confirmation_->clear();
    super_->setChecked(r.supervisor);
    duplic_->setChecked(r.duplicateLogin);
    lockUser_->setChecked(r.lockOnWrongPassword);
    lockCount_->setValue(r.lockCount);
    forcePass_->setChecked(r.forcePasswordChange);
    days_->setValue(r.expiryDays.value_or(0));
    locked_->setChecked(r.locked);
    changePass_->setChecked(r.mayChangePassword);
    {
        const QSignalBlocker block(group_);
        // findData gives -1 for a group that is not in the box, and the max turns that into the
        // blank entry.
        group_->setCurrentIndex(std::max(0, group_->findData(r.group)));
    }
    lastPass_->setText(LastPasswordText(r.lastPassword));
    lastLogin_->setText(LastLoginText(r.lastLogin));
    rights_->clear();
    branches_->clear();
    // These vectors point at the items just deleted. Emptying them avoids dangling pointers and is
    // also the signal that lets showRights and showBranches build again.
    rightItems_.clear();
    branchItems_.clear();
    // A visible rights page gets no currentChanged signal when the row changes, so it has to be
    // rebuilt here.
    if (pages_->currentIndex() == 1) showRights();
    if (pages_->currentIndex() == 2) showBranches();
}

// The group is left out on purpose: it enters the record through ChangeGroup, which may refuse it.
// The id, the dates and passwordTyped are not taken from the fields either.
void TDlgDefUsuario::readRecord()
{
    UserRecord& r = form_.record;
    r.name = name_->text();
    r.login = login_->text().trimmed();
    r.password = password_->text();
    r.confirmation = confirmation_->text();
    r.supervisor = super_->isChecked();
    r.duplicateLogin = duplic_->isChecked();
    r.lockOnWrongPassword = lockUser_->isChecked();
    r.lockCount = lockCount_->value();
    r.forcePasswordChange = forcePass_->isChecked();
    // 0 days becomes an empty value and 30 stays 30, the reverse of the value_or(0) in showRecord.
    r.expiryDays = days_->value() == 0 ? std::nullopt : std::optional<int>(days_->value());
    r.locked = locked_->isChecked();
    r.mayChangePassword = changePass_->isChecked();
}

void TDlgDefUsuario::chooseGroup(int index)
{
    // Typed fields go into the record first, so the form handles the group change with what is on
    // the screen.
    readRecord();
    if (!form_.ChangeGroup(group_->itemData(index).toInt())) {
        const QSignalBlocker block(group_);
        // The box already shows the refused choice, while the record still holds the old group;
        // this moves the box back to it.
        group_->setCurrentIndex(std::max(0, group_->findData(form_.record.group)));
        return;
    }
    rights_->clear();
    branches_->clear();
    rightItems_.clear();
    branchItems_.clear();
    if (pages_->currentIndex() == 1) showRights();
    if (pages_->currentIndex() == 2) showBranches();
}

void TDlgDefUsuario::showRights()
{
    // A filled vector means the tree already belongs to the current row and group, so switching
    // between pages does not rebuild it.
    if (!rightItems_.empty()) return;
    const RightsTree& tree = form_.Rights();
    painting_ = true;
    rights_->clear();
    rightItems_.assign(tree.nodes().size(), nullptr);
    for (size_t i = 0; i < tree.nodes().size(); ++i) {
        const RightsTree::Node& n = tree.nodes()[i];
        // A parent must come before its children in nodes(): a node with parent 1 hangs under
        // rightItems_[1], which has to exist by then.
        auto* item = n.parent < 0 ? new QTreeWidgetItem(rights_, {n.caption})
                                  : new QTreeWidgetItem(rightItems_[size_t(n.parent)], {n.caption});
        // The item carries its index in nodes(), which is what SetCommandState expects when the
        // box is clicked.
        item->setData(0, Qt::UserRole, int(i));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (n.kind != RightsTree::Kind::Root && form_.treesEditable()) {
            flags |= Qt::ItemIsUserCheckable;
            // A command's box can be clicked through all three states, so the user can choose
            // partly checked directly; other nodes offer only checked and unchecked.
            if (n.kind == RightsTree::Kind::Command) flags |= Qt::ItemIsUserTristate;
        }
        item->setFlags(flags);
        rightItems_[i] = item;
    }
    rights_->setEnabled(form_.treesEditable());
    rights_->expandAll();
    // The flag is a plain bool that paintRights sets and clears itself, so painting comes after
    // the building is finished.
    painting_ = false;
    paintRights();
}

void TDlgDefUsuario::paintRights()
{
    painting_ = true;
    const RightsTree& tree = form_.Rights();
    // Root nodes are skipped because setting a check state would give them a check box.
    for (size_t i = 0; i < rightItems_.size(); ++i)
        if (tree.nodes()[i].kind != RightsTree::Kind::Root) rightItems_[i]->setCheckState(0, toQt(tree.State(int(i))));
    painting_ = false;
}

// Built like the rights tree, with the same need for parents before children, but here every node
// gets a check box, top-level ones included.
void TDlgDefUsuario::showBranches()
{
    if (!branchItems_.empty()) return;
    const BranchTree& tree = form_.Branches();
    painting_ = true;
    branches_->clear();
    branchItems_.assign(tree.nodes().size(), nullptr);
    for (size_t i = 0; i < tree.nodes().size(); ++i) {
        const BranchTree::Node& n = tree.nodes()[i];
        auto* item = n.parent < 0 ? new QTreeWidgetItem(branches_, {n.caption})
                                  : new QTreeWidgetItem(branchItems_[size_t(n.parent)], {n.caption});
        item->setData(0, Qt::UserRole, int(i));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (form_.treesEditable()) flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
        branchItems_[i] = item;
    }
    branches_->setEnabled(form_.treesEditable());
    branches_->expandAll();
    painting_ = false;
    paintBranches();
}

void TDlgDefUsuario::paintBranches()
{
    painting_ = true;
    const BranchTree& tree = form_.Branches();
    for (size_t i = 0; i < branchItems_.size(); ++i) branchItems_[i]->setCheckState(0, toQt(tree.State(int(i))));
    painting_ = false;
}

void TDlgDefUsuario::New()
{
    form_.New();
    // Leaving the rights pages before showRecord keeps it from building trees for the new row at
    // once; they wait until their page is opened.
    pages_->setCurrentIndex(0);
    showRecord();
    fillUsers();
}

void TDlgDefUsuario::Load(int id)
{
    // If this throws, the fields and the list keep showing the previous row.
    form_.Load(id);
    showRecord();
    fillUsers();
}

// Exceptions from the form reach a direct caller; only the button wraps this call in guarded.
bool TDlgDefUsuario::Save()
{
    // While browsing, the fields are not copied, so the record stays as it was loaded.
    if (form_.mode() == UserMaintenance::Mode::Edit || form_.mode() == UserMaintenance::Mode::Insert) readRecord();
    bool reapply = false;
    if (!form_.Save(&reapply)) {
        // After a refusal the typed values stay in the fields; the cursor moves to the
        // confirmation only when the two passwords differ.
        if (form_.record.passwordTyped && form_.record.password != form_.record.confirmation)
            confirmation_->setFocus();
        return false;
    }
    fillGroups();
    showRecord();
    fillUsers();
    // The callback is optional and runs last, when the window already shows the saved row.
    if (reapply && onRightsChanged) onRightsChanged();
    return true;
}

void TDlgDefUsuario::Cancel()
{
    form_.Cancel();
    pages_->setCurrentIndex(0);
    // Writes the form's record over whatever was typed, which also empties the password fields.
    showRecord();
}

bool TDlgDefUsuario::Delete()
{
    if (!form_.Delete()) return false;
    // The deleted row may have been a group or a member, so the combo box and the group tree are
    // refilled before showRecord selects from them.
    fillGroups();
    showRecord();
    fillUsers();
    return true;
}

}  // namespace fiscal::core
