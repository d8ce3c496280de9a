/*
 * Runs the login loop against a real database with the user's answers queued in advance. A test
 * adds users, queues attempts and new passwords, and then calls run(), which hands the data module
 * and the scripted presenter to LoginLoop. The outcome is read from three places: the messages
 * shown, the USUARIO row and the settings object. Queues and messages outlive a run, so a test
 * that runs the loop twice has to clear what is left over.
 */
#include "login/login_loop.h"
#include "login/user_access.h"
#include "dialogs/message_boxes.h"
#include "login_fixture.h"

#include <deque>

using namespace fiscal;
using namespace fiscal::core;
using fiscal::test::LoginFixture;

namespace {

// The login dialog answered in advance: each attempt a login and password,
// an empty entry cancels (as does running out of answers).
class ScriptedLogin : public LoginPresenter {
public:
    struct Attempt {
        QString login, password;
    };
    std::deque<std::optional<Attempt>> attempts;
    // An empty queue here counts as cancelling the new password dialog.
    std::deque<std::optional<NewPassword>> newPasswords;
    QStringList presetLogins;
    int finishedCalls = 0;

    void type(const QString& login, const QString& password) { attempts.push_back(Attempt{login, password}); }

    // login works both ways: it arrives with the name the loop proposes and leaves with the typed
    // one. The proposal is recorded before it is overwritten, also when the attempt cancels.
    bool askLogin(QString& login, QString& password) override
    {
        presetLogins << login;
        if (attempts.empty() || !attempts.front()) {
            // A queued cancel is used up, so a later run goes on with the entry after it. The
            // check is needed because pop_front() on an empty deque is undefined behaviour.
            if (!attempts.empty()) attempts.pop_front();
            return false;
        }
        login = attempts.front()->login;
        password = attempts.front()->password;
        attempts.pop_front();
        return true;
    }
    std::optional<NewPassword> askNewPassword(const QString&) override
    {
        if (newPasswords.empty()) return std::nullopt;
        auto next = newPasswords.front();
        newPasswords.pop_front();
        return next;
    }
    void finished() override { ++finishedCalls; }
};

// A message of another kind fails the test but still enters the list, so the comparison afterwards
// shows the full sequence.
QStringList shownErrors(const ScriptedMessages& messages)
{
    QStringList texts;
    for (const auto& m : messages.shown()) {
        EXPECT_EQ(m.kind, MessageKind::Error) << m.text.toStdString();
        texts << m.text;
    }
    return texts;
}

struct LoginLoopTest : ::testing::Test {
    LoginFixture f;
    ScriptedMessages messages;
    // Declared after messages, so that it is destroyed before the object it refers to.
    ScopedMessagePresenter scoped{messages};
    ScriptedLogin ui;

    bool run() { return LoginLoop(f.data, ui); }
};

}  // namespace

TEST_F(LoginLoopTest, ThreeWrongPasswordsCountDownThenLockTheUser)
{
    // With locking on and a limit of 3, the first failure leaves 2 tries and the second leaves 1.
    // The third locks the user and ends the loop without a message, hence two texts for three
    // attempts.
    f.addUser(10, QStringLiteral("MARIA"), QStringLiteral("certa"), 1, "S", 3);
    for (int i = 0; i < 3; ++i) ui.type(QStringLiteral("MARIA"), QStringLiteral("errada"));

    EXPECT_FALSE(run());
    EXPECT_EQ(shownErrors(messages), QStringList({QStringLiteral("Senha inválida falta(m) [2] tentativa(s) !"),
                                                  QStringLiteral("Senha inválida falta(m) [1] tentativa(s) !")}));
    // finished() is called on failure too, and once for the whole loop, not once per attempt.
    EXPECT_EQ(ui.finishedCalls, 1);
    EXPECT_FALSE(f.db().inTransaction());
    // The lock is committed: another connection sees it.
    db::Connection other;
    other.open(f.where);
    EXPECT_EQ(other.selectOne(QStringLiteral("SELECT US_LOCKED FROM USUARIO WHERE ID_USUARIO = 10")).at(0).toString(),
              QStringLiteral("S"));
    // Nothing of a refused login lands in the settings object.
    EXPECT_EQ(f.control.user, 0);
    EXPECT_EQ(f.control.userGroup, 0);
    EXPECT_TRUE(f.control.currentLogin.isEmpty());

    // The next loop refuses even the right password.
    messages.clear();
    // One attempt is enough: after the refusal the loop asks again, finds the queue empty and
    // takes that as a cancel.
    ui.type(QStringLiteral("MARIA"), QStringLiteral("certa"));
    EXPECT_FALSE(run());
    EXPECT_EQ(shownErrors(messages), QStringList{QStringLiteral("O Acesso do usuário [MARIA] está bloqueado !")});
    EXPECT_EQ(f.control.user, 0);
}

