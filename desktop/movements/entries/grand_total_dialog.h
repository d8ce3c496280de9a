#pragma once
// "Grande Total": the figures of a fiscal printer's (ECF) reduction Z asked
// when a document issued through it is posted. A posting form keeps one
// dialog from its first use on, so the typed values and the "&Acumular
// automaticamente" choice outlive each call. GrandTotalModel holds what the
// two entry points fill; TsysFormGT shows it.

#include "dialogs/form_dialog.h"
#include "text/currency.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace fiscal::core {
class TsysDataModules_Fiscal;
struct EcfSaldo;
}  // namespace fiscal::core

namespace fiscal::movements {

struct GrandTotalValues {
    Currency accumulated;  // the printer's stored grand total
    Currency grandTotal, cancelamentos, descontos, iss;
    int reducaoZ = 0, intervencoes = 0;
    bool operator==(const GrandTotalValues&) const = default;
};

struct GrandTotalModel {
    GrandTotalValues values;
    // Fixed: only the counts are offered.
    bool fixed = false;
    int ecf = 0;
    QString ecfDescription;

    // From values the caller computed: the grand total is the gross total
    // less discounts, cancellations and the service value.
    void withValues(int intervencoes, int reducaoZ, bool fixed, Currency iss, Currency cancelamentos,
                    Currency descontos, Currency gross);
    // From the printer's stored balance: the next reduction Z and, unless
    // fixed, the stored grand total plus the value.
    void forEcf(const core::EcfSaldo& saldo, int ecf, const QString& description, bool fixed, Currency value);
    // The printer's code as four digits.
    QString ecfCode() const;
};

class TsysFormGT : public core::FormDialog {
public:
    explicit TsysFormGT(QWidget* parent = nullptr);

    // Both return QDialog::Accepted at once while "&Acumular
    // automaticamente" is checked; they create the dialog when missing.
    static int ShowGrandTotalWithValues(std::unique_ptr<TsysFormGT>& dialog, int intervencoes, int reducaoZ,
                                        bool fixed, Currency iss, Currency cancelamentos, Currency descontos,
                                        Currency gross, QWidget* parent = nullptr);
    static int ShowGrandTotalForEcf(std::unique_ptr<TsysFormGT>& dialog, core::TsysDataModules_Fiscal& fiscal,
                                    int company, int branch, int ecf, const QString& description, bool fixed,
                                    Currency value, QWidget* parent = nullptr);

    // The values as typed (after OK).
    GrandTotalValues values() const;
    const GrandTotalModel& model() const { return model_; }

    QLabel *labAcumulado, *labECF, *labCodECF;
    QLineEdit *editAcumulado, *editGT, *editReducaoZ, *editCancelamentos, *editDescontos, *editISS,
        *editIntervencoes;
    QCheckBox* ckbAuto;
    QPushButton* btnOk;
    // How the dialog is shown; tests may answer instead.
    std::function<int(TsysFormGT&)> runModal;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int show(const GrandTotalModel& model);
    void fill();

    GrandTotalModel model_;
    QList<QLabel*> freeLabels_;  // the labels of the values fixed mode locks
};

}  // namespace fiscal::movements
