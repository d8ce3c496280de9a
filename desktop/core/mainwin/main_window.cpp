/*
 * Builds the program's main window and runs the session inside it: login, company choice, the
 * user's rights on the menu, and the forms opened as pages. The constructor creates the frame,
 * then the menu, then fits both to the screen and the saved placement. After a login,
 * SelectCompany leads through SelEmp to RefreshAccess, which recomputes the rights and passes the
 * change on to the open data forms. Opening a page blocks the choice of company until the pages
 * are gone. User actions run inside RunAction, and handlers report a refusal by throwing
 * CommandError.
 */
#include "mainwin/main_window.h"

#include "audit/backup_reminder.h"
#include "audit/log_viewer.h"
#include "audit/tarvel_direct.h"
#include "dialogs/form_dialog.h"
#include "dialogs/message_boxes.h"
#include "forms/data_entry.h"
#include "forms/form_audit.h"
#include "login/login_loop.h"
#include "login/menu_rights.h"
#include "login/user_access.h"
#include "actions/action_runner.h"
#include "mainwin/menu_security.h"
#include "mainwin/tarvel_message.h"
#include "selection/company_selection_dlg.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "utils/sys_format.h"
#include "utils/sys_utils.h"
#include "table/sys_dataset.h"
#include "update/check_update.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QScrollArea>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <dlfcn.h>

namespace fiscal::core {

QString PeriodText(int year, int month)
{
    return QStringLiteral(" %1 de %2").arg(LongMonthName(month)).arg(year);
}

// Upper-cases just the letters a to z, which would leave the "ç" of March in lower case; that
// month is therefore spelled out whole. PeriodText starts with a space, so none is added after the
// colon.
QString PeriodLabel(int year, int month)
{
    if (month == 3) return QStringLiteral(" Período : MARÇO DE %1").arg(year);
    QString text = PeriodText(year, month);
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
    return QStringLiteral(" Período :") + text;
}

namespace {

// The side panel's width at the start; the user may drag it.
constexpr int kSidePanelWidth = 230;

// A plain label has no click signal. The caller must install the window as event filter on it, and
// eventFilter turns the mouse release into the action.
QLabel* clickableLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

}  // namespace

Tdef_sysMain::Tdef_sysMain(TsysControl& control, TsysDataModules& dataModules, QWidget* parent)
    : KelvaneMainWindow(control, dataModules, parent)
{
    // A starting value: restorePlacement sets the interval again from the settings and decides
    // whether the timer runs at all.
    sleepTimer_.setInterval(30000);
    sleepTimer_.setSingleShot(false);
    connect(&sleepTimer_, &QTimer::timeout, this, [this] { RunAction([this] { def_SleepTimerTimer(); }); });

    // Personal folder of the module.
    const QString personal = personalFolder();
    if (!personal.isEmpty()) QDir().mkpath(personal + QStringLiteral("Zoltu") + control.systemName);

    setWindowTitle(control.productLabel + QStringLiteral(" - ") + control.version);
    // The order matters. buildMenu adds actions to the toolbars made by buildFrame,
    // applyScreenWidth shows or hides the panels made there, and restorePlacement sets the toolbar
    // actions made by buildMenu.
    buildFrame();
    buildMenu();
    LoadBitmaps();
    applyScreenWidth(QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 0);
    restorePlacement();

    // Forms reach the window through the notifier (the save broadcast).
    connect(&TarvelNotifier::instance(), &TarvelNotifier::message, this, [this](int msg, int wParam) {
        // The message is posted, not handled inside the sender's call. A data refresh coming this
        // way was already broadcast by the forms themselves, so it is marked and event() does not
        // refresh them a second time.
        if (msg != WM_TARVEL) return;
        auto* event = new TarvelEvent(wParam);
        event->setFormsRefreshed(wParam == TARVEL_REFRESH_DATA);
        QCoreApplication::postEvent(this, event);
    });
    // The handler is shared by the whole process, not held by this window; the guarded pointer
    // covers a call after the window is gone, and the destructor clears the handler.
    FormDialog::setChildFormClosedHandler([window = QPointer<Tdef_sysMain>(this)](QWidget* closing) {
        if (window) window->ChildFormClosed(closing);
    });

    setBackupReminder([this](TsysControl& c) { ShowBackupReminder(c, this); });
    setLoginStep([](KelvaneMainWindow& w) { return static_cast<Tdef_sysMain&>(w).LoginAndSelectCompany(); });
}

Tdef_sysMain::~Tdef_sysMain()
{
    // The pages outlive this part of the window: they must not call back.
    for (const QPointer<QWidget>& page : pageForms_) {
        // A page already destroyed leaves a null pointer in the list.
        if (!page) continue;
        page->removeEventFilter(this);
        disconnect(page, nullptr, this, nullptr);
    }
    pageForms_.clear();
    // The labels are child widgets and are destroyed later, with the base part of the window, so
    // they must stop filtering through it now.
    labLoginLogout_->removeEventFilter(this);
    labSelEmpresa_->removeEventFilter(this);
    FormDialog::setChildFormClosedHandler({});
    FreeBitmaps();
}

// restorePlacement and savePlacement share this group; under another name, a placement saved
// earlier would no longer be found.
QString Tdef_sysMain::settingsGroup() const
{
    return QStringLiteral("FormMain");
}

// The result ends in a slash so that callers can append a name directly; it is empty when the
// system names no documents folder.
QString Tdef_sysMain::personalFolder() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder) + u'/';
}

