#pragma once
// "Livro Especial de Créditos Acumulados": the accumulated credit book of a
// month and sub-period through its one template "LivroEspCredito.rtm", with
// neither "Tipo" nor "Modo Texto". The rules live in
// TRpt_LivroEspecialCredito; this form binds the template's data sets and
// handlers to them and keeps the pages the numbering band counted until
// the book is really printed.

#include "books/rpt_apuracao_form.h"
#include "books/rpt_livro_especial_credito.h"

namespace fiscal::books {

class TRpt_LivroEspecialCreditoForm : public LivroApuracaoForm {
    Q_OBJECT
public:
    TRpt_LivroEspecialCreditoForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                  QWidget* parent = nullptr);

    void PrepareReport() override;
    // A print from the preview writes what the numbering band counted.
    void AfterPrint() override;

    TRpt_LivroEspecialCredito& livro() { return livro_; }

    // ppDetailBand12AfterPrint: the pages since the band's last printing,
    // for the month of the current month row. On the screen they wait for
    // the print from the preview (nothing is written by looking at the
    // book); any other device writes them at once.
    void ppDetailBand12AfterPrint(int paginaRelatorio);

    int PaginaAnterior = 0;
    struct PaginasMes {
        int mes = 0;
        int paginas = 0;
    };
    std::vector<PaginasMes> paginasPendentes;

private:
    void preencheDados();

    TRpt_LivroEspecialCredito livro_;
    report::DataSet plRegistroICMS, plEntradaCodF_1, plEntradaCodF_2, plEntradaCodF_3, plSaidaCodF_5, plSaidaCodF_6,
        plSaidaCodF_7, plEntradaTotal, plSaidaTotal, plOutros_Deb_Cre, plOutra_Receita, plValor_Imposto,
        plRegistroSaida, plResumoApuracao;
};

}  // namespace fiscal::books
