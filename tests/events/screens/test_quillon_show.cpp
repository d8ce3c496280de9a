// The real libQuillon.so, copied into an installation of the test's own
// and called through the test host on a copy of the schema database,
// offscreen, with the boxes answered by scripted messages.
#include "quillon_host.h"

#include "db/database.h"
#include "dialogs/message_boxes.h"
#include "ssl/certificate_store.h"
#include "ssl/secret_box.h"
#include "test_certificates.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QTableWidget>
#include <QCheckBox>
#include <QToolButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace fiscal;

namespace {

// What the screen showed, read as soon as it was shown; then it is closed.
struct Seen {
    bool shown = false;
    QString name;
    bool modal = false;
    QString db, exercicio, caminho, senha, numSerie;
    bool caminhoEnabled = true;
    // Minus two marks a value that was not read, because the screen did not open or has no such
    // widget. Qt itself returns -1 for a list, combo box or tab widget with nothing selected, so
    // tests can expect -1 and still tell it from a missing widget.
    int ambiente = -2, uf = -2, evento = -2, pagina = -2, versao = -2;
    QString status;
    QString paginaQuillon;
};

// A copy of its own: a text made from the library's constants would point
// into it after it is freed.
QString own(const QString& text)
{
    // The constructor that takes a pointer and a length copies the characters into a buffer of its
    // own. Copying the QString itself would only share the existing data, which is what has to be
    // avoided here.
    return QString(text.constData(), text.size());
}

// Searches the whole tree below parent, not just its direct children, and gives null when no
// widget has both that object name and type W. callAndLook tests the pointer because the two
// screens do not have the same widgets; tests that know their screen use it directly.
template <typename W>
W* child(QWidget* parent, const char* name)
{
    return parent->findChild<W*>(QLatin1String(name));
}

// callQuillon blocks while the screen is open, so the reading is done by a timer that fires inside
// the event loop running during that call. When no modal dialog appears, the handler reads nothing
// and the result keeps its defaults, with shown false. The optional antes runs before the reads,
// so Seen then holds the state after that action.
Seen callAndLook(const QString& library, const test::QuillonCall& call,
                 const std::function<void(QDialog*)>& antes = {})
{
    Seen seen;
    QTimer timer;
    // A short repeated tick is used because the moment the dialog appears is not known in advance.
    // Ticks that come before it find no modal widget and return at once.
    timer.setInterval(5);
    // The lambda holds references to seen, antes and the other locals. They stay valid because the
    // timer is a local of the same function and is stopped before the function returns.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen.shown = true;
        if (antes) antes(dialog);
        seen.name = own(dialog->objectName());
        seen.modal = dialog->isModal();
        if (auto* l = child<QLabel>(dialog, "db")) seen.db = own(l->text());
        if (auto* l = child<QLabel>(dialog, "lb_Exercicio")) seen.exercicio = own(l->text());
        if (auto* l = child<QLabel>(dialog, "lb_status_ambiente")) seen.status = own(l->text());
        if (auto* e = child<QLineEdit>(dialog, "edtCaminho")) {
            seen.caminho = own(e->text());
            seen.caminhoEnabled = e->isEnabled();
        }
        if (auto* e = child<QLineEdit>(dialog, "edtSenha")) seen.senha = own(e->text());
        if (auto* e = child<QLineEdit>(dialog, "edtNumSerie")) seen.numSerie = own(e->text());
        if (auto* c = child<QComboBox>(dialog, "cb_ambiente")) seen.ambiente = c->currentIndex();
        if (auto* c = child<QComboBox>(dialog, "cb_UF")) seen.uf = c->currentIndex();
        if (auto* c = child<QComboBox>(dialog, "cbVersaoDF")) seen.versao = c->currentIndex();
        if (auto* l = child<QListWidget>(dialog, "rd_eventos")) seen.evento = l->currentRow();
        if (auto* t = child<QTabWidget>(dialog, "Pg_Tabelas")) seen.pagina = t->currentIndex();
        if (auto* t = child<QTabWidget>(dialog, "PgQuillon")) seen.paginaQuillon = own(t->tabText(t->currentIndex()));
        // Rejecting the dialog ends its modal loop and lets the blocked library call return.
        // Without it callQuillon would wait for a user, so this must stay the last step, after
        // everything has been read.
        dialog->reject();
    });
    timer.start();
    QString error;
    EXPECT_TRUE(test::callQuillon(library, call, &error)) << error.toStdString();
    timer.stop();
    return seen;
}

class QuillonShow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The trailing slash is part of root, so the paths below are built by plain concatenation.
        // Code that adds to root must not put another separator in front.
        root = test::tempDir() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("Dll"));
        QDir().mkpath(root + QStringLiteral("ZoltuFiscal"));
        library = root + QStringLiteral("Dll/libQuillon.so");
        // QFile::copy does not overwrite, so this also fails if the directory already holds a
        // library. A failed assertion in SetUp keeps the test body from running, so no test goes
        // on to load a library that is not there.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_LIBRARY), library));
        database = test::schemaDatabase();
        call.company = 1;
        call.branch = 1;
        // The server is blanks only and the database path has two blanks on each side. A screen
        // that opens, with the bare path in its label, shows that the library trims what it is
        // given.
        call.server = QStringLiteral("   ");
        call.database = QStringLiteral("  ") + database.database + QStringLiteral("  ");
        const QString reinf = root + QStringLiteral("ZoltuFiscal/EFD-Reinf/");
        call.schemas = reinf + QStringLiteral("Schemas/");
        call.arqQuillon = reinf + QStringLiteral("Evento/");
        call.logs = reinf + QStringLiteral("Logs/");
        call.versaoFiscal = QStringLiteral("2.5.2.9");
        call.nrInsc = QStringLiteral("12345678000195");
        call.exercicio = test::quillonDate(QDate(2024, 12, 1));
    }
    // Writes the row for company 1, branch 1, the pair that SetUp puts into the call. The password
    // is stored just as given, so a caller that wants it encrypted must encrypt it first. The
    // connection lives only in this function and is gone before the library opens the same
    // database.
    void insertSettingsRow(const QString& path, const QString& password, const QString& serial, int environment,
                           const QString& state)
    {
        db::Connection c;
        c.open(database);
        c.execute(QStringLiteral("INSERT INTO CONFIG_EFD_REINF (ID_EMPRESA, ID_FILIAL, CERT_CAMINHO, SENHA, "
                                 "CERT_NUM_SERIE, WEB_SERVICE, UF) VALUES (1, 1, :C, :S, :N, :W, :U)"),
                  {{QStringLiteral("C"), path},
                   {QStringLiteral("S"), password},
                   {QStringLiteral("N"), serial.isEmpty() ? db::Value() : db::Value(serial)},
                   {QStringLiteral("W"), environment},
                   {QStringLiteral("U"), state}});
    }

    QString root;
    QString library;
    db::Coordinates database;
    test::QuillonCall call;
    // Has to be declared before presenter. Members are built in order and destroyed in reverse, so
    // the presenter, which refers to this object, is set up after it and removed before it.
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter{messages};
};

