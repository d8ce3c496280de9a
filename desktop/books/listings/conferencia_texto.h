#pragma once
// The check listings in text mode: each layout ("Sintético" on 66 lines of
// 80 columns, "Analítico" on 58 of 132, compressed at 17 cpi) is a
// description of its title, header, document and tax-line segments and
// totals, and one writer prints any of them over the listing's documents
// and tax lines into the text printer's page model. The withholding check
// listings are layouts of the same writer: their rows are documents
// without tax lines, under a header of each person, with no totals.

#include "books/listings/conferencia.h"
#include "books/rpt_registro_texto.h"
#include "report/text_printer.h"

#include <QDate>
#include <QString>
#include <vector>

namespace fiscal::books::conferencia {

// How a segment's value is written before it is placed.
enum class Formato {
    Literal,       // the segment's text
    Data,          // "dd/mm/yyyy"
    DataBranco,    // " dd/mm/yyyy"
    Texto,         // as it is
    SemAcento,     // accents removed
    Numero,        // "000000"
    Numeros,       // initial " A " final, each "000000"
    Valor,         // ",0.00", a single blank when zero; "*" across a column it overflows
    TipoNota,      // LA_TIPO_NOTA as text, accents removed
    Situacao,      // LA_SITUACAO as text, accents removed
};

enum class Alinha { Esquerda, Direita, Centro };

struct Segmento {
    Formato formato = Formato::Literal;
    QString texto;  // the literal, or the column (Numeros: the initial number's)
    Alinha alinha = Alinha::Esquerda;
    int largura = 0;  // 0: the literal as it is
};

// Texts printed at one column of a line in one font.
struct Impressao {
    int coluna = 1;
    report::TextFont fonte = livro::C;
    std::vector<Segmento> segmentos;
};

enum class Total { Base, Imposto, Isentas, Outras, Contabil };

struct LayoutConferencia {
    const char* nome = "";
    int linhas = 66;
    int colunas = 80;
    QString titulo;
    int T = 1;
    report::TextFont fonteTitulo = livro::CBU;
    int F = 60;
    int P = 136;
    QStringList cabecalhos;     // line 10, and line 11 when there are two
    bool barraNoCabecalho2 = false;  // "|" over column 1 of line 11 too
    std::vector<Impressao> documento;
    std::vector<Impressao> item;
    std::vector<std::pair<Total, int>> totais;  // in the order of the totals line; none: no totals line
    int quebra = 54;

    // The period line: at line 9 after the header's rule, unless moved.
    int linhaPeriodo = 9;
    int colunaPeriodo = 1;
    int larguraPeriodo = 0;  // 0: P
    QString rotuloPeriodo = QStringLiteral("PERIODO DE: ");
    QString separadorPeriodo = QStringLiteral(" A ");
    // The rules of line 8 and below the column headers.
    bool tracosCabecalho = true;
    // The line the rows follow on each page; 0: below the column headers.
    int linhaInicial = 0;

    // A header of each run of rows of one value of the column: the line
    // advances by avancoGrupo, the header's lines follow, one a line, and
    // the rows go on below them.
    QString colunaGrupo;
    int avancoGrupo = 2;
    // The header again above the rows a new page continues.
    bool grupoNaNovaPagina = false;
    std::vector<std::vector<Impressao>> cabecalhoGrupo;

    int fimCabecalho() const { return linhaInicial > 0 ? linhaInicial : cabecalhos.size() > 1 ? 12 : 11; }
};

// The eight layouts.
const LayoutConferencia& layoutConferencia(Membro m, bool analitico);
// The withholding check listing's layout of services provided or taken
// (66 lines of 80 columns): a row per person, tax and rate.
const LayoutConferencia& layoutRetencao(bool tomados);
// The length of a line's text at column 1 in 17 cpi (the document's or the
// tax line's widest print).
int comprimento(const Impressao& i);

// A segment's text for a row whose columns are named.
QString valorSegmento(const Segmento& s, const db::Row& r);

// What the page header prints besides the layout.
struct CabecalhoConferencia {
    CabecalhoLivro livro;
    QDate mes;     // the working month's first day
    QDate inicio;  // per_Inicial
    QDate fim;     // per_Final
};

// The print run on an open printer: header, documents with their tax
// lines, the breaks and the totals line. Returns the totals kept.
struct TotaisConferencia {
    Currency base, imposto, isentas, outras, contabil;
};
TotaisConferencia ImprimeConferencia(report::TextPrinter& tp, const LayoutConferencia& l,
                                     const CabecalhoConferencia& c, const Dados& d);

}  // namespace fiscal::books::conferencia
