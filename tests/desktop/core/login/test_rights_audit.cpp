/*
 * Runs the rights, password and audit functions against small sets of rows and compares the
 * results with worked values. Tests that need a database make their own LoginFixture, fill it with
 * users and grants, and pass its data object to the function under test, so no rows carry over
 * between tests. The user, company and branch that some functions act for are not arguments: they
 * are read from the fixture's control object, which must be set before the call. The audit text
 * tests need no database and build their field lists in memory.
 */
#include "audit/audit_log.h"
#include "dialogs/message_boxes.h"
#include "login/change_password_dlg.h"
#include "login/login_loop.h"
#include "login/menu_rights.h"
#include "login/user_access.h"
#include "login_fixture.h"
#include "first_supervisor.h"
#include "ssl/password_hash.h"
#include "table/sys_dataset.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTimer>

using namespace fiscal;
using namespace fiscal::core;
using fiscal::test::LoginFixture;

namespace {

// Adds one rights row for a user or a group, which share the same table. The five flags are read
// by position, so the string must hold at least five characters, as "NSNSN" does for browse and
// edit. It is a plain INSERT: a second call for the same pair asks for a second row and does not
// change the first.
void grant(db::Connection& c, int user, int access, const char* flags /* partial browse insert edit delete */)
{
    // Each flag is bound as a string of one character, S or N.
    auto f = [&](int i) { return QString(QChar(flags[i])); };
    c.execute(QStringLiteral("INSERT INTO ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, AC_EDIT, "
                             "AC_DELETE) VALUES (:U, :A, :P, :B, :I, :E, :D)"),
              {{QStringLiteral("U"), user}, {QStringLiteral("A"), access}, {QStringLiteral("P"), f(0)},
               {QStringLiteral("B"), f(1)}, {QStringLiteral("I"), f(2)}, {QStringLiteral("E"), f(3)},
               {QStringLiteral("D"), f(4)}});
}

// Builds an audit field whose last member is false; the one test that needs it true writes out the
// whole AuditField. The label is read as UTF-8 because it carries accents, while the column name
// is plain Latin-1.
AuditField field(const char* name, const char* label, const QString& value, bool visible = true, bool null = false)
{
    return AuditField{QLatin1String(name), QString::fromUtf8(label), value, visible, null, false};
}

}  // namespace