// Lays out the side panel and the page area in a splitter, then the status bar panels and the two
// toolbars. The object names given here matter: Qt's saveState and restoreState recognise toolbars
// by them.
void Tdef_sysMain::buildFrame()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("def_SizePanel_splitter"));

    sidePanel_ = new QWidget(splitter);
    sidePanel_->setObjectName(QStringLiteral("def_SizePanel"));
    auto* side = new QVBoxLayout(sidePanel_);
    labUsers_ = new QLabel(sidePanel_);
    labUsers_->setObjectName(QStringLiteral("def_lab_usrs"));
    labLoginLogout_ = clickableLabel(QStringLiteral("Login/Logout"), sidePanel_, "def_labLoginLogout");
    labSelEmpresa_ = clickableLabel(QStringLiteral("Selecionar Empresa"), sidePanel_, "def_labSelEmpresa");
    labBanco_ = new QLabel(QStringLiteral("FB"), sidePanel_);
    labBanco_->setObjectName(QStringLiteral("def_lab_banco"));
    labPeriodo_ = new QLabel(sidePanel_);
    labPeriodo_->setObjectName(QStringLiteral("def_lab_periodo"));
    labNomeEmpresa_ = new QLabel(sidePanel_);
    labNomeEmpresa_->setObjectName(QStringLiteral("def_lab_nome_empresa"));
    // The status bar's company and branch panels show on narrow screens
    // only: on a wide one the side panel names them.
    labEmpresa_ = new QLabel(sidePanel_);
    labEmpresa_->setObjectName(QStringLiteral("def_lab_empresa"));
    labFilial_ = new QLabel(sidePanel_);
    labFilial_->setObjectName(QStringLiteral("def_lab_filial"));
    for (QLabel* l : {labEmpresa_, labFilial_}) {
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    for (QWidget* w : {static_cast<QWidget*>(labUsers_), static_cast<QWidget*>(labLoginLogout_),
                       static_cast<QWidget*>(labSelEmpresa_), static_cast<QWidget*>(labEmpresa_),
                       static_cast<QWidget*>(labFilial_), static_cast<QWidget*>(labBanco_),
                       static_cast<QWidget*>(labPeriodo_), static_cast<QWidget*>(labNomeEmpresa_)})
        side->addWidget(w);
    side->addStretch();
    // These two labels act as buttons, and their clicks arrive through eventFilter.
    labLoginLogout_->installEventFilter(this);
    labSelEmpresa_->installEventFilter(this);

    // The pages take the room the side panel leaves. A form larger than
    // that room scrolls inside it instead of growing the window past the
    // screen.
    auto* pageArea = new QScrollArea(splitter);
    pageArea->setObjectName(QStringLiteral("def_PageArea"));
    pageArea->setWidgetResizable(true);
    pageArea->setFrameShape(QFrame::NoFrame);
    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("def_PageControl"));
    // The scroll area takes ownership of the tab widget, which is why it was made without a
    // parent.
    pageArea->setWidget(pages_);
    // Each change of the page in front decides anew which shortcuts the menu items may keep.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { yieldShortcutsToPage(); });
    // Extra width goes to the pages when the window grows; the side panel keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setCollapsible(1, false);
    sidePanel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    splitter->setSizes({kSidePanelWidth, 1024 - kSidePanelWidth});
    setCentralWidget(splitter);

    // Panels 0, 1, 2 and 4 take the company, login, database and period on narrow screens. Panels
    // 5 and 6 take the company and branch texts whatever the width and share the spare room; on a
    // wide screen the whole row is hidden.
    for (int i = 0; i < 7; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("def_StatusBar_%1").arg(i));
        statusBar()->addWidget(panels_[i], i == 5 || i == 6 ? 1 : 0);
    }
    statusBar()->setObjectName(QStringLiteral("def_StatusBar"));

    toolbarTools_ = addToolBar(QStringLiteral("Utilitários"));
    toolbarTools_->setObjectName(QStringLiteral("def_ToolbarTools"));
    toolbarAtalho_ = addToolBar(QStringLiteral("Atalhos"));
    toolbarAtalho_->setObjectName(QStringLiteral("def_ToolbarAtalho"));
}

