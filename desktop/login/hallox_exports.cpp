// The four exports of libHallox.so. They run on the caller's thread with
// the caller's QApplication; nothing thrown inside leaves the library.
#include "dialogs/message_boxes.h"
#include "fiscal_version.h"
#include "password_dlg.h"
#include "splash_dlg.h"
#include "settings/sys_data_modules.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <cstring>
#include <exception>

using fiscal::core::TsysDataModules;
using namespace fiscal::login;

namespace {

// Holds the one splash on show. A QPointer turns null when its widget is destroyed, so deleting
// through it cannot hit a widget that is already gone.
QPointer<TSplashDlg> splash;

// A null pointer gives a null QString, so a caller may pass null for a name or label.
QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The pointer form of dynamic_cast gives null for another type instead of throwing, so exceptions
// that are no database error fall through to what().
QString errorText(const std::exception& e)
{
    if (auto* d = dynamic_cast<const fiscal::db::Error*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

// The text as zero-terminated UTF-8 in at most maxBytes bytes plus the
// terminator, cut at a character boundary.
void copyOut(const QString& value, char* buffer, unsigned short maxBytes)
{
    const QByteArray bytes = value.toUtf8();
    // The buffer needs maxBytes + 1 bytes. With "João" (5 bytes, ã taking two) and maxBytes 3,
    // byte 3 is the second half of ã, so n drops to 2 and "Jo" is copied. A text that fits skips
    // the loop.
    qsizetype n = std::min<qsizetype>(bytes.size(), maxBytes);
    while (n > 0 && n < bytes.size() && (uchar(bytes[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, bytes.constData(), size_t(n));
    buffer[n] = '\0';
}

// strnlen stops at maxBytes, so a field filled to its last byte without a terminator is not read
// past its end.
QString copyIn(const char* buffer, unsigned short maxBytes)
{
    if (!buffer) return {};
    return QString::fromUtf8(buffer, qsizetype(strnlen(buffer, maxBytes)));
}

// A bare QCoreApplication also counts as none: the cast gives null for it, and widgets need a full
// QApplication.
bool haveApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

extern "C" {

// login and password are both input and output: their contents prefill the form and are
// overwritten after it is accepted. Cancelling returns false and leaves both buffers as they came.
__attribute__((visibility("default"))) bool GetPasswordDlg(QWidget* mainWindow, char* login, char* password,
                                                           unsigned short maxLogin, unsigned short maxPassword,
                                                           TsysDataModules* dataModule) noexcept
{
    if (!login || !password || !haveApplication()) return false;
    try {
        // Without the caller's data module there is no user list; a login
        // can still be typed.
        std::vector<TUsuario> users;
        // A database error here leaves through the handler below: the user sees its message, the
        // form is not opened and the result is false.
        if (dataModule) users = readLoginUsers(*dataModule);

        TPasswordDlg dialog(mainWindow);
        dialog.setUsers(std::move(users));
        dialog.editLogin()->setMaxLength(maxLogin);
        dialog.editLogin()->setText(copyIn(login, maxLogin));
        dialog.editPassword()->setMaxLength(maxPassword);
        dialog.editPassword()->setText(copyIn(password, maxPassword));
        // The dialog has not been shown yet, so it must get its size before the centring reads
        // width and height. With a main window at left 100, 800 wide, and a dialog 300 wide, left
        // becomes 100 + 400 - 150 = 350.
        dialog.adjustSize();
        if (mainWindow) {
            const QRect main = mainWindow->geometry();
            dialog.move(main.left() + main.width() / 2 - dialog.width() / 2,
                        main.top() + main.height() / 2 - dialog.height() / 2);
        } else {
            centreOnScreen(dialog);
        }
        if (dialog.exec() != QDialog::Accepted) return false;
        copyOut(dialog.editLogin()->text(), login, maxLogin);
        copyOut(dialog.editPassword()->text(), password, maxPassword);
        dialog.editPassword()->clear();
        return true;
    } catch (const std::exception& e) {
        // The message box can throw as well, and an exception leaving a noexcept function ends the
        // process.
        try {
            fiscal::core::ShowErrorMessage(errorText(e));
        } catch (...) {
        }
        return false;
    } catch (...) {
        return false;
    }
}

__attribute__((visibility("default"))) void DisplaySplash(QApplication* application, const char* moduleName,
                                                          const char* productLabel, const char* version,
                                                          const char*, const char*) noexcept
{
    Q_UNUSED(application);
    Q_UNUSED(version);
    if (!haveApplication()) return;
    try {
        // A second call replaces the splash. The pointer is null after the delete, so it stays
        // null if building the new one throws.
        delete splash.data();
        splash = new TSplashDlg(text(moduleName), text(productLabel));
        splash->show();
        // Paints at once, without waiting for an event loop that may not be running during
        // start-up.
        splash->repaint();
    } catch (...) {
    }
}

// May be called with no splash on show, or twice, because deleting null does nothing.
__attribute__((visibility("default"))) void RemoveSplash() noexcept
{
    // Freed at once: the library may be unloaded before the event loop runs again.
    delete splash.data();
    splash = nullptr;
}

__attribute__((visibility("default"))) void DisplayAbout(QApplication* application, const char* moduleName,
                                                         const char* version, const char*, const char*) noexcept
{
    Q_UNUSED(application);
    Q_UNUSED(version);
    if (!haveApplication()) return;
    try {
        // Lives on the stack without a parent and is destroyed on leaving the block, after exec()
        // returns or when the version is refused.
        TDlgSobre about(text(moduleName));
        // The build's version, the one the program and the schema share.
        if (!about.setVersionOf(QString::fromUtf8(fiscal::kVersion))) {
            fiscal::core::ShowErrorMessage(QStringLiteral("Can't get file version information for ") +
                                           QCoreApplication::applicationFilePath());
            return;
        }
        about.exec();
    } catch (...) {
    }
}

}