// The mask adds 1 for partial, 2 for browse, 4 for insert, 8 for edit and 16 for delete. Access
// numbers 100 to 104 pin one bit each, and the later ones pin sums and the fallback to the group.
TEST(Rights, MaskOfEachRightAndTheGroupFallback)
{
    LoginFixture f;
    // The group is itself a user row, with no password and group 0; the member points to it
    // through the last argument.
    f.addUser(40, QStringLiteral("GRUPO"), {}, 0);
    f.addUser(41, QStringLiteral("MEMBRO"), QStringLiteral("x"), 40);
    grant(f.db(), 41, 100, "SNNNN");
    grant(f.db(), 41, 101, "NSNNN");
    grant(f.db(), 41, 102, "NNSNN");
    grant(f.db(), 41, 103, "NNNSN");
    grant(f.db(), 41, 104, "NNNNS");
    // Everything but partial: 2 + 4 + 8 + 16 = 30.
    grant(f.db(), 41, 105, "NSSSS");
    // Browse and edit give 2 + 8 = 10, which the member must receive although it has no row for
    // 200.
    grant(f.db(), 40, 200, "NSNSN");  // only the group's row
    // These flags alone would give 3, and merged with the member's 30 they would give 31. The
    // expected 30 shows that the group's row is ignored once the member has one.
    grant(f.db(), 40, 105, "SSNNN");  // the member's own row wins
    // Number 999 has no row for the member or the group, which gives 0 and not an error.
    struct Case {
        int access, mask;
    } cases[] = {{100, 1}, {101, 2}, {102, 4}, {103, 8}, {104, 16}, {105, 30}, {200, 10}, {999, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        EXPECT_EQ(GetAccess(f.data, 41, c.access), c.mask);
        // One bit of whatever kind is enough here, so insert alone (mask 4) counts as a right.
        EXPECT_EQ(HasAnyRight(f.data, 41, c.access), c.mask != 0);
    }
}

// Company access follows the same path as the other rights: the user's own row first, then the
// group's. The answer is 2 when access is granted, the value of the browse bit, and 0 otherwise.
TEST(Rights, CompanyAccess)
{
    LoginFixture f;
    f.addUser(41, QStringLiteral("MEMBRO"), QStringLiteral("x"), 1);
    // The values stand in the order company, branch, user, flag. The third row belongs to user 1,
    // which is the group of user 41.
    for (const char* values : {"1, 1, 41, 'S'", "1, 2, 41, 'N'", "2, 1, 1, 'S'"})
        f.db().execute(QStringLiteral("INSERT INTO ACESSOEMPRESA (ID_EMPRESA, ID_FILIAL, ID_USUARIO, AC_BROWSE) "
                                      "VALUES (%1)").arg(QLatin1String(values)));
    EXPECT_EQ(HasCompanyAccess(f.data, 41, 1, 1), 2);
    // A row with N gives the same 0 as the missing row for company 3 below.
    EXPECT_EQ(HasCompanyAccess(f.data, 41, 1, 2), 0);
    EXPECT_EQ(HasCompanyAccess(f.data, 41, 2, 1), 2);  // the group's
    EXPECT_EQ(HasCompanyAccess(f.data, 41, 3, 1), 0);
}

// BuildAcess walks the menu and replaces each item's options with the user's mask, with two
// exceptions: a Restricted item keeps its options, and nothing below an item added with false as
// third argument is touched. The options set by hand beforehand make it visible whether an item
// was written or left alone.
TEST(Rights, MenuTakesTheUsersRightsExceptRestrictedItems)
{
    LoginFixture f;
    f.addUser(41, QStringLiteral("MEMBRO"), QStringLiteral("x"), 1);
    // There is no grant for 12 or 14, so a changed value on those items can only come from the
    // walk itself.
    grant(f.db(), 41, 10, "NSSSS");
    grant(f.db(), 41, 11, "NSNNN");
    grant(f.db(), 41, 13, "NSNNN");
    MenuModelItem menu;
    MenuModelItem& registers = menu.add(QStringLiteral("Cadastros"), 10);
    registers.add(QStringLiteral("Empresas"), 11);
    // The options are set to 31 without a grant for 12. If the walk wrote to this item, they would
    // drop to 0.
    MenuModelItem& restricted = registers.add(QStringLiteral("Restrito"), 12, true, MenuItemStyle::Restricted);
    restricted.setOptions(31);
    // Sits below the Restricted item to show that the walk still goes down into it: the child gets
    // 2 from its own grant.
    restricted.add(QStringLiteral("Dentro"), 13);
    // Starts with 2 and must end with 0, so a right that is missing also clears what was there
    // before.
    registers.add(QStringLiteral("Sem direito"), 14).setOptions(2);
    MenuModelItem& plain = menu.add(QStringLiteral("Janela"), 0, false);
    // The user holds browse on 11, so a walk that came here would turn 16 into 2. The value must
    // still be 16 afterwards.
    plain.add(QStringLiteral("Sob item comum"), 11).setOptions(16);

    BuildAcess(f.data, 41, &menu);
    EXPECT_EQ(menu.find(QStringLiteral("Cadastros"))->options(), 30);
    EXPECT_EQ(menu.find(QStringLiteral("Empresas"))->options(), 2);
    EXPECT_TRUE(menu.find(QStringLiteral("Empresas"))->enabled());
    EXPECT_EQ(menu.find(QStringLiteral("Restrito"))->options(), 31);
    EXPECT_EQ(menu.find(QStringLiteral("Dentro"))->options(), 2);
    EXPECT_EQ(menu.find(QStringLiteral("Sem direito"))->options(), 0);
    // Losing all rights also disables the item, not just its options.
    EXPECT_FALSE(menu.find(QStringLiteral("Sem direito"))->enabled());
    EXPECT_EQ(menu.find(QStringLiteral("Sob item comum"))->options(), 16);
    // Reading the rights must not leave a transaction open for the caller.
    EXPECT_FALSE(f.db().inTransaction());

    // A null menu is reported by an exception that names the function called. FAIL catches the
    // case where nothing is thrown.
    try {
        BuildAcess(f.data, 41, nullptr);
        FAIL();
    } catch (const MenuRightsError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("BuildAcess [parametro nulo]"));
    }
    try {
        BuildAcessValidated(f.data, 41, nullptr);
        FAIL();
    } catch (const MenuRightsError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("BuildAcessValidated [parametro nulo]"));
    }
}

