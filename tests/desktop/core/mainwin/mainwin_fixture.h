/*
 * Sets up what a main window test needs: user rows, a private settings folder, captured messages
 * and a window that counts its refresh calls. The constructor prepares the database and the
 * settings paths but makes no window; the first call to window() or logIn() does. Rights and
 * stored settings can therefore be put in place before the window exists.
 */
#pragma once
// A main window over a current-schema database with a group and a user of
// our own; the window placement is kept in the test's folder.

#include "dialogs/message_boxes.h"
#include "login_fixture.h"
#include "mainwin/main_window.h"
#include "mainwin/menu_security.h"

#include <QSettings>
#include <memory>

namespace fiscal::test {

// Takes the rights as a mask, so 10 (2 + 8) writes S for browse and edit and N for the rest. An
// existing row for the same pair is overwritten, which lets a test change rights midway.
inline void grant(db::Connection& c, int user, int access, int mask)
{
    auto f = [&](int bit) { return QString(QChar((mask & bit) ? 'S' : 'N')); };
    c.execute(QStringLiteral("UPDATE OR INSERT INTO ACESSO (ID_USUARIO, ID_ACESSO, AC_PARTIAL, AC_BROWSE, AC_INSERT, "
                             "AC_EDIT, AC_DELETE) VALUES (:U, :A, :P, :B, :I, :E, :D) MATCHING (ID_USUARIO, ID_ACESSO)"),
              {{QStringLiteral("U"), user}, {QStringLiteral("A"), access}, {QStringLiteral("P"), f(1)},
               {QStringLiteral("B"), f(2)}, {QStringLiteral("I"), f(4)}, {QStringLiteral("E"), f(8)},
               {QStringLiteral("D"), f(16)}});
}

// Counts the hooks the frame calls.
class CountingMain : public core::Tdef_sysMain {
public:
    using Tdef_sysMain::Tdef_sysMain;
    // Keeps the codes in the order they arrive, so a test can check order as well as number.
    std::vector<int> notified;
    void RefreshNotify(int code) override { notified.push_back(code); }
    // Counts only the notifications with code 1350; other codes stay in the list.
    int refreshes() const { return int(std::count(notified.begin(), notified.end(), 1350)); }
};

struct MainFixture {
    static constexpr int kGroup = 101;
    static constexpr int kUser = 102;

    explicit MainFixture(bool supervisor = false)
    {
        // QSettings applies a path only to objects created afterwards, so this has to come before
        // any settings are opened. Both formats are redirected to keep the user's real settings
        // untouched.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tempDir() + QStringLiteral("/settings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tempDir() + QStringLiteral("/settings"));
        login.addUser(kGroup, QStringLiteral("grupo"), {}, 0);
        login.addUser(kUser, QStringLiteral("ana"), QStringLiteral("x"), kGroup);
        // A row stamp, as the users form writes it.
        login.db().execute(QStringLiteral("UPDATE USUARIO SET DT_UPDATE = :T WHERE ID_USUARIO = :ID"),
                           {{QStringLiteral("T"), QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0))},
                            {QStringLiteral("ID"), kUser}});
        if (supervisor)
            login.db().execute(QStringLiteral("UPDATE USUARIO SET US_SUPER = 'S' WHERE ID_USUARIO = :ID"),
                               {{QStringLiteral("ID"), kUser}});
        login.control.systemName = QStringLiteral("Fiscal");
        login.control.productLabel = QStringLiteral("ZoltuFiscal");
    }

    // A stored placement with the timer as given.
    void storeTimer(bool enabled, int interval)
    {
        QSettings s(QStringLiteral("Tarvel"), QStringLiteral("Fiscal"));
        s.beginGroup(QStringLiteral("FormMain"));
        s.setValue(QStringLiteral("SleepTimer.Enabled"), enabled);
        s.setValue(QStringLiteral("SleepTimer.Interval"), interval);
    }

    CountingMain& window()
    {
        // Made once and then reused, so the counts add up over a whole test.
        if (!main) main = std::make_unique<CountingMain>(login.control, login.data);
        return *main;
    }

    void logIn()
    {
        // The user must be set before RefreshAccess, which is called without one.
        login.control.user = kUser;
        login.control.currentLogin = QStringLiteral("ana");
        window().RefreshAccess(false);
    }

    // Declaration order matters: members are destroyed from the last to the first, so the window
    // goes before the login data it was built from, and the message scope before the messages it
    // refers to.
    LoginFixture login;
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter scope{messages};
    std::unique_ptr<CountingMain> main;
};

}  // namespace fiscal::test
