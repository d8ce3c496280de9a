/*
 * Runs the program from settings to exit. KelvaneStartup::setUp() goes step by step, each step
 * relying on the one before, and a fatal step leaves through fail(), which undoes what was built.
 * Showing the main window queues its first activation, so the login runs from the event loop and
 * not inside setUp(). The single HalloxLoader is shared by start-up and window: loaded before the
 * splash, freed after the login. shutDown() releases the window before the objects it refers to.
 */
#include "startup/sys_startup.h"

#include "dialogs/form_dialog.h"
#include "dialogs/message_boxes.h"
#include "fiscal_version.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <dlfcn.h>

namespace fiscal::core {

namespace {

// These three types carry their text as a QString, which is taken directly; other exceptions are
// read from what() as UTF-8.
QString errorText(const std::exception& e)
{
    if (auto* d = dynamic_cast<const db::Error*>(&e)) return d->message();
    if (auto* s = dynamic_cast<const StartupError*>(&e)) return s->message();
    if (auto* s = dynamic_cast<const SettingsAccessError*>(&e)) return s->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

// ---- Hallox ----------------------------------------------------------------

HalloxLoader& HalloxLoader::instance()
{
    // Created at the first call and kept until the process ends. It has no destructor of its own,
    // so the library is freed only through UnloadHallox().
    static HalloxLoader loader;
    return loader;
}

QString HalloxLoader::libraryPath(const QString& root)
{
    QString folder = root;
    // "/opt/app" and "/opt/app/" both lead to "/opt/app/Dll/libHallox.so".
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder + QStringLiteral("Dll/libHallox.so");
}

void HalloxLoader::LoadHallox(const QString& root)
{
    // A later call with another root keeps the library already loaded.
    if (handle_) return;
    const QString path = libraryPath(root);
    // RTLD_NOW makes an unresolved function fail here instead of at some later call; RTLD_LOCAL
    // keeps the library's symbols from serving other libraries, so they are reached through dlsym.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw StartupError(QStringLiteral("Não foi possível abrir a biblioteca [%1] ").arg(path));
    // Stored after the check, so a failed load leaves isLoaded() false and may be tried again.
    handle_ = handle;
    GetPasswordDlg = reinterpret_cast<HalloxGetPasswordDlgFn>(::dlsym(handle_, "GetPasswordDlg"));
    DisplaySplash = reinterpret_cast<HalloxDisplaySplashFn>(::dlsym(handle_, "DisplaySplash"));
    RemoveSplash = reinterpret_cast<HalloxRemoveSplashFn>(::dlsym(handle_, "RemoveSplash"));
    DisplayAbout = reinterpret_cast<HalloxDisplayAboutFn>(::dlsym(handle_, "DisplayAbout"));
}

void HalloxLoader::UnloadHallox()
{
    if (!handle_) return;
    // The pointers lead into the library's code and would dangle after dlclose. Pointers got from
    // resolve() become invalid too, and their holders must drop them.
    GetPasswordDlg = nullptr;
    DisplaySplash = nullptr;
    RemoveSplash = nullptr;
    DisplayAbout = nullptr;
    ::dlclose(handle_);
    handle_ = nullptr;
}

void* HalloxLoader::resolve(const char* name) const
{
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

void HalloxLoader::displaySplash(QApplication* application, const QString& moduleName, const QString& productLabel,
                                 const QString& version)
{
    if (!DisplaySplash) return;
    // The UTF-8 buffers are temporaries that last until the call returns; the library must copy
    // any text it keeps longer.
    DisplaySplash(application, moduleName.toUtf8().constData(), productLabel.toUtf8().constData(),
                  version.toUtf8().constData(), "", "");
}

void HalloxLoader::removeSplash()
{
    if (RemoveSplash) RemoveSplash();
}

// ---- Version check -----------------------------------------------------------

TfrmSobreVersion::TfrmSobreVersion(const QString& databaseVersion, const QString& programVersion, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSobreVersion"));
    setWindowTitle(QStringLiteral("Informação sobre a versão atual"));
    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to its content's size, so long version texts widen it and the user can't
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    heading_ = new QLabel(QStringLiteral("ATENÇÃO !!! Versão do Programa está diferente da versão do Banco de Dados."));
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    databaseRow_ = new QLabel(QStringLiteral("Versão Banco de Dados: ") + databaseVersion);
    programRow_ = new QLabel(QStringLiteral("Versão Programa: ") + programVersion);
    ok_ = new QPushButton(QStringLiteral("&Ok"));
    ok_->setDefault(true);
    // Only this button accepts. Esc or the window's close button rejects, which confirmEnd()
    // returns as false and the start goes on.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(heading_);
    layout->addWidget(databaseRow_);
    layout->addWidget(programRow_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addStretch();
    layout->addLayout(buttons);
}

bool WidgetVersionDialogPresenter::confirmEnd(const QString& databaseVersion, const QString& programVersion)
{
    TfrmSobreVersion dialog(databaseVersion, programVersion);
    return dialog.exec() == QDialog::Accepted;
}

VersionCheck CheckDatabaseVersion(db::Connection& database, const QString& programVersion,
                                  VersionDialogPresenter& presenter)
{
    const std::vector<db::Row> rows = database.selectAll(QStringLiteral("SELECT * FROM KVNVERSIONDB"));
    // A database that records no version does not hold up the start.
    if (rows.empty()) return VersionCheck::Same;
    const QString stored = rows.front().value(QStringLiteral("VERSAO")).toString();
    // No ordering is worked out: "2.1" and "2.1.0" differ, and a newer database is treated like an
    // older one.
    if (stored == programVersion) return VersionCheck::Same;
    return presenter.confirmEnd(stored, programVersion) ? VersionCheck::EndProgram : VersionCheck::Closed;
}

// ---- Main window -------------------------------------------------------------

KelvaneMainWindow::KelvaneMainWindow(TsysControl& control, TsysDataModules& dataModules, QWidget* parent)
    : QMainWindow(parent), control_(control), dataModules_(dataModules)
{
    setObjectName(QStringLiteral("fmFiscal"));
    setWindowTitle(control.productLabel);
    setCentralWidget(new QWidget(this));
    resize(1024, 700);
    // winId() creates the native window if needed. The test for 0 keeps a handle that was recorded
    // earlier.
    if (control_.mainWindowHandle == 0) control_.mainWindowHandle = static_cast<quintptr>(winId());
}

bool KelvaneMainWindow::event(QEvent* event)
{
    // The activation by a window manager, or the showing itself where no
    // window manager activates anything (a bare X server, a kiosk): the
    // login must not wait for an activation that never comes.
    if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) && !activated_)
        QTimer::singleShot(0, this, [this] { firstActivation(); });
    return QMainWindow::event(event);
}

void KelvaneMainWindow::firstActivation()
{
    if (activated_) return;
    // Set before the login, because its dialogs run their own event loop and the window may be
    // activated again meanwhile, which would start a second login.
    activated_ = true;
    HalloxLoader& hallox = HalloxLoader::instance();
    hallox.removeSplash();
    try {
        if (login_) {
            loggedIn_ = login_(*this);
            if (!loggedIn_) closeWithoutAsking();
        }
    } catch (const std::exception& e) {
        // An error counts as not logged in. It is caught here because this runs from a timer, and
        // exceptions must not pass through Qt's event loop.
        loggedIn_ = false;
        ShowInfoMessage(errorText(e));
        closeWithoutAsking();
    }
    // Comes after the login step, which may still need the library's password dialog, and is
    // reached on success and failure alike.
    hallox.UnloadHallox();
}

void KelvaneMainWindow::closeWithoutAsking()
{
    closeWithoutAsking_ = true;
    // Queued, so the window closes once the current handler has returned; closeEvent() then finds
    // the flag set above.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void KelvaneMainWindow::closeEvent(QCloseEvent* event)
{
    if (closeWithoutAsking_) {
        event->accept();
        return;
    }
    if (!ConfirmYesNo(QStringLiteral("Deseja Sair do Programa?"))) {
        event->ignore();
        return;
    }
    // Reached after a "Yes" alone, so a close without the question skips the reminder as well.
    if (backupReminder_ && control_.backupReminder) backupReminder_(control_);
    event->accept();
}

// ---- Program body --------------------------------------------------------------

KelvaneStartup::KelvaneStartup(StartupOptions options) : options_(std::move(options))
{
    if (options_.programVersion.isEmpty()) options_.programVersion = QString::fromUtf8(fiscal::kVersion);
    // A presenter passed in is not owned and must outlive this object; the default one is owned by
    // ownVersionDialog_.
    if (!options_.versionDialog) {
        ownVersionDialog_ = std::make_unique<WidgetVersionDialogPresenter>();
        options_.versionDialog = ownVersionDialog_.get();
    }
}

KelvaneStartup::~KelvaneStartup()
{
    // Harmless after run(): the pointers are empty by then and the library is unloaded.
    shutDown();
}

// Returns false so that setUp() can leave with "return fail(code)". It may be called at any stage,
// since the Hallox calls and the resets do nothing for what was not yet created.
bool KelvaneStartup::fail(int code)
{
    exitCode_ = code;
    HalloxLoader& hallox = HalloxLoader::instance();
    hallox.removeSplash();
    hallox.UnloadHallox();
    dataModules_.reset();
    // Must precede the reset, because destroying the settings object writes the settings back and
    // a failed start should leave them alone.
    if (control_) control_->discardWriteBack();
    control_.reset();
    return false;
}

bool KelvaneStartup::setUp()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application) application->setProperty("helpFile", QStringLiteral("KelvaneHelp.chm"));

    control_ = std::make_unique<TsysControl>(options_.workingDirectory, options_.executableFolder);
    // Also the alias name that OpenConnections() looks up, so it must be set before the
    // connections are opened.
    control_->systemName = QStringLiteral("Fiscal");
    try {
        control_->LoadSettings();
    } catch (const SettingsAccessError&) {
        return fail(1);  // its message was shown
    }
    control_->productLabel = QStringLiteral("ZoltuFiscal");
    control_->version = options_.programVersion;

    HalloxLoader& hallox = HalloxLoader::instance();
    try {
        // Needs the root folder, hence after the settings are loaded.
        hallox.LoadHallox(control_->rootFolder());
    } catch (const StartupError& e) {
        ShowErrorMessage(e.message());
        return fail(1);
    }

    TsysDataModules::OpenResult opened = TsysDataModules::OpenResult::Failed;
    try {
        hallox.displaySplash(application, control_->systemName, control_->productLabel, control_->version);
        control_->LoadSettings();
        dataModules_ = std::make_unique<TsysDataModules>(*control_);
        opened = dataModules_->OpenConnections();
    } catch (const SettingsAccessError&) {
        return fail(1);
    } catch (const std::exception& e) {
        // The splash goes first so that it does not cover the message.
        hallox.removeSplash();
        ShowErrorMessage(errorText(e));
        return fail(1);
    }
    // Exit code 0 marks an end by the user's choice, here and after the version dialog; 1 marks a
    // failure.
    if (opened == TsysDataModules::OpenResult::NoClientCode) return fail(0);
    if (opened != TsysDataModules::OpenResult::Connected) return fail(1);

    try {
        if (CheckDatabaseVersion(dataModules_->database(), control_->version, *options_.versionDialog) ==
            VersionCheck::EndProgram)
            return fail(0);
    } catch (const std::exception& e) {
        hallox.removeSplash();
        ShowErrorMessage(errorText(e));
        return fail(1);
    }

    // What the shared dialogs need of the settings, the client code included.
    DialogContext dialogs;
    // Filled after OpenConnections(), which is where the client code is set in hosted mode.
    dialogs.hosted = control_->hostedMode;
    dialogs.magneticFolder = control_->magneticFolder;
    dialogs.clientCode = control_->clientCode;
    dialogs.generatedFilesFolder = control_->magneticFolder;
    setDialogContext(dialogs);

    mainWindow_ = options_.mainWindow ? options_.mainWindow(*control_, *dataModules_)
                                      : std::make_unique<KelvaneMainWindow>(*control_, *dataModules_);
    // Must come before show(), which leads to the first activation that runs this step.
    if (options_.login) mainWindow_->setLoginStep(options_.login);
    mainWindow_->show();
    return true;
}

int KelvaneStartup::run()
{
    if (!setUp()) return exitCode_;
    // The loop's own return value is dropped; the exit code is the one fail() sets, otherwise 0.
    QApplication::exec();
    shutDown();
    return exitCode_;
}

void KelvaneStartup::shutDown()
{
    // The window holds references to the settings and the data modules, so it has to go before
    // them.
    mainWindow_.reset();
    // Has an effect when the window closed before its first activation; otherwise the library is
    // already free.
    HalloxLoader::instance().UnloadHallox();
    control_.reset();  // writes the settings back
    dataModules_.reset();
}

}  // namespace fiscal::core