// The template user's rights decide what the menu shows to everybody. Items it has no right to are
// hidden; a Restricted item it does have a right to is shown and becomes Normal.
TEST(Rights, TemplateUserDecidesWhichCommandsExist)
{
    // The first round uses the built-in template login, the second one the login named in the
    // settings; the outcome must be the same.
    for (const bool ownKey : {false, true}) {
        SCOPED_TRACE(ownKey);
        LoginFixture f(ownKey ? QByteArray("TemplateLogin=modelo\n") : QByteArray());
        const QString templateLogin = ownKey ? QStringLiteral("modelo") : QStringLiteral("admin_tarvel_master");
        MenuModelItem menu;
        menu.add(QStringLiteral("A"), 10);
        menu.add(QStringLiteral("B"), 11, true, MenuItemStyle::Restricted);
        menu.add(QStringLiteral("C"), 12, true, MenuItemStyle::Restricted);

        // This call has to come before the template user is added. Without such a user the menu
        // must stay whole, otherwise an installation that never created one would show no
        // commands.
        HideTemplateItems(f.data, &menu);  // no template user yet: nothing hidden
        for (const char* c : {"A", "B", "C"}) EXPECT_TRUE(menu.find(QLatin1String(c))->visible());

        f.addUser(50, templateLogin, {}, 1);
        // The partial right alone, mask 1, is enough to keep item B.
        grant(f.db(), 50, 11, "SNNNN");
        HideTemplateItems(f.data, &menu);
        EXPECT_FALSE(menu.find(QStringLiteral("A"))->visible());
        EXPECT_TRUE(menu.find(QStringLiteral("B"))->visible());
        // The change of style matters to BuildAcess, which leaves Restricted items alone: once
        // Normal, the item takes the rights of the user who logs in.
        EXPECT_EQ(menu.find(QStringLiteral("B"))->style(), MenuItemStyle::Normal);
        EXPECT_FALSE(menu.find(QStringLiteral("C"))->visible());
        // An item that is hidden keeps its style; only a granted one is turned to Normal.
        EXPECT_EQ(menu.find(QStringLiteral("C"))->style(), MenuItemStyle::Restricted);
    }
}

TEST(ReservedLogins, DefaultsAndSettings)
{
    // The fixture is made without settings text, so both names come from the defaults.
    LoginFixture plain;
    EXPECT_EQ(readReservedLogins(plain.control).templateLogin, QStringLiteral("admin_tarvel_master"));
    EXPECT_EQ(readReservedLogins(plain.control).administratorLogin, QStringLiteral("supkeep_zeta"));
}