TEST_F(LoginLoopTest, LockCountBelowTwoLocksAtTheFirstWrongPassword)
{
    // -4 once meant "accepted" on the shared return channel.
    const int counts[] = {1, 0, -4, -1};
    int id = 20;
    // A limit of 1 is used up by the first failure, and zero or negative limits must behave the
    // same way instead of allowing endless tries. Each count gets a new user, because the previous
    // one is locked by then.
    for (int count : counts) {
        SCOPED_TRACE(count);
        const QString login = QStringLiteral("U%1").arg(id);
        f.addUser(id, login, QStringLiteral("certa"), 1, "S", count);
        messages.clear();
        ui.type(login, QStringLiteral("errada"));
        ui.type(login, QStringLiteral("certa"));  // never reached
        EXPECT_FALSE(run());
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_EQ(f.column(id, "US_LOCKED"), QStringLiteral("S"));
        EXPECT_EQ(f.control.user, 0);
        // The right password queued above was not consumed. Left in place, it would be the first
        // answer of the next round and log in with the previous user's name.
        ui.attempts.clear();
        ++id;
    }
}

TEST_F(LoginLoopTest, WithoutLockingEveryWrongPasswordIsJustRefused)
{
    // Locking is off, so the limit of 1 is ignored: four failures give four plain messages with no
    // countdown, and the loop ends because the answers run out.
    f.addUser(11, QStringLiteral("JOAO"), QStringLiteral("certa"), 1, "N", 1);
    for (int i = 0; i < 4; ++i) ui.type(QStringLiteral("JOAO"), QStringLiteral("errada"));
    EXPECT_FALSE(run());
    EXPECT_EQ(shownErrors(messages), QStringList(4, QStringLiteral("Senha inválida !")));
    EXPECT_EQ(f.column(11, "US_LOCKED"), QStringLiteral("N"));
}

TEST_F(LoginLoopTest, WrongPasswordsAreCountedPerLogin)
{
    f.addUser(12, QStringLiteral("ANA"), QStringLiteral("certa"), 1, "S", 2);
    f.addUser(13, QStringLiteral("BETO"), QStringLiteral("certa"), 1, "S", 2);
    // Both users have a limit of 2. With a shared counter BETO's failure would be the second one
    // and lock him; counted per login, each is told that 1 try is left, and BETO can still get in.
    ui.type(QStringLiteral("ANA"), QStringLiteral("errada"));
    ui.type(QStringLiteral("BETO"), QStringLiteral("errada"));  // BETO's first failure, not ANA's second
    ui.type(QStringLiteral("BETO"), QStringLiteral("certa"));
    EXPECT_TRUE(run());
    EXPECT_EQ(shownErrors(messages), QStringList(2, QStringLiteral("Senha inválida falta(m) [1] tentativa(s) !")));
    EXPECT_EQ(f.column(12, "US_LOCKED"), QStringLiteral("N"));
    EXPECT_EQ(f.column(13, "US_LOCKED"), QStringLiteral("N"));
    EXPECT_EQ(f.control.user, 13);
}

TEST_F(LoginLoopTest, UnknownLoginsAndGroupsAreNotFound)
{
    // Group 0 marks the row as a group, which cannot log in: even its right password gets the same
    // answer as an unknown name.
    f.addUser(30, QStringLiteral("GERENTES"), QStringLiteral("certa"), 0);  // a group with a password
    ui.type(QStringLiteral("NINGUEM"), QStringLiteral("x"));
    ui.type(QStringLiteral("UM_LOGIN_LONGO_DEMAIS_PARA_A_COLUNA"), QStringLiteral("x"));
    ui.type(QStringLiteral("GERENTES"), QStringLiteral("certa"));
    // An empty password must not match a missing one. The user is found, so the answer is a wrong
    // password, not an unknown login.
    ui.type(QStringLiteral("SUPERVISOR"), QString());  // the seeded row has no password yet
    EXPECT_FALSE(run());
    EXPECT_EQ(shownErrors(messages), QStringList({QStringLiteral("Usuário [NINGUEM] não encontrado"),
                                                  QStringLiteral("Usuário [UM_LOGIN_LONGO_DEMAIS_PARA_A_COLUNA] não encontrado"),
                                                  QStringLiteral("Usuário [GERENTES] não encontrado"),
                                                  QStringLiteral("Senha inválida !")}));
}

