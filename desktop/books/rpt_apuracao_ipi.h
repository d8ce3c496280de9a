#pragma once
// The IPI assessment book (model P9): one month and one sub-period of the
// IPI of the working branch, the entries and exits by CFOP group as the
// monthly assessment stored them, the other debits and credits typed for
// the sub-period and the previous balance; lines 001 to 014 from the
// figures every assessment book computes (IPI has no deduction). No
// widget: TRpt_RegistroIPIForm binds its controls to this class.

#include "books/rpt_apuracao.h"
#include "books/rpt_registro_texto.h"
#include "report/text_printer.h"

namespace fiscal::books {

// ---- The text layouts ---------------------------------------------------

enum class LayoutIPI {
    Sintetico,  // 66 lines x 80 columns
    Analitico,  // 58 lines x 132 columns
};

// What the text layouts print of one sub-period.
struct TextoIPIDados {
    CabecalhoLivro cabecalho;                      // branch data, book number, first page
    QDate dataInicial;                             // the month, for MES/ANO
    std::array<std::vector<db::Row>, 3> entradas;  // qryEntradaCodF_1 .. _3
    std::vector<db::Row> entradaTotal;             // qryEntradaTotal
    std::array<std::vector<db::Row>, 3> saidas;    // qrySaidaCodF_5 .. _7
    std::vector<db::Row> saidaTotal;               // qrySaidaTotal
    db::Row outros;                                // qryOutros_Deb_Cre (empty: all blank)
    ValoresP9 valores;
    FigurasP9 figuras;
};

// Composes the sub-period's two pages on an open text printer: the entries
// and exits by CFOP group on the first (rows past its last line run on, as
// the text printer keeps them), the summary, the balances and the blank
// complementary form on the second. Pure: prints what it is given and
// returns the pages it printed; no numbering is written.
int CompoeTextoIPI(report::TextPrinter& printer, LayoutIPI layout, const TextoIPIDados& dados);
int LinhasTextoIPI(LayoutIPI layout);
int ColunasTextoIPI(LayoutIPI layout);

// ---- The book ---------------------------------------------------------

class TRpt_RegistroIPI : public LivroApuracao {
public:
    // Takes the regime's tax of kind "03"; without one the book keeps tax
    // -1 and IdImpostoEncontrado() is false.
    explicit TRpt_RegistroIPI(TRpt_Registro& registro);

    static QString ErroSemImposto();  // the creation error without the tax
    static const QStringList& camposRegistroICMS() { return CamposRegistro(); }
    // The template's title of a sub-period as the combo shows it.
    static QString VarRegTituloCalc(const QString& periodo);

    void AbreConsultas() override;

    // The rows and figures of the last AbreConsultas as the text layouts
    // read them; the branch data from the base's last PrepareReport.
    TextoIPIDados DadosTexto() const;
};

}  // namespace fiscal::books