TEST(UserValues, LookupsPropertiesAndHelp)
{
    LoginFixture f;
    f.addUser(41, QStringLiteral("MEMBRO"), QStringLiteral("x"), 1);
    // User 2 is not added here; it comes with the fixture and is already marked as supervisor.
    EXPECT_EQ(GetUserValue(f.data, 2, QStringLiteral("US_SUPER"))->toString(), QStringLiteral("S"));
    EXPECT_EQ(GetUserValue(f.data, 41, QStringLiteral("US_LOGIN"))->toString(), QStringLiteral("MEMBRO"));
    // Only asks that the column can be read, since the stamp itself depends on when the row was
    // written.
    EXPECT_TRUE(GetUserValue(f.data, 41, QStringLiteral("DT_UPDATE")).has_value());
    // An unknown user and an unknown column both give an empty optional, so a caller must test the
    // result before using it.
    EXPECT_FALSE(GetUserValue(f.data, 999, QStringLiteral("US_SUPER")).has_value());
    EXPECT_FALSE(GetUserValue(f.data, 41, QStringLiteral("NO_SUCH")).has_value());

    // Without a row of its own the user gets its group's properties.
    f.db().execute(QStringLiteral("INSERT INTO PROPRIEDADE_USUARIO (ID_USUARIO) VALUES (1)"));
    // LoadProperties takes the user from the control object and leaves its result there too, in
    // userProperties.
    f.control.user = 41;
    LoadProperties(f.data, QString(), false);
    // Group 1 has the only row so far, so its ID shows that the fallback was taken.
    EXPECT_EQ(f.control.userProperties.value(QStringLiteral("ID_USUARIO")), QStringLiteral("1"));
    f.db().execute(QStringLiteral("INSERT INTO PROPRIEDADE_USUARIO (ID_USUARIO) VALUES (41)"));
    // Blank text counts as no text. Now that user 41 has a row of its own, the same call must
    // switch from the group's values to that row.
    LoadProperties(f.data, QStringLiteral("  "), false);
    EXPECT_EQ(f.control.userProperties.value(QStringLiteral("ID_USUARIO")), QStringLiteral("41"));
    // Text that is more than a name ends in a db::Error and is not run as a statement.
    EXPECT_THROW(LoadProperties(f.data, QStringLiteral("EMPRESA; DELETE FROM USUARIO"), false), db::Error);

    f.db().execute(QStringLiteral("INSERT INTO HELP (TAG, HELP) VALUES (77, 'Ajuda da tela')"));
    EXPECT_EQ(GetHelpText(f.data, 77), QStringLiteral("Ajuda da tela"));
    // A tag without help gives an empty text. The comparison holds for a null QString as well as
    // for an empty one.
    EXPECT_EQ(GetHelpText(f.data, 78), QString());
    EXPECT_EQ(GetNetAddress(), QStringLiteral("Sem Acesso"));
}

TEST(Passwords, OnlyAHashIsStoredAndTheFirstSupervisorMustChangeIt)
{
    LoginFixture f;
    // Sets the password of user 2, the supervisor row that the fixture provides.
    schema::setFirstSupervisorPassword(f.db(), QStringLiteral("Primeira1"));
    const QString stored = f.column(2, "US_SENHA");
    EXPECT_TRUE(ssl::isPasswordHash(stored));
    // Guards against a value that looks like a hash but still carries the typed text.
    EXPECT_FALSE(stored.contains(QStringLiteral("Primeira1")));
    const PasswordCheck check = CheckPassword(f.data, QStringLiteral("SUPERVISOR"), QStringLiteral("Primeira1"));
    EXPECT_EQ(check.status, LoginStatus::Accepted);
    // The password is right and the login is accepted, yet the flag is set: acceptance and the
    // duty to change are separate answers, and a caller has to look at both.
    EXPECT_TRUE(check.mustChangePassword);
    EXPECT_EQ(check.userId, 2);
    EXPECT_EQ(check.userGroup, 1);

    // The false argument is the force flag, which the next check finds as N. The test iteration
    // count is passed in place of a default. ASSERT is used because the following checks make
    // sense only after the password was stored.
    ASSERT_TRUE(SetUserPassword(f.db(), 2, QStringLiteral("outra"), false, 2, test::kTestIterations));
    EXPECT_EQ(f.column(2, "US_FORCEPASS"), QStringLiteral("N"));
    EXPECT_EQ(CheckPassword(f.data, QStringLiteral("SUPERVISOR"), QStringLiteral("outra")).status,
              LoginStatus::Accepted);
    // An unknown user is reported by a false result, not by an exception.
    EXPECT_FALSE(SetUserPassword(f.db(), 999, QStringLiteral("outra"), false, 2, test::kTestIterations));
}

