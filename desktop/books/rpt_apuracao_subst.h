#pragma once
// The assessment book of ICMS under tax substitution (model P9): one month
// and one sub-period of the substitution tax of the working branch, the
// entries and exits by state with their totals as the monthly assessment
// stored them, the other debits and credits typed for the sub-period and
// the previous balance; lines 001 to 014 from the figures every assessment
// book computes. No widget: TRpt_RegistroSUBSTForm binds its controls to
// this class.

#include "books/rpt_apuracao.h"
#include "books/rpt_registro_texto.h"
#include "report/text_printer.h"

namespace fiscal::books {

// ---- The text layouts ---------------------------------------------------

enum class LayoutSUBST {
    Sintetico,  // 66 lines x 80 columns
    Analitico,  // 58 lines x 132 columns
};

// What the text layouts print of one sub-period.
struct TextoSUBSTDados {
    CabecalhoLivro cabecalho;          // branch data, book number, first page
    QDate dataInicial;                 // the month, for MES/ANO
    std::vector<db::Row> entradas;     // qryEntrada
    std::vector<db::Row> entradaTotal; // qryEntradaTotal
    std::vector<db::Row> saidas;       // qrySaida
    std::vector<db::Row> saidaTotal;   // qrySaidaTotal
    db::Row outros;                    // qryOutros_Deb_Cre (empty: all blank)
    ValoresP9 valores;
    FigurasP9 figuras;
};

// Composes the sub-period's two pages on an open text printer: the entries
// and exits by state on the first, the summary, the balances and the blank
// complementary form on the second. Pure: prints what it is given and
// returns the pages it printed; no numbering is written.
int CompoeTextoSUBST(report::TextPrinter& printer, LayoutSUBST layout, const TextoSUBSTDados& dados);
int LinhasTextoSUBST(LayoutSUBST layout);
int ColunasTextoSUBST(LayoutSUBST layout);

// ---- The book ---------------------------------------------------------

class TRpt_RegistroSUBST : public LivroApuracao {
public:
    // Takes the regime's tax of kind "00"; without one the book keeps tax
    // -1 and IdImpostoEncontrado() is false.
    explicit TRpt_RegistroSUBST(TRpt_Registro& registro);

    static QString ErroSemImposto();  // the creation error without the tax
    static const QStringList& camposRegistroICMS();

    void AbreConsultas() override;

    // The rows and figures of the last AbreConsultas as the text layouts
    // read them; the branch data from the base's last PrepareReport.
    TextoSUBSTDados DadosTexto() const;
};

}  // namespace fiscal::books
