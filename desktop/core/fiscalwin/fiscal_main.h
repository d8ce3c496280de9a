#pragma once
// The fiscal program's main window: the frame with the fiscal menus,
// shortcut bar and side buttons, the EFD-Reinf folders made at creation,
// the invoice-validity warnings after each company choice, and the
// launchers of the other deliverables.

#include "fiscalwin/fiscal_launchers.h"
#include "mainwin/main_window.h"

namespace fiscal::core {

class TfmFiscal : public Tdef_sysMain {
    Q_OBJECT
public:
    TfmFiscal(TsysControl& control, TsysDataModules& dataModules, QWidget* parent = nullptr);
    ~TfmFiscal() override;

    QStringList LoadBitmapNames() const override;
    void LoadCompanyProperties() override;
    bool SelEmp() override;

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

    const QString& installationRoot() const { return root_; }
    LaunchContext launchContext();
    void setDetachedStarter(DetachedStarter start) { start_ = std::move(start); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildFiscalMenus();

    QString root_;
    ValidityReader validityReader_;
    DetachedStarter start_ = defaultDetachedStarter();
};

}  // namespace fiscal::core