// Each refused row breaks a single rule, so the table does not settle which refusal wins when two
// apply.
TEST(Passwords, OwnChangeRules)
{
    LoginFixture f;
    // The two users differ only in the last flag, which says whether they may change their own
    // password.
    f.addUser(60, QStringLiteral("PODE"), QStringLiteral("atual"), 1, "N", 0, "N", "S");
    f.addUser(61, QStringLiteral("NAOPODE"), QStringLiteral("atual"), 1, "N", 0, "N", "N");
    // The row that succeeds must stay last. It replaces the password of user 60, and the rows
    // before it rely on "atual" still being the current one. The limit is tested from both sides:
    // 11 characters are refused and exactly 10 are taken. "nova" against "Nova" shows that the
    // confirmation is compared with case.
    struct Case {
        int user;
        const char* current;
        const char* chosen;
        const char* confirmation;
        PasswordChange result;
        const char* message;
    } cases[] = {
        {61, "atual", "nova", "nova", PasswordChange::NotAllowed, "O usuário [X] não pode mudar a própria senha !"},
        {60, "errada", "nova", "nova", PasswordChange::WrongCurrent, "Senha atual inválida !"},
        {60, "atual", "", "", PasswordChange::Empty, "A nova senha não pode ficar em branco !"},
        {60, "atual", "12345678901", "12345678901", PasswordChange::TooLong,
         "A nova senha pode ter no máximo 10 caracteres (letras acentuadas contam como dois) !"},
        {60, "atual", "çççççç", "çççççç", PasswordChange::TooLong,  // 12 bytes in the login buffer
         "A nova senha pode ter no máximo 10 caracteres (letras acentuadas contam como dois) !"},
        {60, "atual", "nova", "Nova", PasswordChange::Mismatch, "A confirmação não confere com a nova senha !"},
        {60, "atual", "atual", "atual", PasswordChange::SameAsCurrent, "A nova senha deve ser diferente da atual !"},
        {999, "atual", "nova", "nova", PasswordChange::UnknownUser, "Usuário [X] não encontrado"},
        {60, "atual", "1234567890", "1234567890", PasswordChange::Changed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const PasswordChange r =
            ChangeOwnPassword(f.data, c.user, QString::fromUtf8(c.current), QString::fromUtf8(c.chosen),
                              QString::fromUtf8(c.confirmation), test::kTestIterations);
        EXPECT_EQ(r, c.result);
        // The X passed here appears only in the messages that name the user; a successful change
        // has an empty message.
        EXPECT_EQ(passwordChangeMessage(r, QStringLiteral("X")), QString::fromUtf8(c.message));
    }
    // Confirms the outcome in the database: user 60 logs in with the new password, and user 61,
    // who was refused, with the old one.
    EXPECT_EQ(CheckPassword(f.data, QStringLiteral("PODE"), QStringLiteral("1234567890")).status,
              LoginStatus::Accepted);
    EXPECT_EQ(CheckPassword(f.data, QStringLiteral("NAOPODE"), QStringLiteral("atual")).status,
              LoginStatus::Accepted);
}

// "Mudar Senha" hands over the whole password typed: one longer than the
// login takes is refused with its limit, not cut short and stored as if it
// were what the user chose.
TEST(Passwords, MudarSenhaRefusesALongerPasswordInsteadOfCuttingIt)
{
    LoginFixture f;
    f.addUser(60, QStringLiteral("PODE"), QStringLiteral("atual"), 1, "N", 0, "N", "S");
    // The dialog takes no user argument, so the logged user has to be in the control object first.
    f.control.user = 60;
    f.control.currentLogin = QStringLiteral("PODE");
    // Messages are collected here. A real message box would wait for a click that never comes.
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    int dialogs = 0;
    // ChangePasswordOfLoggedUser does not return while its dialog is open. The timer still fires
    // in the dialog's own event loop and plays the user's part.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A tick can come when no dialog is open, or a different one; those ticks are not counted.
        if (!dialog || !dialog->findChild<QLineEdit*>(QStringLiteral("editNovaSenha"))) return;
        // After the refusal the password dialog comes back. Rejecting it then ends the call;
        // entering the same text again would go round without end.
        if (++dialogs > 1) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit*>(QStringLiteral("editSenhaAtual"))->setText(QStringLiteral("atual"));
        // Twelve characters, the same in both boxes and with the right current password, so length
        // is the only reason left to refuse.
        for (const char* name : {"editNovaSenha", "editConfirmacao"})
            dialog->findChild<QLineEdit*>(QLatin1String(name))->setText(QStringLiteral("Nova#senha12"));
        dialog->accept();
    });
    driver.start();
    EXPECT_FALSE(ChangePasswordOfLoggedUser(f.data, nullptr));
    driver.stop();
    // One dialog for the refused attempt and one for the cancel.
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("A nova senha pode ter no máximo 10 caracteres (letras acentuadas contam como dois) !"));
    EXPECT_EQ(CheckPassword(f.data, QStringLiteral("PODE"), QStringLiteral("atual")).status, LoginStatus::Accepted);
    // "Nova#senha" is the first ten characters of what was typed. It would be accepted if the
    // password had been cut and stored.
    EXPECT_EQ(CheckPassword(f.data, QStringLiteral("PODE"), QStringLiteral("Nova#senha")).status,
              LoginStatus::WrongPassword);
}

