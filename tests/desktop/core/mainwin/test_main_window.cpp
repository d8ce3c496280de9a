// The main window over a real database: rights on the menu, the 1185
// message, the docked forms of the commands, the supervisor gate, the
// special commands and the rights timer.
#include "login/login_loop.h"
#include "mainwin/fiscal_commands.h"
#include "mainwin/form_factory.h"
#include "mainwin/tarvel_message.h"
#include "mainwin_fixture.h"
#include "forms/data_entry.h"
#include "forms/form_audit.h"
#include "actions/action_runner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QAction>
#include <QCloseEvent>
#include <QPointer>
#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>
#include <QScreen>
#include <QPushButton>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using fiscal::test::grant;
using fiscal::test::MainFixture;
using fiscal::test::CountingMain;

namespace {

// A registered form class for the test: records the request it got.
struct FormClassScope {
    QString name;
    std::vector<FormRequest> requests;
    explicit FormClassScope(QString className) : name(std::move(className))
    {
        // The factory captures this, so the scope must stay where it was built until its
        // destructor unregisters the name; a copy or a move would leave the registered lambda
        // writing to the old object. Requests are copied into the vector in call order, which lets
        // a test read them after the command has finished.
        registerFormClass(name, [this](const FormRequest& r) {
            requests.push_back(r);
            auto* w = new QWidget;
            w->setWindowTitle(name);
            return w;
        });
    }
    ~FormClassScope() { unregisterFormClass(name); }
};

// Polls every 10 ms through QTest::qWait, which keeps the event loop running so that timers,
// posted events and deferred deletes go on meanwhile. A condition that already holds costs no
// wait. A timeout is not reported, so the caller has to check the condition again itself
// afterwards.
void waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(10);
}

}  // namespace

// Rights are sums of bits stored per access number. The expectations fix which of them enable an
// item: 1 or 2 is enough (saida with 1, servico with 2 + 8), while 4 alone on 210 leaves entrada
// off.
TEST(MainWindow, RightsOfTheLoggedUserEnableTheCommands)
{
    MainFixture f;
    CountingMain& w = f.window();
    QMenu* moves = w.addSecurityMenu(QStringLiteral("Movimentação"), 200);
    TMenuSecurity* entrada = w.addCommandItem(moves, QStringLiteral("PluginEntrada"));
    TMenuSecurity* saida = w.addCommandItem(moves, QStringLiteral("PluginSaida"));
    TMenuSecurity* servico = w.addCommandItem(moves, QStringLiteral("PluginServico"));
    // A utility of a plain menu is checked like a command.
    TMenuSecurity* excluir = w.addUtilityItem(w.utilitiesMenu(), QStringLiteral("ExcluirLancamentos"), [] {});
    db::Connection& c = f.login.db();
    grant(c, MainFixture::kUser, 200, 2);
    grant(c, MainFixture::kUser, 210, 4);
    grant(c, MainFixture::kUser, 220, 1);
    grant(c, MainFixture::kUser, 240, 2 | 8);

    // Before a login everything with rights is off.
    w.RefreshAccess(false);
    // The grants are already in the database at this point, so this shows that stored rights count
    // for nothing until a user is logged in.
    for (TMenuSecurity* i : {entrada, saida, servico, excluir}) EXPECT_FALSE(i->isEnabled());

    f.logIn();
    EXPECT_FALSE(entrada->isEnabled());  // insert only
    EXPECT_TRUE(saida->isEnabled());     // partial only
    EXPECT_TRUE(servico->isEnabled());
    EXPECT_FALSE(excluir->isEnabled());  // no right on its number
    // The item keeps the whole sum it was granted, 2 + 8 = 10, not just the fact that it is
    // enabled.
    EXPECT_EQ(servico->options(), 2 | 8);
    EXPECT_EQ(w.usersLabel()->text(), QStringLiteral("ana"));

    // A disabled utility refuses even when triggered.
    f.messages.clear();
    excluir->trigger();
    EXPECT_TRUE(f.messages.shown().empty());  // a disabled action does not fire
    // The number 6001 belongs to the utility and is not passed when the item is added. A grant
    // made after the login takes hold at the next RefreshAccess; no new login is needed.
    grant(c, MainFixture::kUser, 6001, 2);
    w.RefreshAccess(false);
    EXPECT_TRUE(excluir->isEnabled());
}

