// A host for libHallox.so: loads the built library with dlopen, calls its
// exports on this process's QApplication and answers the dialogs as a
// user would.
#include "dialogs/message_boxes.h"
#include "login/login_loop.h"
#include "login_fixture.h"
#include "startup/sys_startup.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>
#include <functional>

using namespace fiscal;
using namespace fiscal::core;
using fiscal::test::LoginFixture;

namespace {

// The members initialise in declaration order, so handle must stay first: symbol() reads it while
// the four pointers are being set. RTLD_NOW makes an unresolved reference fail at the dlopen call
// instead of at the first use, and RTLD_LOCAL keeps the library's symbols out of the global scope.
// If the open fails, all four pointers are null.
struct Library {
    void* handle = ::dlopen(HALLOX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    HalloxGetPasswordDlgFn getPassword = symbol<HalloxGetPasswordDlgFn>("GetPasswordDlg");
    HalloxDisplaySplashFn displaySplash = symbol<HalloxDisplaySplashFn>("DisplaySplash");
    HalloxRemoveSplashFn removeSplash = symbol<HalloxRemoveSplashFn>("RemoveSplash");
    HalloxDisplayAboutFn displayAbout = symbol<HalloxDisplayAboutFn>("DisplayAbout");
    // The function pointers are invalid once the handle is closed, so nothing may call them after
    // the fixture that owns this object is gone.
    ~Library()
    {
        if (handle) ::dlclose(handle);
    }
    // Null stands both for a library that did not open and for an export that is not there, so a
    // caller needs one check on the pointer. The name is looked up exactly as written, so the
    // export must carry an unmangled name.
    template <typename F>
    F symbol(const char* name)
    {
        return handle ? reinterpret_cast<F>(::dlsym(handle, name)) : nullptr;
    }
};

// Runs the action on the modal dialog of that name as soon as it is shown.
// A dialog that never shows up fails the test instead of hanging it.
void whenModal(const char* name, std::function<void(QDialog&)> action)
{
    // The timer has no parent and outlives this call, because the function returns before the
    // dialog opens. It fires inside the dialog's own event loop and deletes itself on either way
    // out.
    auto* timer = new QTimer;
    // The lambda copies what it captures and cannot change its copies, so the counter sits behind
    // a shared pointer that lives as long as the connection.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == QLatin1String(name) && dialog->isVisible()) {
            // Stopped before the action runs, since the action may itself run an event loop, and a
            // further tick would then repeat it on the same dialog.
            timer->stop();
            timer->deleteLater();
            action(*dialog);
        } else if (++*waited > 500) {
            // At 10 ms a tick the 501st miss ends the wait, after about five seconds. A modal
            // dialog of another name is rejected below, so that the blocked call returns and the
            // test can go on to its end.
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog " << name;
            if (dialog) dialog->reject();
        }
    });
    timer->start(10);
}

template <typename W>
W* child(QWidget& parent, const char* name)
{
    // EXPECT is used because the ASSERT macros need a function returning void. A missing child is
    // recorded as a failure and null is returned.
    W* w = parent.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A buffer of the given capacity followed by guard bytes.
struct Buffer {
    // Eight bytes longer than the capacity and filled with X. A capacity of 11 gives 19 bytes, of
    // which 11 to 18 are the guards.
    std::vector<char> bytes;
    int capacity;
    // The text must fit the capacity with its terminator. The initialisers read the parameter
    // capacity, not the member of the same name, so the order of the two members does not matter
    // here.
    Buffer(int capacity, const char* text) : bytes(size_t(capacity) + 8, 'X'), capacity(capacity)
    {
        std::strcpy(bytes.data(), text);
    }
    char* data() { return bytes.data(); }
    QString text() const { return QString::fromUtf8(bytes.data()); }
    bool guardsIntact() const
    {
        for (size_t i = size_t(capacity); i < bytes.size(); ++i)
            if (bytes[i] != 'X') return false;
        return true;
    }
};

struct HalloxTest : ::testing::Test {
    Library lib;
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so the tests can call the four
        // pointers without checking them again.
        ASSERT_NE(lib.handle, nullptr) << ::dlerror();
        ASSERT_TRUE(lib.getPassword && lib.displaySplash && lib.removeSplash && lib.displayAbout);
    }
};

}  // namespace