TEST(Audit, TextForm)
{
    // Six fields go in and two come out. The others are dropped for one reason each: not visible,
    // null, the password column by its name although it is visible, and the last flag set on CERT.
    const AuditFields fields{field("ID", "Código", QStringLiteral("15")), field("NOME", "Nome", QStringLiteral("ABC")),
                             field("OCULTO", "Oculto", QStringLiteral("x"), false),
                             field("VAZIO", "Vazio", QString(), true, true),
                             field("US_SENHA", "Senha", QStringLiteral("pbkdf2-sha256$1$a$b")),
                             AuditField{QStringLiteral("CERT"), QStringLiteral("Certificado"), QStringLiteral("s"),
                                        true, false, true}};
    // The detail appears in braces only when there is one, and a null field list still gives the
    // empty brackets.
    struct Case {
        AuditKind kind;
        const char* detail;
        const AuditFields* fields;
        const char* text;
    } cases[] = {
        {AuditKind::Update, "", &fields, "Alteração: [Código:=15; Nome:=ABC]"},
        {AuditKind::Update, "Nota 123", &fields, "Alteração{Nota 123}: [Código:=15; Nome:=ABC]"},
        {AuditKind::Insert, "", &fields, "Inclusão: [Código:=15; Nome:=ABC]"},
        {AuditKind::Delete, "x", nullptr, "Exclusão{x}: []"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildAuditText(c.kind, QString::fromUtf8(c.detail), c.fields), QString::fromUtf8(c.text));
}

TEST(Audit, LongTextsStayWithin255Characters)
{
    AuditFields many;
    // Forty entries of 14 or 15 characters plus separators come to well over 600, so each round
    // has to cut.
    for (int i = 0; i < 40; ++i) many.push_back(field("F", "Campo", QStringLiteral("valor %1").arg(i)));
    // The third detail is longer than the whole limit by itself, so it must be shortened too.
    for (const QString& detail : {QString(), QStringLiteral("Nota 1"), QString(300, u'd')}) {
        const QString text = BuildAuditText(AuditKind::Update, detail, &many);
        // The size is exactly 255, so the text is cut to fill the limit and not back to the end of
        // the last whole field.
        EXPECT_EQ(text.size(), 255);
        // Room is kept for the closing bracket, so a shortened record still has its outer form.
        EXPECT_TRUE(text.endsWith(u']'));
        EXPECT_TRUE(text.startsWith(detail.isEmpty() ? QStringLiteral("Alteração: [") : QStringLiteral("Alteração{")));
    }
}

// The audit row must stand or fall with the change it describes. WriteAuditLog therefore works
// inside the transaction that is already open and leaves its end to the caller.
TEST(Audit, RecordIsWrittenInTheCallersTransaction)
{
    LoginFixture f;
    // These three values are not passed to WriteAuditLog; the row read back below shows that it
    // takes them from the control object.
    f.control.user = 2;
    f.control.company = 7;
    f.control.branch = 3;
    const AuditFields fields{field("ID", "Código", QStringLiteral("15")),
                             field("US_SENHA", "Senha", QStringLiteral("segredo"))};
    f.db().startTransactionIfNone();
    WriteAuditLog(f.data, QStringLiteral("USUARIO"), AuditKind::Update, {}, &fields);
    // Had the function committed, the rollback that follows could not remove the row.
    EXPECT_TRUE(f.db().inTransaction());
    f.db().rollbackIfActive();
    EXPECT_EQ(f.db().selectOne(QStringLiteral("SELECT COUNT(*) FROM LOG_RECORD")).at(0).toInt(), 0);

    f.db().startTransactionIfNone();
    WriteAuditLog(f.data, QStringLiteral("USUARIO"), AuditKind::Update, {}, &fields);
    f.db().commitIfActive();
    // The first write was rolled back, so this is the only row and the query needs no condition.
    const db::Row row = f.db().selectOne(
        QStringLiteral("SELECT ID_USUARIO, ID_EMPRESA, ID_FILIAL, LG_TABELA, LG_HISTORICO, LG_DATA_MAQ FROM LOG_RECORD"));
    EXPECT_EQ(row.value(QStringLiteral("ID_USUARIO")).toInt(), 2);
    EXPECT_EQ(row.value(QStringLiteral("ID_EMPRESA")).toInt(), 7);
    EXPECT_EQ(row.value(QStringLiteral("ID_FILIAL")).toInt(), 3);
    EXPECT_EQ(row.value(QStringLiteral("LG_TABELA")).toString(), QStringLiteral("USUARIO"));
    // The password field was in the list that was handed over, but neither its label nor its value
    // reaches the log.
    EXPECT_EQ(row.value(QStringLiteral("LG_HISTORICO")).toString(), QStringLiteral("Alteração: [Código:=15]"));
    EXPECT_FALSE(row.value(QStringLiteral("LG_DATA_MAQ")).isNull());
}

// Follows a table row through auditFieldsOf into the text, to show that label, visibility and null
// state survive the conversion.
TEST(Audit, FieldsOfAnInMemoryTable)
{
    TDataSet table(QStringLiteral("USUARIO"));
    table.addField(QStringLiteral("ID_USUARIO"), FieldType::Integer, QStringLiteral("Código"));
    table.addField(QStringLiteral("US_NOME"), FieldType::String, QStringLiteral("Nome"));
    table.addField(QStringLiteral("US_SENHA"), FieldType::String, QStringLiteral("Senha"));
    table.addField(QStringLiteral("US_DAYS"), FieldType::Integer, QStringLiteral("Dias"));
    // Hidden by hand, since its value is not null and would otherwise be written.
    table.addField(QStringLiteral("DT_UPDATE"), FieldType::DateTime).visible = false;
    // The values follow the order of the addField calls; the empty one makes US_DAYS null.
    table.appendRow({db::Value(15), db::Value(QStringLiteral("ABC")), db::Value(QStringLiteral("pbkdf2-sha256$x")),
                     db::Value(), db::Value(QDateTime::currentDateTime())});
    table.open();
    const AuditFields fields = auditFieldsOf(table);
    // The null, the hidden and the password columns drop out, which leaves two of five.
    EXPECT_EQ(BuildAuditText(AuditKind::Update, {}, &fields), QStringLiteral("Alteração: [Código:=15; Nome:=ABC]"));
}