TEST(MainWindow, Message1185AnswersAndRefreshes)
{
    MainFixture f;
    CountingMain& w = f.window();
    f.logIn();
    w.notified.clear();
    struct Case {
        int wParam;
        quintptr answer;
    };
    // 1347 to 1349 answer with the address of an object, which the caller gets as a plain integer.
    // 1350 and 1351 answer 0 but make the window act. 1346 and 1352 are the neighbours just
    // outside the range and 1000 lies far from it; they answer 0 too, so only the notified list
    // below tells them from the two refreshes.
    const Case cases[] = {
        {1347, reinterpret_cast<quintptr>(&f.login.control)},
        {1348, reinterpret_cast<quintptr>(&f.login.data)},
        {1349, reinterpret_cast<quintptr>(w.menuBar())},
        {1350, 0},
        {1351, 0},
        {1000, 0},
        {1346, 0},
        {1352, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SendTarvelMessage(&w, c.wParam), c.answer) << c.wParam;
    // Exactly two entries, in the order sent: the three queries and the three unknown codes leave
    // no trace here.
    EXPECT_EQ(w.notified, (std::vector<int>{1350, 1351}));

    // Posted: handled later, from the window and from the forms' notifier.
    w.notified.clear();
    PostTarvelMessage(&w, TARVEL_REFRESH_DATA);
    TarvelNotifier::instance().post(kRefreshDatasets);
    // Posting only queues the message. An entry here would mean it had been handled at once,
    // inside the caller.
    EXPECT_TRUE(w.notified.empty());
    // Two passes leave room for a delivery that itself posts a further event.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.notified, (std::vector<int>{1351, 1351}));

    // Every open data form is refreshed once: by the window when someone
    // sends 1351, by the forms' own broadcast after a save.
    DataEntryForm first(FormContext{}, false, 0), second(FormContext{}, false, 0);
    // Both forms add to the same counters, so one refresh of every open form raises a counter by
    // exactly 2.
    int records = 0, actions = 0;
    for (DataEntryForm* form : {&first, &second}) {
        form->onRecordChanged = [&] { ++records; };
        form->onActionsChanged = [&] { ++actions; };
    }
    SendTarvelMessage(&w, TARVEL_REFRESH_DATA);
    // Sending is synchronous, so the count is complete without processing events.
    EXPECT_EQ(records, 2);
    DataEntryForm::BroadcastRefresh();
    QCoreApplication::processEvents();
    // 2 from the sent message plus 2 from the broadcast. The window hears of the broadcast as
    // well, as the next check shows, but must not pass it on to the forms: that would refresh each
    // one twice and give 6.
    EXPECT_EQ(records, 4);
    EXPECT_EQ(w.notified.back(), 1351);
    SendTarvelMessage(&w, TARVEL_REFRESH_ACCESS);
    // The total over the whole test is 2, so the access refresh reached each form once and the
    // data refreshes before it never ran onActionsChanged.
    EXPECT_EQ(actions, 2);
}

TEST(MainWindow, CommandsDockTheirFormsWithTheItemsRights)
{
    MainFixture f;
    CountingMain& w = f.window();
    w.addContainer(CreateFiscalCommands(w));
    QMenu* moves = w.addSecurityMenu(QStringLiteral("Movimentação"), 200);
    TMenuSecurity* entrada = w.addCommandItem(moves, QStringLiteral("PluginEntrada"));
    TMenuSecurity* estorno = w.addCommandItem(moves, QStringLiteral("PluginEstorno"));
    TMenuSecurity* saida = w.addCommandItem(moves, QStringLiteral("PluginSaida"));
    db::Connection& c = f.login.db();
    // Rights are granted before logIn because the login applies them to the items; granted later
    // they would need another RefreshAccess. 200 is the number the menu itself was added with, the
    // others belong to its commands.
    grant(c, MainFixture::kUser, 200, 2);
    grant(c, MainFixture::kUser, 210, 2 | 4 | 8);
    grant(c, MainFixture::kUser, 260, 2);
    grant(c, MainFixture::kUser, 220, 2);
    f.logIn();
    FormClassScope entries(QStringLiteral("TDlgEntrada"));
    FormClassScope adjustments(QStringLiteral("TRpt_Estorno_unused"));
    FormClassScope estornos(QStringLiteral("TDlgEstorno"));

    entrada->trigger();
    entrada->trigger();  // two independent pages
    estorno->trigger();
    // One request per trigger: a second trigger makes a new form instead of bringing the open page
    // to the front.
    ASSERT_EQ(entries.requests.size(), 2u);
    EXPECT_EQ(entries.requests[0].item, entrada);
    // The form receives the full sum granted on 210, 2 + 4 + 8 = 14, along with the item that
    // opened it.
    EXPECT_EQ(entries.requests[0].rights, 2 | 4 | 8);
    ASSERT_EQ(estornos.requests.size(), 1u);
    EXPECT_EQ(estornos.requests[0].item, nullptr);  // a plain form gets no rights
    ASSERT_EQ(w.pageControl()->count(), 3);
    EXPECT_NE(w.pageControl()->widget(0), w.pageControl()->widget(1));
    // The page docked last becomes the current one, here the third, at index 2.
    EXPECT_EQ(w.pageControl()->currentIndex(), 2);
    // "Login/Logout" stays at hand (it closes the pages first).
    EXPECT_TRUE(w.loginLogoutLabel()->isEnabled());
    EXPECT_TRUE(w.loginLogoutAction()->isEnabled());
    EXPECT_FALSE(w.selectCompanyLabel()->isEnabled());
    EXPECT_TRUE(f.messages.shown().empty());

    // A command whose form is not in this build says so and docks nothing.
    saida->trigger();
    ASSERT_EQ(f.messages.shown().size(), 1u);
    EXPECT_EQ(f.messages.shown()[0].text,
              QStringLiteral("Função ainda não disponível nesta versão do programa [Lançamento de NF de Saída] !"));
    EXPECT_EQ(w.pageControl()->count(), 3);

    // Closing the pages: the labels come back with the last one.
    for (int left = 2; left >= 0; --left) {
        // The remaining pages move down when one closes, so index 0 is always the next page to
        // close. The QPointer turns null when the page is really destroyed, which is what the loop
        // waits for.
        QPointer<QWidget> page = w.pageControl()->widget(0);
        page->close();
        // The page is destroyed some time after close() returns, so the tab count may be read only
        // once the pointer is null. The forms of FormClassScope do not set WA_DeleteOnClose
        // themselves; their deletion comes from being docked.
        waitFor([&] { return page.isNull(); }, 2000);
        ASSERT_TRUE(page.isNull());
        EXPECT_EQ(w.pageControl()->count(), left);
        // left runs 2, 1, 0, so the label must stay off for the first two closings and come back
        // with the third.
        EXPECT_EQ(w.selectCompanyLabel()->isEnabled(), left == 0);
    }
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
}

// "Exportação e Importação de dados" shows the exchange wizard modally and
// frees it once it closes, touching nothing of it afterwards.
TEST(MainWindow, ExchangeUtilityShowsItsWizardModallyAndFreesIt)
{
    MainFixture f;
    CountingMain& w = f.window();
    f.logIn();
    QPointer<QDialog> shown;
    bool wasModal = false;
    // The factory captures locals of the test by reference, so the class has to be unregistered
    // before they go out of scope.
    registerFormClass(QStringLiteral("TsysDlgExport_ImportFiscal"), [&](const FormRequest&) {
        auto* dialog = new QDialog;
        shown = dialog;
        // ExportacaoImportacao returns only after the dialog has closed, so the dialog can be
        // looked at only from inside its modal loop. The zero timer is armed before the dialog is
        // shown and fires once that loop runs. Its accept() ends the loop; without it the test
        // would hang. With the dialog as context, the timer dies with it.
        QTimer::singleShot(0, dialog, [dialog, &wasModal] {
            wasModal = dialog->isModal() && dialog->isVisible();
            dialog->accept();
        });
        return dialog;
    });
    w.ExportacaoImportacao();
    unregisterFormClass(QStringLiteral("TsysDlgExport_ImportFiscal"));
    EXPECT_TRUE(wasModal);
    // A deleteLater() is carried out when control returns to an event loop, and no outer loop runs
    // in a test. processEvents() does not deliver deferred deletes here, so they are sent
    // explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(f.messages.shown().empty());
}

// A docked form fills the page area beside the side panel; one larger than
// the screen scrolls there instead of growing the window past the screen.
TEST(MainWindow, DockedFormsFillThePageAreaAndTheWindowStaysOnTheScreen)
{
    MainFixture f;
    CountingMain& w = f.window();
    w.addContainer(CreateFiscalCommands(w));
    QMenu* moves = w.addSecurityMenu(QStringLiteral("Movimentação"), 200);
    TMenuSecurity* entrada = w.addCommandItem(moves, QStringLiteral("PluginEntrada"));
    TMenuSecurity* estorno = w.addCommandItem(moves, QStringLiteral("PluginEstorno"));
    db::Connection& c = f.login.db();
    for (int access : {200, 210, 260}) grant(c, MainFixture::kUser, access, 2 | 4 | 8);
    f.logIn();
    // A QPointer, so that a form destroyed too early shows up as null in the assertion below and
    // not as a dangling pointer.
    QPointer<QPushButton> close;
    registerFormClass(QStringLiteral("TDlgEntrada"), [&](const FormRequest&) {
        auto* form = new QWidget;
        form->resize(300, 200);  // the size it was made with counts no more
        auto* layout = new QVBoxLayout(form);
        layout->addWidget(new QLineEdit);
        close = new QPushButton(QStringLiteral("Fechar"));
        layout->addWidget(close, 0, Qt::AlignRight);
        return form;
    });
    registerFormClass(QStringLiteral("TDlgEstorno"), [&](const FormRequest&) {
        auto* form = new QWidget;
        // A minimum size is a hard limit for a layout: docked without a scroll area, this form
        // would force the window itself to grow to at least 3000 x 2000.
        form->setMinimumSize(3000, 2000);
        return form;
    });
    w.setLoginStep({});  // logged in above
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QScreen* screen = w.screen();
    ASSERT_NE(screen, nullptr);
    const QRect room = screen->availableGeometry();
    // The window manager may still move or resize the window after it is exposed, so its frame
    // gets up to two seconds to settle. The frame geometry is used because the title bar and
    // borders have to fit as well.
    waitFor([&] { return room.contains(w.frameGeometry()); }, 2000);
    EXPECT_TRUE(room.contains(w.frameGeometry()));

    entrada->trigger();
    QApplication::processEvents();
    QWidget* form = w.pageControl()->widget(0);
    ASSERT_NE(form, nullptr);
    // The whole width beside the side panel, less the page's borders.
    const int area = w.centralWidget()->width() - w.sidePanelWidth();
    // The 40 pixels are the slack for borders. With an area of 1000 the form must be wider than
    // 960, so one left at the 300 it was made with fails.
    EXPECT_GT(form->width(), area - 40) << form->width() << " of " << area;
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isVisible());
    // Both rectangles are in the form's coordinates, so this holds only when the whole button lies
    // inside the form and no edge of it is cut off.
    EXPECT_TRUE(form->rect().contains(close->geometry()));

    estorno->trigger();
    QApplication::processEvents();
    // A layout may ask for a larger window with some delay; the pause gives such a late resize the
    // time to happen before the frame is measured.
    QTest::qWait(50);
    EXPECT_TRUE(room.contains(w.frameGeometry())) << w.frameGeometry().width() << "x" << w.frameGeometry().height();
    unregisterFormClass(QStringLiteral("TDlgEntrada"));
    unregisterFormClass(QStringLiteral("TDlgEstorno"));
}