// Opens the screen twice with the same call object. The first run checks the defaults without a
// settings row; the second adds a preselected event and a page number, and everything else in the
// call stays as it was.
TEST_F(QuillonShow, DesktopCallOpensTheWithholdingScreenOnTheTrimmedDatabase)
{
    const Seen s = callAndLook(library, call);
    EXPECT_TRUE(messages.shown().empty()) << (messages.shown().empty() ? "" : messages.shown()[0].text.toStdString());
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.name, QStringLiteral("FrmEFD"));
    EXPECT_TRUE(s.modal);
    EXPECT_EQ(s.db, QStringLiteral("Banco de Dados :") + database.database);
    // No settings row: the edits empty and restricted production, never
    // the government's production by default.
    EXPECT_EQ(s.caminho, QString());
    EXPECT_EQ(s.numSerie, QString());
    EXPECT_TRUE(s.caminhoEnabled);
    // Index 1 is the restricted environment and index 0 is production, as the status text checked
    // next confirms. A change in the order of that list would change which environment a new
    // installation starts in.
    EXPECT_EQ(s.ambiente, 1);
    EXPECT_EQ(s.status, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO\r\n( TESTE )"));
    EXPECT_EQ(s.uf, -1);
    EXPECT_EQ(s.versao, 6);
    EXPECT_EQ(s.pagina, 0);
    EXPECT_EQ(s.evento, -1);
    // Everything the call made is gone with it.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0);

    // A position given beforehand is selected; a page the screen lacks
    // leaves its only one.
    call.eventosAuto = 3;
    // This screen has a single page, at index 0. Page 2 does not exist there, so the expected
    // index stays 0 and the call must still open the screen.
    call.abaEventos = 2;
    const Seen again = callAndLook(library, call);
    ASSERT_TRUE(again.shown);
    EXPECT_EQ(again.evento, 3);
    EXPECT_EQ(again.pagina, 0);
}

// "Gerar e Enviar" pressed on the view: without a state it asks for one and
// builds nothing; a kind without a builder sends nothing and shows the
// protocol page.
TEST_F(QuillonShow, GerarEEnviarOnTheView)
{
    {
        db::Connection c;
        c.open(database);
        // Gives the branch a registered taxpayer before the button is pressed, so the cases below
        // differ only in the state stored in the settings row.
        c.execute(QStringLiteral("INSERT INTO R1000 (ID_R1000, ID_EMPRESA, ID_FILIAL, TPINSC, NRINSC) VALUES (1, 1, 1, 1, "
                                 "'12345678')"));
    }
    struct Case {
        const char* name;
        QString state;
        QString message;
        QString page;
    };
    const std::vector<Case> cases{
        {"no state", QString(), QStringLiteral("Selecione a UF do contribuinte antes de gerar os eventos."),
         QStringLiteral("EFD-Reinf")},
        {"R-1070", QStringLiteral("SP"), QString(), QStringLiteral("Consulta Protocolo")},
    };
    // The settings row of one case must be gone before the next case inserts its own, since both
    // are for company 1, branch 1. The first case has nothing to delete.
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            db::Connection conn;
            conn.open(database);
            conn.execute(QStringLiteral("DELETE FROM CONFIG_EFD_REINF"));
        }
        first = false;
        // The certificate file and its password are real test ones and are the same in both cases,
        // so a missing certificate cannot be what separates their results. Environment 0 is stored
        // here, and the second case still expects no message.
        insertSettingsRow(test::testPki().client.pkcs12File, QString::fromLatin1(test::kTestPkcs12Password), QString(),
                          0, c.state);
        // The messages are not cleared between the cases, so each one is judged by how far the
        // count grows from here: by one without a state, by none with SP.
        const size_t before = messages.shown().size();
        call.eventosAuto = 1;
        const Seen s = callAndLook(library, call, [](QDialog* d) {
            if (auto* b = child<QPushButton>(d, "btn_Enviar")) {
                // click() does nothing on a disabled button. Checking this first keeps a disabled
                // button from looking like a press that had no effect.
                EXPECT_TRUE(b->isEnabled());
                b->click();
            }
        });
        ASSERT_TRUE(s.shown);
        // The page is read after the click, because callAndLook runs the action before it reads.
        // The missing state leaves the first page in front, while the case with SP must have moved
        // on to the protocol page.
        EXPECT_EQ(s.paginaQuillon, c.page);
        const auto& shown = messages.shown();
        if (c.message.isEmpty()) {
            EXPECT_EQ(shown.size(), before);
        } else {
            ASSERT_EQ(shown.size(), before + 1);
            EXPECT_EQ(shown.back().text, c.message);
        }
    }
}

