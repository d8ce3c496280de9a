#pragma once
// The form of the register of entries: the book base with "Mês final" and
// "Modo Texto" shown, the template of the chosen type, and the text
// layouts of 80 and 132 columns. The rules live in RegistroEntrada.

#include "books/registro_form.h"
#include "books/rpt_registro_entrada.h"

namespace fiscal::books {

class TRpt_RegistroEntrada : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_RegistroEntrada(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_RegistroEntrada() override;

    void PrepareReport() override;
    void PrintTextSynthetic() override;
    void PrintTextAnalytic() override;

    // The type chosen: "RegEntrada.rtm" for "Sintético", "RegEntrada2.rtm"
    // for "Analítico".
    void rgTipoClick();
    // The per-month step of the template: the month row's listing and
    // totals into the template's data sets.
    void def_plmemRegistroRecordPositionChange(int mesRow);

    RegistroEntrada& entrada() { return entrada_; }
    const MesEntrada& mesAtual() const { return mes_; }

    // The template path's state.
    bool SumarioImpresso = false;
    int PaginaAnterior = 0;

private:
    void imprimeTexto(LayoutEntrada layout);

    RegistroEntrada entrada_;
    MesEntrada mes_;
    report::DataSet plRegEntrada, TotalUF, Codigo, plEntradaTotal;
};

}  // namespace fiscal::books
