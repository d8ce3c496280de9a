#pragma once
// "Registro de ICMS SUBSTITUIDO": the assessment book of ICMS under
// substitution of a month and sub-period, through the templates
// "RegSUBSTP9.rtm" ("Sintético") and "RegSUBSTP92.rtm" ("Analítico") or
// the text layouts. The rules live in TRpt_RegistroSUBST; this form binds
// the template's data sets and handlers to them.

#include "books/rpt_apuracao_form.h"
#include "books/rpt_apuracao_subst.h"

namespace fiscal::books {

class TRpt_RegistroSUBSTForm : public LivroApuracaoForm {
    Q_OBJECT
public:
    TRpt_RegistroSUBSTForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);

    void PrepareReport() override;
    // "Modo Texto": the sub-period on the text printer at 8 lpi, 66 x 80 or
    // 58 x 132.
    void PrintTextSynthetic() override;
    void PrintTextAnalytic() override;

    TRpt_RegistroSUBST& subst() { return subst_; }

private:
    void preencheDados();
    void imprimeTextoSUBST(LayoutSUBST layout);

    TRpt_RegistroSUBST subst_;
    report::DataSet plRegistroICMS, plEntrada, plEntradaTotal, plSaida, plSaidaTotal, plOutros_Deb_Cre,
        plResumoApuracao;
};

}  // namespace fiscal::books