// Builds the menu bar from left to right. Items from the command table go through addCommandItem,
// those with their own code through addUtilityItem, and the rest are plain actions that check for
// a logged user themselves where they need one.
void Tdef_sysMain::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("def_mnuMain"));

    registerMenu_ = addSecurityMenu(QStringLiteral("Cadastro"), securityMenuAccess(QStringLiteral("Cadastro")));
    addCommandItem(registerMenu_, QStringLiteral("PluginEmpresa"))->setText(QStringLiteral("&Empresas/Filiais"));
    TMenuSecurity* users = addCommandItem(registerMenu_, QStringLiteral("PluginUsuario"));
    // The same action sits in the menu and on the toolbar, so a change to its enabled state or
    // visibility shows in both places.
    toolbarTools_->addAction(users);

    reportsMenu_ = addSecurityMenu(QStringLiteral("Relatórios"), securityMenuAccess(QStringLiteral("Relatórios")));

    utilitiesMenu_ = bar->addMenu(QStringLiteral("Utilitários"));
    setActionTag(utilitiesMenu_->menuAction(), 1000);
    utilitiesMenu_->addAction(QStringLiteral("Calculadora"))->setEnabled(false);
    utilitiesMenu_->addAction(QStringLiteral("Calendário"))->setEnabled(false);
    QAction* password = utilitiesMenu_->addAction(QStringLiteral("&Mudar Senha"));
    setActionTag(password, 916);
    connect(password, &QAction::triggered, this, [this] {
        RunAction([this] {
            // Checked when the item is used, not when the menu is built: the menu exists before
            // the first login.
            if (control().user == 0) throw CommandError(noUserMessage());
            ChangePasswordOfLoggedUser(dataModules(), this);
        });
    });
    QMenu* selections = utilitiesMenu_->addMenu(QStringLiteral("Seleções do Sistema"));
    setActionTag(selections->menuAction(), 918);
    actLoginLogout_ = selections->addAction(QStringLiteral("Login/Logout"));
    setActionTag(actLoginLogout_, 917);
    actLoginLogout_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+X")));
    connect(actLoginLogout_, &QAction::triggered, this, [this] { RunAction([this] { def_Login_Logout(); }); });
    actSelEmpresa_ = selections->addAction(QStringLiteral("Selecionar Empresa"));
    setActionTag(actSelEmpresa_, 918);
    actSelEmpresa_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    // Added to the window as well, so the shortcuts do not depend on the menus that hold them.
    addAction(actLoginLogout_);
    addAction(actSelEmpresa_);
    connect(actSelEmpresa_, &QAction::triggered, this, [this] {
        RunAction([this] {
            if (control().user == 0) throw CommandError(noUserMessage());
            // After a choice given up, the first company chosen is taken in
            // full: its properties, the rights and the labels.
            const bool first = companyRefused_;
            // Without an earlier refusal, SelEmp alone is enough: it reloads the company
            // properties and labels and leaves the menu rights as they are.
            if (SelEmp() && first) takeCompany();
        });
    });
    utilitiesMenu_->addAction(QStringLiteral("e-mail Interno"))->setEnabled(false);
    utilitiesMenu_->addAction(QStringLiteral("Plug-ins"))->setEnabled(false);
    addUtilityItem(utilitiesMenu_, QStringLiteral("ExportacaoImportacao"), [this] { ExportacaoImportacao(); });
    // The audit trail is shown only to those with the right on it.
    addUtilityItem(utilitiesMenu_, QStringLiteral("LogSistema"), [this] {
        if (QWidget* viewer = ShowLogViewer(dataModules().database(), this)) dockForm(viewer);
    });
    QAction* direct = utilitiesMenu_->addAction(QStringLiteral("Tarvel Direct..."));
    connect(direct, &QAction::triggered, this, [this] { RunAction([this] { OpenTarvelDirect(this); }); });

    QMenu* help = bar->addMenu(QStringLiteral("Ajuda"));
    setActionTag(help->menuAction(), 610);
    // The update guide only reads versions and offers links; it replaces nothing.
    QAction* checkUpdate = help->addAction(QStringLiteral("Verificar atualização"));
    connect(checkUpdate, &QAction::triggered, this,
            [this] { RunAction([this] { ShowUpdateWindow(control(), this); }); });
    QAction* about = help->addAction(QStringLiteral("Sobre o Sistema"));
    setActionTag(about, 612);
    connect(about, &QAction::triggered, this, [this] { RunAction([this] { About(); }); });
    toolbarTools_->addAction(about);

    QMenu* leave = bar->addMenu(QStringLiteral("Sair"));
    setActionTag(leave->menuAction(), 620);
    QAction* finish = leave->addAction(QStringLiteral("Finalizar %1").arg(control().productLabel));
    // Goes through closeEvent like any other way of closing the window, so the placement is saved
    // on this path too.
    connect(finish, &QAction::triggered, this, &QWidget::close);

    actToolbarTools_ = new QAction(QStringLiteral("Exibir/Inibir Barra de Utilitários"), this);
    actToolbarAtalho_ = new QAction(QStringLiteral("Exibir/Inibir Barra de Atalhos"), this);
    // Ties each action to its toolbar in both directions, so hiding a bar from its own context
    // menu also unticks the action. The signals do not circle, because toggled is emitted just
    // when the state really changes.
    for (auto [act, bar2] : {std::pair{actToolbarTools_, toolbarTools_}, std::pair{actToolbarAtalho_, toolbarAtalho_}}) {
        act->setCheckable(true);
        act->setChecked(true);
        QToolBar* toolbar = bar2;
        connect(act, &QAction::toggled, toolbar, &QWidget::setVisible);
        connect(toolbar->toggleViewAction(), &QAction::toggled, act, &QAction::setChecked);
        utilitiesMenu_->addAction(act);
    }
}

// The caption in the menu bar is a TMenuSecurity item with the menu attached, not the menu's own
// action. That lets the rights code reach the whole menu through the item's tag. Callers get the
// menu itself, to add items to.
QMenu* Tdef_sysMain::addSecurityMenu(const QString& caption, int accessNumber)
{
    auto* menu = new QMenu(caption, this);
    auto* item = new TMenuSecurity(caption, this);
    item->setTag(accessNumber);
    item->setPluginID(QString::fromLatin1(kFiscalPluginId));
    item->setPluginFile(QString::fromLatin1(kFiscalPluginFile));
    item->setMenu(menu);
    menuBar()->addAction(item);
    return menu;
}

