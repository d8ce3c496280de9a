#pragma once
// The form of the services register: the book base with "Mês final",
// "Modo Texto", "Agrupar Lançamentos" and the fixed ISS rate shown, the
// template of the chosen type with its variables and band events, and the
// text layouts of 80 and 132 columns. The rules live in RegistroServico.

#include "books/registro_form.h"
#include "books/rpt_registro_servico.h"

class QCheckBox;
class QLineEdit;

namespace fiscal::books {

class TRpt_RegistroServico : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_RegistroServico(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_RegistroServico() override;

    void PrepareReport() override;
    void PrintTextSynthetic() override;
    void PrintTextAnalytic() override;

    // The type chosen: "RegISS.rtm" for "Sintético", "RegISS2.rtm" for
    // "Analítico".
    void rgTipoClick();
    // The per-month step of the template: the month row's listing (plain or
    // grouped as the box stands now) into plRegServico.
    void def_plmemRegistroRecordPositionChange(int mesRow);

    // The rate typed in Aliq ("2", "2,5", "2.5", "2,50 %"); zero when the
    // text is no number.
    Currency aliquotaDigitada() const;

    RegistroServico& servico() { return servico_; }
    const MesServico& mesAtual() const { return mes_; }

    QCheckBox* ckbAgruparLancamento = nullptr;
    QCheckBox* ckbAliq = nullptr;
    QLineEdit* Aliq = nullptr;

private:
    void imprimeTexto(LayoutServico layout);
    void bindTemplate();
    // The choices of the form into the rules, before a run.
    void leEscolhas();
    void formataAliquota();

    RegistroServico servico_;
    MesServico mes_;
    report::DataSet plRegServico;
};

}  // namespace fiscal::books
