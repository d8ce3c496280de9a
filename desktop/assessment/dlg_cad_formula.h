#pragma once
// The formula registration "Fórmula": code and description, and the
// formula's text in the formula editor.

#include "assessment/formula_editor.h"
#include "forms/dlg_default.h"

class QLineEdit;

namespace fiscal::assessment {

// FORMULA through sp_insert_formula.
const core::CadDescription& formulaDescription();

class TDlgCadFormula : public core::TDlgCad {
    Q_OBJECT
public:
    TDlgCadFormula(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
    FormulaEditor* formulaEditor() const { return editor_; }

private:
    FormulaEditor* editor_;
    QLineEdit* relay_;  // carries FO_FORMULA between the record and the editor
    bool loading_ = false;
};

}  // namespace fiscal::assessment
