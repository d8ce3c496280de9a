#pragma once
// How the desktop program comes up and goes down: settings, the login
// library Hallox with its splash, the connections, the check of the schema
// version, the main window, and the exit question. A fatal error stops the
// set-up at once: no window is created and nothing is usable.

#include <QDialog>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QApplication;
class QLabel;
class QPushButton;
class QWidget;

namespace fiscal::db {
class Connection;
}

namespace fiscal::core {

class TsysControl;
class TsysDataModules;

// The exports of libHallox.so (C linkage). Texts are zero-terminated UTF-8;
// the login and password buffers belong to the caller and hold at most the
// given lengths plus the terminator.
extern "C" {
typedef bool (*HalloxGetPasswordDlgFn)(QWidget* mainWindow, char* login, char* password,
                                       unsigned short maxLogin, unsigned short maxPassword,
                                       TsysDataModules* dataModule);
typedef void (*HalloxDisplaySplashFn)(QApplication* application, const char* moduleName, const char* productLabel,
                                      const char* version, const char* unused1, const char* unused2);
typedef void (*HalloxRemoveSplashFn)();
typedef void (*HalloxDisplayAboutFn)(QApplication* application, const char* moduleName, const char* version,
                                     const char* unused1, const char* unused2);
}

class StartupError : public std::runtime_error {
public:
    explicit StartupError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The process's one loaded copy of Hallox.
class HalloxLoader {
public:
    static HalloxLoader& instance();

    // <root>/Dll/libHallox.so
    static QString libraryPath(const QString& root);
    // Loads the library unless it is loaded, and resolves the four exports
    // (an export the library lacks stays empty). Throws StartupError
    // "Não foi possível abrir a biblioteca [<path>] ".
    void LoadHallox(const QString& root);
    // Frees the library and clears the exports; nothing when not loaded.
    void UnloadHallox();
    bool isLoaded() const { return handle_ != nullptr; }
    // Any other export of the loaded library (null when none).
    void* resolve(const char* name) const;

    // Calls that do nothing while the export is missing.
    void displaySplash(QApplication* application, const QString& moduleName, const QString& productLabel,
                       const QString& version);
    void removeSplash();

    HalloxGetPasswordDlgFn GetPasswordDlg = nullptr;
    HalloxDisplaySplashFn DisplaySplash = nullptr;
    HalloxRemoveSplashFn RemoveSplash = nullptr;
    HalloxDisplayAboutFn DisplayAbout = nullptr;

private:
    void* handle_ = nullptr;
};

// The dialog of a program at another version than its database.
class TfrmSobreVersion : public QDialog {
public:
    TfrmSobreVersion(const QString& databaseVersion, const QString& programVersion, QWidget* parent = nullptr);
    QLabel* heading() const { return heading_; }
    QLabel* databaseRow() const { return databaseRow_; }
    QLabel* programRow() const { return programRow_; }
    QPushButton* okButton() const { return ok_; }

private:
    QLabel* heading_;
    QLabel* databaseRow_;
    QLabel* programRow_;
    QPushButton* ok_;
};

// Shows the version dialog; true when "&Ok" was pressed (the program ends),
// false when it was closed otherwise.
class VersionDialogPresenter {
public:
    virtual ~VersionDialogPresenter() = default;
    virtual bool confirmEnd(const QString& databaseVersion, const QString& programVersion) = 0;
};

class WidgetVersionDialogPresenter : public VersionDialogPresenter {
public:
    bool confirmEnd(const QString& databaseVersion, const QString& programVersion) override;
};

enum class VersionCheck {
    Same,          // equal versions, or no version recorded
    Closed,        // different, the dialog was closed: the start goes on
    EndProgram,    // different, "&Ok" pressed
};

// Compares the program's version with the first row of KVNVERSIONDB as
// plain, case-sensitive text.
VersionCheck CheckDatabaseVersion(db::Connection& database, const QString& programVersion,
                                  VersionDialogPresenter& presenter);

// The main window until its content lands: the first activation hands the
// user over to the login, and closing asks before the program ends.
class KelvaneMainWindow : public QMainWindow {
public:
    // The login and company choice: true when a user is logged in. False
    // (or an error) closes the program without the exit question, so that
    // nothing is usable with nobody logged in. A company choice given up
    // after the login asks the exit question itself.
    using LoginStep = std::function<bool(KelvaneMainWindow&)>;

    KelvaneMainWindow(TsysControl& control, TsysDataModules& dataModules, QWidget* parent = nullptr);

    void setLoginStep(LoginStep step) { login_ = std::move(step); }
    // The backup reminder shown after "Yes" to the exit question.
    void setBackupReminder(std::function<void(TsysControl&)> reminder) { backupReminder_ = std::move(reminder); }

    TsysControl& control() const { return control_; }
    TsysDataModules& dataModules() const { return dataModules_; }
    bool loggedIn() const { return loggedIn_; }
    bool firstActivationDone() const { return activated_; }

    // Runs once, at the first activation or showing, whichever comes
    // first: removes the splash, runs the login step, frees Hallox.
    void firstActivation();
    // Closes without the exit question.
    void closeWithoutAsking();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TsysControl& control_;
    TsysDataModules& dataModules_;
    LoginStep login_;
    std::function<void(TsysControl&)> backupReminder_;
    bool activated_ = false;
    bool loggedIn_ = false;
    bool closeWithoutAsking_ = false;
};

struct StartupOptions {
    QString workingDirectory;  // empty: the current folder
    QString executableFolder;  // empty: the running executable's folder
    QString programVersion;    // empty: the build's version
    VersionDialogPresenter* versionDialog = nullptr;  // empty: the real dialog
    // Replaces the window's own login step when set.
    KelvaneMainWindow::LoginStep login;
    // The program's main window; empty: the bare window.
    std::function<std::unique_ptr<KelvaneMainWindow>(TsysControl&, TsysDataModules&)> mainWindow;
};

// The program body.
class KelvaneStartup {
public:
    explicit KelvaneStartup(StartupOptions options = {});
    ~KelvaneStartup();

    // Everything up to the message loop. False when the run must end now
    // (the reason was shown); exitCode() tells how.
    bool setUp();
    // setUp, then the message loop until the main window closes, then the
    // write-back of the settings.
    int run();
    int exitCode() const { return exitCode_; }

    TsysControl* control() const { return control_.get(); }
    TsysDataModules* dataModules() const { return dataModules_.get(); }
    KelvaneMainWindow* mainWindow() const { return mainWindow_.get(); }
    // Frees the window and then the settings object, which writes them back.
    void shutDown();

private:
    bool fail(int code);

    StartupOptions options_;
    std::unique_ptr<WidgetVersionDialogPresenter> ownVersionDialog_;
    std::unique_ptr<TsysControl> control_;
    std::unique_ptr<TsysDataModules> dataModules_;
    std::unique_ptr<KelvaneMainWindow> mainWindow_;
    int exitCode_ = 0;
};

}  // namespace fiscal::core