// Each case stores one settings row and compares what the screen makes of it. With both a serial
// and a path stored, the path edit is shown empty and disabled; with the path alone it is filled
// and enabled. The last case has neither, and its unknown state XX must give index -1 instead of
// some default state.
TEST_F(QuillonShow, SettingsRowFillsTheCertificateEdits)
{
    struct Case {
        const char* name;
        QString path, serial;
        bool encrypted;
        int environment;
        QString state;
        QString shownPath;
        bool pathEnabled;
        int shownState;
    };
    const std::vector<Case> cases{
        {"serial number and path: the serial wins", QStringLiteral("/certificados/empresa.pfx"),
         QStringLiteral("5A0F33C1"), true, 1, QStringLiteral("BA"), QString(), false, 4},
        {"path alone, password in the clear", QStringLiteral("/certificados/empresa.pfx"), QString(), false, 0,
         QStringLiteral("SP"), QStringLiteral("/certificados/empresa.pfx"), true, 25},
        {"a state that is not in the list", QString(), QString(), false, 0, QStringLiteral("XX"), QString(), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a database file named after its first ten characters with blanks
        // replaced: "path alone, password in the clear" gives path_alone.fdb. A new case needs a
        // name that differs within those ten characters, or it would ask for the same file as
        // another.
        database = test::schemaDatabase(QString::fromUtf8(c.name).left(10).replace(QLatin1Char(' '), QLatin1Char('_'))
                                        + QStringLiteral(".fdb"));
        call.database = database.database;
        const QString password = QStringLiteral("Pfx#2024");
        // Encrypted with the key of this test's own installation directory, the one the library
        // copied there belongs to. The screen must show the same plain password whether the row
        // held it encrypted or in the clear.
        const QString stored =
            c.encrypted ? ssl::encryptSecret(password, ssl::secretKeyPath(root + QStringLiteral("ZoltuFiscal")))
                        : password;
        insertSettingsRow(c.path, stored, c.serial, c.environment, c.state);
        messages.clear();
        const Seen s = callAndLook(library, call);
        EXPECT_TRUE(messages.shown().empty());
        ASSERT_TRUE(s.shown);
        EXPECT_EQ(s.numSerie, c.serial);
        EXPECT_EQ(s.caminho, c.shownPath);
        EXPECT_EQ(s.caminhoEnabled, c.pathEnabled);
        EXPECT_EQ(s.senha, password);
        EXPECT_EQ(s.ambiente, c.environment);
        EXPECT_EQ(s.uf, c.shownState);
    }
}

// The database path does not exist, so a kind that went as far as opening it would leave an error
// message. No screen and no message together show that the kind is checked before the database is
// touched.
TEST_F(QuillonShow, OtherScreenKindsReturnAtOnceWithoutTouchingAnything)
{
    call.database = QStringLiteral("/nao/existe/FISCAL.FDB");
    // The values cover a small number, a negative one and one with bits above the low 16: 0x10002
    // has 2 in its low half and must be turned away just as 2 is.
    for (int32_t kind : {2, -1, 0x7F, 0x10002}) {
        call.modulo = kind;
        const Seen s = callAndLook(library, call);
        EXPECT_FALSE(s.shown) << kind;
        EXPECT_TRUE(messages.shown().empty()) << kind;
    }
}

// One message is expected, so the failure must not be reported a second time on its way out of the
// library. The text has to name the path that was tried, and no widget may be left behind although
// the call stopped halfway.
TEST_F(QuillonShow, ADatabaseThatDoesNotOpenGivesOneMessageAndNoScreen)
{
    call.database = QStringLiteral("/nao/existe/FISCAL.FDB");
    const Seen s = callAndLook(library, call);
    EXPECT_FALSE(s.shown);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("/nao/existe/FISCAL.FDB")))
        << messages.shown()[0].text.toStdString();
    EXPECT_FALSE(messages.shown()[0].text.contains(QStringLiteral("plumtree7")));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0);
}

// The exercise travels as a double, so it can hold values that are no date. NaN is a hard one,
// since every ordered comparison with it is false and a plain range check written as "too small or
// too large" would let it pass. The database here is good, so the message can only come from the
// date.
TEST_F(QuillonShow, AnExerciseThatIsNoDateGivesOneMessage)
{
    call.exercicio = std::numeric_limits<double>::quiet_NaN();
    const Seen s = callAndLook(library, call);
    EXPECT_FALSE(s.shown);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("A data do exercício recebida não é uma data válida."));
}

// Both cases send the same date, 1 December 2024. With decimo13 set the label shows month 13 in
// place of 12, giving 01/13/2024; without it the label is 01/12/2024. Page 1 exists and is
// selected, while page 9 does not and falls back to page 0.
TEST_F(QuillonShow, PayrollCallOpensItsFrameWithThePeriodLabel)
{
    struct Case {
        bool decimo13;
        int32_t modulo;
        int32_t page;
        QString label;
        int shownPage;
    };
    database = test::payrollDatabase();
    call.database = database.database;
    // The payroll screen needs this settings file: without it the call ends in an error message
    // and no screen. It is written here because the common SetUp does not create it.
    QDir().mkpath(root + QStringLiteral("ZoltuFolha"));
    QFile folha(root + QStringLiteral("ZoltuFolha/Folha.ini"));
    ASSERT_TRUE(folha.open(QIODevice::WriteOnly));
    folha.write("MultiAliasWeb=0\r\n");
    folha.close();
    for (const Case& c : {Case{true, 0, 1, QStringLiteral("Exercício [ 01/13/2024 ]"), 1},
                          Case{false, 0x7FFFFF00, 9, QStringLiteral("Exercício [ 01/12/2024 ]"), 0}}) {
        call.decimo13 = c.decimo13;
        call.modulo = c.modulo;
        call.abaEventos = c.page;
        const Seen s = callAndLook(library, call);
        EXPECT_TRUE(messages.shown().empty());
        ASSERT_TRUE(s.shown);
        EXPECT_EQ(s.name, QStringLiteral("FrmMenu"));
        EXPECT_EQ(s.exercicio, c.label);
        EXPECT_EQ(s.pagina, c.shownPage);
    }
}

