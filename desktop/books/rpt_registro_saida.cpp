/*
 * Builds the register of exits: reads a month of documents, adds it up and lays it out on the text
 * printer. RegistroSaida drives the run: CarregadorSaida fetches each month, TextoSaida composes
 * it, and the pages used are written back to the numbering. Rows come from the stored listing or,
 * when grouped, from agrupaMes, which merges runs of documents in memory; both yield LinhaSaida,
 * so totals and layouts treat them alike. PrepareReport comes before any month is loaded, because
 * the ICMS tax it finds decides the totals by fiscal code.
 */
#include "books/rpt_registro_saida.h"

#include "fiscal/dm_fiscal.h"
#include "report/text_printer.h"
#include "settings/sys_control.h"
#include "utils/sys_format.h"
#include "utils/sys_utils.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <tuple>

namespace fiscal::books {

using db::Row;
using db::Value;

// ---- Aggregation ---------------------------------------------------------

ResumoSaida AgregaSaida(const std::vector<LinhaSaida>& linhas, int idImpostoICMS)
{
    // One pass gives both totals. Every row adds its accounting value to its state, which counts a
    // document once as long as its later rows carry 0, as agrupaMes makes them. Codes take ICMS
    // rows alone: base 80, exempt 15 and other 5 add 100 to the row's code. With idImpostoICMS 0
    // there are no code totals.
    ResumoSaida r;
    TabelaTotais ufs, codigos;
    for (const LinhaSaida& l : linhas) {
        ufs.soma(l.ID_UF, l.LA_VALOR_CONTABIL);
        if (idImpostoICMS != 0 && l.ID_IMPOSTO == idImpostoICMS)
            codigos.soma(l.ID_CODIGO_FISCAL, l.IT_VALOR_BASE + l.IT_VALOR_ISENTAS + l.IT_VALOR_OUTRAS);
    }
    r.memoryUF = ufs.retira();
    r.MemoryCodigo = codigos.retira();
    // The last row's document, which ppDetailBand3BeforePrint later compares with the one being
    // printed; an empty month keeps the default.
    if (!linhas.empty()) r.UltimoLancamento = linhas.back().ID_LANCAMENTO;
    return r;
}

// ---- Loader --------------------------------------------------------------

namespace {

// The listing's columns, in the order of LinhaSaida's fields.
constexpr int kUsadas = 38;
// linhaDe addresses these names by position, so one inserted in the middle shifts every number
// after it, and kUsadas must grow with the list.
constexpr std::array<const char*, kUsadas> kColunas{
    "ID_EMPRESA",       "ID_FILIAL",        "ID_LANCAMENTO",      "LA_NOTA_FISCAL_INICIAL", "LA_NOTA_FISCAL_FINAL",
    "LA_ESPECIE",       "LA_SERIE",         "ID_REPRESENTANTE",   "ID_REMETENTE_DESTINATARIO", "LA_SAIDA",
    "LA_VALOR_CONTABIL", "ID_UF",           "ID_UF_DESTINATARIO", "ID_CODIGO_FISCAL",       "ID_IMPOSTO",
    "IT_VALOR_BASE",    "IT_ALIQUOTA",      "IT_VALOR_IMPOSTO",   "IT_VALOR_ISENTAS",       "IT_VALOR_OUTRAS",
    "IT_BASE_SUBST",    "IT_IMPOSTO_SUBST", "IT_BASE_DIF_ALIQ",   "IT_IMPOSTO_DIF_ALIQ",    "IT_OBSERVACAO",
    "IM_TIPO",          "IT_ICMS_IPI",      "TOT_VALOR_CONTABIL", "TOT_ICMS_BASE",          "TOT_ICMS_IMPOSTO",
    "TOT_ICMS_ISENTAS", "TOT_ICMS_OUTRAS",  "TOT_IPI_BASE",       "TOT_IPI_IMPOSTO",        "TOT_IPI_ISENTAS",
    "TOT_IPI_OUTRAS",   "ID_MUNICIPIO",     "ID_MUNICIPIO_DESTINATARIO"};

using livro::data;
using livro::dinheiro;
using livro::inteiro;
using livro::inteiro64;
using livro::texto;
// Trims the value on both sides, so a state stored with padding gives the same key as one without;
// null gives a null string.
QString chave(const Value& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

using Indices = std::array<int, kUsadas>;

LinhaSaida linhaDe(const Row& r, const Indices& i)
{
    // A column the listing does not return has index -1 and reads as a null value, so its field is
    // converted like any null instead of the row being read out of range. The null is static
    // because the lambda returns a reference.
    const auto at = [&r, &i](int k) -> const Value& {
        static const Value nulo;
        return i[k] < 0 ? nulo : r.at(i[k]);
    };
    LinhaSaida l;
    livro::camposIniciais(l, at);
    // The numbers are positions in kColunas, from 8 for ID_REMETENTE_DESTINATARIO to 37 for
    // ID_MUNICIPIO_DESTINATARIO; the columns before 8 are left to camposIniciais.
    l.ID_REMETENTE_DESTINATARIO = inteiro(at(8));
    l.LA_SAIDA = data(at(9));
    l.LA_VALOR_CONTABIL = dinheiro(at(10));
    l.ID_UF = texto(at(11));
    l.ID_UF_DESTINATARIO = texto(at(12));
    l.ID_CODIGO_FISCAL = texto(at(13));
    l.ID_IMPOSTO = inteiro(at(14));
    l.IT_VALOR_BASE = dinheiro(at(15));
    l.IT_ALIQUOTA = dinheiro(at(16));
    l.IT_VALOR_IMPOSTO = dinheiro(at(17));
    l.IT_VALOR_ISENTAS = dinheiro(at(18));
    l.IT_VALOR_OUTRAS = dinheiro(at(19));
    l.IT_BASE_SUBST = dinheiro(at(20));
    l.IT_IMPOSTO_SUBST = dinheiro(at(21));
    l.IT_BASE_DIF_ALIQ = dinheiro(at(22));
    l.IT_IMPOSTO_DIF_ALIQ = dinheiro(at(23));
    l.IT_OBSERVACAO = texto(at(24));
    l.IM_TIPO = texto(at(25));
    // Trimmed because agrupaMes and the layouts work with the bare words ICMS and IPI, and the
    // stored value may be padded.
    l.IT_ICMS_IPI = texto(at(26)).trimmed();
    l.TOT_VALOR_CONTABIL = dinheiro(at(27));
    l.TOT_ICMS_BASE = dinheiro(at(28));
    l.TOT_ICMS_IMPOSTO = dinheiro(at(29));
    l.TOT_ICMS_ISENTAS = dinheiro(at(30));
    l.TOT_ICMS_OUTRAS = dinheiro(at(31));
    l.TOT_IPI_BASE = dinheiro(at(32));
    l.TOT_IPI_IMPOSTO = dinheiro(at(33));
    l.TOT_IPI_ISENTAS = dinheiro(at(34));
    l.TOT_IPI_OUTRAS = dinheiro(at(35));
    l.ID_MUNICIPIO = inteiro(at(36));
    l.ID_MUNICIPIO_DESTINATARIO = inteiro(at(37));
    return l;
}

Indices indicesDe(const db::Query& q)
{
    // Names are compared in upper case, so the case the database reports them in does not matter.
    // indexOf gives -1 for a name it does not find, which linhaDe reads as null.
    QStringList nomes = q.fieldNames();
    for (QString& n : nomes) n = n.toUpper();
    Indices i{};
    for (int k = 0; k < kUsadas; ++k) i[k] = static_cast<int>(nomes.indexOf(QString::fromLatin1(kColunas[k])));
    return i;
}

// Both read the month through the exit-date index: the branch's own index
// would walk every exit of the branch for each month.
const char* const kTotais =
    "select L.ID_EMPRESA, L.ID_FILIAL, "
    "sum(case when IM.IM_TIPO = '00' then I.IT_VALOR_BASE else 0 end) as TOT_BASE_SUBST, "
    "sum(case when IM.IM_TIPO = '00' then I.IT_VALOR_IMPOSTO else 0 end) as TOT_IMPOSTO_SUBST, "
    "sum(case when IM.IM_TIPO = '01' then I.IT_VALOR_BASE else 0 end) as TOT_BASE_DIF_ALIQ, "
    "sum(case when IM.IM_TIPO = '01' then I.IT_VALOR_IMPOSTO else 0 end) as TOT_IMPOSTO_DIF_ALIQ, "
    "sum(case when IM.IM_TIPO = '02' then I.IT_VALOR_BASE else 0 end) as TOT_ICMS_BASE, "
    "sum(case when IM.IM_TIPO = '02' then I.IT_VALOR_IMPOSTO else 0 end) as TOT_ICMS_IMPOSTO, "
    "sum(case when IM.IM_TIPO = '02' then I.IT_VALOR_ISENTAS else 0 end) as TOT_ICMS_ISENTAS, "
    "sum(case when IM.IM_TIPO = '02' then I.IT_VALOR_OUTRAS else 0 end) as TOT_ICMS_OUTRAS, "
    "sum(case when IM.IM_TIPO = '03' then I.IT_VALOR_BASE else 0 end) as TOT_IPI_BASE, "
    "sum(case when IM.IM_TIPO = '03' then I.IT_VALOR_IMPOSTO else 0 end) as TOT_IPI_IMPOSTO, "
    "sum(case when IM.IM_TIPO = '03' then I.IT_VALOR_ISENTAS else 0 end) as TOT_IPI_ISENTAS, "
    "sum(case when IM.IM_TIPO = '03' then I.IT_VALOR_OUTRAS else 0 end) as TOT_IPI_OUTRAS, "
    "sum(I.IT_VALOR_CONTABIL) as TOT_VALOR_CONTABIL "
    "from LANCAMENTO_SAIDA L "
    "join ITEM_LANCAMENTO_SAIDA I on I.ID_EMPRESA = L.ID_EMPRESA and I.ID_FILIAL = L.ID_FILIAL "
    "and I.ID_LANCAMENTO = L.ID_LANCAMENTO "
    "join IMPOSTO IM on IM.ID_IMPOSTO = I.ID_IMPOSTO "
    "where L.LA_SAIDA between :DT_INICIAL and :DT_FINAL "
    "and L.ID_EMPRESA + 0 = :ID_EMPRESA and L.ID_FILIAL + 0 = :ID_FILIAL "
    "group by L.ID_EMPRESA, L.ID_FILIAL";

// The state is that of the city of the document's representative, and the inner joins leave out a
// document whose representative or city is missing. The having clause drops states whose month
// does not add up to more than zero. Adding 0 to company and branch turns them into expressions,
// which keeps their index out of the plan.
const char* const kTotalUF =
    "select L.ID_EMPRESA, L.ID_FILIAL, M.ID_UF, sum(I.IT_VALOR_CONTABIL) as TOT_VALOR_CONTABIL "
    "from LANCAMENTO_SAIDA L "
    "join ITEM_LANCAMENTO_SAIDA I on I.ID_EMPRESA = L.ID_EMPRESA and I.ID_FILIAL = L.ID_FILIAL "
    "and I.ID_LANCAMENTO = L.ID_LANCAMENTO "
    "join REPRESENTANTE R on R.ID_EMPRESA = L.ID_EMPRESA and R.ID_REPRESENTANTE = L.ID_REPRESENTANTE "
    "join MUNICIPIO M on M.ID_MUNICIPIO = R.ID_MUNICIPIO "
    "where L.LA_SAIDA between :DT_INICIAL and :DT_FINAL "
    "and L.ID_EMPRESA + 0 = :ID_EMPRESA and L.ID_FILIAL + 0 = :ID_FILIAL and R.RE_TIPO in ('0', '2') "
    "group by L.ID_EMPRESA, L.ID_FILIAL, M.ID_UF "
    "having sum(I.IT_VALOR_CONTABIL) > 0 "
    "order by M.ID_UF";

// The grouped listing's month: every exit document of the month in the
// book's order with all its tax lines, those of a tax not registered too
// (they count when two documents' lines are compared).
const char* const kDocumentosAgrupados =
    "select L.ID_LANCAMENTO, L.LA_NOTA_FISCAL_INICIAL, L.LA_NOTA_FISCAL_FINAL, L.LA_ESPECIE, L.LA_SERIE, "
    "L.ID_REPRESENTANTE, L.LA_SAIDA, L.LA_VALOR_CONTABIL, M.ID_UF, I.ID_LANCAMENTO, I.ID_CODIGO_FISCAL, "
    "I.ID_IMPOSTO, IM.IM_TIPO, I.IT_VALOR_BASE, I.IT_ALIQUOTA, I.IT_VALOR_IMPOSTO, I.IT_VALOR_ISENTAS, "
    "I.IT_VALOR_OUTRAS, I.IT_OBSERVACAO, IM.ID_IMPOSTO "
    "from LANCAMENTO_SAIDA L "
    "left join REPRESENTANTE R on R.ID_EMPRESA = L.ID_EMPRESA and R.ID_REPRESENTANTE = L.ID_REPRESENTANTE "
    "left join MUNICIPIO M on M.ID_MUNICIPIO = R.ID_MUNICIPIO "
    "left join ITEM_LANCAMENTO_SAIDA I on I.ID_EMPRESA = L.ID_EMPRESA and I.ID_FILIAL = L.ID_FILIAL "
    "and I.ID_LANCAMENTO = L.ID_LANCAMENTO "
    "left join IMPOSTO IM on IM.ID_IMPOSTO = I.ID_IMPOSTO "
    "where L.LA_SAIDA between :DT_INICIAL and :DT_FINAL "
    "and L.ID_EMPRESA + 0 = :ID_EMPRESA and L.ID_FILIAL + 0 = :ID_FILIAL "
    "order by L.LA_SAIDA, L.LA_ESPECIE, L.LA_SERIE, L.LA_NOTA_FISCAL_INICIAL, L.ID_LANCAMENTO, IM.IM_TIPO, "
    "I.ID_CODIGO_FISCAL, I.IT_ALIQUOTA, I.ID_IMPOSTO";

// Removes trailing spaces alone, the padding of a CHAR column: "NF  " becomes "NF", while " NF"
// keeps its leading space. Keys are built through it so that padded and unpadded values meet.
QString semBrancos(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ') --n;
    return s.left(n);
}

// One tax line of a document as it was read, with the nulls kept apart from zeros because
// mesmasLinhas tells them apart.
struct LinhaDocumento {
    QString cfop;              // as stored (CHAR)
    // Empty when the line names no tax. A line with registrado set has a value here, since the
    // join to the tax matched on it.
    std::optional<int> imposto;
    bool registrado = false;   // the tax exists: only then the line is in the book
    QString tipo;
    Currency base, aliquota, valor, isentas, outras;
    // Needed because aliquota alone cannot tell a null rate from a rate of 0.
    bool semAliquota = false;  // IT_ALIQUOTA is null
    QString observacao;
};

// An exit document with its tax lines in query order; linhas stays empty for a document that has
// none.
struct Documento {
    int id = 0;
    qint64 inicial = 0, final = 0;
    // Set for null numbers. Without a first number a document cannot be found as the follower of
    // another; without a last one it has no follower itself.
    bool semInicial = false, semFinal = false;
    QString especie, serie;  // as stored (CHAR)
    int representante = 0;
    QDate saida;
    Currency contabil;
    QString uf;
    std::vector<LinhaDocumento> linhas;
};

// Two documents of a run carry the same lines: as many, and each line of
// the first has exactly one twin (code, tax, rate) in the second.
bool mesmasLinhas(const Documento& a, const Documento& b)
{
    // Amounts are not compared: code, tax and rate decide. Two documents without lines count as
    // equal.
    if (a.linhas.size() != b.linhas.size()) return false;
    for (const LinhaDocumento& x : a.linhas) {
        // A line with a null code finds no twin, and a line that occurs twice in the second
        // document finds two; either way the documents do not match. So a document repeating the
        // same code, tax and rate stays out of a run even beside an identical one.
        int gemeas = 0;
        for (const LinhaDocumento& y : b.linhas)
            if (!x.cfop.isNull() && !y.cfop.isNull() && semBrancos(x.cfop) == semBrancos(y.cfop) &&
                x.imposto == y.imposto && x.semAliquota == y.semAliquota &&
                (x.semAliquota || x.aliquota == y.aliquota))
                ++gemeas;
        if (gemeas != 1) return false;
    }
    return true;
}

// Rounded before formatting, so that the text shows a value rounded to cents whatever further
// decimals the sum holds.
QString valorTexto(Currency v) { return v.rounded(2).toString(2); }

// The runs of the month: consecutive documents of one day, kind and series
// whose numbers follow on and whose lines are the same make one row per
// tax, code and rate, numbered from the run's first to its last document;
// a run with substitution or rate difference notes them on its ICMS rows.
// The rows keep the month's running totals at the last document they
// took, in the book's order.
std::vector<LinhaSaida> agrupaMes(const std::vector<Documento>& docs, int empresa, int filial)
{
    using Chave = std::tuple<QString, QString, qint64>;  // kind, series, run's first number
    // The maps below keep positions in this vector, not pointers, because push_back may move the
    // rows. For the same reason nothing may reorder it before the last fecha.
    std::vector<LinhaSaida> linhas;
    // From the run's kind, series and first number plus tax, code and raw rate to the row that
    // collects them.
    std::map<std::tuple<QString, QString, qint64, int, QString, qint64>, std::size_t> porLinha;
    // The rows of each run, so that fecha can stamp them once the run's last number is known.
    std::map<Chave, std::vector<std::size_t>> porGrupo;
    // The document that follows a number on a day, kind and series: the
    // first one of the book's order.
    std::map<std::tuple<QDate, QString, QString, qint64>, const Documento*> seguinte;
    // emplace leaves an existing entry alone, which makes the first document in the book's order
    // win when two share day, kind, series and first number.
    for (const Documento& d : docs)
        if (!d.semInicial)
            seguinte.emplace(std::make_tuple(d.saida, semBrancos(d.especie), semBrancos(d.serie), d.inicial), &d);

    Currency totContabil, totIcmsBase, totIcmsImposto, totIcmsIsentas, totIcmsOutras, totIpiBase, totIpiImposto,
        totIpiIsentas, totIpiOutras;
    // These four add up over the whole month and are copied to the rows; the next four cover the
    // current run and feed its note.
    Currency rBaseSubst, rImpostoSubst, rBaseDif, rImpostoDif;
    Currency gBaseSubst, gImpostoSubst, gBaseDif, gImpostoDif;
    qint64 gInicial = 0, gFinal = 0;
    QString gEspecie, gSerie;
    // True at the start so that the first document opens a run; after that each document decides
    // it for the next one.
    bool novoGrupo = true;

    // Closes the run held in the g variables: its last number and note go onto the rows made for
    // it. It does nothing before the first run, for a first number of 0, or for a run that
    // produced no rows.
    const auto fecha = [&] {
        if (gInicial <= 0) return;
        const auto it = porGrupo.find(Chave{semBrancos(gEspecie), semBrancos(gSerie), gInicial});
        if (it == porGrupo.end()) return;
        QString obs;
        // The tax amount decides, not the base: a run whose substitution has a base but no tax
        // gets no note.
        const bool nota = gImpostoSubst.raw() > 0 || gImpostoDif.raw() > 0;
        if (gImpostoSubst.raw() > 0) obs = QStringLiteral("SUBST. ") + valorTexto(gBaseSubst) + u' ' + valorTexto(gImpostoSubst);
        // The leading space separates this part from a substitution note; it stays when the rate
        // difference stands alone.
        if (gImpostoDif.raw() > 0)
            obs += QStringLiteral(" DIF.ALIQ. ") + valorTexto(gBaseDif) + u' ' + valorTexto(gImpostoDif);
        for (std::size_t i : it->second) {
            linhas[i].LA_NOTA_FISCAL_FINAL = gFinal;
            // The note replaces whatever observation the row took from its first line; IPI rows
            // keep theirs.
            if (nota && linhas[i].IT_ICMS_IPI == u"ICMS") linhas[i].IT_OBSERVACAO = obs;
        }
    };

    for (const Documento& d : docs) {
        // Counted once per document, including one without lines or without an ICMS or IPI line,
        // which gives no row of its own.
        totContabil += d.contabil;
        bool contabilEscrito = false;
        // The previous run is closed first, while the g variables still describe it; then they are
        // cleared and take this document's numbers.
        if (novoGrupo) {
            fecha();
            if (gInicial > 0) gBaseSubst = gImpostoSubst = gBaseDif = gImpostoDif = Currency();
            gInicial = d.inicial;
            gEspecie = d.especie;
            gSerie = d.serie;
            gFinal = d.final;
        }
        novoGrupo = false;
        const Documento* proximo = nullptr;
        if (!d.semFinal) {
            // The follower starts one past this document's last number: after a document numbered
            // 10 to 12, the one beginning at 13 on the same day, kind and series is sought.
            const auto it = seguinte.find(std::make_tuple(d.saida, semBrancos(d.especie), semBrancos(d.serie), d.final + 1));
            if (it != seguinte.end()) proximo = it->second;
        }
        // With no follower, or one with different lines, this document ends its run. It still
        // belongs to the run itself: the flag takes effect at the top of the next turn.
        if (!proximo || !mesmasLinhas(d, *proximo)) novoGrupo = true;
        // For documents 10, 11 and 12 with the same lines, gInicial stays 10 from the first and
        // gFinal becomes 12 here, so their rows are numbered 10 to 12.
        if (novoGrupo) gFinal = d.final;

        for (const LinhaDocumento& l : d.linhas) {
            if (!l.registrado) continue;
            // Kinds 00 and 01 make no row; they feed the month's and the run's sums. The query
            // sorts a document's lines by kind, so these amounts are already in when its 02 and 03
            // lines copy the sums below.
            if (l.tipo == u"00") {
                rBaseSubst += l.base;
                rImpostoSubst += l.valor;
                gBaseSubst += l.base;
                gImpostoSubst += l.valor;
            } else if (l.tipo == u"01") {
                rBaseDif += l.base;
                rImpostoDif += l.valor;
                gBaseDif += l.base;
                gImpostoDif += l.valor;
            } else if (l.tipo == u"02" || l.tipo == u"03") {
                // The first ICMS or IPI line carries the document's accounting value and the
                // others 0. A document of 100 with one line of each gives 100 to the ICMS row and
                // 0 to the IPI row, so adding up the rows counts it once.
                const Currency contabil = contabilEscrito ? Currency() : d.contabil;
                contabilEscrito = true;
                const bool icms = l.tipo == u"02";
                if (icms) {
                    totIcmsBase += l.base;
                    totIcmsImposto += l.valor;
                    totIcmsIsentas += l.isentas;
                    totIcmsOutras += l.outras;
                } else {
                    totIpiBase += l.base;
                    totIpiImposto += l.valor;
                    totIpiIsentas += l.isentas;
                    totIpiOutras += l.outras;
                }
                // The run's first number is in the key, so equal lines of its documents fall on
                // one row, while another run of the kind and series gets its own. The raw rate
                // keeps two rates on separate rows. Reading imposto needs no test, as the line is
                // registered.
                const auto chave = std::make_tuple(semBrancos(gEspecie), semBrancos(gSerie), gInicial, *l.imposto,
                                                   semBrancos(l.cfop), l.aliquota.raw());
                auto it = porLinha.find(chave);
                LinhaSaida* t = nullptr;
                if (it == porLinha.end()) {
                    porLinha.emplace(chave, linhas.size());
                    porGrupo[Chave{semBrancos(gEspecie), semBrancos(gSerie), gInicial}].push_back(linhas.size());
                    LinhaSaida n;
                    n.ID_EMPRESA = empresa;
                    n.ID_FILIAL = filial;
                    // The row keeps the id, representative, date and state of the document that
                    // opened it; later documents of the run change neither these nor the
                    // observation.
                    n.ID_LANCAMENTO = d.id;
                    n.LA_NOTA_FISCAL_INICIAL = gInicial;
                    // Provisional: fecha replaces it with the run's last number. It stands for a
                    // run whose first number is not above 0, which fecha skips.
                    n.LA_NOTA_FISCAL_FINAL = d.final;
                    n.LA_ESPECIE = gEspecie;
                    n.LA_SERIE = gSerie;
                    n.ID_REPRESENTANTE = d.representante;
                    n.LA_SAIDA = d.saida;
                    n.ID_UF = d.uf;
                    n.ID_CODIGO_FISCAL = l.cfop;
                    n.ID_IMPOSTO = *l.imposto;
                    n.IT_ALIQUOTA = l.aliquota;
                    n.IT_OBSERVACAO = l.observacao;
                    n.IM_TIPO = l.tipo;
                    n.IT_ICMS_IPI = icms ? QStringLiteral("ICMS") : QStringLiteral("IPI");
                    linhas.push_back(n);
                    // Taken after push_back, since an earlier pointer could be left dangling when
                    // the vector grows; no row is added while it is in use.
                    t = &linhas.back();
                } else {
                    t = &linhas[it->second];
                }
                // These five add up over the run, whereas the values below are assigned, so each
                // document that reaches the row overwrites the running totals with later ones.
                t->LA_VALOR_CONTABIL += contabil;
                t->IT_VALOR_BASE += l.base;
                t->IT_VALOR_IMPOSTO += l.valor;
                t->IT_VALOR_ISENTAS += l.isentas;
                t->IT_VALOR_OUTRAS += l.outras;
                // The work table keeps the rate difference and the totals
                // with two decimals.
                t->IT_BASE_SUBST = rBaseSubst;
                t->IT_IMPOSTO_SUBST = rImpostoSubst;
                t->IT_BASE_DIF_ALIQ = rBaseDif.rounded(2);
                t->IT_IMPOSTO_DIF_ALIQ = rImpostoDif.rounded(2);
                t->TOT_VALOR_CONTABIL = totContabil.rounded(2);
                t->TOT_ICMS_BASE = totIcmsBase.rounded(2);
                t->TOT_ICMS_IMPOSTO = totIcmsImposto.rounded(2);
                t->TOT_ICMS_ISENTAS = totIcmsIsentas.rounded(2);
                t->TOT_ICMS_OUTRAS = totIcmsOutras.rounded(2);
                t->TOT_IPI_BASE = totIpiBase.rounded(2);
                t->TOT_IPI_IMPOSTO = totIpiImposto.rounded(2);
                t->TOT_IPI_ISENTAS = totIpiIsentas.rounded(2);
                t->TOT_IPI_OUTRAS = totIpiOutras.rounded(2);
            }
        }
    }
    // The last run has no following document to close it.
    fecha();

    // Sorting has to wait until the last run is closed: it uses the final number that fecha sets,
    // and it breaks the positions held in porLinha and porGrupo. Within a run the kind comes
    // before the code, which puts ICMS rows (02) ahead of IPI rows (03). Being stable, it keeps
    // rows with equal keys in the order they were made.
    std::stable_sort(linhas.begin(), linhas.end(), [](const LinhaSaida& a, const LinhaSaida& b) {
        const auto k = [](const LinhaSaida& l) {
            return std::make_tuple(l.LA_SAIDA, semBrancos(l.LA_ESPECIE), semBrancos(l.LA_SERIE), l.LA_NOTA_FISCAL_INICIAL,
                                   l.LA_NOTA_FISCAL_FINAL, l.IM_TIPO, semBrancos(l.ID_CODIGO_FISCAL), l.IT_ALIQUOTA.raw());
        };
        return k(a) < k(b);
    });
    return linhas;
}

std::vector<Documento> documentosDe(db::Query& q)
{
    std::vector<Documento> docs;
    while (q.next()) {
        const Row& r = q.row();
        const int id = inteiro(r.at(0));
        // A change of id starts a document. This relies on the query keeping a document's lines
        // together; comparing with the last document is enough then.
        if (docs.empty() || docs.back().id != id) {
            Documento d;
            livro::documentoDe(d, r);
            docs.push_back(std::move(d));
        }
        if (r.at(9).isNull()) continue;  // a document without lines
        LinhaDocumento l;
        // A null code has to stay a null string, because mesmasLinhas asks for isNull and never
        // matches such a line.
        l.cfop = r.at(10).isNull() ? QString() : texto(r.at(10));
        if (!r.at(11).isNull()) l.imposto = r.at(11).toInt();
        l.tipo = texto(r.at(12));
        l.base = dinheiro(r.at(13));
        l.semAliquota = r.at(14).isNull();
        l.aliquota = dinheiro(r.at(14));
        l.valor = dinheiro(r.at(15));
        l.isentas = dinheiro(r.at(16));
        l.outras = dinheiro(r.at(17));
        l.observacao = texto(r.at(18));
        // Column 19 is the tax's own key from the left join, null when the line's tax is not in
        // the tax table. Such a line is kept for comparing documents and skipped when rows are
        // made.
        l.registrado = !r.at(19).isNull();
        docs.back().linhas.push_back(std::move(l));
    }
    return docs;
}

// The branch and the month row's own dates, as the month's queries name them.
db::Params parametrosDoMes(const MesRegistro& mes, int empresa, int filial)
{
    return {{QStringLiteral("ID_EMPRESA"), empresa},
            {QStringLiteral("ID_FILIAL"), filial},
            {QStringLiteral("DT_INICIAL"), mes.DT_INICIAL},
            {QStringLiteral("DT_FINAL"), mes.DT_FINAL}};
}

}  // namespace

// Holds the four statements for the loader's lifetime, so each month binds new dates to the same
// ones.
struct CarregadorSaida::Impl {
    explicit Impl(db::Connection& c)
        : listagem(c, QStringLiteral("select * from sp_list_registro_saida(:id_empresa, :id_filial, :dt_inicial, "
                                     ":dt_final)")),
          agrupada(c, QString::fromLatin1(kDocumentosAgrupados)),
          totais(c, QString::fromLatin1(kTotais)),
          totalUF(c, QString::fromLatin1(kTotalUF))
    {
    }
    db::Query listagem;
    db::Query agrupada;
    db::Query totais;
    db::Query totalUF;
    Indices indices{};
    // Set once indices is filled, which waits for the first execution of the listing and then
    // serves every later month.
    bool indexado = false;
};

CarregadorSaida::CarregadorSaida(db::Connection& connection, int empresa, int filial)
    : connection_(connection), empresa_(empresa), filial_(filial), d_(std::make_unique<Impl>(connection))
{
}

CarregadorSaida::~CarregadorSaida() = default;

std::vector<LinhaSaida> CarregadorSaida::Listagem(const MesRegistro& mes, bool agrupado)
{
    const db::Params p{{QStringLiteral("id_empresa"), empresa_},
                       {QStringLiteral("id_filial"), filial_},
                       {QStringLiteral("dt_inicial"), mes.DT_INICIAL},
                       {QStringLiteral("dt_final"), mes.DT_FINAL}};
    std::vector<LinhaSaida> linhas;
    if (agrupado) {
        // The runs are found here, in one reading of the month, rather
        // than by the schema's grouped listing, whose work table costs a
        // write per line.
        db::ScopedTransaction tx(connection_);
        // The whole month is copied into memory first, so the query is closed and the transaction
        // committed before the runs are worked out.
        db::Query& q = d_->agrupada;
        q.bind(parametrosDoMes(mes, empresa_, filial_));
        q.execute();
        const std::vector<Documento> docs = documentosDe(q);
        q.close();
        tx.commit();
        return agrupaMes(docs, empresa_, filial_);
    }
    db::ScopedTransaction tx(connection_);
    db::Query& q = d_->listagem;
    q.bind(p);
    q.execute();
    // The column positions are looked up after the first execution and kept, since the statement
    // stays the same from month to month.
    if (!d_->indexado) {
        d_->indices = indicesDe(q);
        d_->indexado = true;
    }
    while (q.next()) linhas.push_back(linhaDe(q.row(), d_->indices));
    q.close();
    tx.commit();
    return linhas;
}

TotaisSaida CarregadorSaida::TotalValorContabil(const MesRegistro& mes)
{
    db::ScopedTransaction tx(connection_);
    db::Query& q = d_->totais;
    q.bind(parametrosDoMes(mes, empresa_, filial_));
    // Taken as a copy, because the query is closed before the values are read.
    const Row r = q.first();
    q.close();
    tx.commit();
    TotaisSaida t;
    t.ID_EMPRESA = empresa_;
    t.ID_FILIAL = filial_;
    // A grouped query returns no row for a month without tax lines; the totals then stay at zero,
    // with company and branch already set.
    if (r.isEmpty()) return t;
    const auto v = [&r](const char* nome) { return dinheiro(r.value(QString::fromLatin1(nome))); };
    t.TOT_BASE_SUBST = v("TOT_BASE_SUBST");
    t.TOT_IMPOSTO_SUBST = v("TOT_IMPOSTO_SUBST");
    t.TOT_BASE_DIF_ALIQ = v("TOT_BASE_DIF_ALIQ");
    t.TOT_IMPOSTO_DIF_ALIQ = v("TOT_IMPOSTO_DIF_ALIQ");
    t.TOT_ICMS_BASE = v("TOT_ICMS_BASE");
    t.TOT_ICMS_IMPOSTO = v("TOT_ICMS_IMPOSTO");
    t.TOT_ICMS_ISENTAS = v("TOT_ICMS_ISENTAS");
    t.TOT_ICMS_OUTRAS = v("TOT_ICMS_OUTRAS");
    t.TOT_IPI_BASE = v("TOT_IPI_BASE");
    t.TOT_IPI_IMPOSTO = v("TOT_IPI_IMPOSTO");
    t.TOT_IPI_ISENTAS = v("TOT_IPI_ISENTAS");
    t.TOT_IPI_OUTRAS = v("TOT_IPI_OUTRAS");
    t.TOT_VALOR_CONTABIL = v("TOT_VALOR_CONTABIL");
    return t;
}

std::vector<TotalUFSaida> CarregadorSaida::TotalUF(const MesRegistro& mes)
{
    db::ScopedTransaction tx(connection_);
    db::Query& q = d_->totalUF;
    q.bind(parametrosDoMes(mes, empresa_, filial_));
    std::vector<TotalUFSaida> ufs;
    for (const Row& r : q.all())
        ufs.push_back({chave(r.value(QStringLiteral("ID_UF"))), dinheiro(r.value(QStringLiteral("TOT_VALOR_CONTABIL")))});
    tx.commit();
    return ufs;
}

MesSaida CarregadorSaida::Mes(const MesRegistro& mes, int idImpostoICMS, bool agrupado)
{
    MesSaida m;
    m.mes = mes;
    // The rows come first because AgregaSaida works on them. With agrupado set they are the merged
    // rows, while the two queries below read the tables either way.
    m.linhas = Listagem(mes, agrupado);
    // The month's block shows the month's own totals, not the whole range's.
    m.totais = TotalValorContabil(mes);
    m.totalUF = TotalUF(mes);
    m.resumo = AgregaSaida(m.linhas, idImpostoICMS);
    return m;
}

// ---- Text layouts --------------------------------------------------------

namespace {

using namespace livro;

QString numeros(const LinhaSaida& l)
{
    // Numbers 123 to 130 print as "000123 A 000130", 15 characters that detalhe centres in 17 or
    // 19.
    return core::ZeroPadNumber(l.LA_NOTA_FISCAL_INICIAL, 6) + QStringLiteral(" A ")
           + core::ZeroPadNumber(l.LA_NOTA_FISCAL_FINAL, 6);
}

// The empty document columns that open a line of totals. Their widths (3, 5, 17 or 19, 3 and 4)
// repeat those of detalhe, so a column changed there must change here too or the bars no longer
// meet.
const QString kPrefixoS = QStringLiteral("|   |     |                 |   |    |");
const QString kPrefixoA = QStringLiteral("|   |     |                   |   |    |");

}  // namespace

TextoSaida::TextoSaida(report::TextPrinter& printer, LayoutSaida layout, CabecalhoLivro cabecalho)
    : tp_(printer), layout_(layout), cab_(std::move(cabecalho))
{
}

void TextoSaida::cabecalho(const MesRegistro& mes)
{
    // Both counters move here and nowhere else: contador_ runs through all the months, paginasMes_
    // starts again with each one.
    ++contador_;
    ++paginasMes_;
    // The first header prints folhaInicial itself: with folhaInicial 12, the first page is sheet
    // 12 and the third is 12 + 3 - 1 = 14.
    const int folha = contador_ + cab_.folhaInicial - 1;
    const bool s = layout_ == LayoutSaida::Sintetico;
    const int ultima = s ? 80 : 132;
    const int colMeio = s ? 59 : 108;
    const QString barra = QStringLiteral("|");
    if (s) {
        tp_.print(1, 1, tracos(137), C);
        tp_.print(2, 33, QStringLiteral("LIVRO DE REGISTRO DE SAIDAS"), CBU);
    } else {
        tp_.print(1, 1, tracos(132), D);
        tp_.print(2, 64, QStringLiteral("LIVRO DE REGISTRO DE SAIDAS"), CBU);
    }
    tp_.print(2, 1, barra, C);
    // The closing bar is printed at its own column, apart from the text of the line, so the length
    // of a name does not shift it.
    tp_.print(2, ultima, barra, C);
    tp_.print(3, 1, barra, C);
    tp_.print(3, ultima, barra, C);
    tp_.print(4, 1, QStringLiteral("|         EMPRESA:") + core::ZeroPadNumber(cab_.empresa, 3) + QStringLiteral(" - ")
                        + cab_.razaoSocial,
              C);
    tp_.print(4, colMeio, QStringLiteral("    FOLHA/LIVRO :") + core::ZeroPadNumber(folha, 4) + u'/'
                              + core::ZeroPadNumber(cab_.numeroLivro, 4),
              C);
    tp_.print(4, ultima, barra, C);
    tp_.print(5, 1, QStringLiteral("| ESTABELECIMENTO:") + core::ZeroPadNumber(cab_.filial, 3) + QStringLiteral(" - ")
                        + cab_.nomeFilial,
              C);
    tp_.print(5, colMeio, QStringLiteral("        MES/ANO :") + mesAno(mes.DT_INICIAL), C);
    tp_.print(5, ultima, barra, C);
    tp_.print(6, 1, QStringLiteral("| INSCR.C.N.P.J. :") + MascaraCnpj(cab_.cnpj), C);
    tp_.print(6, colMeio, QStringLiteral("INSCR. ESTADUAL :") + cab_.inscricaoEstadual, C);
    tp_.print(6, ultima, barra, C);
    tp_.print(7, 1, barra, C);
    tp_.print(7, ultima, barra, C);
    if (s) {
        tp_.print(8, 1, tracos(80), D);
        tp_.print(9, 1, QStringLiteral("|            DOCUMENTOS FISCAIS                   "), CU);
        tp_.print(9, 30, QStringLiteral("|CODF."), C);
        tp_.print(9, 34, QStringLiteral("|                  VALORES FISCAIS                       |"), CU);
        tp_.print(9, 80, barra, D);
        tp_.print(10, 1, QStringLiteral("|   |SERIE|                 |   | UF |  VALOR     |CONT/"), C);
        tp_.print(10, 34, QStringLiteral("|    |     OPER. C/ DEB IMPOSTO    | OPER. S/ DEB IMPOSTO|"), CU);
        tp_.print(10, 80, barra, D);
        tp_.print(11, 1, QStringLiteral("|ESP|E SUB|     NUMERO      |DIA|    |            |     |ICMS|  BASE DE   |ALIQ.| IMPOSTO  |ISENTAS OU|  OUTRAS  |      OBSERVACOES     |"), C);
        tp_.print(12, 1, QStringLiteral("|   |SERIE|                 |   |DEST| CONTABIL   |FISC.|IPI |  CALCULO   |  %  | DEBITADO |N.TRIBUT  |          |                      |"), C);
        tp_.print(13, 1, tracos(80), D);
        return;
    }
    tp_.print(8, 1, tracos(132), D);
    tp_.print(9, 1, barra + centro(QStringLiteral("DOCUMENTOS FISCAIS"), 60), CU);
    tp_.print(9, 37, QStringLiteral("|CODF.|                                   VALORES FISCAIS                                      |"), CU);
    tp_.print(9, 132, barra, C);
    tp_.print(10, 1, QStringLiteral("|   |SERIE|                   |   | UF |        VALOR         |CONT/|    |           OPER. C/ DEB IMPOSTO           |            OPER. S/ DEB IMPOSTO       |"), C);
    tp_.print(10, 132, barra, C);
    tp_.print(11, 1, QStringLiteral("|ESP|E SUB|       NUMERO      |DIA|    |                      |     |ICMS|     BASE DE      |ALIQ.|    IMPOSTO      |     ISENTAS OU     |      OUTRAS      |                            OBSERVACOES                            |"), C);
    tp_.print(12, 1, QStringLiteral("|   |SERIE|                   |   |DEST|       CONTABIL       |FISC.|IPI |     CALCULO      |  %  |    DEBITADO     |      N.TRIBUT      |                  |                                                                   |"), C);
    tp_.print(13, 1, tracos(132), D);
}

void TextoSaida::detalhe(int linha, const LinhaSaida& l)
{
    const QString obs = core::RemoveAccents(l.IT_OBSERVACAO);
    QString t;
    if (layout_ == LayoutSaida::Sintetico) {
        t.reserve(140);
        t += u'|' + centro(l.LA_ESPECIE, 3) + u'|' + centro(l.LA_SERIE, 5) + u'|' + centro(numeros(l), 17) + u'|'
             + core::FormatDate(QStringLiteral("dd "), l.LA_SAIDA) + u'|' + u' ' + l.ID_UF + QStringLiteral(" |")
             + money(l.LA_VALOR_CONTABIL, 12) + u'|' + esquerda(l.ID_CODIGO_FISCAL, 5) + u'|'
             + centro(l.IT_ICMS_IPI, 4) + u'|' + money(l.IT_VALOR_BASE, 12) + u'|' + money(l.IT_ALIQUOTA, 5) + u'|'
             + money(l.IT_VALOR_IMPOSTO, 10) + u'|' + money(l.IT_VALOR_ISENTAS, 10) + u'|'
             + money(l.IT_VALOR_OUTRAS, 10) + u'|' + esquerda(obs, 22) + u'|';
    } else {
        // The analytic row comes to 225 characters, 210 in fields and 15 in bars, within the space
        // reserved.
        t.reserve(240);
        t += u'|' + centro(l.LA_ESPECIE, 3) + u'|' + centro(l.LA_SERIE, 5) + u'|' + centro(numeros(l), 19) + u'|'
             + centro(core::FormatDate(QStringLiteral("dd"), l.LA_SAIDA), 3) + u'|' + centro(l.ID_UF, 3)
             + QStringLiteral(" |") + money(l.LA_VALOR_CONTABIL, 22) + u'|' + esquerda(l.ID_CODIGO_FISCAL, 5) + u'|'
             + centro(l.IT_ICMS_IPI, 4) + u'|' + money(l.IT_VALOR_BASE, 18) + u'|'
             + centro(core::MoneyOrBlank(l.IT_ALIQUOTA, QStringLiteral(",0.00")), 5) + u'|'
             + money(l.IT_VALOR_IMPOSTO, 17) + u'|' + money(l.IT_VALOR_ISENTAS, 20) + u'|'
             + money(l.IT_VALOR_OUTRAS, 18) + u'|' + esquerda(obs, 67) + u'|';
    }
    tp_.print(linha, 1, t, C);
}

void TextoSaida::totais(int n, const QString& rotulo, const LinhaSaida& l, int colunaRegra)
{
    // The block takes lines n + 1 to n + 5, n being the last line already used. The figures come
    // from the TOT_ fields and the substitution and rate-difference fields of one row, so they are
    // the month's totals as they stood at that row, not a sum made here.
    const QString barra = QStringLiteral("|");
    if (layout_ == LayoutSaida::Sintetico) {
        const QString& p = kPrefixoS;
        tp_.print(n + 1, 1,
                  p + brancos(12) + QStringLiteral("|     |    |") + brancos(12) + QStringLiteral("|     |")
                      + brancos(10) + u'|' + brancos(10) + u'|' + brancos(10) + u'|',
                  C);
        tp_.print(n + 1, 80, barra, D);
        tp_.print(n + 2, 1,
                  p + money(l.TOT_VALOR_CONTABIL, 12) + u'|' + rotulo + QStringLiteral("|ICMS|")
                      + money(l.TOT_ICMS_BASE, 12) + QStringLiteral("|     |") + money(l.TOT_ICMS_IMPOSTO, 10) + u'|'
                      + money(l.TOT_ICMS_ISENTAS, 10) + u'|' + money(l.TOT_ICMS_OUTRAS, 10),
                  C);
        // Substitution goes in the observations column, by a separate print at column 67 over the
        // same line; the rate difference does the same one line below.
        tp_.print(n + 2, 67,
                  QStringLiteral("|SUBS.") + number(l.IT_BASE_SUBST, 8) + u' ' + number(l.IT_IMPOSTO_SUBST, 8) + u'|',
                  C);
        tp_.print(n + 3, 1,
                  p + brancos(12) + QStringLiteral("|     |    |") + brancos(12) + QStringLiteral("|     |")
                      + brancos(10) + u'|' + brancos(10) + u'|' + brancos(12),
                  C);
        tp_.print(n + 3, 67,
                  QStringLiteral("|D.ALQ.") + number(l.IT_BASE_DIF_ALIQ, 8) + u' ' + number(l.IT_IMPOSTO_DIF_ALIQ, 7)
                      + u'|',
                  C);
        tp_.print(n + 4, 1,
                  p + brancos(12) + u'|' + rotulo + QStringLiteral("| IPI|") + money(l.TOT_IPI_BASE, 12)
                      + QStringLiteral("|     |") + money(l.TOT_IPI_IMPOSTO, 10) + u'|' + money(l.TOT_IPI_ISENTAS, 10)
                      + u'|' + money(l.TOT_IPI_OUTRAS, 10) + u'|',
                  C);
        tp_.print(n + 4, 80, barra, D);
        // colunaRegra moves the start of this closing rule and nothing else in the block.
        tp_.print(n + 5, colunaRegra, tracos(80), D);
        return;
    }
    const QString& p = kPrefixoA;
    const QString vazia = p + brancos(22) + QStringLiteral("|     |    |") + brancos(18) + QStringLiteral("|     |")
                          + brancos(17) + u'|' + brancos(20) + u'|' + brancos(18) + u'|';
    tp_.print(n + 1, 1, vazia, C);
    tp_.print(n + 1, 132, barra, C);
    tp_.print(n + 2, 1,
              p + money(l.TOT_VALOR_CONTABIL, 22) + u'|' + rotulo + QStringLiteral("|ICMS|")
                  + money(l.TOT_ICMS_BASE, 18) + QStringLiteral("|     |") + money(l.TOT_ICMS_IMPOSTO, 17) + u'|'
                  + money(l.TOT_ICMS_ISENTAS, 20) + u'|' + money(l.TOT_ICMS_OUTRAS, 18) + QStringLiteral("|SUBST.")
                  + number(l.IT_BASE_SUBST, 30) + u' ' + number(l.IT_IMPOSTO_SUBST, 30),
              C);
    tp_.print(n + 2, 132, barra, C);
    tp_.print(n + 3, 1, vazia, C);
    tp_.print(n + 3, 132, barra, C);
    tp_.print(n + 4, 1,
              p + brancos(22) + u'|' + rotulo + QStringLiteral("| IPI|") + money(l.TOT_IPI_BASE, 18)
                  + QStringLiteral("|     |") + money(l.TOT_IPI_IMPOSTO, 17) + u'|' + money(l.TOT_IPI_ISENTAS, 20)
                  + u'|' + money(l.TOT_IPI_OUTRAS, 18) + QStringLiteral("|DIF.ALIQ.") + number(l.IT_BASE_DIF_ALIQ, 28)
                  + u' ' + number(l.IT_IMPOSTO_DIF_ALIQ, 28),
              C);
    tp_.print(n + 4, 132, barra, C);
    tp_.print(n + 5, colunaRegra, tracos(132), D);
}

void TextoSaida::novaPagina(const MesRegistro& mes)
{
    // The feed comes before the header, which also counts the page; a page begun without passing
    // here would be missing from both counters.
    tp_.newPage();
    cabecalho(mes);
}

int TextoSaida::Mes(const MesSaida& mes)
{
    // Reset before the header, so that the month's first page is counted. The page itself must
    // already be open: ComporTexto opens the printer, and feeds a page between months.
    paginasMes_ = 0;
    cabecalho(mes.mes);
    const bool s = layout_ == LayoutSaida::Sintetico;
    if (mes.linhas.empty()) {
        // The synthetic block closes its rule from column 4.
        totais(13, QStringLiteral("TOTAL"), LinhaSaida{}, s ? 4 : 1);
        return paginasMes_;
    }
    Paginacao p;
    p.ultimaDetalhe = ultimaDetalhe(layout_);
    // Must equal the number of lines totais prints, n + 1 to n + 5.
    p.alturaTotais = 5;
    // The three callbacks refer to mes, which outlives them, as they are held by a local object.
    // The index they receive is a position in mes.linhas.
    p.detalhe = [this, &mes](int linha, size_t i) { detalhe(linha, mes.linhas[i]); };
    p.totais = [this, &mes](int n, const QString& rotulo, size_t i) { totais(n, rotulo, mes.linhas[i]); };
    p.novaPagina = [this, &mes] { novaPagina(mes.mes); };
    // Returns the line from which the summaries go on. They may break the page as well, so
    // paginasMes_ is read after them.
    const int linha = CompoeDetalhes(mes.linhas.size(), p);
    if (s)
        ImprimeResumos(tp_, linha, mes.resumo.memoryUF, mes.resumo.MemoryCodigo, {20, 30, 36},
                       [this, &mes] { novaPagina(mes.mes); });
    return paginasMes_;
}

// ---- The book ------------------------------------------------------------

RegistroSaida::RegistroSaida(TRpt_Registro& registro) : registro_(registro) {}

void RegistroSaida::PrepareReport()
{
    // The flags and PaginaAnterior belong to the template's bands and are cleared here, so that a
    // new print does not inherit them from the last one.
    UltimoDocumentoImpresso = false;
    SumarioImpresso = false;
    registro_.CarregaNumeracao(QStringLiteral("01"));
    // The book writes each month's pages itself, never after a print.
    registro_.NumeracaoCarregada = false;
    PaginaAnterior = 0;
    // A negative answer becomes 0, with which AgregaSaida leaves out the totals by fiscal code.
    IdImpostoICMS = std::max(registro_.fiscal().GetIdImpostoPorTipo(QStringLiteral("02")), 0);
    registro_.PrepareReport();
}

MesSaida RegistroSaida::CarregaMes(const MesRegistro& mes)
{
    const core::TsysControl& c = registro_.control();
    // Created on the first month, with the company and branch of that moment, and reused
    // afterwards so that its statements are kept.
    if (!carregador_) carregador_ = std::make_unique<CarregadorSaida>(registro_.fiscal().database(), c.company, c.branch);
    MesSaida m = carregador_->Mes(mes, IdImpostoICMS, Agrupar);
    // These two members are what the band events go by: the last document for
    // ppDetailBand3BeforePrint and the month for bandSummaryAfterPrint. They therefore describe
    // the month loaded most recently.
    UltimoLancamento = m.resumo.UltimoLancamento;
    mesAtual = mes.DT_INICIAL;
    return m;
}

void RegistroSaida::ComporTexto(report::TextPrinter& printer, LayoutSaida layout)
{
    printer.setPageSize(TextoSaida::linhas(layout), TextoSaida::colunas(layout));
    // Runs before the header data and the months are taken from registro_, since it is what
    // prepares them.
    PrepareReport();
    printer.open();
    TextoSaida texto(printer, layout, CabecalhoDe(registro_));
    // A copy, so the loop does not depend on the book's own list staying unchanged while the
    // numbering is written.
    const std::vector<MesRegistro> meses = registro_.def_memRegistro;
    for (size_t i = 0; i < meses.size(); ++i) {
        const int paginas = texto.Mes(CarregaMes(meses[i]));
        // The counter covers the run and paginas the month: with months of 2 and 3 pages,
        // UltimaFolha becomes 2 and then 5, while 2 and then 3 are written.
        registro_.UltimaFolha = texto.contador();
        registro_.GravaNumeracao(paginas, meses[i].DT_INICIAL.month());
        // No feed after the last month, which would leave an empty page at the end.
        if (i + 1 < meses.size()) printer.newPage();
    }
}

void RegistroSaida::bandSummaryAfterPrint(int paginaRelatorio)
{
    // The pages since the previous month's summary: a summary on page 4 with PaginaAnterior 0
    // writes 4, and the next one on page 6 writes 2. Without a valid month the count goes without
    // a month number.
    registro_.GravaNumeracao(paginaRelatorio - PaginaAnterior,
                             mesAtual.isValid() ? std::optional<int>(mesAtual.month()) : std::nullopt);
    SumarioImpresso = true;
    PaginaAnterior = paginaRelatorio;
}

void RegistroSaida::ppDetailBand3BeforePrint(int idLancamento)
{
    // Computed anew for each detail, so it is true while the rows of the month's last document
    // print and false again at the next month's first different document.
    UltimoDocumentoImpresso = idLancamento == UltimoLancamento;
}

bool RegistroSaida::bandRodapeBeforePrint()
{
    // The page footer is left out right after the summary and once the last document is printing.
    // SumarioImpresso is cleared after use, so it hides one footer; UltimoDocumentoImpresso stays
    // until the next detail or PrepareReport.
    const bool visivel = !SumarioImpresso && !UltimoDocumentoImpresso;
    SumarioImpresso = false;
    return visivel;
}

}  // namespace fiscal::books
