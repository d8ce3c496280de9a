#pragma once
// The windows of persons, products, accountants, cost centres and fiscal
// printers, on the registries' window.

#include "registries/person_forms.h"
#include "registries/registry_windows.h"

#include "services/pis_cofins_dialog.h"

#include <QPointer>

class QComboBox;
class QPushButton;

namespace fiscal::movements {

class TDlgCadRepresentante : public RegistryWindow {
    Q_OBJECT
public:
    TDlgCadRepresentante(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
    ~TDlgCadRepresentante() override;
    // The page "Dependente" (its grid) follows the person shown.
    void updateDependentsPage();
    // The EFD-Reinf service and registration kinds of the person shown.
    QComboBox* serviceKind() const { return tipoServico_; }
    QComboBox* registrationKind() const { return tipoInsc_; }

private:
    void showReinfKinds();
    QComboBox* tipoServico_ = nullptr;
    QComboBox* tipoInsc_ = nullptr;
    bool showingKinds_ = false;
};
class TDlgCadProduto : public RegistryWindow {
    Q_OBJECT
public:
    TDlgCadProduto(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
    ~TDlgCadProduto() override;
    // "Recalcular Pis/Cofins": enabled only while a saved product is shown.
    QPushButton* recalculation() const { return recalcular_; }
    // The dialog the button opened last, while it is open.
    TsysDlgRecalcularPisCofins* recalculationDialog() const { return recalculation_; }
    // The recalculation of the product's service invoices, with its rates and codes.
    void openRecalculation(int product);

signals:
    // The PIS/COFINS recalculation of the product's service invoices asked for.
    void recalculationRequested(int product);

private:
    void updateRecalculation();
    QPushButton* recalcular_ = nullptr;
    QPointer<TsysDlgRecalcularPisCofins> recalculation_;
};
class TDlgCadContador : public RegistryWindow {
public:
    TDlgCadContador(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
};
class TDlgCadCentroCusto : public RegistryWindow {
public:
    TDlgCadCentroCusto(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
};
class TDlgCadECF : public RegistryWindow {
public:
    TDlgCadECF(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
};

// The window of one of them; none for another name.
QWidget* CreatePersonRegistryWindow(const QString& formName, core::FormContext context, bool rightsPresent,
                                    int rights, QWidget* parent = nullptr);
const QStringList& personRegistryFormNames();

}  // namespace fiscal::movements