TEST_F(HalloxTest, PresetLoginGetsTheTypedTextsBack)
{
    // The call below is given 20 and 10 as the longest texts, and each buffer has one byte more
    // for the terminator.
    Buffer login(21, "MARIA");
    Buffer password(11, "");
    bool passwordHadFocus = false;
    QString title;
    // Armed before getPassword, which blocks until the dialog closes. Title and focus are copied
    // out here because they can only be read while the dialog is open.
    whenModal("PasswordDlg", [&](QDialog& d) {
        title = d.windowTitle();
        auto* edit = child<QLineEdit>(d, "editPassword");
        passwordHadFocus = d.focusWidget() == edit;
        EXPECT_EQ(child<QLineEdit>(d, "editLogin")->text(), QStringLiteral("MARIA"));
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // Thirteen characters are typed and the limit passed is 10, so "segredo123" comes back.
        QTest::keyClicks(edit, QStringLiteral("segredo123456"));  // longer than 10
        child<QPushButton>(d, "btnOk")->click();
    });
    EXPECT_TRUE(lib.getPassword(nullptr, login.data(), password.data(), 20, 10, nullptr));
    EXPECT_EQ(title, QStringLiteral("Acesso ao Sistema"));
    EXPECT_TRUE(passwordHadFocus);
    EXPECT_EQ(login.text(), QStringLiteral("MARIA"));
    EXPECT_EQ(password.text(), QStringLiteral("segredo123"));
    EXPECT_TRUE(login.guardsIntact());
    EXPECT_TRUE(password.guardsIntact());
}

TEST_F(HalloxTest, TextsOfTheMaximumLengthKeepTheirTerminatorInTheBuffer)
{
    Buffer login(11, "");
    Buffer password(11, "");
    whenModal("PasswordDlg", [&](QDialog& d) {
        QTest::keyClicks(child<QLineEdit>(d, "editLogin"), QStringLiteral("ABCDEFGHIJKL"));
        child<QLineEdit>(d, "editPassword")->insert(QStringLiteral("çççççç"));  // 12 bytes
        // Return in the password field must accept the dialog just as the OK button does.
        QTest::keyClick(child<QLineEdit>(d, "editPassword"), Qt::Key_Return);
    });
    EXPECT_TRUE(lib.getPassword(nullptr, login.data(), password.data(), 10, 10, nullptr));
    EXPECT_EQ(login.text(), QStringLiteral("ABCDEFGHIJ"));
    // Index 10 is the last byte of the capacity and the guards begin at 11, so a terminator
    // written one place too far would show in guardsIntact().
    EXPECT_EQ(login.bytes[10], '\0');
    EXPECT_EQ(password.text(), QStringLiteral("ççççç"));  // cut at a character, never inside one
    EXPECT_TRUE(login.guardsIntact());
    EXPECT_TRUE(password.guardsIntact());
}

