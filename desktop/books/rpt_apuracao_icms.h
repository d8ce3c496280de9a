#pragma once
// The ICMS assessment book (model P9): one month and one sub-period of the
// ICMS assessment of the working branch, read from what the monthly
// assessment stored. The selection row, the book's fifteen queries with
// the accounting value that adds the IPI and substitution of contributors,
// and the figures of lines 001 to 014, computed once by a pure function
// that the template's handlers and the text layouts both read. No widget:
// TRpt_RegistroICMSForm binds its controls to this class.

#include "books/rpt_apuracao.h"
#include "books/rpt_registro.h"
#include "books/rpt_registro_entrada.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace fiscal::books {

// ---- The accounting value of the CFOP rows ----------------------------

// One row of the auxiliary accounting-value queries: the month's summed
// accounting value of a tax and contributor flag (of one CFOP for the
// grouped per-CFOP query, of every CFOP for the totals).
struct ContabilAuxiliar {
    QString codigoFiscal;
    int idImposto = 0;
    QString contribuinte;
    Currency contabil;
};

// A CFOP row: its accounting value plus that of the other taxes' rows of
// the same CFOP whose counterpart is a contributor; 0 when the auxiliary
// query holds no row of the CFOP.
Currency ContabilCalcCodigoFiscal(const QString& codigoFiscal, Currency contabil, int idImposto,
                                  const std::vector<ContabilAuxiliar>& auxiliar);
// A total row: its own (ICMS) accounting value of the sub-period plus the
// month's IPI and substitution rows of contributors. The ICMS rows of the
// auxiliary query cover the whole month, so they are not taken: a ten-day
// or quarterly book's total must agree with the rows printed above it.
Currency ContabilCalcTotal(Currency contabil, int idImpostoIpi, int idImpostoSubst,
                           const std::vector<ContabilAuxiliar>& auxiliar);

// ---- The text layouts ---------------------------------------------------

enum class LayoutICMS {
    Sintetico,  // 88 lines x 80 columns
    Analitico,  // 58 lines x 132 columns
};

// What the text layouts print of one sub-period: the rows the book's
// queries read and the one figure result the template prints too.
struct TextoICMSDados {
    CabecalhoEntrada cabecalho;  // branch data, book number, first page
    QDate dataInicial;           // the month, for MES/ANO
    std::array<std::vector<db::Row>, 3> entradas;  // qryEntradaCodF_1 .. _3
    std::vector<db::Row> entradaTotal;             // qryEntradaTotal
    std::array<std::vector<db::Row>, 3> saidas;    // qrySaidaCodF_5 .. _7
    std::vector<db::Row> saidaTotal;               // qrySaidaTotal
    db::Row outros;                                // qryOutros_Deb_Cre (empty: all blank)
    std::vector<db::Row> impostos;                 // qryValor_Imposto
    FigurasP9 figuras;
    QString observacao;                            // menObservacao
};

// Composes the sub-period's two pages on an open text printer, the entries
// and exits on the first, the summary, balances, complementary information
// and tax list on the second (the analytic tax list goes on to further
// pages, without header). Pure: prints what it is given and returns the
// pages it printed. Lines past the page's last stay on it.
int CompoeTextoICMS(report::TextPrinter& printer, LayoutICMS layout, const TextoICMSDados& dados);
int LinhasTextoICMS(LayoutICMS layout);
int ColunasTextoICMS(LayoutICMS layout);

// ---- The book ---------------------------------------------------------

class TRpt_RegistroICMS : public LivroApuracao {
public:
    // Reads the ICMS, IPI and substitution taxes of the regime; without an
    // ICMS tax the book keeps tax -1 and IdImpostoEncontrado() is false.
    explicit TRpt_RegistroICMS(TRpt_Registro& registro);

    static QString ErroSemImposto();  // the creation error without an ICMS tax

    QString observacao;  // menObservacao

    // The selection row with the year, the queries' parameters and the
    // other taxes of the auxiliary accounting-value queries.
    void PreencheRegistroICMS() override;
    // The book's queries, the accounting values and the figures.
    void AbreConsultas() override;

    static const QStringList& camposRegistroICMS();

    // The rows and figures of the last AbreConsultas as the text layouts
    // read them; the branch data from the base's last PrepareReport.
    TextoICMSDados DadosTexto() const;

    // State of the form as the handlers leave it.
    int IdImpostoIPI = -1;
    int IdImpostoSubst = -1;
    Currency ValorDeducao, SaldoCredor, ValorOutroDebito3;
    QString descricaoLinhaB;  // the text layouts' row B, always blank

    // The handlers of this book beside the shared ones.
    Currency SubT_DebitoCalc();
    Currency SaldoCredorCalc();
    Currency SaldoTotalCalc() const { return figuras.saldoTotal; }
    Currency DeducaoICMSCalc();
    Currency ReceitaSemServicoCalc() const { return figuras.receitaServico; }

private:
    void calculaContabil();
};

}  // namespace fiscal::books