// Both rounds get the same grants, so the supervisor flag is the only difference between them. The
// gate stands apart from the rights: the item is enabled either way, and the refusal comes when
// the command runs, as an error message with no form created.
TEST(MainWindow, OnlyASupervisorOpensTheUsersForm)
{
    for (const bool supervisor : {false, true}) {
        MainFixture f(supervisor);
        CountingMain& w = f.window();
        w.addContainer(CreateFiscalCommands(w));
        grant(f.login.db(), MainFixture::kUser, 910, 2);
        // 31 is 1 + 2 + 4 + 8 + 16, all five lower bits. The check on rights below finds the same
        // sum in the request, so a bit lost on the way would show.
        grant(f.login.db(), MainFixture::kUser, 915, 31);
        f.logIn();
        FormClassScope users(QStringLiteral("TDlgDefUsuario"));
        TMenuSecurity* item = w.commandItem(QStringLiteral("PluginUsuario"));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        if (supervisor) {
            EXPECT_TRUE(f.messages.shown().empty());
            ASSERT_EQ(users.requests.size(), 1u);
            EXPECT_EQ(users.requests[0].rights, 31);
            ASSERT_EQ(w.pageControl()->count(), 1);
            // The form is handed the menu bar through a dynamic property. A property that was not
            // set would read as a null pointer and fail the comparison.
            EXPECT_EQ(w.pageControl()->widget(0)->property("mainMenu").value<QObject*>(), w.menuBar());
        } else {
            ASSERT_EQ(f.messages.shown().size(), 1u);
            EXPECT_EQ(f.messages.shown()[0].kind, MessageKind::Error);
            EXPECT_EQ(f.messages.shown()[0].text, QStringLiteral("Acesso permitido somente ao SUPERVISOR !"));
            EXPECT_TRUE(users.requests.empty());
            EXPECT_EQ(w.pageControl()->count(), 0);
        }
    }
}

