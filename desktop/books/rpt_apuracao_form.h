#pragma once
// The form the assessment books stand on: the box "Mês/Período" with the
// month and the sub-periods of the book's tax (cbo_Periodo), the month
// range hidden, "Modo Texto" shown, the two templates by "Tipo", the steps
// every print runs before the template or the text layout, and the
// handlers of lines 004 to 014 bound by name. The rules live in
// LivroApuracao; each book gives its own and its names.

#include "books/registro_form.h"
#include "books/rpt_apuracao.h"

#include <functional>

namespace fiscal::books {

class LivroApuracaoForm : public TRpt_RegistroForm {
    Q_OBJECT
public:
    LivroApuracaoForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);

    void def_cboMesChange();
    void rgTpRelatorioClick();

    QComboBox* cbo_Periodo = nullptr;

protected:
    struct Livro {
        QString tipoLivro;       // the page numbering's book kind
        QString sintetico;       // template of "Sintético"
        QString analitico;       // template of "Analítico"
        QString erroSemImposto;  // the creation error without the book's tax
    };
    // Binds the book's rules and names, then fills the sub-periods; without
    // the book's tax it shows the error and leaves the combo empty and
    // disabled, whatever month is chosen.
    void iniciaApuracao(LivroApuracao& apuracao, Livro livro);
    // The steps before the template or the text layout: the chosen month
    // and sub-period, the refusal of a book without its tax, the warning of
    // a month not assessed, the selection row, the numbering, the base's
    // data and the book's queries.
    void preparaApuracao();
    // SubT_DebitoCalc ... SaldoCredorCalc and DescricaoPeriodo as template
    // variables.
    void bindFiguras();
    // A text run: the page size at 8 lpi, the steps above, the handlers'
    // values, then the layout on the open text printer; it returns the
    // pages it printed. The numbering is read for the header, never
    // written.
    void imprimeTexto(int linhas, int colunas, const std::function<int()>& compoe);

private:
    LivroApuracao* apuracao_ = nullptr;
    Livro livro_;
};

}  // namespace fiscal::books
