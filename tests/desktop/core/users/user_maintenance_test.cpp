/*
 * Checks user maintenance against a test database: how ticking a node changes a rights mask, who
 * may open the form or delete a user, how a user's own rights and those of the group are kept
 * apart, and which logins a search lists. The fixture seeds groups, rights and branches and sets
 * who is logged in; tests that edit users build a form on that data. Rights are stored as S and N
 * letters but handled as a mask: 1 partial, 2 browse, 4 insert, 8 edit, 16 delete. Message boxes
 * are recorded, and the answer to a question must be queued before the step that asks it.
 */
#include "dialogs/message_boxes.h"
#include "login/user_access.h"
#include "selection_fixture.h"
#include "users/rights_tree.h"
#include "users/user_locate.h"
#include "users/user_maintenance.h"

using namespace fiscal;
using namespace fiscal::core;
using fiscal::test::SelectionFixture;

namespace {

constexpr int kIterations = 1000;

// The flag after the number says whether a command gets the four nodes Incluir, Alterar, Excluir
// and Visualizar. Empresas and Produtos have them; Cadastros and Log do sistema do not.
std::vector<RightsCommand> menu()
{
    RightsCommand registers{QStringLiteral("Cadastros"), 10, false, {}};
    registers.children.push_back({QStringLiteral("Empresas"), 11, true, {}});
    registers.children.push_back({QStringLiteral("Produtos"), 12, true, {}});
    return {registers, {QStringLiteral("Log do sistema"), 13, false, {}}};
}

// Stores one row of rights from five letters, S for granted. NSSNN grants browse and insert and is
// read back as 2 + 4 = 6. The text must have at least five letters, since positions 0 to 4 are
// read without a check.
void grant(db::Connection& c, int user, int access, const char* flags /* partial browse insert edit delete */)
{
    auto f = [&](int i) { return QString(QChar(flags[i])); };
    c.execute(QStringLiteral("INSERT INTO ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, AC_EDIT, "
                             "AC_DELETE) VALUES (:U, :A, :P, :B, :I, :E, :D)"),
              {{QStringLiteral("U"), user}, {QStringLiteral("A"), access}, {QStringLiteral("P"), f(0)},
               {QStringLiteral("B"), f(1)}, {QStringLiteral("I"), f(2)}, {QStringLiteral("E"), f(3)},
               {QStringLiteral("D"), f(4)}});
}

// A table name cannot be bound as a parameter, so it is placed in the text; the callers pass fixed
// names.
int count(db::Connection& c, const QString& table, int user)
{
    return c.selectOne(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_USUARIO = :U").arg(table),
                       {{QStringLiteral("U"), user}})
        .at(0)
        .toInt();
}

// The seeded supervisor 2 of group 1 is logged in; group 30 has rights on 11 and 13
// and on branch 1 of company 1.
struct Users : SelectionFixture {
    // Declared before the presenter that refers to it, so it is also destroyed after it.
    ScriptedMessages messages;
    ScopedMessagePresenter scope{messages};
    Users(const QByteArray& settings = {}) : SelectionFixture(settings)
    {
        // The last argument is the group a user belongs to; 0 is used for entries that are groups
        // themselves.
        addUser(30, QStringLiteral("CAIXAS"), 0);
        addUser(31, QStringLiteral("ESTOQUE"), 0);
        grant(db(), 30, 11, "NSSNN");
        grant(db(), 30, 13, "NSNNN");
        // NSSSS gives group 31 the mask 2 + 4 + 8 + 16 = 30 on Produtos, and it gets nothing on
        // the other commands.
        grant(db(), 31, 12, "NSSSS");
        addCompany(1, QStringLiteral("EMPRESA X"));
        addBranch(1, 1, QStringLiteral("MATRIZ"), QStringLiteral("11222333000181"));
        // This branch is granted to nobody here, so a user of group 30 sees the company as partly
        // checked.
        addBranch(1, 2, QStringLiteral("LOJA"), QStringLiteral("11222333000262"));
        grantBranch(30, 1, 1);
        // Tests that need someone else logged in overwrite these values after the fixture is
        // built.
        control.user = 2;
        control.userGroup = 1;
        control.currentLogin = QStringLiteral("SUPERVISOR");
        control.company = 1;
        control.branch = 1;
    }
};

}  // namespace

