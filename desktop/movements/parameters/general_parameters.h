#pragma once
// "Parâmetro Gerais": the withholding rates and the fixed-asset instalment
// count of PARAMETRO_GERAL, and the launch or removal of the withholding
// lines (IRRF, Cont. Social, COFINS, PIS, INSS) of a period's service
// invoices of the branch.

#include "dialogs/form_dialog.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <functional>
#include <stdexcept>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::movements {

struct WithholdingRates {
    Currency irrf, csll, cofins, pis, inss;
    int imobilizado = 0;  // PAR_IMOBILIZADO
};

struct WithholdingTaxes {
    bool irrf = false, csll = false, cofins = false, pis = false, inss = false;
    bool any() const { return irrf || csll || cofins || pis || inss; }
};

// Told how far the run is (lines done of total); false cancels it.
using RunProgress = std::function<bool(int done, int total)>;

class OperationCancelled : public std::runtime_error {
public:
    OperationCancelled() : std::runtime_error("Operação cancelada.") {}
};

class GeneralParametersModel {
public:
    // The sum of a person's ISS bases from which the other withholdings apply.
    static Currency threshold() { return Currency::fromUnits(5000); }

    GeneralParametersModel(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year);

    WithholdingRates load();
    // One update of every row, PAR_MATERIA_PRIMA set to 0 with it.
    void saveRates(const WithholdingRates& rates);

    // The first message of the checks; empty when the run may go.
    QString check(const WithholdingTaxes& taxes, int firstMonth, int lastMonth) const;
    // Both throw OperationCancelled when the progress asks to stop, and any
    // other error as it came; the database is then as before.
    void launch(const WithholdingTaxes& taxes, const WithholdingRates& rates, int firstMonth, int lastMonth,
                const RunProgress& progress = {});
    void remove(const WithholdingTaxes& taxes, int firstMonth, int lastMonth, const RunProgress& progress = {});

private:
    int serviceTax(const char* kind) const;  // 0 when the regime offers none for services
    void removeLines(const WithholdingTaxes& taxes, const QDate& first, const QDate& last, const RunProgress& progress);
    void resetMonths(int firstMonth, int lastMonth);

    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch_, year_;
};

class TsysDlgParametro_geral : public core::FormDialog {
    Q_OBJECT
public:
    TsysDlgParametro_geral(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int month,
                           QWidget* parent = nullptr);
    GeneralParametersModel& model() { return model_; }

    enum class Mode { Rates, Launch, Remove };
    Mode mode() const { return mode_; }
    Q_INVOKABLE void setPostingMode();
    Q_INVOKABLE void setRemovalMode();

    QTabWidget* pages;
    QLineEdit *irrfEdit, *csllEdit, *cofinsEdit, *pisEdit, *inssEdit, *imobilizadoEdit;
    QCheckBox *irrfBox, *csllBox, *cofinsBox, *pisBox, *inssBox;
    QComboBox *firstMonthBox, *lastMonthBox;
    QPushButton *runButton, *closeButton;

    // The taxes and months as the window holds them.
    WithholdingTaxes taxes() const;
    WithholdingRates rates() const;
    void run();

protected:
    void done(int result) override;

private:
    GeneralParametersModel model_;
    Mode mode_ = Mode::Rates;
    WithholdingRates loaded_;
};

}  // namespace fiscal::movements
