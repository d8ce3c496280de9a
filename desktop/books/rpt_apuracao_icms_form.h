#pragma once
// "Registro de ICMS": the ICMS assessment book of a month and sub-period,
// through the templates "RegICMSP9.rtm" ("Sintético") and "RegICMSP92.rtm"
// ("Analítico"). The rules live in TRpt_RegistroICMS; this form binds its
// controls, the template's data sets and its handlers to them.

#include "books/rpt_apuracao_form.h"
#include "books/rpt_apuracao_icms.h"

class QLabel;
class QPlainTextEdit;

namespace fiscal::books {

class TRpt_RegistroICMSForm : public LivroApuracaoForm {
    Q_OBJECT
public:
    TRpt_RegistroICMSForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);

    void PrepareReport() override;
    // "Modo Texto": the sub-period on the text printer at 8 lpi, 88 x 80 or
    // 58 x 132; the numbering is read for the header and never written.
    void PrintTextSynthetic() override;
    void PrintTextAnalytic() override;

    TRpt_RegistroICMS& icms() { return icms_; }

    QLabel* Label1 = nullptr;
    QPlainTextEdit* menObservacao = nullptr;

private:
    void bindICMS();
    void preencheDados();
    void imprimeTextoICMS(LayoutICMS layout);

    TRpt_RegistroICMS icms_;
    QString descricaoPeriodo_;  // the chosen sub-period as the combo shows it
    report::DataSet plRegistroICMS, plEntradaCodF_1, plEntradaCodF_2, plEntradaCodF_3, plSaidaCodF_5, plSaidaCodF_6,
        plSaidaCodF_7, plEntradaTotal, plSaidaTotal, plOutros_Deb_Cre, plOutra_Receita, plValor_Imposto,
        plRegistroSaida, plResumoApuracao;
};

}  // namespace fiscal::books
