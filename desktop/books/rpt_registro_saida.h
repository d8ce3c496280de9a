#pragma once
// The register of exits ("Livro de Registro de Saídas") without a widget:
// the month's listing, plain or with runs of equal documents grouped, read
// into plain rows; the month's totals by state and by fiscal code; the
// month's sums by tax kind and by state of the templates; and the text run
// that composes the months on the text printer and writes each month's
// pages back to book "01".

#include "books/rpt_registro.h"
#include "books/rpt_registro_texto.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace fiscal::report {
class TextPrinter;
}

namespace fiscal::books {

// One row of SP_LIST_REGISTRO_SAIDA (or of its grouped form): a document's
// (or a run's) ICMS or IPI line; the accounting value only on the first
// row, and the month's running totals up to this row. The grouped listing
// leaves the participant-side columns empty and its ID_LANCAMENTO names no
// single document.
struct LinhaSaida {
    int ID_EMPRESA = 0;
    int ID_FILIAL = 0;
    int ID_LANCAMENTO = 0;
    qint64 LA_NOTA_FISCAL_INICIAL = 0;
    qint64 LA_NOTA_FISCAL_FINAL = 0;
    QString LA_ESPECIE;
    QString LA_SERIE;
    int ID_REPRESENTANTE = 0;
    int ID_REMETENTE_DESTINATARIO = 0;
    QDate LA_SAIDA;
    Currency LA_VALOR_CONTABIL;
    QString ID_UF;
    QString ID_UF_DESTINATARIO;
    QString ID_CODIGO_FISCAL;
    int ID_IMPOSTO = 0;
    Currency IT_VALOR_BASE;
    Currency IT_ALIQUOTA;
    Currency IT_VALOR_IMPOSTO;
    Currency IT_VALOR_ISENTAS;
    Currency IT_VALOR_OUTRAS;
    Currency IT_BASE_SUBST;
    Currency IT_IMPOSTO_SUBST;
    Currency IT_BASE_DIF_ALIQ;
    Currency IT_IMPOSTO_DIF_ALIQ;
    QString IT_OBSERVACAO;
    QString IM_TIPO;
    QString IT_ICMS_IPI;
    Currency TOT_VALOR_CONTABIL;
    Currency TOT_ICMS_BASE;
    Currency TOT_ICMS_IMPOSTO;
    Currency TOT_ICMS_ISENTAS;
    Currency TOT_ICMS_OUTRAS;
    Currency TOT_IPI_BASE;
    Currency TOT_IPI_IMPOSTO;
    Currency TOT_IPI_ISENTAS;
    Currency TOT_IPI_OUTRAS;
    int ID_MUNICIPIO = 0;
    int ID_MUNICIPIO_DESTINATARIO = 0;
};

// What the month's rows add up to.
struct ResumoSaida {
    std::vector<TotalChave> memoryUF;      // accounting value by state, as met
    std::vector<TotalChave> MemoryCodigo;  // ICMS base + exempt + other by code, as met
    int UltimoLancamento = 0;              // ID_LANCAMENTO of the last row; 0 when none
};

// The month's totals as a function of its rows. idImpostoICMS 0 (a regime
// without ICMS) leaves the fiscal-code table empty.
ResumoSaida AgregaSaida(const std::vector<LinhaSaida>& linhas, int idImpostoICMS);

// The single row of QryTotalizarValorContabil: the sums of the month's exit
// lines by tax kind ("00" substitution, "01" rate difference, "02" ICMS,
// "03" IPI) and of every line's accounting value.
struct TotaisSaida {
    int ID_EMPRESA = 0;
    int ID_FILIAL = 0;
    Currency TOT_BASE_SUBST;
    Currency TOT_IMPOSTO_SUBST;
    Currency TOT_BASE_DIF_ALIQ;
    Currency TOT_IMPOSTO_DIF_ALIQ;
    Currency TOT_ICMS_BASE;
    Currency TOT_ICMS_IMPOSTO;
    Currency TOT_ICMS_ISENTAS;
    Currency TOT_ICMS_OUTRAS;
    Currency TOT_IPI_BASE;
    Currency TOT_IPI_IMPOSTO;
    Currency TOT_IPI_ISENTAS;
    Currency TOT_IPI_OUTRAS;
    Currency TOT_VALOR_CONTABIL;
    bool operator==(const TotaisSaida&) const = default;
};

// A row of QryTotalUF: the accounting value of the exits to customers
// (person kinds "0" and "2") of one state, only when positive.
struct TotalUFSaida {
    QString ID_UF;
    Currency TOT_VALOR_CONTABIL;
    bool operator==(const TotalUFSaida&) const = default;
};

// A month of the book as the layouts and the templates read it.
struct MesSaida {
    MesRegistro mes;
    std::vector<LinhaSaida> linhas;
    ResumoSaida resumo;
    TotaisSaida totais;                  // pipeline "plTotal_ValorContabil"
    std::vector<TotalUFSaida> totalUF;   // pipeline "TotalUF"
};

// Reads the months of one branch; its statements are prepared once and
// run again for every month.
class CarregadorSaida {
public:
    CarregadorSaida(db::Connection& connection, int empresa, int filial);
    ~CarregadorSaida();
    CarregadorSaida(const CarregadorSaida&) = delete;
    CarregadorSaida& operator=(const CarregadorSaida&) = delete;