// Creates the menu item for an entry of the command table, with the identifiers that dispatch and
// rights work on. An unknown name throws; buildMenu runs in the constructor, so the window would
// then not be built.
TMenuSecurity* Tdef_sysMain::addCommandItem(QMenu* menu, const QString& commandName)
{
    const CommandEntry* command = findFiscalCommand(commandName);
    if (!command) throw CommandError(QStringLiteral("Comando não encontrado para o evento [%1]!").arg(commandName));
    // An entry without a caption shows its command name.
    auto* item = new TMenuSecurity(command->caption.isEmpty() ? command->name : command->caption, this);
    item->setObjectName(command->name);
    item->setTag(command->accessNumber);
    item->setCommandID(command->name);
    item->setPluginID(QString::fromLatin1(kFiscalPluginId));
    item->setPluginFile(QString::fromLatin1(kFiscalPluginFile));
    // Data forms are secured as database items, and other kinds of command as simple options.
    item->setTypeAcess(command->kind == CommandKind::DataForm ? TTypeSecurity::tsDatabase : TTypeSecurity::tsOption);
    if (!command->shortcut.isEmpty()) {
        item->setShortcut(QKeySequence(command->shortcut));
        // The window's own action too: the key works wherever the focus is
        // in the window, whatever the menus' state, and not only through
        // the menu bar.
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
    }
    connect(item, &QAction::triggered, this, [this, item] { RunAction([this, item] { def_MenuClick(item); }); });
    menu->addAction(item);
    return item;
}

// For items whose work is a function of this window rather than a command. They do not pass
// through DispatchCommand, so the logged user and the right on the item are checked here, at the
// moment of use, before the function runs.
TMenuSecurity* Tdef_sysMain::addUtilityItem(QMenu* menu, const QString& utilityKey, std::function<void()> run)
{
    const UtilityEntry* utility = findUtility(utilityKey);
    if (!utility) throw CommandError(QStringLiteral("Comando não encontrado para o evento [%1]!").arg(utilityKey));
    auto* item = new TMenuSecurity(utility->caption, this);
    item->setObjectName(utility->key);
    item->setTag(utility->accessNumber);
    connect(item, &QAction::triggered, this, [this, item, run = std::move(run)] {
        RunAction([this, item, &run] {
            if (control().user == 0) throw CommandError(noUserMessage());
            if (!item->hasAccess())
                throw CommandError(QStringLiteral("Acesso não permitido [%1] !").arg(item->GetDisplayName()));
            // An item may be made without a function; choosing it then does nothing once the
            // checks have passed.
            if (run) run();
        });
    });
    menu->addAction(item);
    return item;
}

// Compares command IDs without regard to case and returns the first match, or null. Items from
// addUtilityItem are given no command ID here and are not meant to be found this way.
TMenuSecurity* Tdef_sysMain::commandItem(const QString& commandName) const
{
    for (TMenuSecurity* item : securityItems(menuBar()))
        if (item->commandID().compare(commandName, Qt::CaseInsensitive) == 0) return item;
    return nullptr;
}

void Tdef_sysMain::addContainer(std::unique_ptr<CommandContainer> container)
{
    // The plain pointer must be taken before the move, which empties the unique_ptr.
    // containerList_ is what dispatch receives; ownContainers_ keeps the objects alive for as long
    // as the window.
    containerList_.push_back(container.get());
    ownContainers_.push_back(std::move(container));
}

void Tdef_sysMain::def_MenuClick(QObject* sender)
{
    DispatchCommand(sender, menuBar(), containerList_, control().user);
}

QMenuBar* Tdef_sysMain::hostMenu()
{
    return menuBar();
}

// Gives 0 when the panel is hidden, as on a narrow screen, and also while the window itself is not
// yet shown. The form factory then places forms from the left edge.
int Tdef_sysMain::sidePanelWidth() const
{
    return sidePanel_ && sidePanel_->isVisible() ? sidePanel_->width() : 0;
}

// ---- Pages -------------------------------------------------------------------

void Tdef_sysMain::setDockedLook(bool docked)
{
    // The page area takes the application's button colour while pages are open and white when none
    // are left.
    QPalette p = palette();
    p.setColor(QPalette::Window, docked ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white));
    setPalette(p);
    // "Login/Logout" stays at hand: it closes the pages first.
    labSelEmpresa_->setEnabled(!docked);
    // The label, the menu item and its shortcut are switched off together. An open form keeps
    // working on the company it was opened with, so the choice must wait until the pages are
    // closed.
    actSelEmpresa_->setEnabled(!docked);
}

// Closes from the first tab on and stops at the first page that refuses; pages closed before it
// stay closed, and the docked look remains. Returns true once no page is left.
bool Tdef_sysMain::closePages()
{
    while (pages_->count() > 0) {
        // Guarded, because closing may destroy the page.
        QPointer<QWidget> page = pages_->widget(0);
        if (!page->close()) return false;
        // Freeing on close is deferred and the filter's removal is queued, so the tab may still be
        // there. Without removing it here, the loop would meet the same page again and not end.
        if (page && pages_->indexOf(page) >= 0) pages_->removeTab(pages_->indexOf(page));
    }
    setDockedLook(false);
    return true;
}

