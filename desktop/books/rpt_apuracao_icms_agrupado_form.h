#pragma once
// "Livro de Registro de ICMS Agrupado": the ICMS entries and exits by CFOP
// over the months from "Mês" to "Mês final" for the sub-period of
// "Período", through the templates "RegICMSP9Agrupado.rtm" ("Sintético")
// and "RegICMSP9Agrupado2.rtm" ("Analítico") or the text printer. The
// rules live in TRpt_RegistroICMSAgrupado; this form binds its controls,
// the template's data sets and variables to them.

#include "books/rpt_apuracao_form.h"
#include "books/rpt_apuracao_icms_agrupado.h"

namespace fiscal::books {

class TRpt_RegistroICMSAgrupadoForm : public LivroApuracaoForm {
    Q_OBJECT
public:
    TRpt_RegistroICMSAgrupadoForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                  QWidget* parent = nullptr);

    // A warning per month of the range not assessed, then the selection
    // row, the base's data (which refuses a final month before the first)
    // and the eight queries. Nothing is numbered.
    void PrepareReport() override;
    // "Modo Texto": one page of 66 x 80 or 58 x 132.
    void PrintTextSynthetic() override;
    void PrintTextAnalytic() override;

    TRpt_RegistroICMSAgrupado& agrupado() { return agrupado_; }

    QGroupBox* GroupBox1 = nullptr;  // "Período"

private:
    void preencheDados();
    void imprimeTextoAgrupado(LayoutICMS layout);

    TRpt_RegistroICMSAgrupado agrupado_;
    report::DataSet plRegistroICMSAgrupado, plEntradaCodF_1, plEntradaCodF_2, plEntradaCodF_3, plSaidaCodF_5,
        plSaidaCodF_6, plSaidaCodF_7, plEntradaTotal, plSaidaTotal, plRegistroSaida;
};

}  // namespace fiscal::books
