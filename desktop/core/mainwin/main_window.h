#pragma once
// The frame every module's main window shares: the menu with its security
// items, the tool bars, the status bar and side panel with user, company and
// period, the pages into which work forms dock, the routing of menu
// commands to the command containers, the placement kept between runs, the
// private message 1185, the login/logout and company choice, and the timer
// that re-applies rights when the user's row changed.

#include "mainwin/command_table.h"
#include "mainwin/form_factory.h"
#include "startup/sys_startup.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;

namespace fiscal::core {

class LoginPresenter;
class TMenuSecurity;

// What the company selection gives back.
struct CompanyChoice {
    QString companyText;
    QString branchText;
};

// " março de 2025": the period text of day 1 of the month.
QString PeriodText(int year, int month);
// " Período :" + the period text upper-cased, unaccented letters only,
// except March, which reads " Período : MARÇO DE " + the year.
QString PeriodLabel(int year, int month);

class Tdef_sysMain : public KelvaneMainWindow, public FormHost {
    Q_OBJECT
public:
    // The placement is read from QSettings "Tarvel"/<system>/"FormMain".
    Tdef_sysMain(TsysControl& control, TsysDataModules& dataModules, QWidget* parent = nullptr);
    ~Tdef_sysMain() override;

    // ---- FormHost
    QWidget* hostWidget() override { return this; }
    TsysControl& hostControl() override { return control(); }
    TsysDataModules& hostData() override { return dataModules(); }
    QMenuBar* hostMenu() override;
    int sidePanelWidth() const override;
    void dockForm(QWidget* form) override;

    // ---- Commands
    void addContainer(std::unique_ptr<CommandContainer> container);
    const std::vector<CommandContainer*>& containers() const { return containerList_; }
    // A security item of the command table's command in the menu (and the
    // shortcut of the command), dispatched through def_MenuClick.
    TMenuSecurity* addCommandItem(QMenu* menu, const QString& commandName);
    // A security item for one of the window's own utilities.
    TMenuSecurity* addUtilityItem(QMenu* menu, const QString& utilityKey, std::function<void()> run);
    // A top-level security menu.
    QMenu* addSecurityMenu(const QString& caption, int accessNumber);
    // The command dispatch of every command-bearing action and item.
    void def_MenuClick(QObject* sender);
    // The security item of a command (the first in menu order); null when none.
    TMenuSecurity* commandItem(const QString& commandName) const;

    // ---- Message 1185
    // The answer to a wParam (the object asked for, or 0).
    quintptr def_WMTARVEL(int wParam);

    // ---- Operations of the frame
    virtual bool SelEmp();
    virtual void LoadBitmaps();
    virtual QStringList LoadBitmapNames() const;
    virtual void FreeBitmaps();
    virtual void LoadCompanyProperties();
    virtual void RefreshAccess(bool withCompany);
    virtual void RefreshNotify(int code);
    virtual void SelectCompany();
    // "Exportação e Importação de dados": the derived window's dialog.
    virtual void ExportacaoImportacao();

    // Pages other than the closing one.
    int ChildFormClosed(QWidget* closing = nullptr);
    void def_Login_Logout();
    void About();
    // Resolves an export; a missing one is a silent abort with its text.
    static void* GetLibraryFunction(const QString& name, void* library);
    QString personalFolder() const;

    // The company selection (the selection dialog by default).
    using CompanySelector = std::function<std::optional<CompanyChoice>(Tdef_sysMain&)>;
    void setCompanySelector(CompanySelector selector) { selector_ = std::move(selector); }
    // The login dialogs (Hallox by default).
    using LoginPresenterFactory = std::function<std::unique_ptr<LoginPresenter>(Tdef_sysMain&)>;
    void setLoginPresenterFactory(LoginPresenterFactory factory) { presenterFactory_ = std::move(factory); }
    // The login loop and, on success, the company choice: the first
    // activation's step. True when a user logged in.
    bool LoginAndSelectCompany();

    // Parts of the window.
    QTabWidget* pageControl() const { return pages_; }
    QTimer& sleepTimer() { return sleepTimer_; }
    QLabel* statusPanel(int index) const;
    QWidget* sidePanel() const { return sidePanel_; }
    QLabel* usersLabel() const { return labUsers_; }
    QLabel* loginLogoutLabel() const { return labLoginLogout_; }
    QLabel* selectCompanyLabel() const { return labSelEmpresa_; }
    QLabel* periodLabel() const { return labPeriodo_; }
    QLabel* addressLabel() const { return labNomeEmpresa_; }
    // The chosen company and branch, named in the side panel.
    QLabel* companyLabel() const { return labEmpresa_; }
    QLabel* branchLabel() const { return labFilial_; }
    QToolBar* toolbarTools() const { return toolbarTools_; }
    QToolBar* toolbarAtalho() const { return toolbarAtalho_; }
    QMenu* reportsMenu() const { return reportsMenu_; }
    QMenu* registerMenu() const { return registerMenu_; }
    QMenu* utilitiesMenu() const { return utilitiesMenu_; }
    QAction* loginLogoutAction() const { return actLoginLogout_; }
    QAction* selectCompanyAction() const { return actSelEmpresa_; }
    const QDateTime& rememberedUserStamp() const { return userStamp_; }
    bool wideScreen() const { return wide_; }
    // The side panel and status bar rules for a screen width.
    void applyScreenWidth(int width);

    // Shrinks and moves the window into the screen's free area when it
    // reaches past it.
    void keepOnScreen();

    // The placement: window geometry, tool bars and the timer.
    void savePlacement();
    void restorePlacement();

    // One tick of the rights timer.
    void def_SleepTimerTimer();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildFrame();
    void pageGone(QWidget* page);
    // What follows a company chosen after the login: rights, labels.
    void takeCompany();
    // The commands' keys, less those the page in front uses itself.
    void yieldShortcutsToPage();
    void setDockedLook(bool docked);
    // Closes every docked page; false when one of them stays open (its
    // own question answered so).
    bool closePages();
    QString settingsGroup() const;

    std::vector<std::unique_ptr<CommandContainer>> ownContainers_;
    std::vector<CommandContainer*> containerList_;
    QTabWidget* pages_ = nullptr;
    QWidget* sidePanel_ = nullptr;
    QLabel* panels_[7] = {};
    QLabel* labUsers_ = nullptr;
    QLabel* labLoginLogout_ = nullptr;
    QLabel* labSelEmpresa_ = nullptr;
    QLabel* labBanco_ = nullptr;
    QLabel* labPeriodo_ = nullptr;
    QLabel* labNomeEmpresa_ = nullptr;
    QLabel* labEmpresa_ = nullptr;
    QLabel* labFilial_ = nullptr;
    QToolBar* toolbarTools_ = nullptr;
    QToolBar* toolbarAtalho_ = nullptr;
    QAction* actToolbarTools_ = nullptr;
    QAction* actToolbarAtalho_ = nullptr;
    QMenu* registerMenu_ = nullptr;
    QMenu* reportsMenu_ = nullptr;
    QMenu* utilitiesMenu_ = nullptr;
    QAction* actLoginLogout_ = nullptr;
    QAction* actSelEmpresa_ = nullptr;
    QTimer sleepTimer_;
    QDateTime userStamp_;
    QStringList bitmapNames_;
    bool bitmapsLoaded_ = false;
    bool wide_ = false;
    bool placementSaved_ = false;
    // The company choice after the login was given up.
    bool companyRefused_ = false;
    CompanySelector selector_;
    LoginPresenterFactory presenterFactory_;
    std::vector<QPointer<QWidget>> pageForms_;
};

}  // namespace fiscal::core