TEST_F(HalloxTest, ListOffersUsersOnlyAndAClickFillsTheLogin)
{
    LoginFixture f;
    // Bruno goes in before Ana, yet the list is expected by name. The names shown are the last
    // argument, not the login, and the entries GERENTES and admin_tarvel_master must be left out.
    f.addUser(10, QStringLiteral("BRUNO"), QStringLiteral("x"), 1, "N", 0, "N", "N", QStringLiteral("Bruno Reis"));
    f.addUser(11, QStringLiteral("ANA"), QStringLiteral("x"), 1, "N", 0, "N", "N", QStringLiteral("Ana Lima"));
    f.addUser(12, QStringLiteral("GERENTES"), {}, 0, "N", 0, "N", "N", QStringLiteral("A gerência"));
    f.addUser(13, QStringLiteral("admin_tarvel_master"), {}, 1, "N", 0, "N", "N", QStringLiteral("Modelo"));
    Buffer login(21, "");
    // Filled beforehand, so that a cancelled dialog that still wrote to the buffer would be
    // noticed.
    Buffer password(11, "antes");
    QStringList names;
    QString clickedLogin;
    bool focusMoved = false;
    whenModal("PasswordDlg", [&](QDialog& d) {
        auto* list = child<QListWidget>(d, "lstUsuario");
        for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
        QListWidgetItem* bruno = list->item(1);
        // An item view takes its mouse events on the viewport, and visualItemRect() answers in the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(bruno).center());
        clickedLogin = child<QLineEdit>(d, "editLogin")->text();
        focusMoved = d.focusWidget() == child<QLineEdit>(d, "editPassword");
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_FALSE(lib.getPassword(nullptr, login.data(), password.data(), 20, 10, &f.data));
    EXPECT_EQ(names, QStringList({QStringLiteral("Ana Lima"), QStringLiteral("Bruno Reis"), QStringLiteral("Supervisor")}));
    EXPECT_EQ(clickedLogin, QStringLiteral("BRUNO"));
    EXPECT_TRUE(focusMoved);
    // Cancelled: the buffers stay as they were.
    EXPECT_EQ(login.text(), QString());
    EXPECT_EQ(password.text(), QStringLiteral("antes"));
}

TEST_F(HalloxTest, SplashAndAbout)
{
    // Hidden widgets are listed among the top-level ones too, so a null result means that the
    // splash was destroyed and not merely hidden. The cast at the end gives both returns the same
    // type, which the lambda's deduced return type needs.
    auto splash = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("SplashDlg")) return w;
        return static_cast<QWidget*>(nullptr);
    };
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    lib.removeSplash();  // none shown: nothing happens
    lib.displaySplash(app, "Fiscal", "ZoltuFiscal", "2.5.2.9", "", "");
    QWidget* shown = splash();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->size(), QSize(554, 296));
    EXPECT_EQ(child<QLabel>(*shown, "LabelApp")->text(), QStringLiteral("ZoltuFiscal"));
    EXPECT_TRUE(child<QLabel>(*shown, "ImageFiscal")->isVisibleTo(shown));
    lib.removeSplash();
    EXPECT_EQ(splash(), nullptr);
    // A second removal in a row must do nothing, like the one made before any splash was shown.
    lib.removeSplash();

    // With another program name as the first text the Fiscal picture must stay hidden, while the
    // splash itself still appears.
    lib.displaySplash(app, "Contabil", "Zoltu Contábil", "1", "", "");
    ASSERT_NE(splash(), nullptr);
    EXPECT_FALSE(child<QLabel>(*splash(), "ImageFiscal")->isVisibleTo(splash()));
    lib.removeSplash();

    QString version, caption;
    whenModal("DlgSobre", [&](QDialog& d) {
        caption = d.windowTitle();
        auto* label = child<QLabel>(d, "LabelVersion");
        version = label->text();
        // The click on the version label is what closes the box. Without it displayAbout would not
        // return.
        QTest::mouseClick(label, Qt::LeftButton);
    });
    lib.displayAbout(app, "Fiscal", "9.9.9.9", "", "");
    EXPECT_EQ(caption, QStringLiteral("Sobre o Sistema"));
    EXPECT_EQ(version, QStringLiteral("Versão: 2.5.2.9"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The whole login: the program's loop over the installed library.
TEST(HalloxLogin, UserLogsInThroughTheRealDialog)
{
    LoginFixture f;
    // The login loop loads the library from the Dll folder under the fixture's root, so the built
    // one is copied there first.
    ASSERT_TRUE(QFile::copy(QStringLiteral(HALLOX_LIBRARY), f.root + QStringLiteral("/Dll/libHallox.so")));
    f.addUser(10, QStringLiteral("MARIA"), QStringLiteral("certa"), 1, "S", 3);
    // The last login is offered in the dialog, which is why the steps below type only the
    // password.
    f.control.lastLogin = QStringLiteral("MARIA");
    ScriptedMessages messages;
    ScopedMessagePresenter scoped(messages);

    whenModal("PasswordDlg", [&](QDialog& d) {
        QTest::keyClicks(child<QLineEdit>(d, "editPassword"), QStringLiteral("errada"));
        child<QPushButton>(d, "btnOk")->click();
        // Armed after the click has closed the first dialog, because the second one has the same
        // name and could not be told from it.
        whenModal("PasswordDlg", [&](QDialog& again) {
            auto* edit = child<QLineEdit>(again, "editPassword");
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("certa"));
            child<QPushButton>(again, "btnOk")->click();
        });
    });
    HalloxLoginPresenter presenter(f.data, nullptr);
    EXPECT_TRUE(LoginLoop(f.data, presenter));
    // One wrong password gives one message with two attempts left, and the right one adds none.
    // The size is asserted before the message is indexed.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Senha inválida falta(m) [2] tentativa(s) !"));
    EXPECT_EQ(f.control.user, 10);
    EXPECT_EQ(f.control.currentLogin, QStringLiteral("MARIA"));
    EXPECT_FALSE(HalloxLoader::instance().isLoaded());
}

// A required change at the login, then the user's own change from the menu.
TEST(HalloxLogin, PasswordChangesThroughTheDialogs)
{
    LoginFixture f;
    ASSERT_TRUE(QFile::copy(QStringLiteral(HALLOX_LIBRARY), f.root + QStringLiteral("/Dll/libHallox.so")));
    f.addUser(10, QStringLiteral("NOVO"), QStringLiteral("inicial"), 1, "N", 0, "S", "S");
    f.control.lastLogin = QStringLiteral("NOVO");
    ScriptedMessages messages;
    ScopedMessagePresenter scoped(messages);

    // Starts as true, so that the check below fails if the change dialog is not reached.
    bool askedCurrent = true;
    whenModal("PasswordDlg", [&](QDialog& d) {
        QTest::keyClicks(child<QLineEdit>(d, "editPassword"), QStringLiteral("inicial"));
        child<QPushButton>(d, "btnOk")->click();
        whenModal("dlgMudaSenha", [&](QDialog& change) {
            // findChild is called directly because the field is expected to be absent, and child()
            // would record that as a failure.
            askedCurrent = change.findChild<QLineEdit*>(QStringLiteral("editSenhaAtual")) != nullptr;
            QTest::keyClicks(child<QLineEdit>(change, "editNovaSenha"), QStringLiteral("segunda"));
            QTest::keyClicks(child<QLineEdit>(change, "editConfirmacao"), QStringLiteral("segunda"));
            child<QPushButton>(change, "btnOk")->click();
        });
    });
    HalloxLoginPresenter presenter(f.data, nullptr);
    ASSERT_TRUE(LoginLoop(f.data, presenter));
    EXPECT_FALSE(askedCurrent);  // just typed at the login
    EXPECT_TRUE(messages.shown().empty());
    // The change made at the login must also clear the flag in the table, or the user would be
    // asked again at the next one.
    EXPECT_EQ(f.column(10, "US_FORCEPASS"), QStringLiteral("N"));

    whenModal("dlgMudaSenha", [&](QDialog& change) {
        QTest::keyClicks(child<QLineEdit>(change, "editSenhaAtual"), QStringLiteral("errada"));
        QTest::keyClicks(child<QLineEdit>(change, "editNovaSenha"), QStringLiteral("terceira"));
        QTest::keyClicks(child<QLineEdit>(change, "editConfirmacao"), QStringLiteral("terceira"));
        child<QPushButton>(change, "btnOk")->click();
        // The refusal opens the dialog anew. All three texts are typed without clearing, so the
        // fields must come up empty: a leftover would give "erradasegunda" as the current
        // password.
        whenModal("dlgMudaSenha", [&](QDialog& again) {
            QTest::keyClicks(child<QLineEdit>(again, "editSenhaAtual"), QStringLiteral("segunda"));
            QTest::keyClicks(child<QLineEdit>(again, "editNovaSenha"), QStringLiteral("terceira"));
            QTest::keyClicks(child<QLineEdit>(again, "editConfirmacao"), QStringLiteral("terceira"));
            child<QPushButton>(again, "btnOk")->click();
        });
    });
    EXPECT_TRUE(ChangePasswordOfLoggedUser(f.data, nullptr));
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Senha atual inválida !"));
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("Senha alterada com sucesso !"));
    // The new password is tried through the login's own check, which proves that it was stored and
    // not only reported as changed.
    EXPECT_EQ(CheckPassword(f.data, QStringLiteral("NOVO"), QStringLiteral("terceira")).status, LoginStatus::Accepted);
}
