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

    // ---- The template path ------------------------------------------
    // A band whose visibility the band events set; a hidden one stays
    // hidden until the next page header or month row shows it again.
    struct Banda {
        QString nome;
        bool visivel = true;
    };
    Banda bandSummary{QStringLiteral("bandSummary")};  // the month's totals and summaries
    Banda bandRodape{QStringLiteral("bandRodape")};    // the page's "SUB T" totals

    // The month's footer: written back once it is placed, with the pages
    // the month used; the footer right after it is left out once.
    void bandSummaryBeforePrint(report::LayoutContext& c);
    void bandSummaryAfterPrint(report::LayoutContext& c);
    void ppGroupFooterBand1AfterPrint(report::LayoutContext& c);
    void bandRodapeBeforePrint(report::LayoutContext& c);
    void ppHeaderBand1BeforePrint(report::LayoutContext& c);
    // The month the template is printing: the month row's first day (the
    // first month of the range before any row).
    QDate ExercicioOnCalc(const report::LayoutContext& c);

    bool SumarioImpresso = false;
    Banda* UltimaBanda = nullptr;
    int PaginaAnterior = 0;

private:
    void imprimeTexto(LayoutEntrada layout);
    void bindTemplate();
    // Visible when SumarioImpresso is clear, which it clears.
    void mostraSeSemSumario(Banda& banda, report::LayoutContext& c);
    void gravaMes(const report::LayoutContext& c);

    RegistroEntrada entrada_;
    MesEntrada mes_;
    report::DataSet plRegEntrada, TotalUF, Codigo, plEntradaTotal;
};

}  // namespace fiscal::books
