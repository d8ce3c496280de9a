#pragma once
// "Recalcular Pis/Cofins": the dates, taxes and sides of the recalculation
// of one product's PIS/COFINS rows, opened from the product form with the
// product's rates and codes; "Gerar" runs the worker in one transaction.

#include "services/pis_cofins_recalculation.h"

#include "dialogs/form_dialog.h"

class QCheckBox;
class QComboBox;

namespace fiscal::core {
class TDateEdit;
}

namespace fiscal::movements {

class TsysDlgRecalcularPisCofins : public core::FormDialog {
public:
    // The working company and branch, and the first day of the working month
    // both dates start at.
    TsysDlgRecalcularPisCofins(db::Connection& database, int company, int branch, const QDate& periodStart,
                               QWidget* parent = nullptr);

    // The product's id, rates and codes (the product form fills them).
    TsysRecalcularPisCofinsClass& worker() { return worker_; }

    core::TDateEdit *editDataInicial, *editDataFinal;
    QComboBox *cboImpostos, *cboTipo;  // "Pis"/"Cofins"/"Ambos", "Entrada"/"Saida"/"Ambos"
    QCheckBox* ckbExcluir;
    QPushButton* btnGerar;

    // "Gerar": true when the run was committed.
    bool Gerar();

private:
    db::Connection& database_;
    TsysRecalcularPisCofinsClass worker_;
};

}  // namespace fiscal::movements