// A caller without an application object, as the payroll product: the call
// makes one for itself and leaves none behind.
TEST_F(QuillonShow, HostWithoutAnApplicationGetsOneForTheCall)
{
    // A separate process is needed because this test program already has an application object,
    // and Qt allows only one in a process. The database path does not exist, so the run ends with
    // an error text and not with a screen that would wait for someone to close it.
    QProcess host;
    host.start(QStringLiteral(QUILLON_HOST), {library, QStringLiteral("0"), QStringLiteral("localhost"),
                                              QStringLiteral("/nao/existe/FOLHA.FDB"), QStringLiteral("2024-12-01")});
    // Waits up to a minute, so a host that hangs in a dialog fails the test here and does not
    // block the whole run.
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString output = QString::fromUtf8(host.readAllStandardOutput());
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_TRUE(output.startsWith(QStringLiteral("1\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("/nao/existe/FOLHA.FDB"))) << output.toStdString();
}

}  // namespace

namespace {

// Runs the action on the screen once it is shown; a screen the action left
// open is then closed, and the result says so.
struct Driven {
    bool shown = false;
    // Read right after the action. It tells a screen that closed itself, as after a successful
    // save, from one the timer had to close, as after a refused save.
    bool stayedOpen = false;
};

// Works like callAndLook, through a timer that fires during the blocked library call, but only
// runs the given action and reads no widgets itself. Values the caller wants must be copied out
// inside the action, with own() for texts, since the dialog is gone once this returns.
Driven callAndDrive(const QString& library, const test::QuillonCall& call, const std::function<void(QDialog*)>& act)
{
    Driven driven;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The action must run once only. It may open a further modal dialog, such as the
        // certificate picker, and a tick at that time would take that dialog for the screen.
        if (!dialog || driven.shown) return;
        // Set before the action and not after it, so the check above already holds while the
        // action is still running.
        driven.shown = true;
        act(dialog);
        driven.stayedOpen = dialog->isVisible();
        // Only a dialog that is still visible has to be rejected. One the action closed has
        // already ended its own loop.
        if (driven.stayedOpen) dialog->reject();
    });
    timer.start();
    QString error;
    EXPECT_TRUE(test::callQuillon(library, call, &error)) << error.toStdString();
    timer.stop();
    return driven;
}

// Gives the shown messages in order, so a test can compare the whole list at once and catch a
// missing, extra or misplaced message.
QStringList texts(const core::ScriptedMessages& messages)
{
    QStringList t;
    for (const auto& m : messages.shown()) t << m.text;
    return t;
}

}  // namespace

// The library file beside the host program is written at the first opening.
TEST_F(QuillonShow, FirstOpeningWritesTheLibraryFile)
{
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/eFDReinf.ini");
    // This file lies beside the test program and not in the test's own directory, so it can be
    // left over from an earlier test or run. Removing it first makes sure that what is read below
    // was written by this opening.
    QFile::remove(file);
    bool tlsEnabled = false;
    // Starts with the opposite of the expected value, so an action that did not run cannot pass
    // the check.
    bool tlsAfterWinINet = true;
    const Driven d = callAndDrive(library, call, [&](QDialog* dialog) {
        tlsEnabled = child<QComboBox>(dialog, "cbSSLType")->isEnabled();
        auto* http = child<QComboBox>(dialog, "cbHttpLib");
        http->setCurrentIndex(1);  // httpWinINet
        // Qt sends activated only when a user picks an entry, not when setCurrentIndex is called.
        // The signal is emitted by hand so that a handler connected to it runs as it would for a
        // user.
        emit http->activated(1);
        tlsAfterWinINet = child<QComboBox>(dialog, "cbSSLType")->isEnabled();
    });
    ASSERT_TRUE(d.shown);
    EXPECT_TRUE(messages.shown().empty()) << texts(messages).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(tlsEnabled);
    EXPECT_FALSE(tlsAfterWinINet);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    // HttpLib is still 2 although the action moved that list to entry 1. The file holds the values
    // written at opening, and a choice that is not saved must not reach it.
    for (const char* line : {"[Certificado]", "SSLLib=4", "CryptLib=3", "HttpLib=2", "XmlSignLib=4", "SSLType=5"})
        EXPECT_TRUE(written.contains(QLatin1String(line))) << line;
}

// A database without the row counter gets it, the user is told to open the
// screen again, and the screen does not stay; the next opening proceeds.
TEST_F(QuillonShow, MissingRowCounterIsCreatedAndTheScreenCloses)
{
    {
        // The block closes this connection before the library is called, so the test is not still
        // attached to the database when the library looks for the sequence.
        db::Connection c;
        c.open(database);
        c.executeRaw(QStringLiteral("drop sequence sq_count_linhas"));
    }
    const Driven first = callAndDrive(library, call, [](QDialog*) {});
    // Shown is false although a message was given: the scripted presenter answers the box, and the
    // screen itself must not become the active modal dialog.
    EXPECT_FALSE(first.shown);
    EXPECT_EQ(texts(messages),
              QStringList{QStringLiteral("Contador de Linhas : Generator [sq_count_linhas], não encontrado. Será "
                                         "criado o objeto no banco de dados, favor abrir novamente o Reinf")});
    {
        db::Connection c;
        c.open(database);
        // Firebird stores unquoted names in capitals, so the sequence dropped above as
        // sq_count_linhas has to be looked up as SQ_COUNT_LINHAS.
        EXPECT_FALSE(c.selectOne(QStringLiteral("SELECT 1 AS X FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = "
                                                "'SQ_COUNT_LINHAS'"))
                         .isEmpty());
    }
    messages.clear();
    const Driven second = callAndDrive(library, call, [](QDialog*) {});
    EXPECT_TRUE(second.shown);
    EXPECT_TRUE(messages.shown().empty());
}

