#pragma once
// The register of entries ("Livro de Registro de Entradas") without a
// widget: the month's listing read into plain rows, the month's totals by
// state, by fiscal code and of a tax other than ICMS, and the text run that
// composes the months on the text printer and writes each month's pages
// back to book "00". The report templates read the same rows and totals.

#include "books/rpt_registro.h"
#include "books/rpt_registro_texto.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace fiscal::report {
class TextPrinter;
}

namespace fiscal::books {

// One row of SP_LIST_REGISTRO_ENTRADA: a document's ICMS or IPI line with
// one code; the accounting value only on the document's first row, and the
// month's running totals up to this row.
struct LinhaEntrada {
    int ID_EMPRESA = 0;
    int ID_FILIAL = 0;
    int ID_LANCAMENTO = 0;
    qint64 LA_NOTA_FISCAL = 0;
    QString LA_ESPECIE;
    QString LA_SERIE;
    int ID_REPRESENTANTE = 0;
    QString RE_RAZAO_SOCIAL;
    QDate LA_EMISSAO;
    QDate LA_ENTRADA;
    Currency LA_VALOR_CONTABIL;
    QString ID_UF;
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
    QString IT_COD123;
    Currency TOT_VALOR_CONTABIL;
    Currency TOT_ICMS_COD_1;
    Currency TOT_ICMS_COD_2;
    Currency TOT_ICMS_COD_3;
    Currency TOT_ICMS_IMPOSTO_COD_1;
    Currency TOT_IPI_COD_1;
    Currency TOT_IPI_COD_2;
    Currency TOT_IPI_COD_3;
    Currency TOT_IPI_IMPOSTO_COD_1;
    QString RE_CGC_CPF;
    int ID_MUNICIPIO = 0;
};

// The single row of MemoryTotaisImposto: a tax's month in rcf_entrada.
struct TotaisImposto {
    Currency VALOR_IMPOSTO;
    Currency VALOR_ISENTAS;
    Currency VALOR_OUTRAS;
    Currency VALOR_CONTABIL;
    bool operator==(const TotaisImposto&) const = default;
};

// What the month's rows add up to, before any total of another tax is read.
struct ResumoEntrada {
    std::vector<TotalChave> memoryUF;      // in the order the states are met
    std::vector<TotalChave> MemoryCodigo;  // in the order the codes are met
    std::vector<int> impostosOutros;       // taxes other than ICMS, each once, as met
    int ultimoImpostoOutro = 0;            // the one of the last such row; 0 when none
};

// The month's totals as a function of its rows: the accounting value by
// state (later rows of a document carry 0), base + exempt + other by fiscal
// code for the ICMS tax, and the other taxes met. idImpostoICMS 0 (a regime
// without ICMS) makes every row another tax's.
ResumoEntrada AgregaEntrada(const std::vector<LinhaEntrada>& linhas, int idImpostoICMS);

// A month of the book as the layouts and the templates read it.
struct MesEntrada {
    MesRegistro mes;
    std::vector<LinhaEntrada> linhas;
    ResumoEntrada resumo;
    // The totals of each other tax met, read once per tax.
    std::map<int, TotaisImposto> totaisPorImposto;
    // MemoryTotaisImposto: the totals of the last other tax met; none when
    // the month has no row of another tax.
    std::optional<TotaisImposto> MemoryTotaisImposto;
};

// Reads the months of one branch; its statements are prepared once and
// run again for every month.
class CarregadorEntrada {
public:
    CarregadorEntrada(db::Connection& connection, int empresa, int filial);
    ~CarregadorEntrada();
    CarregadorEntrada(const CarregadorEntrada&) = delete;
    CarregadorEntrada& operator=(const CarregadorEntrada&) = delete;

    // qryRegEntrada: the month's listing.
    std::vector<LinhaEntrada> Listagem(const MesRegistro& mes);
    // qryEntradaTotal: one tax's month of rcf_entrada (fiscal codes of
    // entries, "1." to "3.").
    TotaisImposto TotalImposto(int idImposto, const MesRegistro& mes);
    // The listing, its totals, and the totals of each other tax met.
    MesEntrada Mes(const MesRegistro& mes, int idImpostoICMS);

    // Queries of totals run since creation (one per tax and month).
    int consultasTotal() const { return consultasTotal_; }

private:
    struct Impl;
    db::Connection& connection_;
    int empresa_;
    int filial_;
    int consultasTotal_ = 0;
    std::unique_ptr<Impl> d_;
};

// The branch data and numbering every page header prints.
using CabecalhoEntrada = CabecalhoLivro;

enum class LayoutEntrada {
    Sintetico,  // 66 x 80, with the state and fiscal-code summaries
    Analitico,  // 88 x 132, without summaries
};

// Composes months on an open text printer, each from a new page on. Pure:
// it prints what the month holds and counts the pages of the run.
class TextoEntrada {
public:
    TextoEntrada(report::TextPrinter& printer, LayoutEntrada layout, CabecalhoEntrada cabecalho);

    // One month from the page being composed; returns the pages it used.
    int Mes(const MesEntrada& mes);
    // The page counter of the run (headers printed so far).
    int contador() const { return contador_; }

    static int linhas(LayoutEntrada layout) { return layout == LayoutEntrada::Sintetico ? 66 : 88; }
    static int colunas(LayoutEntrada layout) { return layout == LayoutEntrada::Sintetico ? 80 : 132; }

private:
    void cabecalho(const MesRegistro& mes);
    void detalhe(int linha, const LinhaEntrada& l);
    void totais(int n, const QString& rotulo, const LinhaEntrada& l);
    void mesVazio();
    void resumos(int d, const MesEntrada& mes);
    void novaPagina(const MesRegistro& mes);

    report::TextPrinter& tp_;
    LayoutEntrada layout_;
    CabecalhoEntrada cab_;
    int contador_ = 0;
    int paginasMes_ = 0;
};

// The register of entries over the book base: its numbering (kind "00"),
// the ICMS tax of the regime and the text run.
class RegistroEntrada {
public:
    explicit RegistroEntrada(TRpt_Registro& registro);

    // The book's steps before a print: numbering of book "00" (refused
    // without one), cleared since the book writes its own counters, the
    // ICMS tax, then the base's month rows and branch data.
    void PrepareReport();
    // The text run: page size, PrepareReport, the printer opened, every
    // month composed and its pages written back. The caller closes the
    // printer (preview or print).
    void ComporTexto(report::TextPrinter& printer, LayoutEntrada layout);

    // The tax of kind "02" of the regime; 0 when the regime has none.
    int IdImpostoICMS = 0;
    // The per-month step (def_plmemRegistroRecordPositionChange): the month
    // row's listing and totals.
    MesEntrada CarregaMes(const MesRegistro& mes);
    // The totals queries run so far.
    int consultasTotal() const { return carregador_ ? carregador_->consultasTotal() : 0; }

    TRpt_Registro& registro() const { return registro_; }

private:
    TRpt_Registro& registro_;
    std::unique_ptr<CarregadorEntrada> carregador_;
};

}  // namespace fiscal::books