// Takes a form in as the last tab and follows it until it goes, by two routes: the event filter
// sees it close, and the destroyed signal covers a form deleted without closing.
void Tdef_sysMain::dockForm(QWidget* form)
{
    if (!form) return;
    setDockedLook(true);
    // A form still flagged as a window would not sit inside the tab.
    form->setWindowFlag(Qt::Window, false);
    // Whatever size the form was made with, the page decides it now.
    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pages_->addTab(form, form->windowTitle());
    pages_->setCurrentIndex(pages_->count() - 1);
    // The new page may have made the window grow.
    keepOnScreen();
    pageForms_.emplace_back(form);
    form->installEventFilter(this);
    // The pointer is captured as an address to compare with. By the time the signal arrives the
    // form is being destroyed and must not be used as a widget.
    connect(form, &QObject::destroyed, this, [this, form] { pageGone(form); });
}

void Tdef_sysMain::yieldShortcutsToPage()
{
    // A key the page in front uses for one of its own actions (F9 of the
    // assessment, say) is the page's while it is in front: two owners of
    // one key would leave it doing nothing at all.
    QList<QKeySequence> taken;
    if (QWidget* page = pages_->currentWidget()) {
        QList<QAction*> own = page->actions();
        // Actions of the page's child widgets count too. Menu items of type TMenuSecurity are left
        // out, since they are the ones that have to give way.
        own += page->findChildren<QAction*>();
        for (QAction* a : own)
            if (!qobject_cast<TMenuSecurity*>(a)) taken += a->shortcuts();
    }
    for (TMenuSecurity* item : securityItems(menuBar())) {
        const CommandEntry* command = findFiscalCommand(item->commandID());
        if (!command || command->shortcut.isEmpty()) continue;
        // The key is read from the command table, not from the item, whose shortcut may be empty
        // at this moment. If a command has F9 and the page in front uses F9, the item loses it; on
        // moving to a page without F9, the item gets it back.
        const QKeySequence key(command->shortcut);
        item->setShortcut(taken.contains(key) ? QKeySequence() : key);
    }
}

void Tdef_sysMain::pageGone(QWidget* page)
{
    // The guarded pointer of an object being destroyed is already null, so null entries are
    // dropped along with a direct match. Erasing yields the next position, hence the step forward
    // just for entries that stay.
    for (auto it = pageForms_.begin(); it != pageForms_.end();)
        it = (it->isNull() || it->data() == page) ? pageForms_.erase(it) : it + 1;
    ChildFormClosed(page);
}

// Counts the open pages other than the closing one and restores the plain look when there are
// none. With two tabs, closing one gives 1 and the look stays; closing the last gives 0. The
// argument is compared, not dereferenced, so pageGone may pass a dying page.
int Tdef_sysMain::ChildFormClosed(QWidget* closing)
{
    int others = 0;
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->widget(i) != closing) ++others;
    if (others == 0) setDockedLook(false);
    return others;
}

