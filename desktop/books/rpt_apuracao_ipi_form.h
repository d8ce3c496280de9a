#pragma once
// "Registro de IPI": the IPI assessment book of a month and sub-period,
// through the templates "RegIPIP9.rtm" ("Sintético") and "RegIPIP92.rtm"
// ("Analítico") or the text layouts. The rules live in TRpt_RegistroIPI;
// this form binds the template's data sets and handlers to them.

#include "books/rpt_apuracao_form.h"
#include "books/rpt_apuracao_ipi.h"

namespace fiscal::books {

class TRpt_RegistroIPIForm : public LivroApuracaoForm {
    Q_OBJECT
public:
    TRpt_RegistroIPIForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);

    void PrepareReport() override;
    // "Modo Texto": the sub-period on the text printer at 8 lpi, 66 x 80 or
    // 58 x 132.
    void PrintTextSynthetic() override;
    void PrintTextAnalytic() override;

    TRpt_RegistroIPI& ipi() { return ipi_; }
    // "LIVRO DE REGISTRO DE APURAÇÃO DO IPI (" + the sub-period shown + ")".
    QString VarRegTituloCalc() const;

private:
    void preencheDados();
    void imprimeTextoIPI(LayoutIPI layout);

    TRpt_RegistroIPI ipi_;
    report::DataSet plRegistroICMS, plEntradaCodF_1, plEntradaCodF_2, plEntradaCodF_3, plSaidaCodF_5, plSaidaCodF_6,
        plSaidaCodF_7, plEntradaTotal, plSaidaTotal, plOutros_Deb_Cre, plRegistroSaida, plResumoApuracao;
};

}  // namespace fiscal::books
