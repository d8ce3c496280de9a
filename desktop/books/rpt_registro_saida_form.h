#pragma once
// The form of the register of exits: the book base with "Mês final",
// "Modo Texto" and "Agrupar Lançamentos" shown, the template of the chosen
// type with its band events, and the text layouts of 80 and 132 columns.
// The rules live in RegistroSaida.

#include "books/registro_form.h"
#include "books/rpt_registro_saida.h"

class QCheckBox;

namespace fiscal::books {

class TRpt_RegistroSaida : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_RegistroSaida(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_RegistroSaida() override;

    void PrepareReport() override;
    void PrintTextSynthetic() override;
    void PrintTextAnalytic() override;

    // The type chosen: "RegSaida.rtm" for "Sintético", "RegSaida2.rtm" for
    // "Analítico".
    void rgTipoClick();
    // The per-month step of the template: the month row's listing (plain or
    // grouped as the box stands now) and totals into the data sets.
    void def_plmemRegistroRecordPositionChange(int mesRow);

    RegistroSaida& saida() { return saida_; }
    const MesSaida& mesAtual() const { return mes_; }

    QCheckBox* ckbAgruparLancamento = nullptr;

private:
    void imprimeTexto(LayoutSaida layout);
    void bindEvents();

    RegistroSaida saida_;
    MesSaida mes_;
    report::DataSet plRegSaida, Codigo, TotalUF, plTotal_ValorContabil;
};

}  // namespace fiscal::books
