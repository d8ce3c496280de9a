#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "startup/sys_startup.h"

#include "dialogs/form_dialog.h"
#include "dialogs/message_boxes.h"
#include "ini/ini_file.h"
#include "installation.h"
#include "ssl/secret_box.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <csignal>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// Gives an empty array for a missing file as well as for an empty one, so comparing two files this
// way needs a check that one of them has content.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Append leaves the sections already in the file untouched; the cases use it to add a client alias
// behind the installed ones.
void appendFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(bytes);
}

// An installation as the install tool lays it out, with a database at the
// current schema version and the stand-in login library in Dll/.
struct Installation {
    QString root = test::tempDir() + QStringLiteral("/inst");
    QString log = test::tempDir() + QStringLiteral("/hallox.log");

    explicit Installation(bool withHallox = true)
    {
        const QString error = schema::createLayout(root, qEnvironmentVariable("FIREBIRD"));
        // An empty string means that the layout was made. gtest's ASSERT macros return from the
        // function and cannot be used in a constructor, hence EXPECT here and below.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        const db::Coordinates db = test::schemaDatabase();
        // QFile::copy refuses to overwrite, so a tree left over from an earlier pass would fail
        // here; the loops remove the root at the end of a pass for that reason.
        EXPECT_TRUE(QFile::copy(db.database, schema::installationDatabase(root)));
        if (withHallox) EXPECT_TRUE(QFile::copy(QStringLiteral(HALLOX_STUB), root + QStringLiteral("/Dll/libHallox.so")));
        // Set in this process because the library is loaded into it and reads the variable at each
        // call it logs.
        qputenv("HALLOX_STUB_LOG", log.toUtf8());
    }
    // The loader outlives the test. Without this the next installation could go on with the
    // library loaded from a folder already removed.
    ~Installation() { HalloxLoader::instance().UnloadHallox(); }
    QString work() const { return root + QStringLiteral("/Fiscal"); }
    QString settings() const { return root + QStringLiteral("/ZoltuFiscal/Fiscal.ini"); }
    // Sets "key=value" lines in the section Fiscal.
    void addSettings(const QByteArray& lines)
    {
        // Goes through IniFile so that keys already present are changed in place instead of being
        // written twice. The value is everything after the first "=", so an encrypted text ending
        // in "=" signs arrives whole. A missing final line break does not matter.
        IniFile ini(settings());
        for (const QString& line : QString::fromUtf8(lines).split(u'\n', Qt::SkipEmptyParts))
            ini.writeString(QStringLiteral("Fiscal"), line.section(u'=', 0, 0), line.section(u'=', 1));
        ASSERT_TRUE(ini.save());
    }
    // One entry for each logged call in the order made; without a log file the list is empty,
    // which means that the library was never called.
    QStringList calls() const
    {
        return QString::fromUtf8(readFile(log)).split(u'\n', Qt::SkipEmptyParts);
    }
    // Uses a connection of its own and closes it before the start-up under test opens the same
    // file.
    void execute(const QString& sql)
    {
        db::Connection c;
        c.open(db::Coordinates{schema::installationDatabase(root)});
        c.execute(sql);
        c.close();
    }
};

// Stands in for the version question: it notes the two versions it was given and answers with
// pressOk. True confirms that the program ends.
class ScriptedVersionDialog : public VersionDialogPresenter {
public:
    bool pressOk = true;
    std::vector<std::pair<QString, QString>> shown;
    bool confirmEnd(const QString& databaseVersion, const QString& programVersion) override
    {
        shown.emplace_back(databaseVersion, programVersion);
        return pressOk;
    }
};

// The options keep a pointer to the dialog, so the dialog must be declared before the
// KelvaneStartup that uses it. No login function is set, and the executable's folder is the
// working folder.
StartupOptions optionsFor(const Installation& inst, ScriptedVersionDialog& dialog)
{
    StartupOptions options;
    options.workingDirectory = inst.work();
    options.executableFolder = inst.work();
    options.versionDialog = &dialog;
    return options;
}