bool Tdef_sysMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // The mouse event reaches the filter even where the label would ignore it, so the enabled
        // state is checked here.
        if (watched == labLoginLogout_ && labLoginLogout_->isEnabled()) {
            RunAction([this] { def_Login_Logout(); });
            return true;
        }
        if (watched == labSelEmpresa_ && labSelEmpresa_->isEnabled()) {
            // Triggering the action gives the click the same checks as the menu item and its
            // shortcut.
            actSelEmpresa_->trigger();
            return true;
        }
    }
    // The filter sees the event before the page has answered it, so whether it will close is not
    // yet known. The queued call looks again afterwards: a page that refused and is still visible
    // keeps its tab, and one already deleted or removed is skipped.
    if (event->type() == QEvent::Close) {
        auto* page = qobject_cast<QWidget*>(watched);
        const int index = page ? pages_->indexOf(page) : -1;
        if (index >= 0) {
            // A closing page leaves the page control at once.
            QMetaObject::invokeMethod(
                this, [this, p = QPointer<QWidget>(page)] {
                    if (p && !p->isVisible() && pages_->indexOf(p) >= 0) {
                        pages_->removeTab(pages_->indexOf(p));
                        ChildFormClosed(p);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    return KelvaneMainWindow::eventFilter(watched, event);
}

// ---- Message 1185 -----------------------------------------------------------

quintptr Tdef_sysMain::def_WMTARVEL(int wParam)
{
    // The first three codes answer with the address of an object the window works with; the
    // receiver borrows it and must not free it. The refresh codes do their work and answer 0, as
    // does an unknown code.
    switch (wParam) {
    case TARVEL_GET_CONTROL:
        return reinterpret_cast<quintptr>(&control());
    case TARVEL_GET_DATAMODULE:
        return reinterpret_cast<quintptr>(&dataModules());
    case TARVEL_GET_MAINMENU:
        return reinterpret_cast<quintptr>(menuBar());
    case TARVEL_REFRESH_ACCESS:
        RefreshAccess(false);
        return 0;
    case TARVEL_REFRESH_DATA:
        RefreshNotify(TARVEL_REFRESH_DATA);
        return 0;
    default:
        return 0;
    }
}

// Handles the window's own message type and passes the rest to the base class. The answer is
// stored in the event, so it is of use to a sender that still holds the event after delivery; a
// posted one is deleted by Qt.
bool Tdef_sysMain::event(QEvent* event)
{
    if (event->type() == TarvelEvent::eventType()) {
        auto* message = static_cast<TarvelEvent*>(event);
        quintptr result = 0;
        RunAction([&] {
            result = def_WMTARVEL(message->wParam());
            // A refresh asked by anyone else than the data forms' own
            // broadcast reaches every open data form here.
            if (message->wParam() == TARVEL_REFRESH_DATA && !message->formsRefreshed())
                for (DataEntryForm* form : std::vector<DataEntryForm*>(DataEntryForm::openForms()))
                    form->ApplyRefreshCode(TARVEL_REFRESH_DATA);
        });
        message->setResult(result);
        return true;
    }
    // Shown (and framed by the window manager): within the screen.
    if (event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, [this] { keepOnScreen(); }, Qt::QueuedConnection);
    return KelvaneMainWindow::event(event);
}

// ---- Bitmaps ------------------------------------------------------------------

QStringList Tdef_sysMain::LoadBitmapNames() const
{
    QStringList names;
    // The end is included: eleven names, img0 to img10.
    for (int i = 0; i <= 10; ++i) names << QStringLiteral("img%1").arg(i);
    return names;
}

void Tdef_sysMain::LoadBitmaps()
{
    // Allowed once per window: FreeBitmaps clears the names but not this flag, so a second load
    // throws even after freeing.
    if (bitmapsLoaded_) throw CommandError(QStringLiteral("LoadBitmaps: chamada invalida"));
    bitmapsLoaded_ = true;
    bitmapNames_ = LoadBitmapNames();
}

void Tdef_sysMain::FreeBitmaps()
{
    bitmapNames_.clear();
}

// ---- Company, rights and login ------------------------------------------------

void Tdef_sysMain::LoadCompanyProperties()
{
    LoadProperties(dataModules(), QStringLiteral("propriedade_empresa"), false);
}

// Asks for the company and fills in its properties and labels. Returns false when the choice was
// given up, in which case no property or label is changed here. Rights and the user's labels are
// left to takeCompany.
bool Tdef_sysMain::SelEmp()
{
    std::optional<CompanyChoice> choice;
    // A selector set on the window stands in for the dialog; it reports a cancelled choice by
    // returning no value.
    if (selector_) {
        choice = selector_(*this);
    } else {
        QString branchText;
        const QString companyText = SelectCompanyDialog(this, dataModules().database(), control(), &branchText);
        choice = CompanyChoice{companyText, branchText};
    }
    // The dialog path always yields a choice, so there an empty company text is the sign of
    // cancelling.
    if (!choice || choice->companyText.trimmed().isEmpty()) return false;
    LoadCompanyProperties();
    panels_[5]->setText(choice->companyText);
    panels_[6]->setText(choice->branchText);
    QString branch = choice->branchText.trimmed();
    // Takes the brackets off for the side panel, while panel 6 keeps the text as given. "[Filial
    // 1]" has ten characters, so the eight from position 1 remain: "Filial 1". With "[]" nothing
    // is left and the label stays empty.
    if (branch.startsWith(u'[') && branch.endsWith(u']')) branch = branch.mid(1, branch.size() - 2).trimmed();
    labEmpresa_->setText(QStringLiteral(" Empresa : ") + choice->companyText.trimmed());
    labFilial_->setText(branch.isEmpty() ? QString() : QStringLiteral(" Filial : ") + branch);
    labNomeEmpresa_->setText(QStringLiteral(" IP Net   : ") + GetNetAddress());
    labPeriodo_->setText(PeriodLabel(control().year, control().month));
    if (!wide_) {
        panels_[0]->setText(choice->companyText);
        panels_[4]->setText(PeriodText(control().year, control().month));
    }
    return true;
}

void Tdef_sysMain::SelectCompany()
{
    if (!SelEmp()) {
        // The window closes through the exit question. "Não" keeps it open
        // with the rights of the user who just logged in (never those of
        // the one before), so that the first company of a new installation
        // can be registered and then chosen through "Selecionar Empresa".
        companyRefused_ = true;
        RefreshAccess(false);
        // Queued, so that the login steps still on the stack finish before the window starts to
        // close.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    takeCompany();
}

// Completes a company choice that succeeded: rights, properties and the user's labels. Reached
// after a login, and from the menu when an earlier choice had been refused; clearing the flag
// makes later menu choices go through SelEmp alone.
void Tdef_sysMain::takeCompany()
{
    companyRefused_ = false;
    RefreshAccess(true);
    labPeriodo_->setText(PeriodLabel(control().year, control().month));
    labUsers_->setText(control().currentLogin);
    if (!wide_) {
        panels_[1]->setText(control().currentLogin);
        panels_[4]->setText(PeriodText(control().year, control().month));
    }
}

// Recomputes what the logged user may do and tells the open data forms. It runs after a login, on
// the refresh message and when the timer finds the user's record changed. The company properties
// are reloaded just on request, since they do not depend on the rights.
void Tdef_sysMain::RefreshAccess(bool withCompany)
{
    TsysDataModules& data = dataModules();
    MenuSecurityView view(menuBar());
    // Runs whether or not somebody is logged in, before the rights are set.
    HideTemplateItems(data, &view);
    // Without a user nothing is allowed.
    if (control().user == 0) {
        for (TMenuSecurity* item : securityItems(menuBar()))
            if (item->styleItem() == MenuItemStyle::Normal) item->SetOptions(0);
    } else {
        BuildAcess(data, control().user, &view);
    }
    labUsers_->setText(control().currentLogin);
    RefreshNotify(TARVEL_REFRESH_ACCESS);
    // Goes over a copy, because a form may open or close during the refresh and change the list.
    for (DataEntryForm* form : std::vector<DataEntryForm*>(DataEntryForm::openForms()))
        form->ApplyRefreshCode(TARVEL_REFRESH_ACCESS);
    // Remembers the DT_UPDATE value that belongs to these rights, for def_SleepTimerTimer to
    // compare with. It stays empty without a user or when no value is found.
    userStamp_ = {};
    if (control().user != 0)
        if (auto stamp = GetUserValue(data, control().user, QStringLiteral("DT_UPDATE")))
            userStamp_ = stamp->toDateTime();
    if (withCompany) LoadCompanyProperties();
    if (!wide_) panels_[1]->setText(control().currentLogin);
}

// Does nothing here; the open data forms get their refresh through ApplyRefreshCode instead.
void Tdef_sysMain::RefreshNotify(int)
{
}

// There is no issuing item, so the form gets no rights, and if the class is not registered the
// message names the class instead of a caption. The right to run it was checked by the menu item.
void Tdef_sysMain::ExportacaoImportacao()
{
    // The exchange wizard is registered by the program under its class
    // name; it runs modally and is freed when it closes.
    TCreateFormFactory(nullptr, *this, QStringLiteral("TsysDlgExport_ImportFiscal")).CreateDialog(true);
}

void Tdef_sysMain::def_SleepTimerTimer()
{
    // Stopped during the check so that it cannot fire again inside it. The guard below starts it
    // anew on every way out, the early return and an exception included, and the full interval
    // counts from there.
    sleepTimer_.stop();
    struct Restart {
        QTimer& timer;
        ~Restart() { timer.start(); }
    } restart{sleepTimer_};
    // Without a user there is nothing to compare, and the check keeps out of a transaction in
    // progress; the next tick tries again.
    if (control().user == 0 || dataModules().database().inTransaction()) return;
    const std::optional<db::Value> stamp = GetUserValue(dataModules(), control().user, QStringLiteral("DT_UPDATE"));
    const QDateTime now = stamp ? stamp->toDateTime() : QDateTime();
    // RefreshAccess stores the new value itself, so one change in the record leads to one refresh
    // and not to one at each tick.
    if (!SameDateTimeToSecond(now, userStamp_)) RefreshAccess(false);
}

// The login step of the program's start. False means that the login was given up. True does not
// promise a company: when that choice is refused, SelectCompany has already queued the closing of
// the window.
bool Tdef_sysMain::LoginAndSelectCompany()
{
    std::unique_ptr<LoginPresenter> presenter =
        presenterFactory_ ? presenterFactory_(*this) : std::make_unique<HalloxLoginPresenter>(dataModules(), this);
    if (!LoginLoop(dataModules(), *presenter)) return false;
    // Lasts until the function returns, so it covers the company choice and the loading of the
    // rights.
    WaitCursor wait;
    SelectCompany();
    return true;
}

void Tdef_sysMain::def_Login_Logout()
{
    // The open pages were given the rights of the user who leaves: they
    // close before another one logs in. A page that keeps an edit open
    // (its own question answered so) keeps the user too.
    if (!closePages()) return;
    // Ends in one of two ways: a login that succeeds or a confirmed exit. Answering no starts over
    // with a new presenter; there is no way back to the pages, which are already closed.
    for (;;) {
        std::unique_ptr<LoginPresenter> presenter =
            presenterFactory_ ? presenterFactory_(*this) : std::make_unique<HalloxLoginPresenter>(dataModules(), this);
        if (LoginLoop(dataModules(), *presenter)) {
            SelectCompany();
            return;
        }
        if (ConfirmYesNo(QStringLiteral("Deseja finalizar o programa?"))) {
            // The user has just confirmed, so the exit question is not put again.
            closeWithoutAsking();
            return;
        }
    }
}

void Tdef_sysMain::About()
{
    HalloxLoader& hallox = HalloxLoader::instance();
    // Unloads the library on every way out, an exception from the lines below included.
    struct Unload {
        HalloxLoader& h;
        ~Unload() { h.UnloadHallox(); }
    } unload{hallox};
    hallox.LoadHallox(control().rootFolder());
    // The entry is null when the library did not provide it; the command then shows nothing.
    if (hallox.DisplayAbout) {
        // The byte arrays own the text behind the pointers passed on and must live until the call
        // returns.
        const QByteArray system = control().systemName.toUtf8();
        const QByteArray version = control().version.toUtf8();
        hallox.DisplayAbout(qobject_cast<QApplication*>(QCoreApplication::instance()), system.constData(),
                            version.constData(), "", "");
    }
}

// Looks up a symbol in a loaded library and does not return null: a null library and a missing
// symbol both end in SilentAbort, so callers may convert the result without testing it.
void* Tdef_sysMain::GetLibraryFunction(const QString& name, void* library)
{
    void* entry = library ? dlsym(library, name.toUtf8().constData()) : nullptr;
    if (!entry) {
        // The text goes with the abort for whoever logs it; nothing is shown.
        qWarning("%s", qPrintable(QStringLiteral("A função [%1] não foi encontrada na biblioteca !").arg(name)));
        throw SilentAbort();
    }
    return entry;
}

// ---- Screen, placement --------------------------------------------------------

void Tdef_sysMain::keepOnScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // A maximised or full-screen window is sized by the system and is left alone.
    if (!screen || isMaximized() || isFullScreen()) return;
    const QRect room = screen->availableGeometry();
    // The frame around the window (title bar, borders) counts as well.
    const QRect frame = frameGeometry();
    // What the frame adds around the content. With a room of 1366x728 and a frame adding 2x32, the
    // content may take at most 1364x696.
    const QSize extra = frame.size() - size();
    const QSize most(std::max(1, room.width() - extra.width()), std::max(1, room.height() - extra.height()));
    const QSize wanted = size().boundedTo(most);
    if (wanted != size()) resize(wanted);
    QRect placed = frameGeometry();
    if (!room.contains(placed)) {
        QPoint to = placed.topLeft();
        // QRect's right edge is left + width - 1, hence the + 1. In a room from 0 to 1365, a frame
        // 800 wide may start at 566 at most, so one at 900 moves there. The inner maximum keeps
        // the upper bound from falling below the lower when the frame is wider than the room,
        // which std::clamp requires.
        to.setX(std::clamp(to.x(), room.left(), std::max(room.left(), room.right() - placed.width() + 1)));
        to.setY(std::clamp(to.y(), room.top(), std::max(room.top(), room.bottom() - placed.height() + 1)));
        move(to);
    }
}

// From 1024 pixels on, the side panel names the company, user and period; below that the status
// bar does. wide_ is kept because the methods that fill the labels later write the narrow panels
// according to it.
void Tdef_sysMain::applyScreenWidth(int width)
{
    wide_ = width >= 1024;
    sidePanel_->setVisible(wide_);
    for (QLabel* panel : panels_) panel->setVisible(!wide_);
    if (!wide_) panels_[2]->setText(control().databaseKind == 0 ? QStringLiteral("Firebird")
                                                                  : QString::number(control().databaseKind));
}

// Valid from 0 to 6; any other index gives null.
QLabel* Tdef_sysMain::statusPanel(int index) const
{
    return index >= 0 && index < 7 ? panels_[index] : nullptr;
}

// Reads back what savePlacement wrote, with defaults for a first start. The window and toolbar
// state comes first and the two toolbar actions after it, so their saved ticks have the last word
// on which bars are visible.
void Tdef_sysMain::restorePlacement()
{
    QSettings s(QStringLiteral("Tarvel"), control().systemName);
    s.beginGroup(settingsGroup());
    if (s.contains(QStringLiteral("Geometry")))
        restoreGeometry(s.value(QStringLiteral("Geometry")).toByteArray());
    else
        // The first start fills the screen; later ones keep what the person left.
        setWindowState(windowState() | Qt::WindowMaximized);
    if (s.contains(QStringLiteral("State"))) restoreState(s.value(QStringLiteral("State")).toByteArray());
    actToolbarAtalho_->setChecked(s.value(QStringLiteral("actToolbarAtalho.Checked"), true).toBool());
    actToolbarTools_->setChecked(s.value(QStringLiteral("actToolbarTools.Checked"), true).toBool());
    const int interval = s.value(QStringLiteral("SleepTimer.Interval"), 30000).toInt();
    // Zero, a negative number or text that is not a number falls back to 30 seconds; an interval
    // of 0 would fire without pause.
    sleepTimer_.setInterval(interval > 0 ? interval : 30000);
    // Off unless the settings turn it on, so by default changed rights are not picked up by the
    // timer.
    if (s.value(QStringLiteral("SleepTimer.Enabled"), false).toBool())
        sleepTimer_.start();
    else
        sleepTimer_.stop();
    // A placement kept from a larger screen never puts the window past this one.
    keepOnScreen();
}

void Tdef_sysMain::savePlacement()
{
    QSettings s(QStringLiteral("Tarvel"), control().systemName);
    s.beginGroup(settingsGroup());
    s.setValue(QStringLiteral("Geometry"), saveGeometry());
    s.setValue(QStringLiteral("State"), saveState());
    s.setValue(QStringLiteral("actToolbarAtalho.Checked"), actToolbarAtalho_->isChecked());
    s.setValue(QStringLiteral("actToolbarTools.Checked"), actToolbarTools_->isChecked());
    // Saves the running state and the interval as they are now, so the next start continues with
    // the same timer settings.
    s.setValue(QStringLiteral("SleepTimer.Enabled"), sleepTimer_.isActive());
    s.setValue(QStringLiteral("SleepTimer.Interval"), sleepTimer_.interval());
    s.setValue(QStringLiteral("XPMenu.Active"), true);
}

void Tdef_sysMain::closeEvent(QCloseEvent* event)
{
    // The base class goes first because it may refuse the close, and a refused close saves
    // nothing. The flag keeps a second accepted close event from writing the placement again.
    KelvaneMainWindow::closeEvent(event);
    if (event->isAccepted() && !placementSaved_) {
        placementSaved_ = true;
        savePlacement();
    }
}

}  // namespace fiscal::core
