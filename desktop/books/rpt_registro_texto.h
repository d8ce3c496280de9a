#pragma once
// What the registers of entries and exits share in their text layouts and
// totals: the branch data of the page header, the CNPJ mask, the money
// cells, the tables of totals by key, the paging of detail lines with their
// totals blocks, and the summaries by state and by fiscal code.

#include "books/rpt_registro.h"
#include "db/value.h"
#include "report/text_printer.h"
#include "text/currency.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace fiscal::books {

// A key of a totals table with its amount (memoryUF: state and accounting
// value; MemoryCodigo: fiscal code and ICMS operation value).
struct TotalChave {
    QString chave;
    Currency valor;
    bool operator==(const TotalChave&) const = default;
};

// A totals table in the order its keys are met.
class TabelaTotais {
public:
    // Adds to the key's amount, or appends the key with it.
    void soma(const QString& chave, Currency valor);
    const std::vector<TotalChave>& linhas() const { return linhas_; }
    std::vector<TotalChave> retira() { return std::move(linhas_); }

private:
    std::vector<TotalChave> linhas_;
    QHash<QString, size_t> indice_;
};

// The branch data and numbering every page header prints.
struct CabecalhoLivro {
    int empresa = 0;
    QString razaoSocial;
    int filial = 0;
    QString nomeFilial;
    QString cnpj;
    QString inscricaoEstadual;
    int numeroLivro = 0;
    int folhaInicial = 0;
};
CabecalhoLivro CabecalhoDe(const TRpt_Registro& registro);

// The CNPJ through "99.999.999/9999-99": the digits fill the mask's places
// from the left, places without a digit stay blank.
QString MascaraCnpj(const QString& numero);

namespace livro {

// Null-safe reads of a listing's columns: an empty column is zero, blank or
// no date.
inline int inteiro(const db::Value& v) { return v.isNull() ? 0 : v.toInt(); }
inline qint64 inteiro64(const db::Value& v) { return v.isNull() ? 0 : v.toInt64(); }
inline Currency dinheiro(const db::Value& v) { return v.isNull() ? Currency() : v.toCurrency(); }
inline QString texto(const db::Value& v) { return v.isNull() ? QString() : v.toString(); }
inline QDate data(const db::Value& v) { return v.isNull() ? QDate() : v.toDate(); }

// The first eight fields of a listing row of the exits or services
// register, which both procedures return in the same order; `at(k)` is the
// value of the k-th column used.
template <typename Linha, typename At>
void camposIniciais(Linha& l, const At& at)
{
    l.ID_EMPRESA = inteiro(at(0));
    l.ID_FILIAL = inteiro(at(1));
    l.ID_LANCAMENTO = inteiro(at(2));
    l.LA_NOTA_FISCAL_INICIAL = inteiro64(at(3));
    l.LA_NOTA_FISCAL_FINAL = inteiro64(at(4));
    l.LA_ESPECIE = texto(at(5));
    l.LA_SERIE = texto(at(6));
    l.ID_REPRESENTANTE = inteiro(at(7));
}

// The document's own columns 0 to 8 of a row of the exits' or services'
// document query: id, numbers (and whether they are missing), kind, series,
// agent, date, accounting value and state.
template <typename Documento, typename Linha>
void documentoDe(Documento& d, const Linha& r)
{
    d.id = inteiro(r.at(0));
    d.inicial = inteiro64(r.at(1));
    d.final = inteiro64(r.at(2));
    d.semInicial = r.at(1).isNull();
    d.semFinal = r.at(2).isNull();
    d.especie = texto(r.at(3));
    d.serie = texto(r.at(4));
    d.representante = inteiro(r.at(5));
    d.saida = data(r.at(6));
    d.contabil = dinheiro(r.at(7));
    d.uf = texto(r.at(8));
}

constexpr report::TextFont D = 0;
constexpr report::TextFont C = report::TextCpi17;
constexpr report::TextFont CU = report::TextCpi17 | report::TextUnderline;
constexpr report::TextFont CBU = report::TextCpi17 | report::TextBold | report::TextUnderline;

// money(x, w): ",0.00", blank for zero, right-aligned in w.
QString money(Currency x, int w);
// number(x, w): ",0.00" with zero printed, right-aligned in w.
QString number(Currency x, int w);
QString moeda(Currency x);  // ",0.00", zero printed, unpadded
QString esquerda(const QString& s, int w);
QString centro(const QString& s, int w);
QString brancos(int n);
QString tracos(int n);
// The month as the headers print it: "mmmm/yyyy" without accents.
QString mesAno(const QDate& d);

// The detail lines of a month from line 14 on: after each line, when the
// next would pass the page's last detail line, the totals block follows
// ("TOTAL" when the listing ended there, else "SUB T" and a new page);
// when the listing ends on a page with room, "TOTAL" follows it. Returns
// the last line of the closing totals block.
struct Paginacao {
    int ultimaDetalhe = 0;  // last detail line of a page
    int alturaTotais = 0;   // lines of a totals block
    std::function<void(int linha, size_t i)> detalhe;
    std::function<void(int n, const QString& rotulo, size_t i)> totais;
    std::function<void()> novaPagina;  // new page with its header
};
int CompoeDetalhes(size_t linhas, const Paginacao& p);

// The summaries by state and by fiscal code after a month's totals block,
// from the line after d on, each row boxed at columns 1 and 80; a line past
// 64 goes on at line 14 of a new page (a fiscal-code row closes the page
// with a rule first). Returns the last line printed.
struct ColunasResumo {
    int uf = 0;           // "| uf |value|"
    int codigo = 0;       // "|code"
    int valorCodigo = 0;  // "|value|"
};
int ImprimeResumos(report::TextPrinter& tp, int d, const std::vector<TotalChave>& ufs,
                   const std::vector<TotalChave>& codigos, const ColunasResumo& colunas,
                   const std::function<void()>& novaPagina);

}  // namespace livro

}  // namespace fiscal::books
