/*
 * Drives the user maintenance form through its own widgets over a fixture database, then checks
 * the outcome in the widgets, in the form's record and by reading the rights and the login back
 * from the data. Both tests add their rows and set the logged user before they build the form,
 * because it opens on that state. ScriptedMessages stands in for the dialogs, so questions get a
 * prepared answer and messages can be inspected. Some signals are emitted by hand, since Qt raises
 * them for a person's action and not for a value set in code.
 */
#include "dialogs/message_boxes.h"
#include "login/user_access.h"
#include "selection_fixture.h"
#include "users/users_form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

using namespace fiscal;
using namespace fiscal::core;
using fiscal::test::SelectionFixture;

namespace {

// Searches all levels of the tree and returns the first exact match, or null when there is none,
// so callers assert the result before they use it.
QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& caption)
{
    const QList<QTreeWidgetItem*> items = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.front();
}

}  // namespace

// The form's widgets over a real database: a new user given a group shows
// the group's rights before it is saved, a click on a command node changes
// the mask, and the save writes it.
TEST(UsersForm, NewUserInAGroupThroughTheWidgets)
{
    SelectionFixture f;
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    f.addUser(30, QStringLiteral("CAIXAS"), 0);
    // The two 'S' columns give group 30 the mask 8|16 = 24 on access 11, the same number the
    // "Empresas" command carries below.
    f.db().execute(QStringLiteral("INSERT INTO ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, "
                                  "AC_EDIT, AC_DELETE) VALUES (30, 11, 'N', 'N', 'N', 'S', 'S')"));
    f.control.user = 2;
    f.control.currentLogin = QStringLiteral("SUPERVISOR");
    std::vector<RightsCommand> commands{{QStringLiteral("Empresas"), 11, true, {}}};
    TDlgDefUsuario form(f.data, 31, commands, nullptr, 1000);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Manutenção dos Usuários"));
    ASSERT_NE(findItem(form.groupsTree(), QStringLiteral("CAIXAS")), nullptr);

    form.New();
    form.loginEdit()->setText(QStringLiteral("CAIO"));
    form.nameEdit()->setText(QStringLiteral("CAIO"));
    const int group = form.groupBox()->findData(30);
    // findData returns -1 for a missing group; the check also rules out index 0, so the group may
    // not be the first entry.
    ASSERT_GT(group, 0);
    form.groupBox()->setCurrentIndex(group);
    // setCurrentIndex does not raise activated, which Qt keeps for a choice made by the user, so
    // the test emits it.
    emit form.groupBox()->activated(group);
    form.pages()->setCurrentIndex(1);
    QTreeWidgetItem* empresas = findItem(form.rightsTree(), QStringLiteral("Empresas"));
    ASSERT_NE(empresas, nullptr);
    // The node itself stays unchecked while its "Alterar" child is checked: partial rights do not
    // tick the command.
    EXPECT_EQ(empresas->checkState(0), Qt::Unchecked);
    EXPECT_EQ(empresas->child(1)->text(0), QStringLiteral("Alterar"));
    EXPECT_EQ(empresas->child(1)->checkState(0), Qt::Checked);

    // Unlike the group box, the tree raises itemChanged for a state set in code, so no signal is
    // emitted here.
    empresas->setCheckState(0, Qt::PartiallyChecked);  // mask 8|16 becomes 1|2|8|16
    // Read from the form's model and not from the tree: 1 + 2 + 8 + 16 = 27, so the group's bits
    // survive the click.
    EXPECT_EQ(form.form().Rights().node(form.form().Rights().Find(QStringLiteral("Empresas"))).rights->mask, 27);
    EXPECT_EQ(empresas->child(3)->checkState(0), Qt::Checked);  // "Visualizar"

    form.passwordEdit()->setText(QStringLiteral("abc"));
    // setText raises textChanged but not textEdited, hence the signal by hand.
    emit form.passwordEdit()->textEdited(QStringLiteral("abc"));
    form.confirmationEdit()->setText(QStringLiteral("abc"));
    // A refused save prints the first recorded message; the test for an empty list keeps the
    // failure text itself from reading out of bounds.
    ASSERT_TRUE(form.Save()) << (messages.shown().empty() ? std::string() : messages.shown()[0].text.toStdString());
    const int id = form.form().record.id;
    EXPECT_EQ(GetAccess(f.data, id, 11), 27);
    EXPECT_EQ(CheckPassword(f.data, QStringLiteral("CAIO"), QStringLiteral("abc")).status, LoginStatus::Accepted);
    ASSERT_NE(findItem(form.groupsTree(), QStringLiteral("CAIO")), nullptr);

    // The row was saved a moment ago, yet the deletion is refused, and the reason is the last
    // message shown.
    EXPECT_FALSE(form.Delete());
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().text, QStringLiteral("Acesso registro a Tarvel Zorezovo Dizudezidaz !"));
}

