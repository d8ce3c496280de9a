/*
 * Prints the purchases register, "LIVRO DE REGISTRO DE ENTRADAS", as fixed-column text, one month
 * after another. RegistroEntrada prepares the shared TRpt_Registro, then for each month row has
 * CarregadorEntrada read the listing and its totals into a MesEntrada, which TextoEntrada lays out
 * in the Sintetico or Analitico layout. One loader and one TextoEntrada serve a whole print, so
 * the column indices are resolved once and the sheet count runs on across months. The tax id found
 * in PrepareReport decides how AgregaEntrada splits the rows, so it must be set before a month is
 * loaded. After each month its page count is written back through GravaNumeracao.
 */
#include "books/rpt_registro_entrada.h"

#include "fiscal/dm_fiscal.h"
#include "report/text_printer.h"
#include "settings/sys_control.h"
#include "utils/sys_format.h"
#include "utils/sys_utils.h"

#include <QHash>
#include <algorithm>
#include <array>

namespace fiscal::books {

using db::Row;
using db::Value;

// ---- Aggregation ---------------------------------------------------------

ResumoEntrada AgregaEntrada(const std::vector<LinhaEntrada>& linhas, int idImpostoICMS)
{
    // Splits the work by the row's tax. Rows of idImpostoICMS feed the totals by fiscal code,
    // while rows of other taxes only leave their id behind, for TotalImposto to query later. With
    // no rows the result stays as default-built apart from the two empty tables.
    ResumoEntrada r;
    TabelaTotais ufs, codigos;
    for (const LinhaEntrada& l : linhas) {
        // The state table takes the accounting value of every row, whatever its tax, so this
        // stands outside the test below.
        ufs.soma(l.ID_UF, l.LA_VALOR_CONTABIL);
        // Zero means that no ICMS tax is known. Without this test a row whose ID_IMPOSTO is 0
        // would match it and be summed by code.
        if (idImpostoICMS != 0 && l.ID_IMPOSTO == idImpostoICMS) {
            // The code's amount is base plus exempt plus other: a row with 100.00, 20.00 and 5.00
            // adds 125.00 to its ID_CODIGO_FISCAL.
            codigos.soma(l.ID_CODIGO_FISCAL, l.IT_VALOR_BASE + l.IT_VALOR_ISENTAS + l.IT_VALOR_OUTRAS);
        } else {
            // A linear search keeps the ids unique and in order of first appearance, which is
            // enough for the handful of taxes in a month.
            if (std::find(r.impostosOutros.begin(), r.impostosOutros.end(), l.ID_IMPOSTO) == r.impostosOutros.end())
                r.impostosOutros.push_back(l.ID_IMPOSTO);
            // Follows the order of the rows, not that of the list: rows of taxes 3, 5, 3 give
            // impostosOutros {3, 5} and ultimoImpostoOutro 3.
            r.ultimoImpostoOutro = l.ID_IMPOSTO;
        }
    }
    // Taken only after the loop, when both tables hold the sums of all rows.
    r.memoryUF = ufs.retira();
    r.MemoryCodigo = codigos.retira();
    return r;
}

// ---- Loader --------------------------------------------------------------

namespace {

// The listing's columns, in the order of LinhaEntrada's fields.
constexpr int kUsadas = 38;
// The position in this array is the number that linhaDe passes to at(), so a name inserted in the
// middle shifts every later field. Add new columns at the end, raise kUsadas and read the new
// position in linhaDe. The names are upper case because Listagem raises the query's field names
// before comparing.
constexpr std::array<const char*, kUsadas> kColunas{
    "ID_EMPRESA",       "ID_FILIAL",         "ID_LANCAMENTO",       "LA_NOTA_FISCAL",   "LA_ESPECIE",
    "LA_SERIE",         "ID_REPRESENTANTE",  "RE_RAZAO_SOCIAL",     "LA_EMISSAO",       "LA_ENTRADA",
    "LA_VALOR_CONTABIL", "ID_UF",            "ID_CODIGO_FISCAL",    "ID_IMPOSTO",       "IT_VALOR_BASE",
    "IT_ALIQUOTA",      "IT_VALOR_IMPOSTO",  "IT_VALOR_ISENTAS",    "IT_VALOR_OUTRAS",  "IT_BASE_SUBST",
    "IT_IMPOSTO_SUBST", "IT_BASE_DIF_ALIQ",  "IT_IMPOSTO_DIF_ALIQ", "IT_OBSERVACAO",    "IM_TIPO",
    "IT_ICMS_IPI",      "IT_COD123",         "TOT_VALOR_CONTABIL",  "TOT_ICMS_COD_1",   "TOT_ICMS_COD_2",
    "TOT_ICMS_COD_3",   "TOT_ICMS_IMPOSTO_COD_1", "TOT_IPI_COD_1",  "TOT_IPI_COD_2",    "TOT_IPI_COD_3",
    "TOT_IPI_IMPOSTO_COD_1", "RE_CGC_CPF",   "ID_MUNICIPIO"};

using livro::data;
using livro::dinheiro;
using livro::inteiro;
using livro::inteiro64;
using livro::texto;

// Builds one listing row from a database row; i maps each position of kColunas to the column's
// index in the result, or -1 when the result lacks it.
LinhaEntrada linhaDe(const Row& r, const std::array<int, kUsadas>& i)
{
    // An absent column yields a shared null Value, so the converters run on null instead of the
    // row being read at index -1. It is static because the lambda returns a reference, which must
    // outlive the call.
    const auto at = [&r, &i](int k) -> const Value& {
        static const Value nulo;
        return i[k] < 0 ? nulo : r.at(i[k]);
    };
    // The numbers from here on are positions in kColunas, not columns of the procedure's result;
    // 36 and 37, for example, are RE_CGC_CPF and ID_MUNICIPIO.
    LinhaEntrada l;
    l.ID_EMPRESA = inteiro(at(0));
    l.ID_FILIAL = inteiro(at(1));
    l.ID_LANCAMENTO = inteiro(at(2));
    l.LA_NOTA_FISCAL = inteiro64(at(3));
    l.LA_ESPECIE = texto(at(4));
    l.LA_SERIE = texto(at(5));
    l.ID_REPRESENTANTE = inteiro(at(6));
    l.RE_RAZAO_SOCIAL = texto(at(7));
    l.LA_EMISSAO = data(at(8));
    l.LA_ENTRADA = data(at(9));
    l.LA_VALOR_CONTABIL = dinheiro(at(10));
    l.ID_UF = texto(at(11));
    l.ID_CODIGO_FISCAL = texto(at(12));
    l.ID_IMPOSTO = inteiro(at(13));
    l.IT_VALOR_BASE = dinheiro(at(14));
    l.IT_ALIQUOTA = dinheiro(at(15));
    l.IT_VALOR_IMPOSTO = dinheiro(at(16));
    l.IT_VALOR_ISENTAS = dinheiro(at(17));
    l.IT_VALOR_OUTRAS = dinheiro(at(18));
    l.IT_BASE_SUBST = dinheiro(at(19));
    l.IT_IMPOSTO_SUBST = dinheiro(at(20));
    l.IT_BASE_DIF_ALIQ = dinheiro(at(21));
    l.IT_IMPOSTO_DIF_ALIQ = dinheiro(at(22));
    l.IT_OBSERVACAO = texto(at(23));
    l.IM_TIPO = texto(at(24));
    l.IT_ICMS_IPI = texto(at(25));
    l.IT_COD123 = texto(at(26));
    l.TOT_VALOR_CONTABIL = dinheiro(at(27));
    l.TOT_ICMS_COD_1 = dinheiro(at(28));
    l.TOT_ICMS_COD_2 = dinheiro(at(29));
    l.TOT_ICMS_COD_3 = dinheiro(at(30));
    l.TOT_ICMS_IMPOSTO_COD_1 = dinheiro(at(31));
    l.TOT_IPI_COD_1 = dinheiro(at(32));
    l.TOT_IPI_COD_2 = dinheiro(at(33));
    l.TOT_IPI_COD_3 = dinheiro(at(34));
    l.TOT_IPI_IMPOSTO_COD_1 = dinheiro(at(35));
    l.RE_CGC_CPF = texto(at(36));
    l.ID_MUNICIPIO = inteiro(at(37));
    return l;
}

}  // namespace

// Keeps both queries and the column map alive between months, so that each month only binds new
// parameters. The totals query accepts fiscal codes written with the dot: "1.102" passes the
// filter, "1102" does not. It has sums and no grouping, so it returns one row even when nothing
// matches, with null sums in that case.
struct CarregadorEntrada::Impl {
    explicit Impl(db::Connection& c)
        : listagem(c, QStringLiteral("select * from sp_list_registro_entrada(:id_empresa, :id_filial, :dt_inicial, "
                                     ":dt_final)")),
          total(c, QStringLiteral("select sum(cf_base) as cf_base, sum(cf_imposto) as cf_imposto, "
                                  "sum(cf_isentas) as cf_isentas, sum(cf_outras) as cf_outras, "
                                  "sum(cf_contabil) as cf_contabil from rcf_entrada "
                                  "where id_empresa = :id_empresa and id_filial = :id_filial "
                                  "and id_imposto = :id_imposto "
                                  "and (id_codigo_fiscal starting with '1.' or id_codigo_fiscal starting with '2.' "
                                  "or id_codigo_fiscal starting with '3.') "
                                  "and cf_exercicio between :dt_inicial and :dt_final"))
    {
    }
    db::Query listagem;
    db::Query total;
    // For each entry of kColunas, its index in the listing's result; meaningful only once indexado
    // is true.
    std::array<int, kUsadas> indices{};
    bool indexado = false;
};

// Company and branch are fixed for the loader's life and bound to every query; only the month and
// the tax change between calls.
CarregadorEntrada::CarregadorEntrada(db::Connection& connection, int empresa, int filial)
    : connection_(connection), empresa_(empresa), filial_(filial), d_(std::make_unique<Impl>(connection))
{
}

// Defined here, not in the class, because unique_ptr needs the complete Impl to destroy it.
CarregadorEntrada::~CarregadorEntrada() = default;

// Runs the listing for the days of one month and returns the rows in the order the procedure
// delivers them. That order matters later: it sets ultimoImpostoOutro and the sequence of the
// printed lines.
std::vector<LinhaEntrada> CarregadorEntrada::Listagem(const MesRegistro& mes)
{
    db::ScopedTransaction tx(connection_);
    db::Query& q = d_->listagem;
    q.bind({{QStringLiteral("id_empresa"), empresa_},
            {QStringLiteral("id_filial"), filial_},
            {QStringLiteral("dt_inicial"), mes.DT_INICIAL},
            {QStringLiteral("dt_final"), mes.DT_FINAL}});
    q.execute();
    // The field names are read after the first execution and the map then serves all later months,
    // since the statement never changes. Matching by name makes the column order of the procedure
    // irrelevant; a name that is not found gets -1 from indexOf.
    if (!d_->indexado) {
        QStringList nomes = q.fieldNames();
        for (QString& n : nomes) n = n.toUpper();
        for (int k = 0; k < kUsadas; ++k) d_->indices[k] = static_cast<int>(nomes.indexOf(QString::fromLatin1(kColunas[k])));
        d_->indexado = true;
    }
    std::vector<LinhaEntrada> linhas;
    while (q.next()) linhas.push_back(linhaDe(q.row(), d_->indices));
    // The rows have already been copied into the vector, so the query can be closed before the
    // transaction is committed and is free for the next month.
    q.close();
    tx.commit();
    return linhas;
}

// Sums the fiscal-code totals of one tax over the month, for the branch given to the constructor.
// Without a result row the default TotaisImposto is returned.
TotaisImposto CarregadorEntrada::TotalImposto(int idImposto, const MesRegistro& mes)
{
    // Counts the calls before anything runs, so a query that fails is counted too.
    ++consultasTotal_;
    db::ScopedTransaction tx(connection_);
    db::Query& q = d_->total;
    q.bind({{QStringLiteral("id_empresa"), empresa_},
            {QStringLiteral("id_filial"), filial_},
            {QStringLiteral("id_imposto"), idImposto},
            {QStringLiteral("dt_inicial"), mes.DT_INICIAL},
            {QStringLiteral("dt_final"), mes.DT_FINAL}});
    q.execute();
    TotaisImposto t;
    if (q.next()) {
        t.VALOR_CONTABIL = dinheiro(q.field(QStringLiteral("CF_CONTABIL")));
        t.VALOR_IMPOSTO = dinheiro(q.field(QStringLiteral("CF_IMPOSTO")));
        t.VALOR_ISENTAS = dinheiro(q.field(QStringLiteral("CF_ISENTAS")));
        t.VALOR_OUTRAS = dinheiro(q.field(QStringLiteral("CF_OUTRAS")));
    }
    q.close();
    tx.commit();
    return t;
}

// Loads a whole month in the order its parts depend on: rows first, then the summary made from
// them, then one totals query for each non-ICMS tax the summary lists. With rows of taxes 3, 5 and
// 3, TotalImposto runs twice.
MesEntrada CarregadorEntrada::Mes(const MesRegistro& mes, int idImpostoICMS)
{
    MesEntrada m;
    m.mes = mes;
    m.linhas = Listagem(mes);
    m.resumo = AgregaEntrada(m.linhas, idImpostoICMS);
    // The totals depend on the tax alone: one query per tax met, never one
    // per listing row.
    for (int imposto : m.resumo.impostosOutros) m.totaisPorImposto[imposto] = TotalImposto(imposto, mes);
    // The last tax met is always one of impostosOutros, so its entry exists in the map. The test
    // is needed because at() throws on a missing key, as it would in a month that has only ICMS
    // rows or none.
    if (!m.resumo.impostosOutros.empty())
        m.MemoryTotaisImposto = m.totaisPorImposto.at(m.resumo.ultimoImpostoOutro);
    return m;
}

// ---- Text layouts --------------------------------------------------------

namespace {

using namespace livro;

QString dia(const QDate& d) { return core::FormatDate(QStringLiteral("dd/mm/yyyy"), d); }

// The empty document columns that open every totals line, 51 characters here and 55 in kPrefixoA.
// The difference is the invoice number column, 7 wide in Sintetico and 11 in Analitico. Both must
// follow the column widths used in detalhe, or the bars of the totals no longer meet those of the
// rows.
const QString kPrefixoS = QStringLiteral("|          |   |     |       |          |     |    |");
const QString kPrefixoA = QStringLiteral("|          |   |     |           |          |     |    |");

}  // namespace

TextoEntrada::TextoEntrada(report::TextPrinter& printer, LayoutEntrada layout, CabecalhoEntrada cabecalho)
    : tp_(printer), layout_(layout), cab_(std::move(cabecalho))
{
}

void TextoEntrada::cabecalho(const MesRegistro& mes)
{
    ++contador_;
    ++paginasMes_;
    // contador_ has just been raised, so the first page gets folhaInicial itself: with
    // folhaInicial 5, pages 1, 2 and 3 are sheets 5, 6 and 7. The printed form is "0005/0002" for
    // sheet 5 of book 2.
    const int folha = contador_ + cab_.folhaInicial - 1;
    const bool s = layout_ == LayoutEntrada::Sintetico;
    const int colMeio = s ? 43 : 85;
    const int colQuadro = s ? 62 : 114;
    if (s) {
        tp_.print(1, 1, tracos(136), C);
        tp_.print(2, 32, QStringLiteral("LIVRO DE REGISTRO DE ENTRADAS"), CBU);
    } else {
        tp_.print(1, 1, tracos(132), D);
        tp_.print(2, 67, QStringLiteral("LIVRO DE REGISTRO DE ENTRADAS"), CBU);
    }
    tp_.print(2, 1, QStringLiteral("|"), C);
    tp_.print(2, colQuadro, QStringLiteral("|(*) cod. de valores fiscais   |"), CU);
    tp_.print(3, 1, QStringLiteral("|"), D);
    tp_.print(3, colQuadro, QStringLiteral("|1.oper. com credito do imposto|"), C);
    tp_.print(4, 1, QStringLiteral("|         EMPRESA:") + core::ZeroPadNumber(cab_.empresa, 3) + QStringLiteral(" - ")
                        + cab_.razaoSocial,
              C);
    tp_.print(4, colMeio, QStringLiteral("    FOLHA/LIVRO :") + core::ZeroPadNumber(folha, 4) + u'/'
                              + core::ZeroPadNumber(cab_.numeroLivro, 4),
              C);
    tp_.print(4, colQuadro, QStringLiteral("|2.oper. sem credito do imposto|"), C);
    tp_.print(5, 1, QStringLiteral("| ESTABELECIMENTO:") + core::ZeroPadNumber(cab_.filial, 3) + QStringLiteral(" - ")
                        + cab_.nomeFilial,
              C);
    // The month comes from the month row, not from the range chosen in the form, so each month of
    // a longer range carries its own name.
    tp_.print(5, colMeio, QStringLiteral("        MES/ANO :")
                              + core::RemoveAccents(core::FormatDate(QStringLiteral("mmmm/yyyy"), mes.DT_INICIAL)),
              C);
    tp_.print(5, colQuadro, QStringLiteral("|  isentas ou nao tributada    |"), C);
    tp_.print(6, 1, QStringLiteral("| INSCR.C.N.P.J. :") + MascaraCnpj(cab_.cnpj), C);
    tp_.print(6, colMeio, QStringLiteral("INSCR. ESTADUAL :") + cab_.inscricaoEstadual, C);
    tp_.print(6, colQuadro, QStringLiteral("|3.oper. sem credito do imposto|"), C);
    tp_.print(7, 1, QStringLiteral("|"), C);
    tp_.print(7, colQuadro, QStringLiteral("|outras                        |"), C);
    tp_.print(8, 1, tracos(80), D);
    // The column titles repeat the bars of the rows, so a width changed here has to change in
    // detalhe, in totais and in the prefix constants as well.
    if (s) {
        tp_.print(9, 1, QStringLiteral("|            DOCUMENTOS FISCAIS                    |"), C);
        tp_.print(9, 38, QStringLiteral("|CODF |              VALORES FISCAIS          |                          |"), C);
        tp_.print(10, 1, QStringLiteral("|  DATA    |   |SERIE|NUMERO |          |COD  | UF |   VALOR    |CONT/|    |   |    BASE    |     |IMPOSTO   |                          |"), C);
        tp_.print(11, 1, QStringLiteral("|   DE     |ESP|E SUB| NOTA  |  DATA    |EMI- |ORI-|            |     |ICMS|COD|   CALCULO  | ALIQ|          |       OBSERVACOES        |"), C);
        tp_.print(12, 1, QStringLiteral("| ENTRADA  |   |SERIE|FISCAL |DOCUMENTO |TENTE|GEM |  CONTABIL  |FISC.|IPI |(*)| VALOR OPER |  %  |CREDITADO |                          |"), C);
    } else {
        tp_.print(9, 1, QStringLiteral("|                 DOCUMENTOS FISCAIS                   |"), CU);
        tp_.print(9, 55, QStringLiteral("|CODF  |                  VALORES FISCAIS                  |"), CU);
        tp_.print(9, 132, QStringLiteral("|"), C);
        tp_.print(10, 1, QStringLiteral("|  DATA    |   |SERIE|  NUMERO   |          |COD  | UF |               VALOR                |CONT/ |    |   |          BASE         |    |   IMPOSTO   |                                                                        |"), C);
        tp_.print(11, 1, QStringLiteral("|   DE     |ESP|E SUB|   NOTA    |  DATA    |EMI- |ORI-|                                    |      |ICMS|COD|         CALCULO       |ALIQ|             |                   OBSERVACOES                                          |"), C);
        tp_.print(12, 1, QStringLiteral("| ENTRADA  |   |SERIE|  FISCAL   |DOCUMENTO |TENTE|GEM |              CONTABIL              |FISC. |IPI |(*)|        VALOR OPER     | %  |  CREDITADO  |                                                                        |"), C);
    }
    tp_.print(13, 1, tracos(80), D);
}

// Prints one listing row as a single string. The column widths and bars add up to 136 characters
// in Sintetico, the length of its ruled line, and to 224 in Analitico; the reserve calls sit just
// above these sums.
void TextoEntrada::detalhe(int linha, const LinhaEntrada& l)
{
    QString t;
    if (layout_ == LayoutEntrada::Sintetico) {
        t.reserve(140);
        t += u'|' + dia(l.LA_ENTRADA) + u'|' + centro(l.LA_ESPECIE, 3) + u'|' + centro(l.LA_SERIE, 5) + u'|'
             + core::ZeroPadNumber(l.LA_NOTA_FISCAL, 7) + u'|' + dia(l.LA_EMISSAO) + u'|'
             + core::ZeroPadNumber(l.ID_REPRESENTANTE, 5) + u'|' + u' ' + l.ID_UF + QStringLiteral(" |")
             + money(l.LA_VALOR_CONTABIL, 12) + u'|' + centro(l.ID_CODIGO_FISCAL, 5) + u'|'
             + centro(l.IT_ICMS_IPI, 4) + u'|' + centro(l.IT_COD123, 3) + u'|' + money(l.IT_VALOR_BASE, 12) + u'|'
             + money(l.IT_ALIQUOTA, 5) + u'|' + money(l.IT_VALOR_IMPOSTO, 10) + u'|'
             + esquerda(core::RemoveAccents(l.IT_OBSERVACAO), 26)
             + u'|';
    } else {
        t.reserve(230);
        // The number is padded to seven digits first and then centred, so 1234 shows as 0001234 in
        // the 11-wide column.
        t += u'|' + dia(l.LA_ENTRADA) + u'|' + centro(l.LA_ESPECIE, 3) + u'|' + centro(l.LA_SERIE, 5) + u'|'
             + centro(core::ZeroPadNumber(l.LA_NOTA_FISCAL, 7), 11) + u'|' + dia(l.LA_EMISSAO) + u'|'
             + core::ZeroPadNumber(l.ID_REPRESENTANTE, 5) + u'|' + u' ' + l.ID_UF + QStringLiteral(" |")
             + money(l.LA_VALOR_CONTABIL, 36) + u'|' + u' ' + esquerda(l.ID_CODIGO_FISCAL, 5) + u'|'
             + centro(l.IT_ICMS_IPI, 4) + u'|' + centro(l.IT_COD123, 3) + u'|' + money(l.IT_VALOR_BASE, 23) + u'|'
             + money(l.IT_ALIQUOTA, 4) + u'|' + money(l.IT_VALOR_IMPOSTO, 13) + u'|'
             + esquerda(core::RemoveAccents(l.IT_OBSERVACAO), 72) + u'|';
    }
    tp_.print(linha, 1, t, C);
}

void TextoEntrada::totais(int n, const QString& rotulo, const LinhaEntrada& l)
{
    if (layout_ == LayoutEntrada::Sintetico) {
        const QString& p = kPrefixoS;
        // Lines for value codes 2 and 3 leave the accounting value and the label blank, as both
        // are shown once, on the code 1 line. The same two prefixes serve the ICMS and the IPI
        // halves of the block.
        const QString p2 = p + QStringLiteral("            |     |    | 2 |");
        const QString p3 = p + QStringLiteral("            |     |    | 3 |");
        const QString r = centro(rotulo, 5);
        tp_.print(n + 1, 1,
                  p + brancos(12) + QStringLiteral("|     |    |   |") + brancos(12) + QStringLiteral("|     |")
                      + brancos(10) + u'|' + brancos(26) + u'|',
                  C);
        // The observations cell is 26 wide, as in detalhe: 7 for the caption, 9 for the base, a
        // space and 9 for the tax.
        tp_.print(n + 2, 1,
                  p + money(l.TOT_VALOR_CONTABIL, 12) + u'|' + r + QStringLiteral("|ICMS| 1 |")
                      + money(l.TOT_ICMS_COD_1, 12) + QStringLiteral("|     |") + money(l.TOT_ICMS_IMPOSTO_COD_1, 10)
                      + QStringLiteral("|SUBST. ") + esquerda(moeda(l.IT_BASE_SUBST), 9) + u' '
                      + number(l.IT_IMPOSTO_SUBST, 9) + u'|',
                  C);
        tp_.print(n + 3, 1,
                  p2 + money(l.TOT_ICMS_COD_2, 12) + QStringLiteral("|     |          |D.ALQ. ")
                      + esquerda(moeda(l.IT_BASE_DIF_ALIQ), 9) + u' '
                      + number(l.IT_IMPOSTO_DIF_ALIQ, 9) + u'|',
                  C);
        tp_.print(n + 4, 1,
                  p3 + money(l.TOT_ICMS_COD_3, 12) + QStringLiteral("|     |          |                          |"), C);
        tp_.print(n + 5, 1,
                  p + QStringLiteral("            |") + r + QStringLiteral("| IPI| 1 |") + money(l.TOT_IPI_COD_1, 12)
                      + QStringLiteral("|     |") + money(l.TOT_IPI_IMPOSTO_COD_1, 10)
                      + QStringLiteral("|                          |"),
                  C);
        tp_.print(n + 6, 1,
                  p2 + money(l.TOT_IPI_COD_2, 12) + QStringLiteral("|     |          |                          |"), C);
        tp_.print(n + 7, 1,
                  p3 + money(l.TOT_IPI_COD_3, 12) + QStringLiteral("|     |          |                          |"), C);
        tp_.print(n + 8, 1, tracos(136), C);
        return;
    }
    const QString& p = kPrefixoA;
    const QString p2 = p + brancos(36) + QStringLiteral("|      |    | 2 |");
    const QString p3 = p + brancos(36) + QStringLiteral("|      |    | 3 |");
    const QString r = centro(rotulo, 6);
    const QString barra = QStringLiteral("|");
    tp_.print(n + 1, 1,
              p + brancos(36) + QStringLiteral("|      |    |   |") + brancos(23) + QStringLiteral("|    |")
                  + brancos(13) + u'|',
              C);
    tp_.print(n + 1, 132, barra, C);
    tp_.print(n + 2, 1,
              p + money(l.TOT_VALOR_CONTABIL, 36) + u'|' + r + QStringLiteral("|ICMS| 1 |")
                  + money(l.TOT_ICMS_COD_1, 23) + QStringLiteral("|    |") + money(l.TOT_ICMS_IMPOSTO_COD_1, 12),
              C);
    tp_.print(n + 2, 89, QStringLiteral("| SUBST.") + number(l.IT_BASE_SUBST, 23) + u' ' + number(l.IT_IMPOSTO_SUBST, 8),
              C);
    tp_.print(n + 2, 132, barra, C);
    tp_.print(n + 3, 1, p2 + money(l.TOT_ICMS_COD_2, 23) + QStringLiteral("|    |                    |"), C);
    tp_.print(n + 3, 89,
              QStringLiteral("|DIF.ALIQ.") + number(l.IT_BASE_DIF_ALIQ, 23) + u' ' + number(l.IT_IMPOSTO_DIF_ALIQ, 7),
              C);
    tp_.print(n + 3, 132, barra, C);
    tp_.print(n + 4, 1, p3 + money(l.TOT_ICMS_COD_3, 23) + QStringLiteral("|    |             |"), C);
    tp_.print(n + 4, 132, barra, C);
    tp_.print(n + 5, 1,
              p + brancos(36) + u'|' + r + QStringLiteral("| IPI| 1 |") + money(l.TOT_IPI_COD_1, 23)
                  + QStringLiteral("|    |") + money(l.TOT_IPI_IMPOSTO_COD_1, 13) + u'|',
              C);
    tp_.print(n + 5, 132, barra, C);
    tp_.print(n + 6, 1, p2 + money(l.TOT_IPI_COD_2, 23) + QStringLiteral("|    |             |") + brancos(72) + u'|',
              C);
    tp_.print(n + 7, 1, p3 + money(l.TOT_IPI_COD_3, 23) + QStringLiteral("|    |             |") + brancos(72) + u'|',
              C);
    tp_.print(n + 8, 1, tracos(80), D);
}

// Prints the totals block of a month without rows, directly under the heading. Analitico passes a
// default-built row to totais; Sintetico has its own lines, which leave most amounts blank and
// show zeros only beside SUBST. and D.ALQ.
void TextoEntrada::mesVazio()
{
    if (layout_ == LayoutEntrada::Analitico) {
        totais(13, QStringLiteral("TOTAL"), LinhaEntrada{});
        return;
    }
    const QString& p = kPrefixoS;
    const QString p2 = p + QStringLiteral("            |     |    | 2 |");
    const QString p3 = p + QStringLiteral("            |     |    | 3 |");
    const QString zero = moeda(Currency());
    tp_.print(14, 1,
              p + brancos(12) + QStringLiteral("|     |    |   |") + brancos(12) + QStringLiteral("|     |") + brancos(10)
                  + u'|' + brancos(25) + u'|',
              C);
    tp_.print(15, 1, p + brancos(12) + u'|' + QStringLiteral("TOTAL") + QStringLiteral("|ICMS| 1 |") + brancos(12)
                         + QStringLiteral("|     |") + brancos(10) + u'|',
              C);
    tp_.print(15, 114, QStringLiteral("SUBST. ") + esquerda(zero, 9) + u' ' + number(Currency(), 8) + u'|', C);
    tp_.print(16, 1, p2 + brancos(12) + QStringLiteral("|     |          |"), C);
    tp_.print(16, 114, QStringLiteral("D.ALQ. ") + esquerda(zero, 9) + u' ' + number(Currency(), 8) + u'|', C);
    tp_.print(17, 1, p3 + brancos(12) + QStringLiteral("|     |          |                         |"), C);
    tp_.print(18, 1, p + QStringLiteral("            |") + QStringLiteral("TOTAL") + QStringLiteral("| IPI| 1 |")
                         + brancos(12) + QStringLiteral("|     |") + brancos(10)
                         + QStringLiteral("|                         |"),
              C);
    tp_.print(19, 1, p2 + brancos(12) + QStringLiteral("|     |          |                         |"), C);
    tp_.print(20, 1, p3 + brancos(12) + QStringLiteral("|     |          |                         |"), C);
    tp_.print(21, 1, tracos(136), D);
}

// Every page opened inside a month goes through here, so that it gets a heading and enters both
// page counts.
void TextoEntrada::novaPagina(const MesRegistro& mes)
{
    tp_.newPage();
    cabecalho(mes);
}

// Prints the summaries by state and by fiscal code from line d on. The callback lets
// ImprimeResumos open further pages, which then carry the month's heading and count among its
// sheets.
void TextoEntrada::resumos(int d, const MesEntrada& mes)
{
    ImprimeResumos(tp_, d, mes.resumo.memoryUF, mes.resumo.MemoryCodigo, {28, 38, 42},
                   [this, &mes] { novaPagina(mes.mes); });
}

// Composes one month and returns how many pages it took, at least one. The caller must already
// have a fresh page open, as the heading is printed without calling newPage. Only the month's
// count is reset here; contador_ runs on, so sheet numbers continue from the month before.
int TextoEntrada::Mes(const MesEntrada& mes)
{
    paginasMes_ = 0;
    cabecalho(mes.mes);
    // The totals are read from a listing row, so a month without rows has to leave before the
    // pagination is set up. It prints no summaries.
    if (mes.linhas.empty()) {
        mesVazio();
        return paginasMes_;
    }
    // The callbacks hold references to mes and are used only during the CompoeDetalhes call below.
    // That function works with line numbers and row indices, and the callbacks turn these into
    // printed text.
    Paginacao p;
    p.ultimaDetalhe = layout_ == LayoutEntrada::Sintetico ? 66 : 80;
    // Equals the eight lines that totais prints, closing rule included.
    p.alturaTotais = 8;
    p.detalhe = [this, &mes](int linha, size_t i) { detalhe(linha, mes.linhas[i]); };
    p.totais = [this, &mes](int n, const QString& rotulo, size_t i) { totais(n, rotulo, mes.linhas[i]); };
    p.novaPagina = [this, &mes] { novaPagina(mes.mes); };
    const int linha = CompoeDetalhes(mes.linhas.size(), p);
    // The summaries go on from the line CompoeDetalhes returns, and may add pages, so paginasMes_
    // is read only after them.
    if (layout_ == LayoutEntrada::Sintetico) resumos(linha, mes);
    return paginasMes_;
}

// ---- The book ------------------------------------------------------------

RegistroEntrada::RegistroEntrada(TRpt_Registro& registro) : registro_(registro) {}

// Has to run before the first CarregaMes, which depends on IdImpostoICMS, and before the heading
// data is taken from registro_.
void RegistroEntrada::PrepareReport()
{
    registro_.CarregaNumeracao(QStringLiteral("00"));
    // The book writes each month's pages itself, never after a print.
    registro_.NumeracaoCarregada = false;
    IdImpostoICMS = registro_.fiscal().GetIdImpostoPorTipo(QStringLiteral("02"));
    // A negative id means the tax was not found and becomes 0, the value AgregaEntrada reads as
    // "no ICMS". All rows then count as other taxes and the fiscal code table stays empty.
    if (IdImpostoICMS < 0) IdImpostoICMS = 0;
    registro_.PrepareReport();
}

// The loader is created on first use with the company and branch of that moment; later months
// reuse it along with its queries and column map.
MesEntrada RegistroEntrada::CarregaMes(const MesRegistro& mes)
{
    const core::TsysControl& c = registro_.control();
    if (!carregador_) carregador_ = std::make_unique<CarregadorEntrada>(registro_.fiscal().database(), c.company, c.branch);
    return carregador_->Mes(mes, IdImpostoICMS);
}

// Prints the whole book. The preparation comes before printer.open(), so an exception such as
// RegistroError leaves before the printer is opened.
void RegistroEntrada::ComporTexto(report::TextPrinter& printer, LayoutEntrada layout)
{
    printer.setPageSize(TextoEntrada::linhas(layout), TextoEntrada::colunas(layout));
    PrepareReport();
    printer.open();
    // Built once, outside the loop, because it holds the running sheet count; a new one per month
    // would start the numbering again at folhaInicial.
    TextoEntrada texto(printer, layout, CabecalhoDe(registro_));
    // A copy, so the loop does not depend on what later calls do to the list in registro_.
    const std::vector<MesRegistro> meses = registro_.def_memRegistro;
    for (size_t i = 0; i < meses.size(); ++i) {
        const int paginas = texto.Mes(CarregaMes(meses[i]));
        // UltimaFolha is the running count while paginas belongs to this month alone. If January
        // takes 3 pages and February 2, UltimaFolha goes 3, 5 and the saved counts are 3, 2.
        // Leaving the arguments out would save the running count under the form's selected month.
        registro_.UltimaFolha = texto.contador();
        registro_.GravaNumeracao(paginas, meses[i].DT_INICIAL.month());
        // Only the page is opened here, since Mes prints the heading itself; novaPagina would
        // count the page twice. After the last month nothing is opened, which avoids a blank sheet
        // at the end.
        if (i + 1 < meses.size()) printer.newPage();
    }
}

}  // namespace fiscal::books
