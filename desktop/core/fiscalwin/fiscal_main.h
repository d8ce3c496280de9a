#pragma once
// The fiscal program's main window: the frame with the fiscal menus,
// shortcut bar and side buttons, the EFD-Reinf folders made at creation,
// the invoice-validity warnings after each company choice, and the
// launchers of the other deliverables.

#include "fiscalwin/fiscal_launchers.h"
#include "mainwin/main_window.h"
#include "navigation/outlook_tree.h"

#include <memory>

namespace fiscal::core {

class TfmFiscal : public Tdef_sysMain {
    Q_OBJECT
public:
    TfmFiscal(TsysControl& control, TsysDataModules& dataModules, QWidget* parent = nullptr);
    ~TfmFiscal() override;

    QStringList LoadBitmapNames() const override;
    void LoadCompanyProperties() override;
    bool SelEmp() override;
    // The base's rights, then the side navigator rebuilt from the menu.
    void RefreshAccess(bool withCompany) override;

    // The side navigator's bar; the screen width it is built for (the
    // primary screen's unless set).
    QToolBox* outlookBar() const { return outlookBar_; }
    void setNavigationWidth(int width) { navigationWidth_ = width; }

    // The validity dates of the branch in force on day 1 of the working
    // month; replaceable in tests.
    struct ValidityDates {
        QDate output;
        QDate service;
    };
    using ValidityReader = std::function<ValidityDates(TfmFiscal&)>;
    void setValidityReader(ValidityReader reader) { validityReader_ = std::move(reader); }
    // Shows the warnings for today.
    void ShowInvoiceValidityWarnings(const QDate& today = QDate::currentDate());

    // Menu entries and side buttons.
    void EFDReinf1Click();
    void SpedContribuies1Click();
    void TrindleClick();
    void ImportNFe1Click();
    void RefreshIncomeNatureTable();
    // "Sicronizar Empresa  Automação": the companies copied into Brovik.
    void CopyCompaniesToBrovikClick();
    // Opens a registered form as a modal dialog, after calling its
    // invokable method of that name when one is given.
    void ShowModalForm(const QString& formClass, const char* method = nullptr);

    const QString& installationRoot() const { return root_; }
    LaunchContext launchContext();
    void setDetachedStarter(DetachedStarter start) { start_ = std::move(start); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildFiscalMenus();

    QString root_;
    QToolBox* outlookBar_ = nullptr;
    std::unique_ptr<TOutlookTreeView> navigator_;
    int navigationWidth_ = -1;
    ValidityReader validityReader_;
    DetachedStarter start_ = defaultDetachedStarter();
};

}  // namespace fiscal::core