// Saving inserts the row with its state and the password encrypted, says so
// and closes; the next opening shows them. Another branch's row stays.
TEST_F(QuillonShow, SavingTheSettingsKeepsThemForTheBranch)
{
    // This row belongs to branch 1, while the call below is made for branch 2. It is there to show
    // that saving for one branch neither changes nor replaces the row of another.
    insertSettingsRow(QStringLiteral("/c/outra.pfx"), QStringLiteral("x"), QString(), 0, QStringLiteral("SP"));
    call.branch = 2;
    const Driven d = callAndDrive(library, call, [](QDialog* dialog) {
        child<QLineEdit>(dialog, "edtCaminho")->setText(QStringLiteral("/c/filial.pfx"));
        child<QLineEdit>(dialog, "edtSenha")->setText(QStringLiteral("Pfx#2024"));
        child<QComboBox>(dialog, "cb_ambiente")->setCurrentIndex(1);
        child<QComboBox>(dialog, "cb_UF")->setCurrentIndex(4);
        child<QPushButton>(dialog, "btn_grava_configuracoes")->click();
    });
    ASSERT_TRUE(d.shown);
    EXPECT_FALSE(d.stayedOpen);
    // The order counts. The closing notice comes first and the confirmation second, and a refused
    // save must show neither of them.
    EXPECT_EQ(texts(messages), (QStringList{QStringLiteral("Sistema vai fechar para atualizar as configurações"),
                                            QStringLiteral("Configurações Gravadas...")}));
    {
        db::Connection c;
        c.open(database);
        const auto rows = c.selectAll(QStringLiteral("SELECT * FROM CONFIG_EFD_REINF WHERE ID_EMPRESA = 1 ORDER BY "
                                                     "ID_FILIAL"));
        // The query sorts by branch, so row 0 is the one inserted for branch 1 and row 1 is the
        // one the screen saved for branch 2. Position 4 in the state list is stored as the letters
        // BA, not as a number.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0][QStringLiteral("CERT_CAMINHO")].toString(), QStringLiteral("/c/outra.pfx"));
        EXPECT_EQ(rows[0][QStringLiteral("UF")].toString(), QStringLiteral("SP"));
        EXPECT_EQ(rows[1][QStringLiteral("UF")].toString(), QStringLiteral("BA"));
        EXPECT_EQ(rows[1][QStringLiteral("WEB_SERVICE")].toInt(), 1);
        EXPECT_TRUE(ssl::isEncryptedSecret(rows[1][QStringLiteral("SENHA")].toString()));
    }
    messages.clear();
    const Seen s = callAndLook(library, call);
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.caminho, QStringLiteral("/c/filial.pfx"));
    // The column held an encrypted value a moment ago, so the plain text here shows that the next
    // opening decrypts it with the same key.
    EXPECT_EQ(s.senha, QStringLiteral("Pfx#2024"));
    EXPECT_EQ(s.ambiente, 1);
    EXPECT_EQ(s.uf, 4);
    EXPECT_EQ(s.status, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO\r\n( TESTE )"));
}

// A statement the database refuses shows its error, not the closing
// message, and the screen stays open.
TEST_F(QuillonShow, ARefusedSaveKeepsTheScreenOpen)
{
    {
        db::Connection c;
        c.open(database);
        // The exception has to exist before the trigger that names it can be created, so these two
        // statements cannot change places.
        c.executeRaw(QStringLiteral("CREATE EXCEPTION E_CONFIG_RECUSADA 'Configuração recusada'"));
        // The trigger is for inserts because this branch has no settings row yet, so saving has to
        // insert one. A trigger for updates would not fire here.
        c.executeRaw(QStringLiteral("CREATE TRIGGER T_RECUSA FOR CONFIG_EFD_REINF BEFORE INSERT AS BEGIN "
                                    "EXCEPTION E_CONFIG_RECUSADA; END"));
    }
    const Driven d = callAndDrive(library, call, [](QDialog* dialog) {
        child<QLineEdit>(dialog, "edtCaminho")->setText(QStringLiteral("/c/a.pfx"));
        child<QPushButton>(dialog, "btn_grava_configuracoes")->click();
    });
    ASSERT_TRUE(d.shown);
    EXPECT_TRUE(d.stayedOpen);
    // Exactly one message means that neither the closing notice nor the confirmation was shown
    // around the error.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("Configuração recusada")))
        << messages.shown()[0].text.toStdString();
}

// The test page shows the certificate of the edits: a file with its
// password, or the store's by serial number.
TEST_F(QuillonShow, CertificateTestButtonsShowTheLoadedCertificate)
{
    const test::TestCertificate c =
        test::makeClientCertificate(QStringLiteral("EMPRESA TESTE LTDA"), QStringLiteral("11222333000181"), 0xC0FFEE,
                                    QDateTime(QDate(2031, 5, 20), QTime(12, 0), Qt::UTC), test::tempDir());
    // The entries follow the order in which pressAll clicks: end of validity, serial number,
    // registration number, then issuer. Each click must give one message, so changing the order of
    // the buttons means changing this list too.
    const QString expected[] = {QStringLiteral("20/05/2031"), QStringLiteral("C0FFEE"), QStringLiteral("11222333000181"),
                                c.issuerName + QStringLiteral("\r\n\r\nCertificadora: AC Teste Zoltu")};
    auto pressAll = [](QDialog* dialog) {
        for (const char* b : {"Button1", "Button2", "Button4", "Button5"}) child<QPushButton>(dialog, b)->click();
    };
    const Driven fromFile = callAndDrive(library, call, [&](QDialog* dialog) {
        child<QLineEdit>(dialog, "edtCaminho")->setText(c.pkcs12File);
        child<QLineEdit>(dialog, "edtSenha")->setText(QString::fromLatin1(test::kTestPkcs12Password));
        pressAll(dialog);
    });
    ASSERT_TRUE(fromFile.shown);
    EXPECT_EQ(texts(messages), QStringList(std::begin(expected), std::end(expected)));

    messages.clear();
    // Adds the certificate to the store of this installation before the screen opens. The second
    // run then fills in only the serial number; the path typed in the first run was not saved, so
    // the certificate can only come from the store.
    ssl::CertificateStore(root + QStringLiteral("ZoltuFiscal/Certificados"),
                          ssl::secretKeyPath(root + QStringLiteral("ZoltuFiscal/")))
        .add(c.pkcs12File, QString::fromLatin1(test::kTestPkcs12Password));
    const Driven fromStore = callAndDrive(library, call, [&](QDialog* dialog) {
        // The serial 0xC0FFEE is given in capital hexadecimal digits without a prefix, the same
        // form in which the test button shows it.
        child<QLineEdit>(dialog, "edtNumSerie")->setText(QStringLiteral("C0FFEE"));
        pressAll(dialog);
    });
    ASSERT_TRUE(fromStore.shown);
    EXPECT_EQ(texts(messages), QStringList(std::begin(expected), std::end(expected)));
}