TEST_F(LoginLoopTest, SuccessStoresTheUserAndTheLogin)
{
    f.addUser(14, QStringLiteral("CLARA"), QStringLiteral("certa"), 1, "S", 3);
    // The previous login is what the dialog proposes first; after the success it is replaced by
    // the new one.
    f.control.lastLogin = QStringLiteral("ANTERIOR");
    ui.type(QStringLiteral("CLARA"), QStringLiteral("Certa"));  // case counts
    ui.type(QStringLiteral("CLARA"), QStringLiteral("certa"));
    EXPECT_TRUE(run());
    EXPECT_EQ(ui.presetLogins.first(), QStringLiteral("ANTERIOR"));
    EXPECT_EQ(shownErrors(messages), QStringList{QStringLiteral("Senha inválida falta(m) [2] tentativa(s) !")});
    EXPECT_EQ(f.control.user, 14);
    EXPECT_EQ(f.control.userGroup, 1);
    EXPECT_EQ(f.control.currentLogin, QStringLiteral("CLARA"));
    EXPECT_EQ(f.control.lastLogin, QStringLiteral("CLARA"));
    EXPECT_EQ(ui.finishedCalls, 1);
    // No transaction may stay open after a successful login, since the application goes on using
    // this connection.
    EXPECT_FALSE(f.db().inTransaction());
}

TEST_F(LoginLoopTest, HostedModeStartsWithoutALogin)
{
    // In hosted mode the stored login is not proposed: the dialog starts empty although lastLogin
    // is set. No answer is queued, so the loop is cancelled, and finished() still gets its call.
    f.control.hostedMode = true;
    f.control.lastLogin = QStringLiteral("ANTERIOR");
    EXPECT_FALSE(run());
    EXPECT_EQ(ui.presetLogins, QStringList{QString()});
    EXPECT_EQ(ui.finishedCalls, 1);
}

TEST_F(LoginLoopTest, RequiredChangeMustSucceedBeforeTheLoginCounts)
{
    // The "S" sets US_FORCEPASS, so the right password alone does not complete the login.
    f.addUser(15, QStringLiteral("NOVO"), QStringLiteral("inicial"), 1, "N", 0, "S");
    ui.type(QStringLiteral("NOVO"), QStringLiteral("inicial"));
    // The first pair does not match and is refused, the second is accepted. A single login attempt
    // is queued, so the loop has to repeat the new password question without asking for the login
    // again.
    ui.newPasswords.push_back(NewPassword{QStringLiteral("nova1"), QStringLiteral("nova2")});
    ui.newPasswords.push_back(NewPassword{QStringLiteral("nova1"), QStringLiteral("nova1")});
    EXPECT_TRUE(run());
    EXPECT_EQ(shownErrors(messages), QStringList{QStringLiteral("A confirmação não confere com a nova senha !")});
    EXPECT_EQ(f.control.user, 15);
    EXPECT_EQ(f.column(15, "US_FORCEPASS"), QStringLiteral("N"));
    // Checks against the stored row that the new password really replaced the old one, beyond the
    // flag being reset.
    EXPECT_EQ(CheckPassword(f.data, QStringLiteral("NOVO"), QStringLiteral("nova1")).status, LoginStatus::Accepted);
    EXPECT_EQ(CheckPassword(f.data, QStringLiteral("NOVO"), QStringLiteral("inicial")).status,
              LoginStatus::WrongPassword);
}

TEST_F(LoginLoopTest, CancelledRequiredChangeLogsNobodyIn)
{
    f.addUser(16, QStringLiteral("NOVO"), QStringLiteral("inicial"), 1, "N", 0, "S");
    // No new password is queued, so the change is cancelled. The right password then counts for
    // nothing: no user is stored, and the flag stays "S", so the change is still required at the
    // next login.
    ui.type(QStringLiteral("NOVO"), QStringLiteral("inicial"));
    EXPECT_FALSE(run());
    EXPECT_EQ(f.control.user, 0);
    EXPECT_EQ(f.column(16, "US_FORCEPASS"), QStringLiteral("S"));
}