// Takes one command from a starting mask to a new state per case and checks the mask that results.
TEST(RightsTree, TransitionsOfACommandAndItsFourNodes)
{
    // Ticking a command swaps partial for browse and keeps the rest: 1 + 4 becomes 2 + 4.
    // Unticking the command or Visualizar clears the whole mask. Unticking Alterar removes just
    // its own bit, so 2 + 8 + 16 becomes 2 + 16.
    struct Case {
        const char* node;
        CheckState state;
        int before, after;
    } cases[] = {
        {"Empresas", CheckState::PartlyChecked, 8 | 16, 1 | 2 | 8 | 16},
        {"Empresas", CheckState::Checked, 8 | 16, 2 | 8 | 16},
        {"Empresas", CheckState::Unchecked, 8 | 16, 0},
        {"Empresas", CheckState::Checked, 1 | 4, 2 | 4},
        {"Incluir", CheckState::Checked, 2, 2 | 4},
        {"Alterar", CheckState::Unchecked, 2 | 8 | 16, 2 | 16},
        {"Excluir", CheckState::Checked, 0, 16},
        {"Visualizar", CheckState::Checked, 1 | 8, 2 | 8},
        {"Visualizar", CheckState::Unchecked, 2 | 4 | 8, 0},
        {"Cadastros", CheckState::PartlyChecked, 2, 1},  // no rights nodes: browse is not forced
        {"Cadastros", CheckState::Checked, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::fromLatin1(c.node) + QString::number(int(c.state)) + u'/' + QString::number(c.before)).toStdString());
        RightsTree tree;
        // Commands 10 and 11 both start with the mask of the case, because the node under test is
        // either Cadastros or lies in the part under Empresas.
        tree.Build(menu(), [&](int access) { return access == 10 || access == 11 ? c.before : 0; });
        // Incluir and the other rights nodes exist under Produtos too. The search returns the
        // first match, which is the one under Empresas.
        const int node = tree.Find(QString::fromLatin1(c.node));
        ASSERT_GE(node, 0);
        tree.SetState(node, c.state);
        // A rights node shares the mask of its command, so the whole mask can be read from either.
        EXPECT_EQ(tree.node(node).rights->mask, c.after);
        const std::vector<CommandRights> changed = tree.Modified();
        // One entry for the command, however many of its nodes have changed their look.
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_EQ(changed[0].mask, c.after);
        tree.ClearModified();
        EXPECT_FALSE(tree.anyModified());
    }
}

// Checks which nodes are built and how a mask is shown, without changing anything.
TEST(RightsTree, ShapeAndShownStates)
{
    RightsTree tree;
    // Empresas gets 1 + 2 + 4 and Produtos 2 + 16; the other commands get nothing.
    tree.Build(menu(), [](int access) { return access == 11 ? (1 | 2 | 4) : access == 12 ? 2 | 16 : 0; });
    EXPECT_EQ(tree.node(0).caption, "Acesso");
    const int empresas = tree.Find(QStringLiteral("Empresas"));
    QStringList children;
    for (int c : tree.node(empresas).children) children << tree.node(c).caption;
    EXPECT_EQ(children, QStringList({"Incluir", "Alterar", "Excluir", "Visualizar"}));
    EXPECT_TRUE(tree.node(tree.Find(QStringLiteral("Log do sistema"))).children.empty());
    // The partial bit decides, even though browse is set as well.
    EXPECT_EQ(tree.State(empresas), CheckState::PartlyChecked);
    // The second argument limits the search to the nodes below Empresas, which is needed because
    // the same captions recur under Produtos.
    EXPECT_EQ(tree.State(tree.Find(QStringLiteral("Incluir"), empresas)), CheckState::Checked);
    EXPECT_EQ(tree.State(tree.Find(QStringLiteral("Excluir"), empresas)), CheckState::Unchecked);
    const int produtos = tree.Find(QStringLiteral("Produtos"));
    // Checked although insert and edit are missing: browse without the partial bit is enough.
    EXPECT_EQ(tree.State(produtos), CheckState::Checked);
    EXPECT_EQ(tree.State(tree.Find(QStringLiteral("Excluir"), produtos)), CheckState::Checked);
    // A parent shows its own mask, which is 0 here. The checked commands below it do not change
    // that.
    EXPECT_EQ(tree.State(tree.Find(QStringLiteral("Cadastros"))), CheckState::Unchecked);
}