    // qryRegSaida: the month's listing. The grouped one reads the month's
    // documents with their lines once and merges the runs itself, with
    // the rows, numbers, notes and running totals of the schema's
    // SP_LIST_REGISTRO_SAIDA_AGRUPADO; it writes nothing, so it also runs
    // inside a caller's read-only transaction.
    std::vector<LinhaSaida> Listagem(const MesRegistro& mes, bool agrupado);
    // The two totals queries, over the month row's own dates.
    TotaisSaida TotalValorContabil(const MesRegistro& mes);
    std::vector<TotalUFSaida> TotalUF(const MesRegistro& mes);
    // The listing, its totals and the two totals queries.
    MesSaida Mes(const MesRegistro& mes, int idImpostoICMS, bool agrupado);

private:
    struct Impl;
    db::Connection& connection_;
    int empresa_;
    int filial_;
    std::unique_ptr<Impl> d_;
};

enum class LayoutSaida {
    Sintetico,  // 88 x 80, with the state and fiscal-code summaries
    Analitico,  // 55 x 132, without summaries
};

// Composes months on an open text printer, each from a new page on. Pure:
// it prints what the month holds and counts the pages of the run.
class TextoSaida {
public:
    TextoSaida(report::TextPrinter& printer, LayoutSaida layout, CabecalhoLivro cabecalho);

    // One month from the page being composed; returns the pages it used.
    int Mes(const MesSaida& mes);
    // The page counter of the run (headers printed so far).
    int contador() const { return contador_; }

    static int linhas(LayoutSaida layout) { return layout == LayoutSaida::Sintetico ? 88 : 55; }
    static int colunas(LayoutSaida layout) { return layout == LayoutSaida::Sintetico ? 80 : 132; }
    static int ultimaDetalhe(LayoutSaida layout) { return layout == LayoutSaida::Sintetico ? 66 : 50; }

private:
    void cabecalho(const MesRegistro& mes);
    void detalhe(int linha, const LinhaSaida& l);
    void totais(int n, const QString& rotulo, const LinhaSaida& l, int colunaRegra = 1);
    void novaPagina(const MesRegistro& mes);

    report::TextPrinter& tp_;
    LayoutSaida layout_;
    CabecalhoLivro cab_;
    int contador_ = 0;
    int paginasMes_ = 0;
};

// The register of exits over the book base: its numbering (kind "01"),
// the ICMS tax of the regime, the grouping choice, the text run and the
// state of the template's band events.
class RegistroSaida {
public:
    explicit RegistroSaida(TRpt_Registro& registro);

    // The book's steps before a print: the band state reset, numbering of
    // book "01" (refused without one), cleared since the book writes its
    // own counters, the ICMS tax, then the base's month rows.
    void PrepareReport();
    // The text run: page size, PrepareReport, the printer opened, every
    // month composed and its pages written back. The caller closes the
    // printer (preview or print).
    void ComporTexto(report::TextPrinter& printer, LayoutSaida layout);

    // "Agrupar Lançamentos": read when each month is loaded.
    bool Agrupar = false;
    // The tax of kind "02" of the regime; 0 when the regime has none.
    int IdImpostoICMS = 0;
    // The per-month step (def_plmemRegistroRecordPositionChange).
    MesSaida CarregaMes(const MesRegistro& mes);

    // ---- The template's band events ----------------------------------
    bool SumarioImpresso = false;
    bool UltimoDocumentoImpresso = false;
    int PaginaAnterior = 0;
    int UltimoLancamento = 0;
    QDate mesAtual;  // DT_INICIAL of the month row being printed
    // After a month's summary: the pages since the previous one written to
    // the month's counter.
    void bandSummaryAfterPrint(int paginaRelatorio);
    // Before a detail row: whether it belongs to the month's last document.
    void ppDetailBand3BeforePrint(int idLancamento);
    // Whether the footer prints: not after a summary nor under the month's
    // last document.
    bool bandRodapeBeforePrint();

    TRpt_Registro& registro() const { return registro_; }

private:
    TRpt_Registro& registro_;
    std::unique_ptr<CarregadorSaida> carregador_;
};

}  // namespace fiscal::books
