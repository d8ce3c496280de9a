#pragma once
// The services register ("Livro de Registro de Prestação de Serviços", the
// municipal ISS book) without a widget: the month's service documents,
// plain or with runs of equal documents grouped, read into plain rows; the
// month's ISS figures (rate text and ISS value, fixed or as posted); the
// text run that composes the months on the text printer and writes each
// month's pages back to book "02"; and the state of the template's band
// events.

#include "books/rpt_registro.h"
#include "books/rpt_registro_texto.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace fiscal::report {
class TextPrinter;
}

namespace fiscal::books {

// One row of SP_LIST_REGISTRO_SERVICO (or of SP_LIST_REGISTRO_ISS_AGRUPADO):
// a document's (or a run's) ISS line, the accounting value only on its
// first line, and the month's running totals up to this row.
struct LinhaServico {
    int ID_EMPRESA = 0;
    int ID_FILIAL = 0;
    int ID_LANCAMENTO = 0;
    qint64 LA_NOTA_FISCAL_INICIAL = 0;
    qint64 LA_NOTA_FISCAL_FINAL = 0;
    QString LA_ESPECIE;
    QString LA_SERIE;
    int ID_REPRESENTANTE = 0;
    QDate LA_SAIDA;
    Currency LA_VALOR_CONTABIL;
    QString ID_UF;
    Currency IT_VALOR_BASE;
    Currency IT_VALOR_IMPOSTO;
    Currency IT_VALOR_ISENTAS;
    Currency IT_VALOR_OUTRAS;
    QString IT_OBSERVACAO;
    Currency TOT_VALOR_CONTABIL;
    Currency TOT_BASE;
    Currency TOT_IMPOSTO;
    Currency TOT_ISENTAS;
    Currency TOT_OUTRAS;
};

// A month of the book as the layouts and the templates read it.
struct MesServico {
    MesRegistro mes;
    std::vector<LinhaServico> linhas;
};

// ---- The ISS figures of a month ------------------------------------------

// The rate chosen on the form: "Alíquota Fixa" and the rate in percent.
struct AliquotaISS {
    bool fixa = false;  // ckbAliq
    Currency Aliq;      // the rate typed, in percent
};

// The rate text: the rate in "0.00 %" with the program's separators when
// it is above zero, else "VARIADA" (whether or not the box is ticked).
QString AliqISSTexto(const AliquotaISS& a);
// The ISS value of a listing row: the rate over the running accounting
// total when the rate is fixed, else the running tax total; zero without a
// row (a month without documents).
Currency ValorISS(const AliquotaISS& a, const LinhaServico* linha);
// The ISS value as the text layouts print it: the general format, without
// thousand separator ("30", "12,5").
QString ValorISSTexto(Currency valor);

// Reads the months of one branch; its statements are prepared once and
// run again for every month.
class CarregadorServico {
public:
    CarregadorServico(db::Connection& connection, int empresa, int filial);
    ~CarregadorServico();
    CarregadorServico(const CarregadorServico&) = delete;
    CarregadorServico& operator=(const CarregadorServico&) = delete;

    // qryRegServico: the month's listing. The grouped one has the rows of
    // SP_LIST_REGISTRO_ISS_AGRUPADO, its runs merged here from one reading
    // of the month's documents and lines; both only read, inside the
    // caller's transaction when one is open.
    std::vector<LinhaServico> Listagem(const MesRegistro& mes, bool agrupado);
    MesServico Mes(const MesRegistro& mes, bool agrupado);

private:
    struct Impl;
    db::Connection& connection_;
    int empresa_;
    int filial_;
    std::unique_ptr<Impl> d_;
};

enum class LayoutServico {
    Sintetico,  // 66 x 80
    Analitico,  // 58 x 132
};

// Composes months on an open text printer, each from a new page on. Pure:
// it prints what the month holds and counts the pages of the run.
class TextoServico {
public:
    TextoServico(report::TextPrinter& printer, LayoutServico layout, CabecalhoLivro cabecalho, AliquotaISS aliquota);

    // One month from the page being composed; returns the pages it used.
    int Mes(const MesServico& mes);
    // The page counter of the run (headers printed so far).
    int contador() const { return contador_; }

    static int linhas(LayoutServico layout) { return layout == LayoutServico::Sintetico ? 66 : 58; }
    static int colunas(LayoutServico layout) { return layout == LayoutServico::Sintetico ? 80 : 132; }
    // The last line a document row may take before the page breaks.
    static int ultimaDetalhe(LayoutServico layout) { return layout == LayoutServico::Sintetico ? 54 : 46; }

private:
    void cabecalho(const MesRegistro& mes);
    void detalhe(int linha, const LinhaServico& l);
    void resumo(int c, const LinhaServico& l);
    void resumoVazio(int c);
    void espacoFiscalizacao(int c, const std::array<int, 3>& brancosAnalitico, report::TextFont fonteTitulo);
    void barra(int linha, report::TextFont fonte);

    report::TextPrinter& tp_;
    LayoutServico layout_;
    CabecalhoLivro cab_;
    AliquotaISS aliquota_;
    int contador_ = 0;
    int paginasMes_ = 0;
};

// The services register over the book base: its numbering (kind "02"),
// the grouping and rate choices, the text run and the state of the
// template's band events.
class RegistroServico {
public:
    explicit RegistroServico(TRpt_Registro& registro);

    // The book's steps before a print: the band state reset, numbering of
    // book "02" (refused without one), cleared since the book writes its
    // own counters month by month, then the base's month rows.
    void PrepareReport();
    // The text run: page size, PrepareReport, the printer opened, every
    // month composed and its pages written back. The caller closes the
    // printer (preview or print).
    void ComporTexto(report::TextPrinter& printer, LayoutServico layout);

    // "Agrupar Lançamentos": read when each month is loaded.
    bool Agrupar = false;
    AliquotaISS aliquota;
    // The per-month step (def_plmemRegistroRecordPositionChange).
    MesServico CarregaMes(const MesRegistro& mes);

    // ---- The template's band events ----------------------------------
    // A band whose visibility the events set: the page footer.
    struct Banda {
        bool visivel = true;
    };
    Banda rodape;
    bool SumarioImpresso = false;
    Banda* UltimaBanda = nullptr;
    int PaginaAnterior = 0;

    void ppGroupFooterBeforerPrint() { SumarioImpresso = true; }
    // Whether the page footer prints: not on a page a group footer or a
    // month's summary printed on.
    bool ppFooterBand1BeforePrint();
    void ppHeaderBand1BeforePrint();
    // After a month's summary: the pages since the previous summary
    // written to the month's counter. Every month starts a page of its
    // own, so the difference is never 0 (which the base would take for
    // the report's last page).
    void ppSummaryBand1AfterPrint(int paginaRelatorio, const QDate& mes);

    TRpt_Registro& registro() const { return registro_; }

private:
    TRpt_Registro& registro_;
    std::unique_ptr<CarregadorServico> carregador_;
};

}  // namespace fiscal::books