TEST(MainWindow, OutsideProgramsOfTheCommands)
{
    MainFixture f;
    CountingMain& w = f.window();
    QStringList started;
    CommandLaunchers launchers;
    // Records the command line in place of starting a process; true tells the command that the
    // start succeeded. The recorders hold started by reference, so it must outlive the window's
    // use of them.
    launchers.startDetached = [&](const QString& program, const QStringList& args, const QString&) {
        started << program + u' ' + args.join(u' ');
        return true;
    };
    launchers.runAndWait = [&](const QString& program, const QStringList& args) {
        // Only the file name is kept, since the directory in front of it differs from one run to
        // the next.
        started << QFileInfo(program).fileName() + u' ' + args.join(u' ');
    };
    w.addContainer(CreateFiscalCommands(w, launchers));
    QMenu* menu = w.addSecurityMenu(QStringLiteral("Relatórios2"), 4001);
    TMenuSecurity* sped = w.addCommandItem(menu, QStringLiteral("PluginSPED"));
    TMenuSecurity* ursik = w.addCommandItem(menu, QStringLiteral("PluginUrsik"));
    TMenuSecurity* nfe = w.addCommandItem(menu, QStringLiteral("PluinImportNFe"));
    for (int access : {4001, 4190, 6017, 6014}) grant(f.login.db(), MainFixture::kUser, access, 2);
    // A reference to the control the window works with: what is set here ends up in the command
    // lines checked at the end.
    TsysControl& c = f.login.control;
    c.hostName = QStringLiteral("srv");
    c.hostPath = QStringLiteral("/dados/fiscal.fdb");
    c.loginServerName = QStringLiteral("SYSDBA");
    c.databasePassword = QStringLiteral("segredo");
    c.company = 3;
    c.branch = 1;
    c.year = 2025;
    c.month = 1;
    f.logIn();

    sped->trigger();
    ursik->trigger();
    nfe->trigger();
    // Three commands ran, yet there are only two messages, in the order of the triggers: the NFe
    // command adds neither a start nor a message here.
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(f.messages.shown().size(), 2u);
    EXPECT_EQ(f.messages.shown()[0].text, QStringLiteral("Módulo SPED não foi localizado na máquina!"));
    EXPECT_EQ(f.messages.shown()[1].text, QStringLiteral("Módulo Ursik não encontrado!"));

    // Empty files are enough, because the commands only look for a file of that name in the
    // working directory. Each file is closed at the end of its turn in the loop, when out is
    // destroyed.
    for (const char* file : {kSpedJar, kUrsikProgram}) {
        QFile out(c.workingDirectory() + u'/' + QLatin1String(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    f.messages.clear();
    sped->trigger();
    ursik->trigger();
    EXPECT_TRUE(f.messages.shown().empty());
    // The values of the control appear as arguments, for example company 3 and year 2025 for the
    // jar. For ursik month 1 is padded to two digits, giving 01/2025.
    EXPECT_EQ(started, (QStringList{QStringLiteral("java -jar sped.jar srv /dados/fiscal.fdb SYSDBA segredo 3 1 2025 0"),
                                    QStringLiteral("ursik 102 01/2025")}));
}

TEST(MainWindow, RightsTimerPicksUpAChangedUserRowOnlyWhenEnabled)
{
    for (const bool enabled : {false, true}) {
        MainFixture f;
        // Stored before window() is called, because the timer is expected to have taken the
        // setting over by the next lines. The interval is taken over even when the timer is off.
        f.storeTimer(enabled, 20);
        CountingMain& w = f.window();
        EXPECT_EQ(w.sleepTimer().isActive(), enabled);
        EXPECT_EQ(w.sleepTimer().interval(), 20);
        f.logIn();
        const QDateTime before = w.rememberedUserStamp();
        ASSERT_TRUE(before.isValid());
        const int refreshes = w.refreshes();

        // Ticks without a change re-apply nothing.
        QTest::qWait(100);
        EXPECT_EQ(w.refreshes(), refreshes);

        // The new stamp is an hour past the remembered one, so the two differ whatever the
        // precision of the stored time. It is computed from the remembered value and not from the
        // clock, which keeps the test independent of the time of day.
        f.login.db().execute(QStringLiteral("UPDATE USUARIO SET US_NOME = 'Ana Maria', DT_UPDATE = :T "
                                            "WHERE ID_USUARIO = :ID"),
                             {{QStringLiteral("T"), before.addSecs(3600)}, {QStringLiteral("ID"), MainFixture::kUser}});
        // The enabled timer gets up to 3 seconds and normally ends the wait much earlier. The
        // disabled one must sit out the full 300 ms, about fifteen intervals, to show that nothing
        // happens.
        waitFor([&] { return w.refreshes() > refreshes; }, enabled ? 3000 : 300);
        EXPECT_EQ(w.refreshes(), refreshes + (enabled ? 1 : 0));
        // The remembered stamp moves on only when the timer has picked up the change; with the
        // timer off it keeps the value of the login.
        EXPECT_EQ(w.rememberedUserStamp() != before, enabled);

        // The placement keeps the timer's state.
        w.savePlacement();
        QSettings s(QStringLiteral("Tarvel"), QStringLiteral("Fiscal"));
        EXPECT_EQ(s.value(QStringLiteral("FormMain/SleepTimer.Enabled")).toBool(), enabled);
    }
}

TEST(MainWindow, PeriodLabels)
{
    struct Case {
        int year, month;
        QString label;
    };
    // The label carries the month name in capitals, accented letters included: month 3 gives
    // MARÇO, with a capital Ç.
    const Case cases[] = {
        {2025, 3, QStringLiteral(" Período : MARÇO DE 2025")},
        {2025, 4, QStringLiteral(" Período : ABRIL DE 2025")},
        {2024, 12, QStringLiteral(" Período : DEZEMBRO DE 2024")},
    };
    for (const Case& c : cases) EXPECT_EQ(PeriodLabel(c.year, c.month), c.label) << c.month;
    // The text form uses small letters and has no caption, but keeps the leading blank.
    EXPECT_EQ(PeriodText(2025, 4), QStringLiteral(" abril de 2025"));
}

TEST(MainWindow, BitmapsLoadOnce)
{
    MainFixture f;
    CountingMain& w = f.window();
    // The window has loaded its bitmaps by the time the fixture hands it over, so the explicit
    // call below is already the second one and must throw.
    EXPECT_EQ(w.LoadBitmapNames().size(), 11);
    try {
        w.LoadBitmaps();
        // FAIL() records the failure and returns from the test; it throws nothing, so the catch
        // below cannot swallow it.
        FAIL() << "second load";
    } catch (const CommandError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("LoadBitmaps: chamada invalida"));
    }
}

namespace {

// The login dialog with answers given in advance; cancelled when none is left.
struct ScriptedLogin : LoginPresenter {
    std::vector<std::pair<QString, QString>> answers;
    // Counts every question, the cancelled ones included, so it can run past the number of
    // answers. With one answer, the first call gives it and the second is cancelled, leaving asked
    // at 2. It is also the index of the next answer, hence the check before it is used.
    int asked = 0;
    bool askLogin(QString& login, QString& password) override
    {
        if (asked >= int(answers.size())) {
            ++asked;
            return false;
        }
        login = answers[size_t(asked)].first;
        password = answers[size_t(asked)].second;
        ++asked;
        return true;
    }
    std::optional<NewPassword> askNewPassword(const QString&) override { return std::nullopt; }
};

}  // namespace

TEST(MainWindow, LoginAndCompanyChoiceApplyTheRights)
{
    struct Case {
        bool passwordRight;
        bool companyChosen;
        bool result;  // logged in
    };
    // A login without a company still counts as logged in. A wrong password does not: the single
    // answer is used up, any further question is cancelled, and the company is never asked for.
    const Case cases[] = {{true, true, true}, {true, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        MainFixture f;
        CountingMain& w = f.window();
        f.login.control.year = 2025;
        f.login.control.month = 3;
        grant(f.login.db(), MainFixture::kUser, 910, 2);
        grant(f.login.db(), MainFixture::kUser, 40, 2);
        auto* login = new ScriptedLogin;
        login->answers = {{QStringLiteral("ana"), c.passwordRight ? QStringLiteral("x") : QStringLiteral("y")}};
        std::unique_ptr<LoginPresenter> presenter(login);
        // The presenter is moved out, so this factory can serve one login only; a second call
        // would return a null pointer.
        w.setLoginPresenterFactory([&](Tdef_sysMain&) { return std::move(presenter); });
        int selections = 0;
        w.setCompanySelector([&](Tdef_sysMain&) -> std::optional<CompanyChoice> {
            ++selections;
            // A choice whose name is only blanks stands for no company chosen, as opposed to
            // std::nullopt, which means the choice was given up.
            if (!c.companyChosen) return CompanyChoice{QStringLiteral("  "), {}};
            return CompanyChoice{QStringLiteral("00001 - EMPRESA X"), QStringLiteral(" [ 00003 - LOJA ]")};
        });
        EXPECT_EQ(w.LoginAndSelectCompany(), c.result);
        EXPECT_EQ(selections, c.passwordRight ? 1 : 0);
        TMenuSecurity* companies = w.commandItem(QStringLiteral("PluginEmpresa"));
        ASSERT_NE(companies, nullptr);
        EXPECT_EQ(companies->isEnabled(), c.result);
        if (c.result && c.companyChosen) {
            EXPECT_EQ(f.login.control.user, MainFixture::kUser);
            EXPECT_EQ(w.usersLabel()->text(), QStringLiteral("ana"));
            EXPECT_EQ(w.periodLabel()->text(), QStringLiteral(" Período : MARÇO DE 2025"));
            // The panels show both texts as the selector returned them. The labels further down
            // add a caption, and the branch loses its brackets: " [ 00003 - LOJA ]" becomes "
            // Filial : 00003 - LOJA".
            EXPECT_EQ(w.statusPanel(5)->text(), QStringLiteral("00001 - EMPRESA X"));
            EXPECT_EQ(w.statusPanel(6)->text(), QStringLiteral(" [ 00003 - LOJA ]"));
            EXPECT_EQ(w.addressLabel()->text(), QStringLiteral(" IP Net   : Sem Acesso"));
            EXPECT_EQ(w.companyLabel()->text(), QStringLiteral(" Empresa : 00001 - EMPRESA X"));
            EXPECT_EQ(w.branchLabel()->text(), QStringLiteral(" Filial : 00003 - LOJA"));
        }
    }
}

// Where no window manager activates the window, its showing brings the
// login all the same, and only once.
TEST(MainWindow, TheLoginComesWhenTheWindowIsShownWithoutAnActivation)
{
    MainFixture f;
    CountingMain& w = f.window();
    int logins = 0;
    w.setLoginStep([&](KelvaneMainWindow&) {
        ++logins;
        return true;
    });
    // The activations stop before the window, as if nothing ever sent one.
    struct NoActivation : QObject {
        bool on = true;
        // Returning true stops the event before the window's own handler sees it. Only activations
        // are held back; the show event and all others pass.
        bool eventFilter(QObject*, QEvent* e) override { return on && e->type() == QEvent::WindowActivate; }
    } noActivation;
    w.installEventFilter(&noActivation);
    w.show();
    waitFor([&] { return logins > 0; }, 1000);
    EXPECT_EQ(logins, 1);
    // From here on activations reach the window again. A window that did not remember its first
    // login would now start a second one.
    noActivation.on = false;
    w.activateWindow();
    // The result is ignored on purpose: without a window manager the window may never become
    // active, and the count must stay at 1 either way.
    QTest::qWaitForWindowActive(&w);
    QApplication::processEvents();
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(w.firstActivationDone());
    w.removeEventFilter(&noActivation);
}

// A company choice given up after the login closes the window through the
// exit question: "Não" keeps it open with the user's rights (a new
// installation has no company to choose before one is registered), and the
// company chosen later is taken in full; "Sim" closes it.
TEST(MainWindow, CompanyChoiceGivenUpAsksTheExitQuestion)
{
    for (bool leave : {false, true}) {
        SCOPED_TRACE(leave);
        MainFixture f;
        CountingMain& w = f.window();
        grant(f.login.db(), MainFixture::kUser, 910, 2);
        grant(f.login.db(), MainFixture::kUser, 40, 2);
        auto* login = new ScriptedLogin;
        login->answers = {{QStringLiteral("ana"), QStringLiteral("x")}};
        std::unique_ptr<LoginPresenter> presenter(login);
        w.setLoginPresenterFactory([&](Tdef_sysMain&) { return std::move(presenter); });
        // The selector holds this flag by reference, so the same selector first gives the choice
        // up and later returns a company.
        bool choose = false;
        w.setCompanySelector([&](Tdef_sysMain&) -> std::optional<CompanyChoice> {
            if (!choose) return std::nullopt;
            return CompanyChoice{QStringLiteral("00001 - EMPRESA X"), QStringLiteral(" [ 00003 - LOJA ]")};
        });
        w.setLoginStep({});  // run below
        w.show();
        // The answer is queued before the question comes up, since the question would otherwise
        // find none.
        f.messages.answerYesNo(leave);
        // True although no company was chosen: the login itself stands. The exit question follows
        // later from the event loop, which is why the next line waits for it.
        EXPECT_TRUE(w.LoginAndSelectCompany());
        waitFor([&] { return !f.messages.asked().empty(); }, 2000);
        ASSERT_EQ(f.messages.asked().size(), 1u);
        EXPECT_EQ(f.messages.asked()[0].text, QStringLiteral("Deseja Sair do Programa?"));
        QApplication::processEvents();
        EXPECT_EQ(w.isVisible(), !leave);
        TMenuSecurity* companies = w.commandItem(QStringLiteral("PluginEmpresa"));
        EXPECT_TRUE(companies->isEnabled());
        EXPECT_EQ(w.usersLabel()->text(), QStringLiteral("ana"));
        if (leave) continue;
        // "Selecionar Empresa" given up as well: nothing more is asked.
        const int refreshes = w.refreshes();
        w.selectCompanyAction()->trigger();
        QApplication::processEvents();
        EXPECT_EQ(f.messages.asked().size(), 1u);
        EXPECT_TRUE(w.isVisible());
        // A choice given up must leave everything as it was, so the rights are not applied again.
        EXPECT_EQ(w.refreshes(), refreshes);
        choose = true;
        w.selectCompanyAction()->trigger();
        // The first company chosen after the login completes what was left open then, so the
        // rights are applied once more.
        EXPECT_EQ(w.refreshes(), refreshes + 1);
        EXPECT_TRUE(companies->isEnabled());
        EXPECT_EQ(w.statusPanel(5)->text(), QStringLiteral("00001 - EMPRESA X"));
        // Chosen once, the next choice is the company alone.
        w.selectCompanyAction()->trigger();
        EXPECT_EQ(w.refreshes(), refreshes + 1);
        EXPECT_EQ(f.messages.asked().size(), 1u);
    }
}

// A ScriptedLogin without answers is cancelled at the first question. Each cancelled login asks
// whether to end: "no" goes round again with a new presenter, "yes" leaves the loop. That makes
// two logins and two questions, and the user stays 0.
TEST(MainWindow, LoginLogoutGivenUpAsksWhetherToEnd)
{
    MainFixture f;
    CountingMain& w = f.window();
    int logins = 0;
    w.setLoginPresenterFactory([&](Tdef_sysMain&) {
        ++logins;
        return std::unique_ptr<LoginPresenter>(new ScriptedLogin);
    });
    f.messages.answerYesNo(false);  // no: the login comes back
    f.messages.answerYesNo(true);   // yes: the program ends
    w.def_Login_Logout();
    EXPECT_EQ(logins, 2);
    ASSERT_EQ(f.messages.asked().size(), 2u);
    EXPECT_EQ(f.messages.asked()[0].text, QStringLiteral("Deseja finalizar o programa?"));
    EXPECT_EQ(f.login.control.user, 0);
}

// Another user logs in without leaving the program: the pages opened with
// the rights of the one before close first, and a page that keeps its edit
// open (its question answered so) keeps the user logged in.
TEST(MainWindow, LoginLogoutClosesThePagesAndLogsTheNextUserIn)
{
    MainFixture f;
    CountingMain& w = f.window();
    w.addContainer(CreateFiscalCommands(w));
    QMenu* moves = w.addSecurityMenu(QStringLiteral("Movimentação"), 200);
    TMenuSecurity* entrada = w.addCommandItem(moves, QStringLiteral("PluginEntrada"));
    grant(f.login.db(), MainFixture::kUser, 200, 2);
    grant(f.login.db(), MainFixture::kUser, 210, 2 | 4 | 8);
    f.logIn();
    bool refuse = true;
    struct Page : QWidget {
        // Points to the test's own flag, so a page that is already open can be switched from
        // refusing to accepting.
        bool* refuse;
        void closeEvent(QCloseEvent* e) override
        {
            if (*refuse) e->ignore();
            else e->accept();
        }
    };
    registerFormClass(QStringLiteral("TDlgEntrada"), [&](const FormRequest&) {
        auto* page = new Page;
        page->refuse = &refuse;
        page->setAttribute(Qt::WA_DeleteOnClose);
        return page;
    });
    entrada->trigger();
    ASSERT_EQ(w.pageControl()->count(), 1);
    int logins = 0;
    // Makes a new presenter at each call, so the count shows whether a login was started at all.
    w.setLoginPresenterFactory([&](Tdef_sysMain&) {
        ++logins;
        auto* login = new ScriptedLogin;
        login->answers = {{QStringLiteral("ana"), QStringLiteral("x")}};
        return std::unique_ptr<LoginPresenter>(login);
    });
    w.setCompanySelector([](Tdef_sysMain&) -> std::optional<CompanyChoice> {
        return CompanyChoice{QStringLiteral("00001 - EMPRESA X"), QStringLiteral(" [ 00003 - LOJA ]")};
    });

    w.loginLogoutAction()->trigger();
    // The pages are closed before the login is asked for, so a single page that ignores its close
    // event stops the whole change of user.
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(w.pageControl()->count(), 1);

    refuse = false;
    // The same user logs in again, so the number is cleared first; otherwise the check below would
    // pass on the value left from the earlier login.
    f.login.control.user = 0;
    w.loginLogoutAction()->trigger();
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(w.pageControl()->count(), 0);
    EXPECT_EQ(f.login.control.user, MainFixture::kUser);
    EXPECT_TRUE(w.selectCompanyLabel()->isEnabled());
    EXPECT_EQ(w.companyLabel()->text(), QStringLiteral(" Empresa : 00001 - EMPRESA X"));
    unregisterFormClass(QStringLiteral("TDlgEntrada"));
}