namespace {

// The payroll-events screen through the host with Modulo 0, on a copy of
// the seeded payroll database (company 1, branch 1 has a settings row with
// a serial number and the restricted environment; branch 2 has none).
class TelaFolhaConfiguracaoNaTela : public QuillonShow {
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it sets root and copies the library, and the paths below
        // are built on root. What follows then replaces the database and most of the call with
        // payroll values.
        QuillonShow::SetUp();
        database = test::seededPayrollDatabase();
        call.database = database.database;
        call.modulo = 0;
        call.schemas = root + QStringLiteral("Schemas/");
        call.logs = root + QStringLiteral("Logs/");
        call.arqQuillon = root + QStringLiteral("Arq_Quillon/");
        call.versaoFolha = QStringLiteral("9.1");
        call.nrInsc = QStringLiteral("11222333000181");
        call.exercicio = test::quillonDate(QDate(2026, 11, 1));
        folhaIni("MultiAliasWeb=0\r\n");
    }
    // Opening for writing empties the file, so a second call in a test replaces the text from
    // SetUp instead of adding to it. The file must be written before the library call that is to
    // see it.
    void folhaIni(const QByteArray& text) const
    {
        QDir().mkpath(root + QStringLiteral("ZoltuFolha"));
        QFile f(root + QStringLiteral("ZoltuFolha/Folha.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString libraryIni() const { return root + QStringLiteral("ZoltuFiscal/Quillon.ini"); }
    // Opens a new connection each time, so the result is what the database holds now and not what
    // an earlier read saw. The order is by company and branch: index 0 is the seeded row of branch
    // 1, and index 1 is the row of branch 2 once a test has saved one.
    std::vector<db::Row> rows() const
    {
        db::Connection c;
        c.open(database);
        return c.selectAll(QStringLiteral("SELECT * FROM CONFIGQUILLON ORDER BY ID_EMPRESA, ID_FILIAL"));
    }
    // Returns a new object over the same folder and key each time. Certificates added through one
    // are there for the next, and for the library, because they are kept in the folder and not in
    // the object.
    ssl::CertificateStore store() const
    {
        return ssl::CertificateStore(root + QStringLiteral("ZoltuFiscal/Certificados"),
                                     ssl::secretKeyPath(root + QStringLiteral("ZoltuFiscal/")));
    }
};

// What the picker listed, then closed with OK or Cancel.
QStringList pickAndClose(QDialog* screen, const char* button, bool ok, const QString& choose = {})
{
    QStringList listed;
    // Has to be set up before the click, because the click does not return while the picker is
    // open. The handler then runs inside the picker's own loop, fills listed and closes the
    // picker, which lets the click return.
    QTimer::singleShot(20, [&] {
        auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // If the picker did not open, the active modal widget is the screen itself. Leaving then
        // keeps the screen from being closed by mistake, and the empty list makes the caller's
        // comparison fail.
        if (!picker || picker == screen) return;
        auto* grid = child<QTableWidget>(picker, "StringGrid1");
        for (int r = 0; grid && r < grid->rowCount(); ++r) {
            // Column 0 holds the serial number, the value that OK copies into the edits. The text
            // is copied before the picker closes and its table goes away.
            listed << own(grid->item(r, 0)->text());
            if (grid->item(r, 0)->text() == choose) grid->setCurrentCell(r, 0);
        }
        ok ? picker->accept() : picker->reject();
    });
    child<QToolButton>(screen, button)->click();
    return listed;
}

}  // namespace

// The screen opens on the seeded database: the pages and lists, the stored
// serial number winning, the restricted environment in red, the chosen page
// and event; the library file gets its five keys beside its other lines.
TEST_F(TelaFolhaConfiguracaoNaTela, OpensWithItsPagesSettingsAndLibraryKeys)
{
    // The file already has a foreign section and a foreign key, and ends in the [Certificado]
    // section. The check further down wants these bytes unchanged at the start, so the five new
    // keys may only come after them and no existing line may be rewritten or moved.
    const QByteArray before = "[Quillon]\r\nX=1\r\n[Certificado]\r\nArquivoCA=/ca.pem\r\n";
    {
        QFile f(libraryIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    call.abaEventos = 1;
    call.eventosAuto = 3;
    QString title, version, event, db, status, style, serialA3;
    QStringList pages, settingsPages;
    // Each flag starts with the opposite of the value expected for it, so none of the checks can
    // pass if the action did not run.
    bool pathEnabled = true, passwordEnabled = true, decimo = true, decimoAfter = false, decimoOther = true;
    int versao = -1, kind = -1;
    const Driven d = callAndDrive(library, call, [&](QDialog* dialog) {
        title = own(dialog->windowTitle());
        version = own(child<QLabel>(dialog, "lb_versao")->text());
        db = own(child<QLabel>(dialog, "db")->text());
        auto* tabs = child<QTabWidget>(dialog, "Pg_Tabelas");
        for (int i = 0; i < tabs->count(); ++i) pages << own(tabs->tabText(i));
        auto* settings = child<QTabWidget>(dialog, "PgQuillon");
        for (int i = 0; i < settings->count(); ++i) settingsPages << own(settings->tabText(i));
        EXPECT_EQ(tabs->currentIndex(), 1);
        auto* list = child<QListWidget>(dialog, "rdg_eventos_nao_periodicos");
        if (list->currentItem()) event = own(list->currentItem()->text());
        status = own(child<QLabel>(dialog, "lb_status_ambiente")->text());
        style = own(child<QLabel>(dialog, "lb_status_ambiente")->styleSheet());
        pathEnabled = child<QLineEdit>(dialog, "edtCaminho")->isEnabled();
        passwordEnabled = child<QLineEdit>(dialog, "edtSenha")->isEnabled();
        serialA3 = own(child<QLineEdit>(dialog, "edtNumSerieA3")->text());
        versao = child<QComboBox>(dialog, "cbVersaoDF")->currentIndex();
        kind = child<QComboBox>(dialog, "cbTEmpregador")->currentIndex();
        decimo = dialog->property("cDecimo13").toBool();
        auto* s3000 = child<QComboBox>(dialog, "cb_tipo_evento_S3000");
        s3000->setCurrentIndex(2);
        // setCurrentIndex does not send activated, so it is emitted here as if a user had picked
        // entry 2. After that cDecimo13 must be true.
        emit s3000->activated(2);
        decimoAfter = dialog->property("cDecimo13").toBool();
        // This time activated is not emitted, yet the property must go back to false. Clearing it
        // can therefore not be tied to that signal alone.
        s3000->setCurrentIndex(1);
        decimoOther = dialog->property("cDecimo13").toBool();
    });
    ASSERT_TRUE(d.shown);
    EXPECT_TRUE(messages.shown().empty()) << texts(messages).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(title, QStringLiteral("Gerador Quillon Zoltu Zorezovo"));
    EXPECT_EQ(version, QStringLiteral("Versão : 3.35-16"));
    EXPECT_EQ(db, QStringLiteral("Banco de Dados :") + database.database);
    EXPECT_EQ(pages, (QStringList{QStringLiteral("Eventos de Tabela"), QStringLiteral("Eventos Não Periódicos"),
                                  QStringLiteral("Eventos Periódicos"), QStringLiteral("Eventos SST [ XML Externos ]")}));
    EXPECT_EQ(settingsPages.size(), 8);
    EXPECT_EQ(event, QStringLiteral("S-2206 - Alteração de Contrato de Trabalho/Relação Estatutária"));
    EXPECT_EQ(status, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO\r\n( TESTE )"));
    EXPECT_TRUE(style.contains(QStringLiteral("red")));
    // The seeded row has a serial number, and that takes precedence: both the path and the
    // password edits are closed to input, and the serial also appears in edtNumSerieA3.
    EXPECT_FALSE(pathEnabled);
    EXPECT_FALSE(passwordEnabled);
    EXPECT_EQ(serialA3, QStringLiteral("5A3F00112233445566778899"));
    EXPECT_EQ(versao, 6);
    EXPECT_EQ(kind, 0);
    EXPECT_FALSE(decimo);
    EXPECT_TRUE(decimoAfter);
    EXPECT_FALSE(decimoOther);

    QFile f(libraryIni());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    EXPECT_TRUE(after.startsWith(before)) << after.toStdString();
    for (const char* line : {"SSLLib=4", "CryptLib=3", "HttpLib=2", "XmlSignLib=4", "SSLType=5"})
        EXPECT_TRUE(after.contains(line)) << line;
}

// Without the payroll product's settings file its error is shown, no
// screen opens and the call returns.
TEST_F(TelaFolhaConfiguracaoNaTela, WithoutThePayrollSettingsFileNoScreen)
{
    // SetUp wrote this file, so it has to be taken away again here. The rest of the call is valid,
    // which leaves the missing file as the only reason for the error.
    QFile::remove(root + QStringLiteral("ZoltuFolha/Folha.ini"));
    const Seen s = callAndLook(library, call);
    EXPECT_FALSE(s.shown);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("ZoltuFolha/Folha.ini")))
        << messages.shown()[0].text.toStdString();
    // The seeded database has one settings row, and a call that fails this early must not have
    // added another.
    EXPECT_EQ(rows().size(), 1u);
}

// "Salvar Config" on a branch without a row inserts one, the next save
// updates it and no other; the library lists chosen are read back.
TEST_F(TelaFolhaConfiguracaoNaTela, SavingInsertsThenUpdatesTheBranchRow)
{
    call.branch = 2;
    bool tlsOpenSSL = false, tlsNone = true;
    QStringList openssl, none;
    const Driven first = callAndDrive(library, call, [&](QDialog* dialog) {
        auto* ssl = child<QComboBox>(dialog, "cbSSLLib");
        auto names = [&] {
            QStringList n;
            for (const char* c : {"cbCryptLib", "cbHttpLib", "cbXmlSignLib"}) n << own(child<QComboBox>(dialog, c)->currentText());
            return n;
        };
        // Entry 0 must set the three dependent lists to their "None" entries and disable the TLS
        // list; entry 1 must set them to the OpenSSL and LibXml2 entries and enable it again.
        // Going through 0 first shows that the lists really follow the choice and did not just
        // start out right.
        ssl->setCurrentIndex(0);
        emit ssl->activated(0);
        none = names();
        tlsNone = child<QComboBox>(dialog, "cbSSLType")->isEnabled();
        ssl->setCurrentIndex(1);
        emit ssl->activated(1);
        openssl = names();
        tlsOpenSSL = child<QComboBox>(dialog, "cbSSLType")->isEnabled();
        child<QLineEdit>(dialog, "edtCaminho")->setText(QStringLiteral("/c/filial.pfx"));
        child<QLineEdit>(dialog, "edtSenha")->setText(QStringLiteral("Pfx#2026"));
        child<QComboBox>(dialog, "cb_ambiente")->setCurrentIndex(1);
        child<QPushButton>(dialog, "btn_grava_configuracoes")->click();
    });
    ASSERT_TRUE(first.shown);
    EXPECT_FALSE(first.stayedOpen);
    EXPECT_EQ(none, (QStringList{QStringLiteral("cryNone"), QStringLiteral("httpNone"), QStringLiteral("xsNone")}));
    EXPECT_FALSE(tlsNone);
    EXPECT_EQ(openssl,
              (QStringList{QStringLiteral("cryOpenSSL"), QStringLiteral("httpOpenSSL"), QStringLiteral("xsLibXml2")}));
    EXPECT_TRUE(tlsOpenSSL);
    EXPECT_EQ(texts(messages), (QStringList{QStringLiteral("Sistema vai fechar para atualizar as configurações"),
                                            QStringLiteral("Configurações Gravadas...")}));
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1][QStringLiteral("CERT_CAMINHO")].toString(), QStringLiteral("/c/filial.pfx"));
    EXPECT_TRUE(ssl::isEncryptedSecret(r[1][QStringLiteral("SENHA")].toString()));
    EXPECT_EQ(r[1][QStringLiteral("WEB_SERVICE")].toInt(), 1);

    messages.clear();
    QString path, password, ssl;
    const Driven second = callAndDrive(library, call, [&](QDialog* dialog) {
        path = own(child<QLineEdit>(dialog, "edtCaminho")->text());
        password = own(child<QLineEdit>(dialog, "edtSenha")->text());
        ssl = own(child<QComboBox>(dialog, "cbSSLLib")->currentText());
        // Goes back to environment 0 after the first save stored 1. The new value lets the checks
        // below see that the second save was written.
        child<QComboBox>(dialog, "cb_ambiente")->setCurrentIndex(0);
        child<QPushButton>(dialog, "btn_grava_configuracoes")->click();
    });
    ASSERT_TRUE(second.shown);
    EXPECT_EQ(path, QStringLiteral("/c/filial.pfx"));
    EXPECT_EQ(password, QStringLiteral("Pfx#2026"));
    // The choice made before the first save must still be there at a later opening, so saving has
    // to store the library lists as well as the database row.
    EXPECT_EQ(ssl, QStringLiteral("libOpenSSL"));
    r = rows();
    // Still two rows after two saves: the second one updated the row of branch 2 and did not
    // insert another.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1][QStringLiteral("WEB_SERVICE")].toInt(), 0);
    EXPECT_EQ(r[0][QStringLiteral("CERT_NUM_SERIE")].toString(), QStringLiteral("5A3F00112233445566778899"));
    // Branch 1 had environment 1 from the start and still has it, while branch 2 was just set to
    // 0. An update without the branch in its condition would have changed both.
    EXPECT_EQ(r[0][QStringLiteral("WEB_SERVICE")].toInt(), 1);
}

// A refused statement shows its error, not the closing message, and the
// screen stays open; the row stays as it was.
TEST_F(TelaFolhaConfiguracaoNaTela, ARefusedSaveShowsItsErrorAndStaysOpen)
{
    {
        db::Connection c;
        c.open(database);
        c.executeRaw(QStringLiteral("CREATE EXCEPTION E_CONFIG_RECUSADA 'Configuração recusada'"));
        // The trigger is for updates because the seeded branch 1 already has its row, so saving
        // updates it. An insert trigger would not fire here.
        c.executeRaw(QStringLiteral("CREATE TRIGGER T_RECUSA FOR CONFIGQUILLON BEFORE UPDATE AS BEGIN "
                                    "EXCEPTION E_CONFIG_RECUSADA; END"));
    }
    const Driven d = callAndDrive(library, call, [](QDialog* dialog) {
        child<QComboBox>(dialog, "cb_ambiente")->setCurrentIndex(0);
        child<QPushButton>(dialog, "btn_grava_configuracoes")->click();
    });
    ASSERT_TRUE(d.shown);
    EXPECT_TRUE(d.stayedOpen);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].kind, core::MessageKind::Error);
    EXPECT_TRUE(messages.shown()[0].text.contains(QStringLiteral("Configuração recusada")));
    // The screen had been switched to environment 0 before the refused save, so the stored 1 shows
    // that nothing of the change reached the row.
    EXPECT_EQ(rows()[0][QStringLiteral("WEB_SERVICE")].toInt(), 1);
}