// A start-up that must stop before connecting: it fails with exit code 1,
// leaves neither a main window nor data modules and writes nothing to the
// settings file; what it showed stays in `messages` and `dialog`.
void runStoppingBeforeConnecting(const Installation& inst, ScriptedMessages& messages, ScriptedVersionDialog& dialog)
{
    ScopedMessagePresenter scope(messages);
    // The bytes are taken before the start and compared after the inner block, when the
    // destructors have run; a write-back at destruction would show up as a difference.
    const QByteArray before = readFile(inst.settings());
    {
        KelvaneStartup startup(optionsFor(inst, dialog));
        EXPECT_FALSE(startup.setUp());
        // Code 1 marks a failed start, in contrast to the 0 of a run that the user ended.
        EXPECT_EQ(startup.exitCode(), 1);
        EXPECT_EQ(startup.mainWindow(), nullptr);
        EXPECT_EQ(startup.dataModules(), nullptr);
    }
    EXPECT_EQ(readFile(inst.settings()), before);
}

}  // namespace

TEST(Startup, StartsOnTheCurrentVersionWithAnIdenticalWorkingCopy)
{
    Installation inst;
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    ScriptedVersionDialog dialog;
    // Declared last and so destroyed first, while the message presenter and the dialog it refers
    // to still exist.
    KelvaneStartup startup(optionsFor(inst, dialog));
    ASSERT_TRUE(startup.setUp());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(dialog.shown.empty());
    ASSERT_NE(startup.mainWindow(), nullptr);
    EXPECT_TRUE(startup.mainWindow()->isVisible());
    // The first window fills the screen.
    EXPECT_TRUE(startup.mainWindow()->isMaximized());
    EXPECT_EQ(startup.mainWindow()->windowTitle(), QStringLiteral("ZoltuFiscal"));
    EXPECT_EQ(startup.control()->version, QStringLiteral("2.5.2.9"));
    EXPECT_TRUE(startup.dataModules()->database().isOpen());
    EXPECT_EQ(readFile(inst.work() + QStringLiteral("/Fiscal.ini")), readFile(inst.settings()));
    // Guards the line above: two missing files would compare as equal.
    EXPECT_FALSE(readFile(inst.settings()).isEmpty());
    // At this point the splash has been shown and nothing else called; neither its removal nor the
    // login belongs to setUp.
    EXPECT_EQ(inst.calls(), QStringList{QStringLiteral("DisplaySplash Fiscal ZoltuFiscal 2.5.2.9")});
    EXPECT_TRUE(HalloxLoader::instance().isLoaded());

    // The first activation removes the splash and frees the library.
    startup.mainWindow()->firstActivation();
    EXPECT_EQ(inst.calls().last(), QStringLiteral("RemoveSplash"));
    EXPECT_FALSE(HalloxLoader::instance().isLoaded());
    // The function pointers are cleared on unloading, so code can test them for null instead of
    // calling into a library that is gone.
    EXPECT_EQ(HalloxLoader::instance().RemoveSplash, nullptr);
}