// The form lists the rows already registered, groups and users, and opens
// on the logged user; a click shows another row, the reserved template
// login stays out, and a row being typed is given up only when the user
// agrees.
TEST(UsersForm, ListsTheRegisteredUsersAndAClickShowsOne)
{
    SelectionFixture f;
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    f.addUser(30, QStringLiteral("CAIXAS"), 0);
    f.addUser(31, QStringLiteral("ANA"), 30);
    f.addUser(32, QStringLiteral("admin_tarvel_master"), 0, "S");
    f.control.user = 2;
    f.control.currentLogin = QStringLiteral("SUPERVISOR");
    TDlgDefUsuario form(f.data, 31, {}, nullptr, 1000);

    QStringList listed;
    for (int i = 0; i < form.usersList()->count(); ++i) listed << form.usersList()->item(i)->text();
    EXPECT_TRUE(listed.contains(QStringLiteral("ANA - ANA NOME"))) << listed.join(u',').toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("CAIXAS - CAIXAS NOME")));
    // Case is ignored so that the reserved login would be noticed however the caption spells it.
    EXPECT_FALSE(listed.filter(QStringLiteral("admin_tarvel_master"), Qt::CaseInsensitive).size() > 0);
    ASSERT_NE(form.usersList()->currentItem(), nullptr);
    // The 31 given to the constructor does not choose the row: user 31 exists here, and the form
    // still opens on the logged user, 2.
    EXPECT_EQ(form.usersList()->currentItem()->data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(form.form().record.id, 2);
    EXPECT_EQ(form.form().mode(), UserMaintenance::Mode::Browse);

    // An ASSERT inside the lambda leaves only the lambda, so after a failed lookup the test goes
    // on without the click.
    const auto click = [&](const QString& text) {
        const QList<QListWidgetItem*> found = form.usersList()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        emit form.usersList()->itemClicked(found.front());
    };
    click(QStringLiteral("ANA - ANA NOME"));
    EXPECT_EQ(form.loginEdit()->text(), QStringLiteral("ANA"));
    EXPECT_EQ(form.groupBox()->currentData().toInt(), 30);

    // Typing a new row, then clicking another: kept when the answer is no,
    // given up when it is yes.
    form.New();
    form.loginEdit()->setText(QStringLiteral("BETO"));
    // The answer has to be set before the click, because the question is asked while the click is
    // handled.
    messages.answerYesNo(false);
    click(QStringLiteral("CAIXAS - CAIXAS NOME"));
    EXPECT_EQ(form.form().mode(), UserMaintenance::Mode::Insert);
    EXPECT_EQ(form.loginEdit()->text(), QStringLiteral("BETO"));
    messages.answerYesNo(true);
    click(QStringLiteral("CAIXAS - CAIXAS NOME"));
    EXPECT_EQ(form.form().record.id, 30);
    EXPECT_EQ(form.loginEdit()->text(), QStringLiteral("CAIXAS"));

    // The reserved login sees itself.
    f.control.currentLogin = QStringLiteral("admin_tarvel_master");
    // A second form is built after the login changes. The caption goes on after the login with the
    // name, hence the match on its start.
    TDlgDefUsuario own(f.data, 31, {}, nullptr, 1000);
    EXPECT_EQ(own.usersList()->findItems(QStringLiteral("admin_tarvel_master"), Qt::MatchStartsWith).size(), 1);
}
