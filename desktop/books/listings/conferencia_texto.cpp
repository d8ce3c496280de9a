/*
 * Prints the check listings as fixed-width text from layouts held as data: a layout lists the
 * prints of a document line, an item line and the totals, and a print is a row of segments with a
 * format, a column name and a width. The layouts are built on first use and then shared by
 * reference. ImprimeConferencia resolves the column names to positions once, then walks the
 * documents and their items, printing each row and adding up its amounts. Execucao keeps the
 * current line and page between those calls, so the page header has to come first, rows next and
 * totals last. Page breaks are tested after a row is printed, not before.
 */
#include "books/listings/conferencia_texto.h"

#include "utils/sys_format.h"
#include "utils/sys_utils.h"

#include <utility>

namespace fiscal::books::conferencia {

using db::Row;
using report::TextFont;

namespace {

using livro::C;
using livro::D;

// A literal carries its own text and a width of 0, which tells comprimento to count the text
// itself.
Segmento lit(const QString& t) { return {Formato::Literal, t, Alinha::Esquerda, 0}; }
Segmento barra() { return lit(QStringLiteral("|")); }
// "|", n blanks and "|".
Segmento vazio(int n) { return lit(u'|' + QString(n, u' ') + u'|'); }
// In these builders the string is the name of the column to read, not text to print; the width is
// counted in characters.
Segmento esq(Formato f, const char* c, int w) { return {f, QString::fromLatin1(c), Alinha::Esquerda, w}; }
Segmento dir(Formato f, const char* c, int w) { return {f, QString::fromLatin1(c), Alinha::Direita, w}; }
Segmento cen(Formato f, const char* c, int w) { return {f, QString::fromLatin1(c), Alinha::Centro, w}; }
Segmento valor(const char* c, int w) { return dir(Formato::Valor, c, w); }

const QString kTituloEntrada = QStringLiteral("CONFERENCIA DOS LANCAMENTOS DE ENTRADA");
const QString kTituloSaida = QStringLiteral("CONFERÊNCIA DOS LANCAMENTOS DE SAIDA");
const QString kTituloServico = QStringLiteral("CONFERENCIA DOS LANCAMENTOS DE SERVICO");
const QString kTituloTomado = QStringLiteral("CONFERENCIA DOS LANCAMENTOS DE SERVICO TOMADO");

// The headings are spaced by hand to match the cells below them: the date heading puts its second
// bar at character 16, where the document line has it too ("| ", 13 for the date, then a bar). A
// cell width and its heading have to change together.
const QString kCabServicoSint10 = QStringLiteral(
    "|DT.SAIDA      |ESPECIE |SERIE   |     NOTA FISCAL    |PESSOA                                                      "
    "| UF |VALOR CONTABIL");
const QString kCabServicoSint11 =
    QStringLiteral("|DESC. IMPOSTO |    BASE    |ALIQ. %|  IMPOSTO  |  ISENTAS  |  OUTRAS  |  OBSERVACAO");
const QString kCabServicoAnal10 = QStringLiteral(
    "|DT.SAIDA  |ESP.|SERIE|  NOTA FISCAL  |TIPO NF                                   |SITUACAO                    "
    "                |VALOR CONTABIL|PESSOA                                              |UF|");
const QString kCabServicoAnal11 = QStringLiteral(
    "                                      |DESC. IMPOSTO  |     BASE     |ALIQ. %|   IMPOSTO    |    ISENTAS   |     "
    "OUTRAS     |                                                                      |OBSERVACAO");

// Fills what the listings have in common; the fields not set here keep the defaults of
// LayoutConferencia until the caller changes them. T is the print column of the title, F that of
// the right-hand header texts, and P the width the period is centred in.
LayoutConferencia novo(const char* nome, int linhas, int colunas, const QString& titulo, int T, TextFont fonte, int F,
                       int P, const QStringList& cabecalhos, bool barraNoCabecalho2 = false)
{
    LayoutConferencia l;
    l.nome = nome;
    l.linhas = linhas;
    l.colunas = colunas;
    l.titulo = titulo;
    l.T = T;
    l.fonteTitulo = fonte;
    l.F = F;
    l.P = P;
    l.cabecalhos = cabecalhos;
    l.barraNoCabecalho2 = barraNoCabecalho2;
    return l;
}

// The width of the amount is a parameter because the two service listings differ by one character:
// the line is 136 characters long with 14 and 137 with 15. That is well past the 80 in colunas, so
// character counts and print columns must not be compared directly.
std::vector<Impressao> documentoServicoSintetico(int larguraValor)
{
    return {{1,
             C,
             {lit(QStringLiteral("| ")), cen(Formato::Data, "LA_SAIDA", 13), barra(),
              cen(Formato::Texto, "LA_ESPECIE", 8), barra(), cen(Formato::Texto, "LA_SERIE", 8), barra(),
              cen(Formato::Numeros, "LA_NOTA_FISCAL_INICIAL", 20), barra(), esq(Formato::SemAcento, "RE_RAZAO_SOCIAL", 60),
              barra(), cen(Formato::Texto, "ID_UF", 4), barra(), valor("LA_VALOR_CONTABIL", larguraValor), barra()}}};
}

// The observation takes up what is left of the line, so its width follows the document line's: 63
// gives 136 characters and 64 gives 137, which keeps the closing bars of both lines together.
std::vector<Impressao> itemServicoSintetico(int larguraObservacao)
{
    return {{1,
             C,
             {barra(), cen(Formato::Texto, "IM_TITULO", 14), barra(), valor("IT_VALOR_BASE", 12), barra(),
              valor("IT_ALIQUOTA", 7), barra(), valor("IT_VALOR_IMPOSTO", 11), barra(), valor("IT_VALOR_ISENTAS", 11),
              barra(), valor("IT_VALOR_OUTRAS", 10), barra(), esq(Formato::SemAcento, "IT_OBSERVACAO", larguraObservacao),
              barra()}}};
}

LayoutConferencia servicoAnalitico(const char* nome, const QString& titulo, int T, int F, int P)
{
    // The second heading starts with blanks instead of a bar, so the last argument asks for a
    // separate bar at its left edge.
    LayoutConferencia l = novo(nome, 58, 132, titulo, T, livro::CBU, F, P, {kCabServicoAnal10, kCabServicoAnal11}, true);
    l.documento = {{1,
                    C,
                    {barra(), cen(Formato::Data, "LA_SAIDA", 10), barra(), cen(Formato::Texto, "LA_ESPECIE", 4), barra(),
                     cen(Formato::Texto, "LA_SERIE", 5), barra(), cen(Formato::Numeros, "LA_NOTA_FISCAL_INICIAL", 15),
                     barra(), esq(Formato::TipoNota, "LA_TIPO_NOTA", 42), barra(),
                     esq(Formato::Situacao, "LA_SITUACAO", 44), barra(), valor("LA_VALOR_CONTABIL", 14), barra(),
                     esq(Formato::SemAcento, "RE_RAZAO_SOCIAL", 52), barra(), cen(Formato::Texto, "ID_UF", 2), barra()}},
                   {132, C, {barra()}}};
    // The blank cell covers 39 characters with its two bars, exactly what the document line uses
    // up to the bar after the note numbers (1+10+1+4+1+5+1+15+1), so the tax columns begin just to
    // the right of them.
    l.item = {{1,
               C,
               {vazio(37), esq(Formato::Texto, "IM_TITULO", 15), barra(), valor("IT_VALOR_BASE", 14), barra(),
                valor("IT_ALIQUOTA", 7), barra(), valor("IT_VALOR_IMPOSTO", 14), barra(), valor("IT_VALOR_ISENTAS", 14),
                barra(), valor("IT_VALOR_OUTRAS", 16), vazio(70), esq(Formato::SemAcento, "IT_OBSERVACAO", 28),
                barra()}}};
    // A total's width runs from the end of the previous total, the first one from the 9 characters
    // of "| TOTAL: ". Here 9+60 = 69 is where the item's base ends, then 92, 107 and 124 end the
    // tax, exempt and other columns, and 141 ends the document's book value. Changing a cell's
    // width means adjusting these numbers as well.
    l.totais = {{Total::Base, 60}, {Total::Imposto, 23}, {Total::Isentas, 15}, {Total::Outras, 17}, {Total::Contabil, 17}};
    l.quebra = 55;
    return l;
}

std::vector<LayoutConferencia> montaLayouts()
{
    // The order of the push_back calls is a contract with layoutConferencia, which finds a layout
    // by index: synthetic then analytic, for entries, exits, services and services taken.
    std::vector<LayoutConferencia> v;

    LayoutConferencia es = novo("entradas sintetico", 66, 80, kTituloEntrada, 28, livro::CBU, 60, 136,
                         {QStringLiteral("|DT.ENTRADA    |ESPECIE |SERIE   |     NOTA FISCAL    |PESSOA              "
                                         "                                        | UF |VALOR CONTABIL"),
                          QStringLiteral("|DESC. IMPOSTO |   CFO   |   BASE   |ALIQ. %|TVA %  | IMPOSTO  |  ISENTAS  "
                                         "|  OUTRAS  |  OBSERVACAO")});
    es.documento = {{1,
                     C,
                     {lit(QStringLiteral("| ")), cen(Formato::Data, "LA_ENTRADA", 13), barra(),
                      cen(Formato::Texto, "LA_ESPECIE", 8), barra(), cen(Formato::Texto, "LA_SERIE", 8), barra(),
                      cen(Formato::Numero, "LA_NOTA_FISCAL", 20), barra(), esq(Formato::SemAcento, "RE_RAZAO_SOCIAL", 60),
                      barra(), cen(Formato::Texto, "ID_UF", 4), barra(), valor("LA_VALOR_CONTABIL", 14), barra()}}};
    es.item = {{1,
                C,
                {barra(), cen(Formato::Texto, "IM_TITULO", 14), barra(), dir(Formato::Texto, "ID_CODIGO_FISCAL", 9),
                 barra(), valor("IT_VALOR_BASE", 10), barra(), valor("IT_ALIQUOTA", 7), barra(), valor("IT_TVA", 7),
                 barra(), valor("IT_VALOR_IMPOSTO", 10), barra(), valor("IT_VALOR_ISENTAS", 11), barra(),
                 valor("IT_VALOR_OUTRAS", 10), barra(), esq(Formato::SemAcento, "IT_OBSERVACAO", 48), barra()}}};
    // The base has no total in this listing, so the tax total spans the gap: 9+54 = 63, the end of
    // the item's tax cell. The last width of 49 carries the line from 86 to 135, the end of the
    // document's book value.
    es.totais = {{Total::Imposto, 54}, {Total::Isentas, 12}, {Total::Outras, 11}, {Total::Contabil, 49}};
    v.push_back(es);

    LayoutConferencia ea = novo("entradas analitico", 58, 132, kTituloEntrada, 55, livro::CBU, 110, 224,
                         {QStringLiteral("|DT.ENTRADA    |ESPECIE |SERIE   | NOTA FISCAL |DESC. IMPOSTO    |  CFO  |   "
                                         "   BASE      |ALIQ. %|TVA %  | IMPOSTO  |  ISENTAS  |  OUTRAS  | VALOR CONTABIL "
                                         "|FORNECEDOR                                   | UF |OBSERVACAO ")});
    // The blank cell of 92 leaves room for the tax columns that the item lines fill, so the book
    // value comes to the right of them on the document's own line.
    ea.documento = {{1,
                     C,
                     {barra(), cen(Formato::DataBranco, "LA_ENTRADA", 14), barra(), cen(Formato::Texto, "LA_ESPECIE", 8),
                      barra(), cen(Formato::Texto, "LA_SERIE", 8), barra(), cen(Formato::Numero, "LA_NOTA_FISCAL", 13),
                      vazio(92), valor("LA_VALOR_CONTABIL", 16), barra(), esq(Formato::SemAcento, "RE_RAZAO_SOCIAL", 45),
                      barra(), cen(Formato::Texto, "ID_UF", 4), barra()}},
                    {132, C, {barra()}}};
    // The three prints share one line: the two edge bars use the font of the rules, while the long
    // middle text is printed from column 1 in its own font.
    ea.item = {{1, D, {barra()}},
               {1,
                C,
                {vazio(46), esq(Formato::Texto, "IM_TITULO", 17), barra(), cen(Formato::Texto, "ID_CODIGO_FISCAL", 7),
                 barra(), valor("IT_VALOR_BASE", 16), barra(), valor("IT_ALIQUOTA", 7), barra(), valor("IT_TVA", 7),
                 barra(), valor("IT_VALOR_IMPOSTO", 10), barra(), valor("IT_VALOR_ISENTAS", 11), barra(),
                 valor("IT_VALOR_OUTRAS", 10), vazio(62), esq(Formato::SemAcento, "IT_OBSERVACAO", 22)}},
               {132, D, {barra()}}};
    ea.totais = {{Total::Base, 81}, {Total::Imposto, 27}, {Total::Isentas, 12}, {Total::Outras, 11}, {Total::Contabil, 17}};
    ea.quebra = 55;
    v.push_back(ea);

    LayoutConferencia ss = novo("saidas sintetico", 66, 80, kTituloSaida, 32, livro::CBU, 60, 136,
                         {QStringLiteral("|DT.SAIDA   |ESPECIE  |SERIE  |     NOTA FISCAL     |PESSOA                  "
                                         "                                     | UF | VALOR CONTABIL"),
                          QStringLiteral("|DESC. IMPOSTO |   CFO   |     BASE     |ALIQ. %|TVA %  | IMPOSTO  |  ISENTAS"
                                         "  |  OUTRAS  |  OBSERVACAO")});
    ss.documento = {{1,
                     C,
                     {barra(), cen(Formato::Data, "LA_SAIDA", 11), barra(), cen(Formato::Texto, "LA_ESPECIE", 9),
                      barra(), cen(Formato::Texto, "LA_SERIE", 7), barra(),
                      cen(Formato::Numeros, "LA_NOTA_FISCAL_INICIAL", 21), barra(),
                      esq(Formato::SemAcento, "RE_RAZAO_SOCIAL", 61), barra(), cen(Formato::Texto, "ID_UF", 4), barra(),
                      valor("LA_VALOR_CONTABIL", 15), barra()}}};
    ss.item = {{1,
                C,
                {barra(), cen(Formato::Texto, "IM_TITULO", 14), barra(), dir(Formato::Texto, "ID_CODIGO_FISCAL", 9),
                 barra(), valor("IT_VALOR_BASE", 14), barra(), valor("IT_ALIQUOTA", 7), barra(), valor("IT_TVA", 7),
                 barra(), valor("IT_VALOR_IMPOSTO", 10), barra(), valor("IT_VALOR_ISENTAS", 11), barra(),
                 valor("IT_VALOR_OUTRAS", 10), barra(), esq(Formato::SemAcento, "IT_OBSERVACAO", 44), barra()}}};
    // As in the entries, there is no total of the base: 9+58 = 67 is the end of the item's tax
    // cell, followed by 79, 90 and 135.
    ss.totais = {{Total::Imposto, 58}, {Total::Isentas, 12}, {Total::Outras, 11}, {Total::Contabil, 45}};
    v.push_back(ss);

    LayoutConferencia sa = novo("saidas analitico", 58, 132, kTituloSaida, 55, livro::CBU, 110, 225,
                         {QStringLiteral("|DT.SAIDA   |ESPECIE|SERIE|  NOTA FISCAL  |DESC. IMPOSTO  | CFO | BASE   |ALIQ"
                                         ". %|TVA %  | IMPOSTO  |  ISENTAS  |  OUTRAS  |VALOR CONTABIL|FORNECEDOR        "
                                         "                           | UF |OBSERVACAO ")});
    sa.documento = {{1,
                     C,
                     {barra(), esq(Formato::Data, "LA_SAIDA", 11), barra(), cen(Formato::Texto, "LA_ESPECIE", 7),
                      barra(), cen(Formato::Texto, "LA_SERIE", 5), barra(),
                      cen(Formato::Numeros, "LA_NOTA_FISCAL_INICIAL", 15), vazio(80), valor("LA_VALOR_CONTABIL", 14),
                      barra(), esq(Formato::SemAcento, "RE_RAZAO_SOCIAL", 45), barra(), cen(Formato::Texto, "ID_UF", 4),
                      barra()}},
                    {132, C, {barra()}}};
    // The long text opens with 42 blanks and a bar, unlike the entries' vazio, so the left edge
    // comes from this separate print. Its first bar is character 43, just after the note numbers
    // of the document line (1+11+1+7+1+5+1+15 = 42).
    sa.item = {{1, C, {barra()}},
               {1,
                C,
                {lit(QString(42, u' ') + u'|'), esq(Formato::Texto, "IM_TITULO", 15), barra(),
                 dir(Formato::Texto, "ID_CODIGO_FISCAL", 5), barra(), valor("IT_VALOR_BASE", 8), barra(),
                 valor("IT_ALIQUOTA", 7), barra(), valor("IT_TVA", 7), barra(), valor("IT_VALOR_IMPOSTO", 10), barra(),
                 valor("IT_VALOR_ISENTAS", 11), barra(), valor("IT_VALOR_OUTRAS", 10), vazio(65),
                 esq(Formato::SemAcento, "IT_OBSERVACAO", 34), barra()}}};
    sa.totais = {{Total::Base, 64}, {Total::Imposto, 27}, {Total::Isentas, 12}, {Total::Outras, 11}, {Total::Contabil, 15}};
    sa.quebra = 55;
    v.push_back(sa);

    LayoutConferencia vs = novo("servicos sintetico", 66, 80, kTituloServico, 28, livro::CBU, 60, 137,
                         {kCabServicoSint10, kCabServicoSint11});
    vs.documento = documentoServicoSintetico(14);
    vs.item = itemServicoSintetico(63);
    vs.totais = {{Total::Base, 19}, {Total::Imposto, 20}, {Total::Isentas, 12}, {Total::Outras, 11}, {Total::Contabil, 64}};
    v.push_back(vs);
    v.push_back(servicoAnalitico("servicos analitico", kTituloServico, 56, 110, 225));

    LayoutConferencia ts = novo("tomados sintetico", 66, 80, kTituloTomado, 19, report::TextBold | report::TextUnderline, 60, 136,
                         {QStringLiteral("|DT.SAIDA      |ESPECIE |SERIE   |     NOTA FISCAL    |PESSOA                 "
                                         "                                     | UF | VALOR CONTABIL  "),
                          kCabServicoSint11});
    ts.documento = documentoServicoSintetico(15);
    ts.item = itemServicoSintetico(64);
    // The amount is one character wider than in the services provided, so the last total grows
    // from 64 to 65 and ends at 136 instead of 135.
    ts.totais = {{Total::Base, 19}, {Total::Imposto, 20}, {Total::Isentas, 12}, {Total::Outras, 11}, {Total::Contabil, 65}};
    v.push_back(ts);
    v.push_back(servicoAnalitico("tomados analitico", kTituloTomado, 52, 105, 224));
    return v;
}

const std::vector<LayoutConferencia>& layouts()
{
    // Built on the first call and kept until the program ends, so the references handed out stay
    // valid.
    static const std::vector<LayoutConferencia> v = montaLayouts();
    return v;
}

// Builds the listing of withheld taxes, grouped by person. It sets no page headings, no item line
// and no totals, so the headings come from the group header and Execucao::totais prints nothing
// for it.
LayoutConferencia retencao(bool tomados)
{
    LayoutConferencia l = novo(tomados ? "retencoes tomadas" : "retencoes", 66, 80,
                               tomados ? QStringLiteral("CONFERENCIA DE RETENCAO DOS IMPOSTOS FEDERAIS TOMADOS")
                                       : QStringLiteral("CONFERENCIA DE RETENCAO DOS IMPOSTOS FEDERAIS"),
                               25, livro::CBU, 60, 133, {});
    l.linhaPeriodo = 7;
    l.colunaPeriodo = 2;
    l.larguraPeriodo = 133;
    l.rotuloPeriodo = QStringLiteral("Periodo de:");
    l.separadorPeriodo = QStringLiteral(" à ");
    l.tracosCabecalho = false;
    l.linhaInicial = 6;
    // A group header is printed when this column differs from the row before, so the documents
    // have to come ordered by it; a person whose rows are scattered would get a header for each
    // run. If the query lacks the column, no group header is printed.
    l.colunaGrupo = QStringLiteral("ID_REPRESENTANTE");
    // Line 7 holds the period: the rows of a new page go on below their
    // person's header.
    l.grupoNaNovaPagina = true;
    // BASE starts at character 69 and VALOR at 106, where the document's cells start after widths
    // of 68 and 37.
    QString colunas = QStringLiteral("    IMPOSTO").leftJustified(68) + QStringLiteral("BASE");
    colunas = colunas.leftJustified(105) + QStringLiteral("VALOR");
    l.cabecalhoGrupo = {{{1, livro::CU, {lit(QStringLiteral("CLIENTE: ")), esq(Formato::Texto, "RE_RAZAO_SOCIAL", 137)}}},
                        {{1, livro::CU, {lit(colunas.leftJustified(137))}}}};
    l.documento = {{1,
                    C,
                    {esq(Formato::Texto, "IM_DESCRICAO", 68), esq(Formato::Valor, "BASE", 37),
                     esq(Formato::Valor, "VALOR", 14)}}};
    return l;
}

// A null number stays blank instead of becoming zeros; 123 gives "000123".
QString numero(const db::Value& v) { return v.isNull() ? QString() : core::ZeroPadNumber(v.toInt64(), 6); }

QString coloca(const QString& t, Alinha a, int w)
{
    switch (a) {
    case Alinha::Esquerda: return core::PadRight(t, u' ', w);
    case Alinha::Direita: return core::PadLeft(t, u' ', w);
    case Alinha::Centro: return core::PadCenter(t, u' ', w);
    }
    // Reached only by a value outside the three alignments, where the text is left unpadded.
    return t;
}

// An amount that does not fit its column is never cut: "*" across it.
QString quantia(Currency x, int w, Alinha a = Alinha::Direita)
{
    const QString t = core::MoneyOrBlank(x, QStringLiteral(",0.00"));
    // The length is tested before padding: nine characters in a column of eight print as eight
    // asterisks, so a clipped figure cannot be read as a smaller amount.
    return t.size() > w ? QString(w, u'*') : a == Alinha::Direita ? core::PadLeft(t, u' ', w) : coloca(t, a, w);
}


}  // namespace

const LayoutConferencia& layoutConferencia(Membro m, bool analitico)
{
    // Gives the first index of the member's pair in the order of montaLayouts; analytic adds one,
    // so the analytic services are 4+1 = 5. Members other than entries, exits and services fall on
    // the pair at 6.
    const int base = m == Membro::Entrada ? 0 : m == Membro::Saida ? 2 : m == Membro::Servico ? 4 : 6;
    return layouts()[static_cast<size_t>(base + (analitico ? 1 : 0))];
}

const LayoutConferencia& layoutRetencao(bool tomados)
{
    static const LayoutConferencia prestados = retencao(false), tomadosLayout = retencao(true);
    return tomados ? tomadosLayout : prestados;
}

int comprimento(const Impressao& i)
{
    // Works from the declared widths alone, without a row: a segment with a width counts that
    // width, a literal the length of its text, so vazio(37) counts 39.
    int n = 0;
    for (const Segmento& s : i.segmentos) n += s.largura > 0 ? s.largura : static_cast<int>(s.texto.size());
    return n;
}

namespace {

const db::Value& naPosicao(const Row& r, int i)
{
    // A column the query does not have reads as null instead of failing. The value is static
    // because a reference to it is returned.
    static const db::Value nulo;
    return i < 0 || i >= r.size() ? nulo : r.at(i);
}

// Column names compare without case, as the database's do.
int posicaoColuna(const QStringList& nomes, const QString& nome)
{
    // With repeated names the first one wins; -1 means not found, which naPosicao turns into a
    // null value.
    for (int i = 0; i < nomes.size(); ++i)
        if (nomes[i].compare(nome, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// A segment's text, its columns found once per run.
QString valorNaPosicao(const Segmento& s, const Row& r, int coluna, int colunaFinal)
{
    // Literals come back unpadded, since their width is 0 and their text is already complete.
    if (s.formato == Formato::Literal) return s.texto;
    const db::Value& v = naPosicao(r, coluna);
    // Amounts leave before the common padding because quantia does its own and marks the ones that
    // do not fit.
    if (s.formato == Formato::Valor) return quantia(livro::dinheiro(v), s.largura, s.alinha);
    QString t;
    switch (s.formato) {
    case Formato::Data: t = livro::data(v).toString(QStringLiteral("dd/MM/yyyy")); break;
    case Formato::DataBranco: t = u' ' + livro::data(v).toString(QStringLiteral("dd/MM/yyyy")); break;
    case Formato::Texto: t = livro::texto(v).trimmed(); break;
    case Formato::SemAcento: t = core::RemoveAccents(livro::texto(v).trimmed()); break;
    case Formato::Numero: t = numero(v); break;
    // Joins the first and last numbers of the note: 12 and 15 give "000012 A 000015", which fills
    // the 15-character cell of the analytic layouts exactly. A null last number leaves the text
    // ending after the " A ".
    case Formato::Numeros:
        t = numero(v) + QStringLiteral(" A ") + numero(naPosicao(r, colunaFinal));
        break;
    case Formato::TipoNota: t = core::RemoveAccents(tipoNota(livro::texto(v))); break;
    case Formato::Situacao: t = core::RemoveAccents(situacao(livro::texto(v))); break;
    // Literal and Valor have already returned above, so nothing is left for them here.
    default: break;
    }
    return coloca(t, s.alinha, s.largura);
}

// A line's prints with the positions of their columns in the rows.
struct LinhaCompilada {
    struct Parte {
        // Points into the layout and does not own it, so the layout must outlive the compiled
        // line.
        const Impressao* impressao;
        std::vector<std::pair<int, int>> colunas;  // per segment: column, final number's column
    };
    std::vector<Parte> partes;

    LinhaCompilada(const std::vector<Impressao>& is, const QStringList& nomes)
    {
        const auto indice = [&nomes](const QString& n) { return posicaoColuna(nomes, n); };
        const int final = indice(QStringLiteral("LA_NOTA_FISCAL_FINAL"));
        for (const Impressao& i : is) {
            Parte p{&i, {}};
            // The final number's column goes with every segment, although only the Numeros format
            // reads it, so that printing needs no lookup by name.
            for (const Segmento& seg : i.segmentos)
                p.colunas.emplace_back(seg.formato == Formato::Literal ? -1 : indice(seg.texto), final);
            partes.push_back(std::move(p));
        }
    }
};

}  // namespace

QString valorSegmento(const Segmento& s, const Row& r)
{
    // The same text for a single row, with the columns looked up by name on each call.
    // ImprimeConferencia uses compiled lines instead, to avoid repeating that lookup for the rows
    // of a listing.
    return valorNaPosicao(s, r, r.indexOf(s.texto), r.indexOf(QStringLiteral("LA_NOTA_FISCAL_FINAL")));
}

namespace {

// The state of one run over one printer. It holds references only, so the printer, the layout and
// the header data must live as long as it does. The line number means nothing until cabecalho has
// been called.
class Execucao {
public:
    Execucao(report::TextPrinter& tp, const LayoutConferencia& l, const CabecalhoConferencia& c)
        : tp_(tp), l_(l), c_(c)
    {
    }

    void cabecalho()
    {
        // Counted before the folio is worked out, so the first page carries folhaInicial itself:
        // starting at 10, the third page of book 3 shows "0012/0003".
        ++paginas_;
        const int W = l_.colunas;
        const CabecalhoLivro& b = c_.livro;
        tp_.print(1, 1, livro::tracos(W), D);
        tp_.print(2, l_.T, l_.titulo, l_.fonteTitulo);
        for (int n : {2, 3}) {
            tp_.print(n, 1, QStringLiteral("|"), C);
            tp_.print(n, W, QStringLiteral("|"), C);
        }
        const QString folha = QStringLiteral("%1/%2")
                                  .arg(paginas_ + b.folhaInicial - 1, 4, 10, QLatin1Char('0'))
                                  .arg(b.numeroLivro, 4, 10, QLatin1Char('0'));
        const QString linhas[][2] = {
            {QStringLiteral("|         EMPRESA:%1 - %2").arg(b.empresa, 3, 10, QLatin1Char('0')).arg(b.razaoSocial),
             QStringLiteral("    FOLHA/LIVRO :") + folha},
            {QStringLiteral("| ESTABELECIMENTO:%1 - %2").arg(b.filial, 3, 10, QLatin1Char('0')).arg(b.nomeFilial),
             QStringLiteral("        MES/ANO :") + livro::mesAno(c_.mes)},
            {QStringLiteral("| INSCR.C.N.P.J. :") + MascaraCnpj(b.cnpj),
             QStringLiteral("| INSCR. ESTADUAL :") + b.inscricaoEstadual}};
        for (int k = 0; k < 3; ++k) {
            tp_.print(4 + k, 1, linhas[k][0], C);
            tp_.print(4 + k, l_.F, linhas[k][1], C);
            tp_.print(4 + k, W, QStringLiteral("|"), C);
        }
        tp_.print(7, 1, QStringLiteral("|"), C);
        tp_.print(7, W, QStringLiteral("|"), C);
        if (l_.tracosCabecalho) tp_.print(8, 1, livro::tracos(W), D);
        const QString periodo = l_.rotuloPeriodo + c_.inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                                l_.separadorPeriodo + c_.fim.toString(QStringLiteral("dd/MM/yyyy"));
        // The retention layout centres the period in a width of its own; a width of 0 or less
        // means P.
        tp_.print(l_.linhaPeriodo, l_.colunaPeriodo,
                  core::PadCenter(periodo, u' ', l_.larguraPeriodo > 0 ? l_.larguraPeriodo : l_.P), livro::CU);
        for (int k = 0; k < l_.cabecalhos.size(); ++k) {
            if (k == 1 && l_.barraNoCabecalho2) tp_.print(11, 1, QStringLiteral("|"), C);
            tp_.print(10 + k, 1, l_.cabecalhos[k], C);
            tp_.print(10 + k, W, QStringLiteral("|"), C);
        }
        if (l_.tracosCabecalho) tp_.print(l_.fimCabecalho(), 1, livro::tracos(W), D);
        // Leaves the line on the end of the header, since imprime advances before printing and the
        // next row must fall just below.
        linha_ = l_.fimCabecalho();
    }

    // The header of a run of rows: the line advances, its lines follow.
    void grupo(const std::vector<LinhaCompilada>& linhas, const Row& r)
    {
        linha_ += l_.avancoGrupo;
        for (const LinhaCompilada& l : linhas) imprime(l, r);
    }

    void imprime(const LinhaCompilada& l, const Row& r)
    {
        // Advances once for the whole line; the prints then share that line and differ only in
        // column and font. A line without prints still takes up its row.
        ++linha_;
        for (const LinhaCompilada::Parte& p : l.partes) {
            QString s;
            const std::vector<Segmento>& segs = p.impressao->segmentos;
            for (size_t k = 0; k < segs.size(); ++k) s += valorNaPosicao(segs[k], r, p.colunas[k].first, p.colunas[k].second);
            tp_.print(linha_, p.impressao->coluna, s, p.impressao->fonte);
        }
    }

    void quebra()
    {
        if (linha_ <= l_.quebra) return;
        tp_.newPage();
        cabecalho();
        quebrou_ = true;
    }
    // Whether a page broke since the last call.
    bool quebrou() { return std::exchange(quebrou_, false); }

    void totais(const TotaisConferencia& t, bool vazio)
    {
        // A layout without totals gets no closing rule either.
        if (l_.totais.empty()) return;
        tp_.print(linha_ + 1, 1, livro::tracos(l_.colunas), D);
        QString s = QStringLiteral("| TOTAL: ");
        for (const auto& [k, w] : l_.totais) {
            const Currency v = vazio                   ? Currency()
                               : k == Total::Base      ? t.base
                               : k == Total::Imposto   ? t.imposto
                               : k == Total::Isentas   ? t.isentas
                               : k == Total::Outras    ? t.outras
                                                       : t.contabil;
            // Each amount is padded on the left to its own width, which is what carries the text
            // across to the column above. The current line is not moved, so nothing should be
            // printed after the totals.
            s += quantia(v, w);
        }
        tp_.print(linha_ + 2, 1, s, C);
    }

private:
    report::TextPrinter& tp_;
    const LayoutConferencia& l_;
    const CabecalhoConferencia& c_;
    int paginas_ = 0;
    // The last line printed on the current page, or the end of its header.
    int linha_ = 0;
    bool quebrou_ = false;
};

}  // namespace

TotaisConferencia ImprimeConferencia(report::TextPrinter& tp, const LayoutConferencia& l, const CabecalhoConferencia& c,
                                     const Dados& d)
{
    TotaisConferencia t;
    Execucao run(tp, l, c);
    run.cabecalho();
    // Without documents the listing is still a full page, with header and totals. Returning here
    // also protects the front() below, which needs at least one row.
    if (d.documentos.empty()) {
        run.totais(t, true);
        return t;
    }
    // The rows of a query share their columns: each is found once.
    const QStringList& nomesDoc = d.colunasDocumentos.isEmpty() ? d.documentos.front().names() : d.colunasDocumentos;
    QStringList nomesItem = d.colunasItens;
    // Takes the names from the first document that has items. If none has, the positions stay at
    // -1 and no item is ever read with them.
    if (nomesItem.isEmpty())
        for (const auto& linhas : d.itens)
            if (!linhas.empty()) {
                nomesItem = linhas.front().names();
                break;
            }
    const LinhaCompilada documento(l.documento, nomesDoc), linhaItem(l.item, nomesItem);
    std::vector<LinhaCompilada> cabecalhoGrupo;
    // The loop takes g by reference because the compiled lines keep pointers to its prints; a copy
    // would leave them dangling.
    for (const std::vector<Impressao>& g : l.cabecalhoGrupo) cabecalhoGrupo.emplace_back(g, nomesDoc);
    const int grupo = l.colunaGrupo.isEmpty() ? -1 : posicaoColuna(nomesDoc, l.colunaGrupo);
    bool primeiro = true;
    db::Value anterior;
    const auto posicao = [](const QStringList& nomes, const char* n) { return posicaoColuna(nomes, QLatin1String(n)); };
    const int id = posicao(nomesDoc, "ID_LANCAMENTO"), contabil = posicao(nomesDoc, "LA_VALOR_CONTABIL");
    const int base = posicao(nomesItem, "IT_VALOR_BASE"), imposto = posicao(nomesItem, "IT_VALOR_IMPOSTO"),
              isentas = posicao(nomesItem, "IT_VALOR_ISENTAS"), outras = posicao(nomesItem, "IT_VALOR_OUTRAS");
    for (const Row& doc : d.documentos) {
        if (grupo >= 0) {
            const db::Value& chave = naPosicao(doc, grupo);
            // Read into a variable of its own so that the break is cleared on every grouped row.
            // Inside the condition below it could be skipped when the key changes too, and the
            // next row would then repeat the header.
            const bool novaPagina = run.quebrou() && l.grupoNaNovaPagina;
            // The first row needs its own test: a null key would otherwise equal the still empty
            // previous one and print no header. Keys are compared as text.
            if (primeiro || novaPagina || livro::texto(chave) != livro::texto(anterior)) run.grupo(cabecalhoGrupo, doc);
            anterior = chave;
            primeiro = false;
        }
        run.imprime(documento, doc);
        // The sums use the values of the rows, not the printed texts, so an amount shown as
        // asterisks still counts in full, and so does the base in layouts that print no total for
        // it.
        t.contabil += livro::dinheiro(naPosicao(doc, contabil));
        for (const Row& it : d.itensDe(livro::inteiro(naPosicao(doc, id)))) {
            run.imprime(linhaItem, it);
            t.base += livro::dinheiro(naPosicao(it, base));
            t.imposto += livro::dinheiro(naPosicao(it, imposto));
            t.isentas += livro::dinheiro(naPosicao(it, isentas));
            t.outras += livro::dinheiro(naPosicao(it, outras));
            run.quebra();
        }
        // Needed for a document without items, which has had no test yet. After one whose last
        // item turned the page, it finds the new page's line and normally does nothing.
        run.quebra();
    }
    run.totais(t, false);
    return t;
}

}  // namespace fiscal::books::conferencia