// The environment list moves the label; the picker, hosted, lists only
// the company root's valid certificates whatever the box says, a cancelled
// one keeps the serial number, and OK puts the chosen one in both edits.
TEST_F(TelaFolhaConfiguracaoNaTela, EnvironmentLabelAndPicker)
{
    // The validity dates are counted from the current time, one day back for the expired
    // certificate and thirty days ahead for the others, so the test gives the same result whenever
    // it is run.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString folder = test::tempDir();
    // The call carries 11222333000181, whose first eight digits, 11222333, are the company root.
    // Serial 31 has that root but is expired, 32 has it and is valid although its branch digits
    // differ, and 33 is valid but belongs to root 99888777. Only 32 may be listed.
    for (const test::TestCertificate& c :
         {test::makeClientCertificate(QStringLiteral("VENCIDO"), QStringLiteral("11222333000181"), 0x31, now.addDays(-1), folder),
          test::makeClientCertificate(QStringLiteral("VALIDO"), QStringLiteral("11222333000262"), 0x32, now.addDays(30), folder),
          test::makeClientCertificate(QStringLiteral("OUTRA"), QStringLiteral("99888777000100"), 0x33, now.addDays(30), folder)})
        store().add(c.pkcs12File, QString::fromLatin1(test::kTestPkcs12Password));
    // Replaces the value 0 written by SetUp before the screen opens; this setting is what makes
    // the picker behave as hosted.
    folhaIni("MultiAliasWeb=1\r\n");
    QString production, productionStyle, restricted, restrictedStyle, afterCancel, chosen, chosenA3;
    QStringList listed, listedExpired;
    const Driven d = callAndDrive(library, call, [&](QDialog* dialog) {
        auto* env = child<QComboBox>(dialog, "cb_ambiente");
        auto* label = child<QLabel>(dialog, "lb_status_ambiente");
        // Only the index is set and no signal is emitted by hand, so the label must follow the
        // change of the index itself.
        env->setCurrentIndex(0);
        production = own(label->text());
        productionStyle = own(label->styleSheet());
        env->setCurrentIndex(1);
        restricted = own(label->text());
        restrictedStyle = own(label->styleSheet());
        // Cancelled without a choice. The serial number read next must still be the one from the
        // seeded row.
        listed = pickAndClose(dialog, "sbtnGetCert", false);
        afterCancel = own(child<QLineEdit>(dialog, "edtNumSerie")->text());
        // Ticking this box would ask for expired certificates too, but the hosted list must not
        // change: serial 31 stays out and the second listing equals the first.
        child<QCheckBox>(dialog, "ck_Vencidos")->setChecked(true);
        listedExpired = pickAndClose(dialog, "sbtnGetCert", true, QStringLiteral("32"));
        chosen = own(child<QLineEdit>(dialog, "edtNumSerie")->text());
        chosenA3 = own(child<QLineEdit>(dialog, "edtNumSerieA3")->text());
    });
    ASSERT_TRUE(d.shown);
    EXPECT_EQ(production, QStringLiteral("AMBIENTE DE PRODUÇÃO\r\n( ATIVO )"));
    EXPECT_TRUE(productionStyle.contains(QStringLiteral("green")));
    EXPECT_EQ(restricted, QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO\r\n( TESTE )"));
    EXPECT_TRUE(restrictedStyle.contains(QStringLiteral("red")));
    EXPECT_EQ(listed, QStringList{QStringLiteral("32")});
    EXPECT_EQ(listedExpired, QStringList{QStringLiteral("32")});
    EXPECT_EQ(afterCancel, QStringLiteral("5A3F00112233445566778899"));
    EXPECT_EQ(chosen, QStringLiteral("32"));
    EXPECT_EQ(chosenA3, QStringLiteral("32"));
}
