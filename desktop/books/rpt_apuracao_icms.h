#pragma once
// The ICMS assessment book (model P9): one month and one sub-period of the
// ICMS assessment of the working branch, read from what the monthly
// assessment stored. The selection row, the book's fifteen queries with
// the accounting value that adds the IPI and substitution of contributors,
// and the figures of lines 001 to 014, computed once by a pure function
// that the template's handlers and the text layouts both read. No widget:
// TRpt_RegistroICMSForm binds its controls to this class.

#include "books/rpt_registro.h"
#include "books/rpt_registro_entrada.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace fiscal::books {

// ---- The figures of model P9 ------------------------------------------

// What the figures are made of, as the book's queries read it; a value of
// a null column or of a missing row is 0.
struct ValoresP9 {
    Currency debitoSaidas;                   // 001: tax of the exits
    std::array<Currency, 3> outrosDebitos;   // 002
    std::array<Currency, 3> estornosCredito; // 003
    Currency creditoEntradas;                // 005: tax of the entries
    std::array<Currency, 3> outrosCreditos;  // 006
    std::array<Currency, 3> estornosDebito;  // 007
    Currency saldoAnterior;                  // 009 (SA)
    Currency deducao;                        // the sub-period's deduction as stored
    Currency servico1, servico2;             // the month's services revenue
};

struct FigurasP9 {
    Currency subTotalDebito;   // 004 (D)
    Currency subTotalCredito;  // 008 (C)
    Currency saldoAnterior;    // 009 (SA)
    Currency total;            // 010: C + SA
    Currency saldoDevedor;     // 011: D - C - SA, not below 0
    Currency deducao;          // 012 (DED): the deduction when above 0
    Currency impostoRecolher;  // 013: D - C - SA - DED, not below 0
    Currency saldoCredor;      // 014: C + SA - D, not below 0
    Currency saldoTotal;       // 014 + the third other debit
    Currency receitaServico;   // services revenue
    bool operator==(const FigurasP9&) const = default;
};

// The deduction lowers the tax to pay and never raises the credit carried
// to the next period.
FigurasP9 CalculaFigurasP9(const ValoresP9& v);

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

// One of the book's statements: its parameters are given by name from the
// selection row (CopiaParametros), the rest keep the values set here.
struct ConsultaICMS {
    QString nome;
    QString sql;
    db::Params parametros;
    std::vector<db::Row> linhas;  // empty until opened
    bool aberta = false;
    void fecha() { linhas.clear(); aberta = false; }
    void setParametro(const QString& nome, const db::Value& valor);
};

class TRpt_RegistroICMS {
public:
    // Reads the ICMS, IPI and substitution taxes of the regime; without an
    // ICMS tax the book keeps tax -1 and IdImpostoEncontrado() is false.
    explicit TRpt_RegistroICMS(TRpt_Registro& registro);

    static QString ErroSemImposto();  // the creation error without an ICMS tax
    static QString AvisoNaoApurado(); // the warning of a month not assessed
    bool IdImpostoEncontrado() const { return registro_.IdImposto > 0; }

    // The chosen item of the period combo (-1 when it is empty).
    int periodoIndice = -1;
    QString observacao;  // menObservacao

    // Steps before the base's: the month's state (false when not assessed;
    // the caller warns and goes on), the selection row and the numbering.
    bool MesApurado() const;
    void PreencheRegistroICMS();
    // The book's queries read with the selection row, the accounting values
    // and the figures; the template and the text layouts read what it left.
    void AbreConsultas();

    // memRegistroICMS: one row (master of the template).
    db::Row memRegistroICMS;
    static const QStringList& camposRegistroICMS();
    QString Dc_Periodo() const;

    // The fifteen queries by name ("qryEntradaCodF_1", ...).
    ConsultaICMS& consulta(const QString& nome);
    const ConsultaICMS& consulta(const QString& nome) const;
    const std::vector<ConsultaICMS>& consultas() const { return consultas_; }
    void CopiaParametros(ConsultaICMS& q) const;

    // The rows and figures of the last AbreConsultas as the text layouts
    // read them; the branch data from the base's last PrepareReport.
    TextoICMSDados DadosTexto() const;

    // The values and figures of the last AbreConsultas.
    ValoresP9 valores;
    FigurasP9 figuras;

    // State of the form as the handlers leave it.
    int IdImpostoIPI = -1;
    int IdImpostoSubst = -1;
    Currency TotalDebitos, TotalCreditos, SaldoAnterior, ValorDeducao, SaldoCredor, ValorOutroDebito3;
    QString descricaoLinhaB;  // the text layouts' row B, always blank

    // Template handlers: each reads the computed figures, so the order the
    // template evaluates them in changes nothing.
    Currency SubT_DebitoCalc();
    Currency SubT_CreditoCalc();
    Currency SaldoAnteriorCalc();
    Currency TotalCreditoCalc() const { return figuras.total; }
    Currency SaldoDevedorCalc() const { return figuras.saldoDevedor; }
    Currency ImpostoRecolherCalc() const { return figuras.impostoRecolher; }
    Currency SaldoCredorCalc();
    Currency SaldoTotalCalc() const { return figuras.saldoTotal; }
    Currency DeducaoICMSCalc();
    Currency ReceitaSemServicoCalc() const { return figuras.receitaServico; }
    // The book page of a report page (ppVariable1 of the title, ppVariable3
    // of the header); keeps the last page for the numbering.
    int FolhaLivro(int paginaRelatorio) { return registro_.ppVarFolhaCalc(paginaRelatorio); }

    TRpt_Registro& registro() const { return registro_; }

private:
    void calculaContabil();
    void leValores();

    TRpt_Registro& registro_;
    std::vector<ConsultaICMS> consultas_;
};

}  // namespace fiscal::books