// A user who is not a supervisor and a user who does not exist get the same refusal. The missing
// menu is reported to a supervisor.
TEST(Users, OnlyASupervisorOpensTheForm)
{
    Users f;
    f.addUser(5, QStringLiteral("COMUM"), 30);
    struct Case {
        int user;
        bool menu;
        const char* message;
    } cases[] = {{5, true, "Acesso permitido somente ao SUPERVISOR !"},
                 {99, true, "Acesso permitido somente ao SUPERVISOR !"},
                 {2, false, "Aplicação não retornou o menu principal solicitado !"},
                 {2, true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        f.control.user = c.user;
        // Stays empty when nothing is thrown, which is what the last case expects.
        QString message;
        try {
            UserMaintenance::CheckOpen(f.data, c.menu);
        } catch (const UserFormError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, QString::fromUtf8(c.message));
    }
}

// Follows a new user from the choice of a group through three refused passwords to a successful
// save, and then checks what was stored.
TEST(Users, NewUserShowsItsGroupsRightsAndInheritsThem)
{
    Users f;
    UserMaintenance form(f.data, 31, menu(), kIterations);
    form.New();
    form.record.login = QStringLiteral("ANA");
    form.record.name = QStringLiteral("ANA MARIA");
    ASSERT_TRUE(form.ChangeGroup(30));
    EXPECT_TRUE(f.messages.asked().empty());  // nothing changed yet: no question
    RightsTree& rights = form.Rights();
    // These are the masks of group 30: NSSNN on Empresas gives 2 + 4, and NSNNN on Log do sistema
    // gives 2.
    EXPECT_EQ(rights.node(rights.Find(QStringLiteral("Empresas"))).rights->mask, 2 | 4);
    EXPECT_EQ(rights.node(rights.Find(QStringLiteral("Log do sistema"))).rights->mask, 2);
    BranchTree& branches = form.Branches();
    EXPECT_EQ(branches.State(branches.Find(QStringLiteral("MATRIZ ( 11222333000181 )"))), CheckState::Checked);
    EXPECT_EQ(branches.State(branches.Find(QStringLiteral("LOJA ( 11222333000262 )"))), CheckState::Unchecked);
    // One of the company's two branches is granted, so the company itself is neither checked nor
    // unchecked.
    EXPECT_EQ(branches.State(branches.Find(QStringLiteral("EMPRESA X"))), CheckState::PartlyChecked);

    form.record.password = QStringLiteral("s3gredo");
    // Differs from the password in its last character, a zero in place of the letter o.
    form.record.confirmation = QStringLiteral("s3gred0");
    form.record.passwordTyped = true;
    EXPECT_FALSE(form.Save());
    ASSERT_EQ(f.messages.shown().size(), 1u);
    EXPECT_EQ(f.messages.shown()[0].text,
              QStringLiteral("O campo [Confirme a Senha] deve ter o conteúdo igual do campo [Senha]"));
    // The id is still 0, so the refused save has stored no user.
    EXPECT_EQ(form.record.id, 0);

    // Eleven characters, one more than the limit.
    form.record.password = form.record.confirmation = QStringLiteral("12345678901");
    EXPECT_FALSE(form.Save());
    ASSERT_EQ(f.messages.shown().size(), 2u);
    EXPECT_EQ(f.messages.shown()[1].text,
              QStringLiteral("A nova senha pode ter no máximo 10 caracteres (letras acentuadas contam como dois) !"));
    // Six letters, twelve bytes in the login dialog's buffer: refused as well.
    form.record.password = form.record.confirmation = QStringLiteral("çççççç");
    EXPECT_FALSE(form.Save());
    ASSERT_EQ(f.messages.shown().size(), 3u);
    EXPECT_EQ(f.messages.shown()[2].text, f.messages.shown()[1].text);
    EXPECT_EQ(form.record.id, 0);

    form.record.password = form.record.confirmation = QStringLiteral("s3gredo");
    // Starts as true, so the false checked below must have been set by Save. The new user is not
    // the one logged in, and no rights need to be applied again.
    bool reapply = true;
    ASSERT_TRUE(form.Save(&reapply));
    EXPECT_FALSE(reapply);
    const int id = form.record.id;
    // The greatest id the fixture has added is 31, so the new one must lie above it.
    EXPECT_GT(id, 31);
    EXPECT_EQ(form.record.group, 30);
    EXPECT_EQ(count(f.db(), QStringLiteral("ACESSO"), id), 0);  // the group's rights apply
    // The user has no row in ACESSO, so this value can come from the group alone.
    EXPECT_EQ(GetAccess(f.data, id, 11), 2 | 4);
    EXPECT_EQ(HasCompanyAccess(f.data, id, 1, 1), 2);
    EXPECT_EQ(CheckPassword(f.data, QStringLiteral("ANA"), QStringLiteral("s3gredo")).status, LoginStatus::Accepted);
    const QString audit = f.db()
                              .selectOne(QStringLiteral("SELECT LG_HISTORICO FROM LOG_RECORD WHERE LG_TABELA = 'USUARIO'"))
                              .at(0)
                              .toString();
    EXPECT_TRUE(audit.startsWith(QStringLiteral("Inclusão: [Código:=%1; Nome Completo:=ANA MARIA").arg(id))) << audit.toStdString();
    // The audit entry lists the new values, but the password must not appear in it.
    EXPECT_FALSE(audit.contains(QStringLiteral("s3gredo")));
}

// Answers the question about overwriting the rights in its three ways, one after the other, on the
// same user.
TEST(Users, ChangedRightsAreWrittenAndAGroupChangeHandsTheUserBack)
{
    Users f;
    f.addUser(40, QStringLiteral("BETO"), 30);
    // User 40 starts with a right on Produtos and a branch of its own, neither of which group 30
    // has.
    grant(f.db(), 40, 12, "NSNNN");
    f.grantBranch(40, 1, 2);
    UserMaintenance form(f.data, 31, menu(), kIterations);

    // Own rights changed: the group change asks, and Cancel keeps the group.
    form.Load(40);
    RightsTree& rights = form.Rights();
    // Edit is not called first: changing a right switches the form to edit mode by itself.
    form.SetCommandState(rights.Find(QStringLiteral("Empresas")), CheckState::Checked);
    EXPECT_EQ(form.mode(), UserMaintenance::Mode::Edit);
    // Queued before the group change, which asks the question while it runs.
    f.messages.answerYesNoCancel(ConfirmResult::Cancel);
    EXPECT_FALSE(form.ChangeGroup(31));
    ASSERT_EQ(f.messages.asked().size(), 1u);
    EXPECT_EQ(f.messages.asked()[0].text, QStringLiteral("Deseja sobrepor os acessos desse usuário pelos acessos do grupo ?"));
    EXPECT_EQ(form.record.group, 30);
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(GetAccess(f.data, 40, 11), 2 | 4);  // equal to the group's, stored as the user's
    EXPECT_EQ(GetAccess(f.data, 40, 12), 2);

    // Yes: the changes go, the new group's rights apply, own rows are removed.
    form.Edit();
    // This time the pending change is on a branch instead of a command.
    form.SetBranchState(form.Branches().Find(QStringLiteral("LOJA ( 11222333000262 )")), CheckState::Unchecked);
    f.messages.answerYesNoCancel(ConfirmResult::Yes);
    ASSERT_TRUE(form.ChangeGroup(31));
    // The form already shows the rights of group 31, before anything is saved.
    EXPECT_EQ(form.Rights().node(form.Rights().Find(QStringLiteral("Produtos"))).rights->mask, 2 | 4 | 8 | 16);
    ASSERT_TRUE(form.Save());
    // With no rows left in either table the user depends on the group again: 12 comes from group
    // 31, and 11 is 0 because that group has nothing on it.
    EXPECT_EQ(count(f.db(), QStringLiteral("ACESSO"), 40), 0);
    EXPECT_EQ(count(f.db(), QStringLiteral("ACESSOEMPRESA"), 40), 0);
    EXPECT_EQ(GetAccess(f.data, 40, 12), 2 | 4 | 8 | 16);
    EXPECT_EQ(GetAccess(f.data, 40, 11), 0);

    // No: the group changes and the changed rights are kept.
    form.Edit();
    // A command without the four rights nodes gets the partial bit alone, so the mask becomes 1.
    form.SetCommandState(form.Rights().Find(QStringLiteral("Log do sistema")), CheckState::PartlyChecked);
    f.messages.answerYesNoCancel(ConfirmResult::No);
    ASSERT_TRUE(form.ChangeGroup(30));
    bool reapply = false;
    ASSERT_TRUE(form.Save(&reapply));
    EXPECT_FALSE(reapply);
    EXPECT_EQ(form.record.group, 30);
    // Group 30 would give 2 here, so the 1 shows that the user's changed right was kept.
    EXPECT_EQ(GetAccess(f.data, 40, 13), 1);
}

// Checks two rules of Save: it asks for the rights to be applied again when the saved user is the
// one logged in, and it keeps one login name for its own holder.
TEST(Users, SavingTheLoggedUserAsksForTheRightsAgainAndReservedLogin)
{
    Users f;
    UserMaintenance form(f.data, 31, menu(), kIterations);
    // User 2 is the one the fixture has logged in.
    form.Load(2);
    form.Edit();
    form.record.name = QStringLiteral("SUPERVISOR GERAL");
    bool reapply = false;
    ASSERT_TRUE(form.Save(&reapply));
    EXPECT_TRUE(reapply);
    EXPECT_EQ(form.record.name, QStringLiteral("SUPERVISOR GERAL"));

    form.New();
    form.record.login = QStringLiteral("admin_tarvel_master");
    form.record.name = QStringLiteral("MODELO");
    EXPECT_FALSE(form.Save());
    ASSERT_EQ(f.messages.shown().size(), 1u);
    // The refusal depends on the login, but the text shows the user's full name.
    EXPECT_EQ(f.messages.shown()[0].text, QStringLiteral("Não é possível salvar usuário com este nome \"MODELO\""));
    f.control.currentLogin = QStringLiteral("admin_tarvel_master");
    // The record is unchanged since the refusal; it passes now because the person logged in has
    // that same login.
    EXPECT_TRUE(form.Save());
}

// Runs twice, with and without a login named in the settings, since the setting changes who may
// delete.
TEST(Users, OnlyTheAdministratorLoginDeletes)
{
    for (const bool ownKey : {false, true}) {
        SCOPED_TRACE(ownKey);
        Users f(ownKey ? QByteArray("AdministratorLogin=dono\n") : QByteArray());
        f.addUser(40, QStringLiteral("BETO"), 30);
        grant(f.db(), 40, 12, "NSNNN");
        UserMaintenance form(f.data, 31, menu(), kIterations);
        form.Load(40);
        // The person logged in is a supervisor and may open the form, yet that is not enough to
        // delete, and the user's row stays.
        EXPECT_FALSE(form.Delete());
        ASSERT_EQ(f.messages.shown().size(), 1u);
        EXPECT_EQ(f.messages.shown()[0].text, QStringLiteral("Acesso registro a Tarvel Zorezovo Dizudezidaz !"));
        EXPECT_EQ(count(f.db(), QStringLiteral("USUARIO"), 40), 1);

        f.control.currentLogin = ownKey ? QStringLiteral("dono") : QStringLiteral("supkeep_zeta");
        // The loaded user is deleted, and the rows of its rights in ACESSO go with it.
        ASSERT_TRUE(form.Delete());
        EXPECT_EQ(count(f.db(), QStringLiteral("USUARIO"), 40), 0);
        EXPECT_EQ(count(f.db(), QStringLiteral("ACESSO"), 40), 0);
    }
}

TEST(Users, LastPasswordAndLoginTexts)
{
    // A fixed Tuesday with a single-digit day, minute and second, so the weekday name and the
    // leading zeros are both checked.
    const QDateTime when(QDate(2025, 3, 4), QTime(15, 7, 9));
    EXPECT_EQ(LastPasswordText(when), QStringLiteral("ter, 04 de mar de 2025 às 15:07:09."));
    EXPECT_EQ(LastLoginText(when), QStringLiteral("ter, 04 de mar de 2025 às 15:07:09"));
    // A null time gives a sentence saying that the moment could not be detected.
    EXPECT_EQ(LastPasswordText({}), QStringLiteral("O sistema não pôde detectar a última mudança de senha."));
    EXPECT_EQ(LastLoginText({}), QStringLiteral("O sistema não pôde detectar a última conexão."));
}

// The template login is user 50. It appears in a search just when the person searching is logged
// in under that same name.
TEST(Users, LocateLeavesOutTheTemplateLoginForEveryoneElse)
{
    Users f;
    f.addUser(50, QStringLiteral("admin_tarvel_master"), 1);
    f.addUser(51, QStringLiteral("ADMIRO"), 30);
    // The search is case-sensitive: ADM finds ADMIRO and adm does not. An asterisk lists every
    // login. Text with quotes is looked for as it stands and matches nobody. The range from 30 to
    // 99 leaves out users 1 and 2.
    struct Case {
        LocateKind kind;
        const char* text;
        TextMatch match;
        const char* current;
        const char* ids;
    } cases[] = {
        {LocateKind::Text, "ADM", TextMatch::StartsWith, "SUPERVISOR", "51"},
        {LocateKind::Text, "adm", TextMatch::StartsWith, "admin_tarvel_master", "50"},
        {LocateKind::Text, "*", TextMatch::StartsWith, "SUPERVISOR", "1 2 30 31 51"},
        {LocateKind::Text, "*", TextMatch::StartsWith, "admin_tarvel_master", "1 2 30 31 50 51"},
        {LocateKind::Text, "x' or '1'='1", TextMatch::Contains, "SUPERVISOR", ""},
        {LocateKind::Integer, "", TextMatch::Exact, "SUPERVISOR", "30 31 51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + c.current);
        LocateCriteria criteria;
        criteria.kind = c.kind;
        criteria.field = c.kind == LocateKind::Integer ? QStringLiteral("id_usuario") : QStringLiteral("us_login");
        criteria.text = QString::fromLatin1(c.text);
        criteria.match = c.match;
        // Set for every case but used by the integer search alone; the text search with an
        // asterisk still returns users 1 and 2.
        criteria.from = 30;
        criteria.to = 99;
        const SqlStatement s = BuildUserLocateStatement({QStringLiteral("ID_USUARIO"), QStringLiteral("US_LOGIN")},
                                                        QStringList{QStringLiteral("ID_USUARIO")}, criteria,
                                                        QString::fromLatin1(c.current),
                                                        QStringLiteral("admin_tarvel_master"));
        QStringList ids;
        // The ids are joined in the order the rows arrive, so the expected text fixes the order as
        // well as the selection.
        for (const db::Row& r : f.db().selectAll(s.text(), s.params)) ids << r.at(0).toString();
        EXPECT_EQ(ids.join(u' '), QString::fromLatin1(c.ids)) << s.text().toStdString();
    }
}