// An empty settings file reads as all defaults: the start says so once,
// naming the file, and goes on.
TEST(Startup, AnEmptySettingsFileIsToldOnceAndTheDefaultsServe)
{
    Installation inst;
    {
        // Opening with Truncate leaves a file of zero bytes, and the block closes it before the
        // start reads it.
        QFile empty(inst.settings());
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    ScriptedVersionDialog dialog;
    KelvaneStartup startup(optionsFor(inst, dialog));
    // The result is left aside: the case is about the warning alone, and other messages are
    // allowed, which is why the loop counts matching texts only.
    startup.setUp();
    int told = 0;
    for (const auto& m : messages.shown())
        if (m.text.contains(QStringLiteral("O programa segue com os valores padrão"))) {
            ++told;
            EXPECT_EQ(m.kind, MessageKind::Warning);
            EXPECT_TRUE(m.text.contains(QStringLiteral("Fiscal.ini"))) << m.text.toStdString();
        }
    EXPECT_EQ(told, 1);
}

TEST(Startup, VersionTableDecidesWhetherTheProgramStarts)
{
    struct Case {
        const char* sql;
        bool pressOk;
        bool starts;
        const char* shownVersion;  // null: no dialog
    };
    const Case cases[] = {
        {"UPDATE KVNVERSIONDB SET VERSAO = '2.5.2.9'", true, true, nullptr},
        {"DELETE FROM KVNVERSIONDB", true, true, nullptr},
        {"UPDATE KVNVERSIONDB SET VERSAO = '2.5.2.09'", true, false, "2.5.2.09"},
        {"UPDATE KVNVERSIONDB SET VERSAO = '2.5.2.8'", false, true, "2.5.2.8"},
    };
    for (const Case& c : cases) {
        Installation inst;
        inst.execute(QString::fromUtf8(c.sql));
        ScriptedMessages messages;
        ScopedMessagePresenter scope(messages);
        ScriptedVersionDialog dialog;
        dialog.pressOk = c.pressOk;
        // Read after the database change and before the start, so it is the state that a run ended
        // at the version check must leave behind.
        const QByteArray before = readFile(inst.settings());
        {
            KelvaneStartup startup(optionsFor(inst, dialog));
            EXPECT_EQ(startup.setUp(), c.starts) << c.sql;
            EXPECT_EQ(startup.mainWindow() != nullptr, c.starts) << c.sql;
            if (c.shownVersion) {
                ASSERT_EQ(dialog.shown.size(), 1u) << c.sql;
                EXPECT_EQ(dialog.shown[0].first, QString::fromUtf8(c.shownVersion));
                EXPECT_EQ(dialog.shown[0].second, QStringLiteral("2.5.2.9"));
            } else {
                EXPECT_TRUE(dialog.shown.empty()) << c.sql;
            }
            if (!c.starts) {
                // Ending at the version question is the user's choice and not an error, hence code
                // 0. The splash was already up by then, so this way out has to remove it and free
                // the library too.
                EXPECT_EQ(startup.exitCode(), 0);
                EXPECT_FALSE(HalloxLoader::instance().isLoaded());
                EXPECT_EQ(inst.calls().last(), QStringLiteral("RemoveSplash"));
            }
            EXPECT_TRUE(messages.shown().empty()) << c.sql;
        }
        // A run that ended at the version check writes nothing back.
        if (!c.starts) EXPECT_EQ(readFile(inst.settings()), before);
        QDir(inst.root).removeRecursively();
    }
}

TEST(Startup, VersionDialogTextsAndButtons)
{
    // The database's version comes first, the program's second; both are text, so swapping them
    // would compile and show the rows the wrong way round.
    TfrmSobreVersion dialog(QStringLiteral("2.5.2.8"), QStringLiteral("2.5.2.9"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Informação sobre a versão atual"));
    EXPECT_EQ(dialog.heading()->text(),
              QStringLiteral("ATENÇÃO !!! Versão do Programa está diferente da versão do Banco de Dados."));
    EXPECT_EQ(dialog.databaseRow()->text(), QStringLiteral("Versão Banco de Dados: 2.5.2.8"));
    EXPECT_EQ(dialog.programRow()->text(), QStringLiteral("Versão Programa: 2.5.2.9"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("&Ok"));
    dialog.show();
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The click closed the dialog, so it is shown again before the close box is tried. The two
    // ways out must give different results, as only Ok ends the program.
    dialog.show();
    dialog.close();  // the close box
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(Startup, WithoutTheLoginLibraryItStopsBeforeConnecting)
{
    // False leaves Dll without the library, while the rest of the installation is complete.
    Installation inst(false);
    // With MultiAlias on, connecting would begin by asking for an alias. That nothing was asked
    // below therefore proves that connecting was never reached.
    inst.addSettings("MultiAlias=1\n");
    ScriptedMessages messages;
    ScriptedVersionDialog dialog;
    runStoppingBeforeConnecting(inst, messages, dialog);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Não foi possível abrir a biblioteca [") + inst.root +
                                            QStringLiteral("/Dll/libHallox.so] "));
    EXPECT_TRUE(messages.asked().empty());  // no alias list: nothing connected
}

// A stored database password that cannot be decrypted (another
// installation's key file) ends the run before any connection: the built-in
// password is never tried in its place.
TEST(Startup, UnreadableDatabasePasswordStopsBeforeConnecting)
{
    Installation inst;
    const QString otherKey = test::tempDir() + QStringLiteral("/outra-chave");
    QDir().mkpath(otherKey);
    // The password is encrypted with the key of another folder, so it is well formed but
    // unreadable here. MultiAlias serves as in the case above, to reveal an attempt to connect.
    inst.addSettings("MultiAlias=1\nDatabasePassword=" +
                     ssl::encryptSecret(QStringLiteral("segredo"), ssl::secretKeyPath(otherKey)).toUtf8() + "\n");
    ScriptedMessages messages;
    ScriptedVersionDialog dialog;
    runStoppingBeforeConnecting(inst, messages, dialog);
    ASSERT_EQ(messages.shown().size(), 1u);
    const QString text = messages.shown()[0].text;
    // The message is of the error kind and names key, section and file, so that the user can find
    // the value to correct; the password itself must not appear.
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    EXPECT_TRUE(text.contains(QStringLiteral("chave DatabasePassword da seção [Fiscal] do arquivo ") + inst.settings()))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("segredo")));
    EXPECT_TRUE(messages.asked().empty());  // no alias list: nothing connected
    EXPECT_TRUE(inst.calls().isEmpty());    // nor the login library loaded
    EXPECT_TRUE(dialog.shown.empty());
}

TEST(Startup, FailuresOfTheConnectionSetUpEndTheRunAtOnce)
{
    struct Case {
        const char* settings;
        const char* shown;
        int exitCode;
    };
    // Both rows fail inside OpenConnections. The missing client code, for which no answer is
    // queued, ends with 0, as leaving that question counts as a choice; the unknown alias is a
    // failure and ends with 1.
    const Case cases[] = {
        {"MultiAliasWeb=1\n", "Código Não Informado, Sistema Será Fechado", 0},
        {"ServerName=Nada\n", "Errro de Acesso , Alias BDE:[ Nada ]", 1},
    };
    for (const Case& c : cases) {
        Installation inst;
        inst.addSettings(c.settings);
        ScriptedMessages messages;
        ScopedMessagePresenter scope(messages);
        ScriptedVersionDialog dialog;
        KelvaneStartup startup(optionsFor(inst, dialog));
        EXPECT_FALSE(startup.setUp()) << c.settings;
        EXPECT_EQ(startup.exitCode(), c.exitCode);
        EXPECT_EQ(startup.mainWindow(), nullptr);
        // No version question: the check needs an open database, and none was opened.
        EXPECT_TRUE(dialog.shown.empty());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, QString::fromUtf8(c.shown));
        // The splash goes up before connecting, so this way out must take it down again and unload
        // the library, or it would stay on the screen.
        EXPECT_EQ(inst.calls().last(), QStringLiteral("RemoveSplash"));
        EXPECT_FALSE(HalloxLoader::instance().isLoaded());
        QDir(inst.root).removeRecursively();
    }
}

TEST(Startup, HostedStartGivesTheDialogsTheClientCode)
{
    Installation inst;
    // The client alias points to the installation's own database, which has the current version,
    // so the start passes the version check without a question.
    appendFile(inst.root + QStringLiteral("/ZoltuFiscal/aliases.ini"),
               ("[0042Fiscal]\nServerName=" + schema::installationDatabase(inst.root) + "\n").toUtf8());
    inst.addSettings("MultiAliasWeb=1\nDiretorioMagneticos=/srv/mag/\n");
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    messages.answerInput(QStringLiteral("0042"));
    ScriptedVersionDialog dialog;
    KelvaneStartup startup(optionsFor(inst, dialog));
    ASSERT_TRUE(startup.setUp());
    // setUp hands the mode and the code on to the context shared by the dialogs, from which the
    // client folder is built: "/srv/mag/" and "0042" give "/srv/mag/0042/".
    EXPECT_TRUE(dialogContext().hosted);
    EXPECT_EQ(dialogContext().clientCode, QStringLiteral("0042"));
    EXPECT_EQ(HostedFileRule::clientFolder(dialogContext()), QStringLiteral("/srv/mag/0042/"));
    // Called by hand so that the settings are written and can be read while the startup object
    // still exists.
    startup.shutDown();
    // The client's reports folder is not written back.
    EXPECT_TRUE(QString::fromUtf8(readFile(inst.settings()))
                    .contains(QStringLiteral("\nReports=") + inst.root + QStringLiteral("/ZoltuFiscal/Reports\n")));
}

TEST(Startup, ErrorInsideTheGuardedBlockIsShownAndEnds)
{
    Installation inst;
    // The client's alias names a database file that does not exist.
    appendFile(inst.root + QStringLiteral("/ZoltuFiscal/aliases.ini"),
               ("[0042Fiscal]\nServerName=" + inst.root + "/Dados/NADA.FDB\n").toUtf8());
    // Hosted mode with a missing client file makes OpenConnections throw instead of returning a
    // result; this case shows that setUp catches the error, shows it once and turns it into exit
    // code 1.
    inst.addSettings("MultiAliasWeb=1\nDatabasePassword=segredo\n");
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    messages.answerInput(QStringLiteral("0042"));
    ScriptedVersionDialog dialog;
    KelvaneStartup startup(optionsFor(inst, dialog));
    EXPECT_FALSE(startup.setUp());
    EXPECT_EQ(startup.exitCode(), 1);
    EXPECT_EQ(startup.mainWindow(), nullptr);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, MessageKind::Error);
    EXPECT_FALSE(messages.shown()[0].text.isEmpty());
    // The shown text comes from the database error, so it is checked here again that it does not
    // carry the password.
    EXPECT_FALSE(messages.shown()[0].text.contains(QStringLiteral("segredo")));
    EXPECT_EQ(inst.calls().last(), QStringLiteral("RemoveSplash"));
}

TEST(Startup, ExitQuestionAndWriteBack)
{
    Installation inst;
    inst.addSettings("Mes=4\nAno=2023\n");
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    ScriptedVersionDialog dialog;
    KelvaneStartup startup(optionsFor(inst, dialog));
    ASSERT_TRUE(startup.setUp());
    int reminders = 0;
    // Stands in for the reminder shown at the end. It changes the control as its check box would,
    // and the count tells when the window calls it.
    startup.mainWindow()->setBackupReminder([&](TsysControl& c) {
        ++reminders;
        c.backupReminder = false;  // "Não exibir esta mensagem novamente"
    });
    // Changed in memory only; the file must keep Mes=4 until the program really ends.
    startup.control()->month = 9;
    const QByteArray before = readFile(inst.settings());

    // With the answer No the close request is refused: the window stays, the reminder does not run
    // and the file keeps its bytes.
    messages.answerYesNo(false);
    startup.mainWindow()->close();
    ASSERT_EQ(messages.asked().size(), 1u);
    EXPECT_EQ(messages.asked()[0].text, QStringLiteral("Deseja Sair do Programa?"));
    EXPECT_TRUE(startup.mainWindow()->isVisible());
    EXPECT_EQ(reminders, 0);
    EXPECT_EQ(readFile(inst.settings()), before);

    messages.answerYesNo(true);
    startup.mainWindow()->close();
    EXPECT_FALSE(startup.mainWindow()->isVisible());
    // The reminder runs once and only after a Yes, so the refused attempt above has not used it
    // up.
    EXPECT_EQ(reminders, 1);
    startup.shutDown();
    const QString written = QString::fromUtf8(readFile(inst.settings()));
    EXPECT_TRUE(written.contains(QStringLiteral("\nMes=9\n")));
    // The reminder's own change is in the file, so it must run before shutDown writes the
    // settings; the other way round the user's choice would be lost.
    EXPECT_TRUE(written.contains(QStringLiteral("\nAlertaBackup=0\n")));
}

TEST(Startup, NobodyLoggedInClosesTheProgramWithoutTheQuestion)
{
    enum class Login { Refused, Throws, Accepted };
    for (Login login : {Login::Refused, Login::Throws, Login::Accepted}) {
        Installation inst;
        ScriptedMessages messages;
        ScopedMessagePresenter scope(messages);
        ScriptedVersionDialog dialog;
        StartupOptions options = optionsFor(inst, dialog);
        // The function captures the loop value by copy and replaces the library's login dialog, so
        // the three outcomes can be played without a person.
        options.login = [login](KelvaneMainWindow&) -> bool {
            if (login == Login::Throws) throw db::Error(QStringLiteral("falha no login"));
            return login == Login::Accepted;
        };
        KelvaneStartup startup(options);
        // The start succeeds in all three passes: the login is asked for only at the first
        // activation, when the window already exists.
        ASSERT_TRUE(startup.setUp());
        startup.mainWindow()->firstActivation();
        // The window does not close itself inside firstActivation but posts a request; without
        // running the event loop it would still be visible in the checks below.
        QApplication::processEvents();  // the posted close request
        const bool open = login == Login::Accepted;
        EXPECT_EQ(startup.mainWindow()->isVisible(), open);
        EXPECT_EQ(startup.mainWindow()->loggedIn(), open);
        EXPECT_TRUE(messages.asked().empty());  // no exit question
        // A login that throws is treated like a refused one, except that its text is shown once.
        // The exception does not leave firstActivation.
        if (login == Login::Throws) {
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(messages.shown()[0].text, QStringLiteral("falha no login"));
        }
        // The library is freed after the login whatever its outcome, so an accepted login leaves
        // it unloaded too.
        EXPECT_FALSE(HalloxLoader::instance().isLoaded());
        startup.shutDown();
        QDir(inst.root).removeRecursively();
    }
}

// The installations the install tool laid out for this run of the tests
// (plain, and demo with the Brovik demonstration), the login library replaced
// by the stand-in: made once, before these tests, by the CTest fixture
// core_startup_installations. The tests only start the program on them.
QString installed(const char* kind)
{
    // STARTUP_INSTALLATIONS is a string given at compile time, joined here with the slash; kind is
    // the folder name below it. These trees are shared between cases, so nothing here removes
    // them.
    return QStringLiteral(STARTUP_INSTALLATIONS "/") + QLatin1String(kind);
}

TEST(Startup, TheProgramStartsOffscreenOnAFreshInstallation)
{
    // With the Brovik demonstration too: its database and alias change
    // nothing of the start.
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "plain");
        const QString root = installed(demo ? "demo" : "plain");
        // Fails early, naming the path, when the fixture has not run; otherwise the program would
        // start without its library and the later checks would mislead.
        ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/Dll/libHallox.so"))) << root.toStdString();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        EXPECT_EQ(QFileInfo::exists(root + QStringLiteral("/Dados/BROVIK.FDB")), demo);

        const QString log = test::tempDir() + QStringLiteral("/program.log");
        QFile::remove(log);
        env.insert(QStringLiteral("HALLOX_STUB_LOG"), log);
        // Qt's offscreen platform draws into memory, so the program runs without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The settings as the start found them: the working copy is theirs (the
        // program writes its settings back when it ends).
        const QString settingsAtStart = readFile(root + QStringLiteral("/ZoltuFiscal/Fiscal.ini"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(root + QStringLiteral("/Fiscal"));
        program.start(QStringLiteral(KELVANE), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        // The main window's first activation removes the splash and asks for the
        // login; the stand-in refuses it, so the program ends by itself: no window
        // stays open with nobody logged in.
        const bool ended = program.waitForFinished(60000);
        // Read before the program is killed, so that its own error output can explain a run that
        // did not end.
        const QByteArray err = program.readAllStandardError();
        if (!ended) {
            // A program that hangs is killed and waited for, so that it does not outlive the test
            // and go on using the shared installation.
            program.kill();
            program.waitForFinished(10000);
        }
        EXPECT_TRUE(ended) << err.toStdString();
        const QString calls = readFile(log);
        // The two names on neighbouring lines prove the order: the splash is gone before the login
        // dialog opens, with no other library call in between.
        EXPECT_TRUE(calls.contains(QStringLiteral("RemoveSplash\nGetPasswordDlg"))) << calls.toStdString();
        EXPECT_TRUE(readFile(log).startsWith("DisplaySplash Fiscal ZoltuFiscal 2.5.2.9\n"));
        // The working copy is compared with the settings read before the start, since the root
        // file has been written again by the time the program is over.
        EXPECT_EQ(readFile(root + QStringLiteral("/Fiscal/Fiscal.ini")), settingsAtStart);
    }
}

// The end of the desktop session (SIGTERM, SIGHUP) or Ctrl+C ends the
// program while a dialog waits, with the settings written back, instead of
// leaving it running for the engine's own signal handling.
TEST(Startup, TheProgramEndsOnTheSessionsTerminationSignal)
{
    const QString root = installed("plain");
    ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/Dll/libHallox.so"))) << root.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    const QString log = test::tempDir() + QStringLiteral("/signalled.log");
    env.insert(QStringLiteral("HALLOX_STUB_LOG"), log);
    env.insert(QStringLiteral("HALLOX_STUB_WAIT"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        // The loop below takes the first GetPasswordDlg line as its sign, so a log left by the
        // signal before would set it off too early.
        QFile::remove(log);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(root + QStringLiteral("/Fiscal"));
        program.start(QStringLiteral(KELVANE), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        // Waits up to 60 seconds for the login to be reached, looking every 50 ms. Sent any
        // earlier, the signal would test an ordinary start and not a waiting dialog.
        while (!readFile(log).contains("GetPasswordDlg") && clock.elapsed() < 60000)
            QThread::msleep(50);
        ASSERT_TRUE(readFile(log).contains("GetPasswordDlg"));
        ::kill(static_cast<pid_t>(program.processId()), sig);
        const bool ended = program.waitForFinished(20000);
        if (!ended) {
            program.kill();
            program.waitForFinished(10000);
        }
        EXPECT_TRUE(ended);
        // A process that dies from the signal's default action is reported as CrashExit, so
        // NormalExit shows that the program caught the signal and left by its usual way.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(readFile(log).contains("GetPasswordDlg ended"));
    }
}
