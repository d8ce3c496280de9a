/*
 * Produces the book of services, from the database rows of each month to the printed text pages.
 * RegistroServico drives the work: ComporTexto prepares the numbering, then for each month loads
 * the rows through CarregadorServico, has TextoServico lay them out and records how many pages
 * they took. The rows come either from a stored procedure or, when grouping is on, from documents
 * read in one query and joined into runs in memory. Rows carry running totals, and a page's
 * summary prints those of the last row on it. For the graphic report, the band handlers share
 * SumarioImpresso, UltimaBanda and PaginaAnterior, which PrepareReport resets.
 */
#include "books/rpt_registro_servico.h"

#include "fiscal/dm_fiscal.h"
#include "report/text_printer.h"
#include "settings/sys_control.h"
#include "utils/sys_format.h"
#include "utils/sys_utils.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace fiscal::books {

using db::Row;
using db::Value;

// ---- The ISS figures -----------------------------------------------------

QString AliqISSTexto(const AliquotaISS& a)
{
    // A rate of zero or less has no single figure to show and prints as VARIADA.
    if (a.Aliq > Currency()) return core::FormatCurr(QStringLiteral("0.00 %"), a.Aliq);
    return QStringLiteral("VARIADA");
}

Currency ValorISS(const AliquotaISS& a, const LinhaServico* linha)
{
    // No row means an empty month, whose tax is zero.
    if (!linha) return {};
    // A fixed rate is applied to the accumulated accounting value, so 1000.00 at 5 gives 50.00.
    // Otherwise the accumulated tax of the documents themselves is used.
    if (a.fixa) return Currency::percentOf(linha->TOT_VALOR_CONTABIL, a.Aliq);
    return linha->TOT_IMPOSTO;
}

QString ValorISSTexto(Currency valor) { return core::FormatCurr(QString(), valor); }

// ---- Loader --------------------------------------------------------------

namespace {

// The listing's columns, in the order of LinhaServico's fields; both
// procedures return them.
constexpr int kUsadas = 21;
// linhaDe reads positions 8 to 20 of this list as literal numbers and leaves the earlier ones to
// livro::camposIniciais. A name inserted in the middle shifts everything after it, so new names
// mean renumbering there too.
constexpr std::array<const char*, kUsadas> kColunas{
    "ID_EMPRESA",       "ID_FILIAL",       "ID_LANCAMENTO",      "LA_NOTA_FISCAL_INICIAL", "LA_NOTA_FISCAL_FINAL",
    "LA_ESPECIE",       "LA_SERIE",        "ID_REPRESENTANTE",   "LA_SAIDA",               "LA_VALOR_CONTABIL",
    "ID_UF",            "IT_VALOR_BASE",   "IT_VALOR_IMPOSTO",   "IT_VALOR_ISENTAS",       "IT_VALOR_OUTRAS",
    "IT_OBSERVACAO",    "TOT_VALOR_CONTABIL", "TOT_BASE",        "TOT_IMPOSTO",            "TOT_ISENTAS",
    "TOT_OUTRAS"};

using Indices = std::array<int, kUsadas>;
using livro::data;
using livro::dinheiro;
using livro::inteiro;
using livro::inteiro64;
using livro::texto;

// Finds each wanted column by name, so the order in which the procedure returns them does not
// matter. Names are compared in upper case, and a column that is not returned gets -1.
Indices indicesDe(const db::Query& q)
{
    QStringList nomes = q.fieldNames();
    for (QString& n : nomes) n = n.toUpper();
    Indices i{};
    for (int k = 0; k < kUsadas; ++k) i[k] = static_cast<int>(nomes.indexOf(QString::fromLatin1(kColunas[k])));
    return i;
}

LinhaServico linhaDe(const Row& r, const Indices& i)
{
    // The lambda returns a reference, so the null used for a column at -1 must outlive the call;
    // that is why it is static. Such a column then reads like a database null.
    const auto at = [&r, &i](int k) -> const Value& {
        static const Value nulo;
        return i[k] < 0 ? nulo : r.at(i[k]);
    };
    LinhaServico l;
    livro::camposIniciais(l, at);
    l.LA_SAIDA = data(at(8));
    l.LA_VALOR_CONTABIL = dinheiro(at(9));
    l.ID_UF = texto(at(10));
    l.IT_VALOR_BASE = dinheiro(at(11));
    l.IT_VALOR_IMPOSTO = dinheiro(at(12));
    l.IT_VALOR_ISENTAS = dinheiro(at(13));
    l.IT_VALOR_OUTRAS = dinheiro(at(14));
    l.IT_OBSERVACAO = texto(at(15));
    l.TOT_VALOR_CONTABIL = dinheiro(at(16));
    l.TOT_BASE = dinheiro(at(17));
    l.TOT_IMPOSTO = dinheiro(at(18));
    l.TOT_ISENTAS = dinheiro(at(19));
    l.TOT_OUTRAS = dinheiro(at(20));
    return l;
}

// Column positions are worked out at the first execution and kept for the following months, which
// is right only while the same statement is passed with the same indices.
void leLinhas(db::Query& q, Indices& indices, bool& indexado, std::vector<LinhaServico>& linhas)
{
    q.execute();
    if (!indexado) {
        indices = indicesDe(q);
        indexado = true;
    }
    while (q.next()) linhas.push_back(linhaDe(q.row(), indices));
    q.close();
}

// The grouped listing's month: every service document of the month in the
// book's order with all its tax lines, ISS or not and of a tax not
// registered too (they all count when two documents' lines are compared).
const char* const kDocumentosAgrupados =
    "select L.ID_LANCAMENTO, L.LA_NOTA_FISCAL_INICIAL, L.LA_NOTA_FISCAL_FINAL, L.LA_ESPECIE, L.LA_SERIE, "
    "L.ID_REPRESENTANTE, L.LA_SAIDA, L.LA_VALOR_CONTABIL, M.ID_UF, I.ID_LANCAMENTO, I.ID_IMPOSTO, IM.IM_TIPO, "
    "I.IT_VALOR_BASE, I.IT_ALIQUOTA, I.IT_VALOR_IMPOSTO, I.IT_VALOR_ISENTAS, I.IT_VALOR_OUTRAS, I.IT_OBSERVACAO "
    "from LANCAMENTO_SERVICO L "
    "left join REPRESENTANTE R on R.ID_EMPRESA = L.ID_EMPRESA and R.ID_REPRESENTANTE = L.ID_REPRESENTANTE "
    "left join MUNICIPIO M on M.ID_MUNICIPIO = R.ID_MUNICIPIO "
    "left join ITEM_LANCAMENTO_SERVICO I on I.ID_EMPRESA = L.ID_EMPRESA and I.ID_FILIAL = L.ID_FILIAL "
    "and I.ID_LANCAMENTO = L.ID_LANCAMENTO "
    "left join IMPOSTO IM on IM.ID_IMPOSTO = I.ID_IMPOSTO "
    "where L.ID_EMPRESA = :ID_EMPRESA and L.ID_FILIAL = :ID_FILIAL "
    "and L.LA_SAIDA between :DT_INICIAL and :DT_FINAL "
    "order by L.LA_SAIDA, L.LA_ESPECIE, L.LA_SERIE, L.LA_NOTA_FISCAL_INICIAL, L.ID_LANCAMENTO, I.IT_ALIQUOTA, "
    "I.ID_IMPOSTO";

// CHAR columns come padded with blanks, so "06  " has to equal "06". Only trailing blanks go;
// leading ones still distinguish two values.
QString semBrancos(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ') --n;
    return s.left(n);
}

struct ItemServico {
    int imposto = 0;
    Currency aliquota;
    bool iss = false;  // a registered tax of kind "06": only these are in the book
    Currency base, valor, isentas, outras;
    QString observacao;
};

// The sem flags remember which columns were null, something the plain values cannot tell apart
// from zero or empty text. A null number, kind or series keeps a document from being linked to
// others.
struct DocumentoServico {
    int id = 0;
    qint64 inicial = 0, final = 0;
    bool semInicial = false, semFinal = false;
    QString especie, serie;  // as stored (CHAR)
    bool semEspecie = false, semSerie = false;
    int representante = 0;
    QDate saida;
    Currency contabil;
    QString uf;
    std::vector<ItemServico> itens;
};

// Folds the joined rows, one per tax line, into documents. It compares each id only with the last
// document's, so the rows of a document must arrive together, as the query's order by ensures.
std::vector<DocumentoServico> documentosDe(db::Query& q)
{
    std::vector<DocumentoServico> docs;
    while (q.next()) {
        const Row& r = q.row();
        const int id = inteiro(r.at(0));
        if (docs.empty() || docs.back().id != id) {
            DocumentoServico d;
            livro::documentoDe(d, r);
            d.semEspecie = r.at(3).isNull();
            d.semSerie = r.at(4).isNull();
            docs.push_back(std::move(d));
        }
        // The left join gives such a document one row with null item columns. It stays in the list
        // with no items, because its accounting value still enters the running totals.
        if (r.at(9).isNull()) continue;  // a document without lines
        ItemServico i;
        i.imposto = inteiro(r.at(10));
        // An unregistered tax has a null kind after the left join and so is not ISS.
        i.iss = !r.at(11).isNull() && semBrancos(texto(r.at(11))) == u"06";
        i.base = dinheiro(r.at(12));
        i.aliquota = dinheiro(r.at(13));
        i.valor = dinheiro(r.at(14));
        i.isentas = dinheiro(r.at(15));
        i.outras = dinheiro(r.at(16));
        i.observacao = texto(r.at(17));
        docs.back().itens.push_back(std::move(i));
    }
    return docs;
}

// Two documents of a run carry the same taxes and rates: as many lines,
// and each line of the first has exactly one twin (tax, rate) in the
// second.
bool mesmosItens(const DocumentoServico& a, const DocumentoServico& b)
{
    // Two documents that both have no lines pass this test and the loop, and therefore match.
    if (a.itens.size() != b.itens.size()) return false;
    for (const ItemServico& x : a.itens) {
        // Rates are compared exactly. If both documents hold two lines of tax 3 at 5, the count is
        // 2 and they do not match.
        const auto gemeas = std::count_if(b.itens.begin(), b.itens.end(), [&x](const ItemServico& y) {
            return y.imposto == x.imposto && y.aliquota == x.aliquota;
        });
        if (gemeas != 1) return false;
    }
    return true;
}

// The runs of the month: consecutive documents of one day, kind and series
// whose numbers follow on (the next one starts at the last one's final
// number plus one) and whose lines carry the same taxes and rates make one
// row per ISS tax and rate, numbered from the run's first to its last
// document, with the values summed and the accounting value of each
// document on the row of its first ISS line. A row keeps the first
// document's remark and the month's running totals (two decimals) at the
// last line it took; the rows come in the book's order. A row is found
// again by its run's kind, series and first number within the month, on
// whatever day, as the work table's rows are.
std::vector<LinhaServico> agrupaMes(const std::vector<DocumentoServico>& docs, int empresa, int filial)
{
    using Grupo = std::tuple<QString, QString, qint64>;  // kind, series, run's first number
    // The rate is kept beside the row because the final sort needs it after the row is built.
    struct Montada {
        LinhaServico linha;
        Currency aliquota;
    };
    // Rows are referred to by their index in this vector, since growing it would invalidate
    // pointers; sorting therefore has to wait until the last lookup is done.
    std::vector<Montada> linhas;
    // Finds the row of a run for one tax and rate: kind, series, first number, tax, raw rate.
    std::map<std::tuple<QString, QString, qint64, int, qint64>, std::size_t> porLinha;
    // Lists all the rows of a run, so that its final number can be written to them when the run
    // ends.
    std::map<Grupo, std::vector<std::size_t>> porGrupo;
    // The document whose number follows on a day, kind and series: the
    // first one of the book's order.
    std::map<std::tuple<QDate, QString, QString, qint64>, const DocumentoServico*> seguinte;
    // emplace keeps the first document when two share a key. The pointers lead into docs, which
    // stays unchanged throughout.
    for (const DocumentoServico& d : docs)
        if (!d.semInicial && !d.semEspecie && !d.semSerie)
            seguinte.emplace(std::make_tuple(d.saida, semBrancos(d.especie), semBrancos(d.serie), d.inicial), &d);

    // These run over the whole month and are not reset between runs.
    Currency totContabil, totBase, totImposto, totIsentas, totOutras;
    qint64 gInicial = 0, gFinal = 0;
    bool gComChave = false;  // the run has a kind, a series and a first number
    QString gEspecie, gSerie;
    bool novoGrupo = true;

    // Writes the run's last number on all its rows. Runs without a key or with a first number of
    // zero or less are skipped, as are those with no ISS line; rows of a skipped run keep the
    // number they were created with. The first call, before any run exists, returns at once.
    const auto fecha = [&] {
        if (!gComChave || gInicial <= 0) return;
        const auto it = porGrupo.find(Grupo{semBrancos(gEspecie), semBrancos(gSerie), gInicial});
        if (it == porGrupo.end()) return;
        for (std::size_t i : it->second) linhas[i].linha.LA_NOTA_FISCAL_FINAL = gFinal;
    };

    for (const DocumentoServico& d : docs) {
        // Added for each document, even one with no ISS line and so no row of its own.
        totContabil += d.contabil;
        // The flag was set by the previous document. The old run must be closed before its first
        // number, kind and series are overwritten.
        if (novoGrupo) {
            fecha();
            gInicial = d.inicial;
            gEspecie = d.especie;
            gSerie = d.serie;
            gComChave = !d.semInicial && !d.semEspecie && !d.semSerie;
            gFinal = d.final;
        }
        novoGrupo = false;
        const DocumentoServico* proximo = nullptr;
        if (!d.semFinal && !d.semEspecie && !d.semSerie) {
            // The successor must start right after this final number, on the same day: a document
            // 10 to 12 looks for 13.
            const auto it =
                seguinte.find(std::make_tuple(d.saida, semBrancos(d.especie), semBrancos(d.serie), d.final + 1));
            if (it != seguinte.end()) proximo = it->second;
        }
        // Decides whether the next document opens a new run. With 10, 11 and 12 alike and 13 at
        // another rate, the run ends at 12: gFinal becomes 12, and fecha puts it on the rows when
        // 13 is reached, giving 10 to 12.
        if (!proximo || !mesmosItens(d, *proximo)) novoGrupo = true;
        if (novoGrupo) gFinal = d.final;

        // Marks the first ISS line, not the first line of all. A document of 100.00 with two ISS
        // lines puts 100.00 on the first and zero on the second, so the column does not count it
        // twice.
        bool primeira = true;
        for (const ItemServico& i : d.itens) {
            if (!i.iss) continue;
            const Currency contabil = primeira ? d.contabil : Currency();
            const QString observacao = primeira ? i.observacao : QString();
            primeira = false;
            totBase += i.base;
            totImposto += i.valor;
            totIsentas += i.isentas;
            totOutras += i.outras;
            Montada* t = nullptr;
            const auto chave =
                std::make_tuple(semBrancos(gEspecie), semBrancos(gSerie), gInicial, i.imposto, i.aliquota.raw());
            // Without a complete key the lookup is skipped and each ISS line gets a row of its
            // own.
            const auto it = gComChave ? porLinha.find(chave) : porLinha.end();
            if (it != porLinha.end()) {
                t = &linhas[it->second];
            } else {
                if (gComChave) {
                    // The size before push_back is the index the new row will have, so both maps
                    // must be filled before the row is added.
                    porLinha.emplace(chave, linhas.size());
                    porGrupo[Grupo{semBrancos(gEspecie), semBrancos(gSerie), gInicial}].push_back(linhas.size());
                }
                Montada n;
                n.aliquota = i.aliquota;
                LinhaServico& l = n.linha;
                l.ID_EMPRESA = empresa;
                l.ID_FILIAL = filial;
                l.ID_LANCAMENTO = d.id;
                l.LA_NOTA_FISCAL_INICIAL = gInicial;
                // Provisional: fecha replaces it when the run has a key.
                l.LA_NOTA_FISCAL_FINAL = d.final;
                l.LA_ESPECIE = gEspecie;
                l.LA_SERIE = gSerie;
                l.ID_REPRESENTANTE = d.representante;
                l.LA_SAIDA = d.saida;
                l.ID_UF = d.uf;
                l.IT_OBSERVACAO = observacao;
                linhas.push_back(std::move(n));
                // Valid until the next push_back, which cannot happen before this line's values
                // are added.
                t = &linhas.back();
            }
            LinhaServico& l = t->linha;
            l.LA_VALOR_CONTABIL += contabil;
            l.IT_VALOR_BASE += i.base;
            l.IT_VALOR_IMPOSTO += i.valor;
            l.IT_VALOR_ISENTAS += i.isentas;
            l.IT_VALOR_OUTRAS += i.outras;
            // The sums keep their full precision and only the copies on the row are rounded, so
            // rounding differences do not build up along the month.
            l.TOT_VALOR_CONTABIL = totContabil.rounded(2);
            l.TOT_BASE = totBase.rounded(2);
            l.TOT_IMPOSTO = totImposto.rounded(2);
            l.TOT_ISENTAS = totIsentas.rounded(2);
            l.TOT_OUTRAS = totOutras.rounded(2);
        }
    }
    // Inside the loop a run is closed by the start of the next one, so the last run needs its own
    // call.
    fecha();

    // Rows were created as their runs appeared; this puts them by day, kind, series, numbers and
    // rate. It must follow the last fecha because the final number is part of the key, and being
    // stable it leaves equal rows in the order they were built.
    std::stable_sort(linhas.begin(), linhas.end(), [](const Montada& a, const Montada& b) {
        const auto k = [](const Montada& m) {
            const LinhaServico& l = m.linha;
            return std::make_tuple(l.LA_SAIDA, semBrancos(l.LA_ESPECIE), semBrancos(l.LA_SERIE),
                                   l.LA_NOTA_FISCAL_INICIAL, l.LA_NOTA_FISCAL_FINAL, m.aliquota.raw());
        };
        return k(a) < k(b);
    });
    std::vector<LinhaServico> saida;
    saida.reserve(linhas.size());
    for (Montada& m : linhas) saida.push_back(std::move(m.linha));
    return saida;
}

}  // namespace

// Holds both statements for the loader's lifetime, so that later months only bind new dates.
struct CarregadorServico::Impl {
    explicit Impl(db::Connection& c)
        : listagem(c, QStringLiteral("select * from sp_list_registro_servico(:id_empresa,:id_filial, :dt_inicial, "
                                     ":dt_final)")),
          agrupada(c, QString::fromLatin1(kDocumentosAgrupados))
    {
    }
    db::Query listagem;
    db::Query agrupada;
    // Belongs to listagem alone; the grouped query is read by fixed position.
    Indices indices{};
    bool indexado = false;
};

CarregadorServico::CarregadorServico(db::Connection& connection, int empresa, int filial)
    : connection_(connection), empresa_(empresa), filial_(filial), d_(std::make_unique<Impl>(connection))
{
}

CarregadorServico::~CarregadorServico() = default;

// Both branches read everything into memory and close the query before the commit, so the returned
// rows do not depend on an open cursor.
std::vector<LinhaServico> CarregadorServico::Listagem(const MesRegistro& mes, bool agrupado)
{
    db::ScopedTransaction tx(connection_);
    std::vector<LinhaServico> linhas;
    if (agrupado) {
        // The runs are found here, in one reading of the month, rather than
        // by the schema's grouped listing, which looks up every document's
        // successor over the branch's documents and writes a work-table row
        // per line.
        db::Query& q = d_->agrupada;
        q.bind({{QStringLiteral("ID_EMPRESA"), empresa_},
                {QStringLiteral("ID_FILIAL"), filial_},
                {QStringLiteral("DT_INICIAL"), mes.DT_INICIAL},
                {QStringLiteral("DT_FINAL"), mes.DT_FINAL}});
        q.execute();
        const std::vector<DocumentoServico> docs = documentosDe(q);
        q.close();
        tx.commit();
        // Grouping needs no database access and so runs after the transaction has ended.
        return agrupaMes(docs, empresa_, filial_);
    }
    d_->listagem.bind({{QStringLiteral("id_empresa"), empresa_},
                       {QStringLiteral("id_filial"), filial_},
                       {QStringLiteral("dt_inicial"), mes.DT_INICIAL},
                       {QStringLiteral("dt_final"), mes.DT_FINAL}});
    leLinhas(d_->listagem, d_->indices, d_->indexado, linhas);
    tx.commit();
    return linhas;
}

MesServico CarregadorServico::Mes(const MesRegistro& mes, bool agrupado)
{
    MesServico m;
    m.mes = mes;
    m.linhas = Listagem(mes, agrupado);
    return m;
}

// ---- Text layouts --------------------------------------------------------

namespace {

using namespace livro;

const QString kTitulo =
    QStringLiteral("LIVRO DE REGISTRO DE PRESTACAO DE SERVICOS - DO IMPOSTO SOBRE SERVICOS DE QUALQUER NATUREZA");

QString direita(const QString& s, int w) { return core::PadLeft(s, u' ', w); }

// Six digits each, so 12 and 15 print as "000012 A 000015". Those 15 characters exactly fill the
// synthetic NUMERO column; the analytic layout centres them in 24.
QString numeros(const LinhaServico& l)
{
    return core::FormatCurr(QStringLiteral("000000"), Currency::fromUnits(l.LA_NOTA_FISCAL_INICIAL))
           + QStringLiteral(" A ")
           + core::FormatCurr(QStringLiteral("000000"), Currency::fromUnits(l.LA_NOTA_FISCAL_FINAL));
}

}  // namespace

TextoServico::TextoServico(report::TextPrinter& printer, LayoutServico layout, CabecalhoLivro cabecalho,
                           AliquotaISS aliquota)
    : tp_(printer), layout_(layout), cab_(std::move(cabecalho)), aliquota_(aliquota)
{
}

// The right border is printed apart, at the layout's last column, so that it lines up whatever the
// length of the text on that line.
void TextoServico::barra(int linha, report::TextFont fonte) { tp_.print(linha, colunas(layout_), QStringLiteral("|"), fonte); }

void TextoServico::cabecalho(const MesRegistro& mes)
{
    // This counter runs through the whole book, while paginasMes_ starts again each month.
    ++contador_;
    ++paginasMes_;
    // The first page has counter 1, so with folhaInicial at 21 it is sheet 21 and the third page
    // is sheet 23.
    const int folha = contador_ + cab_.folhaInicial - 1;
    const bool s = layout_ == LayoutServico::Sintetico;
    const int largura = colunas(layout_);
    const int colMeio = s ? 60 : 110;
    const QString b = QStringLiteral("|");
    tp_.print(1, 1, tracos(largura), D);
    tp_.print(2, s ? 14 : 35, kTitulo, CBU);
    for (int linha : {2, 3}) {
        tp_.print(linha, 1, b, C);
        barra(linha, C);
    }
    tp_.print(4, 1, QStringLiteral("|         EMPRESA:") + core::ZeroPadNumber(cab_.empresa, 3) + QStringLiteral(" - ")
                        + cab_.razaoSocial,
              C);
    tp_.print(4, colMeio, QStringLiteral("    FOLHA/LIVRO :") + core::ZeroPadNumber(folha, 4) + u'/'
                              + core::ZeroPadNumber(cab_.numeroLivro, 4),
              C);
    barra(4, s ? D : C);
    tp_.print(5, 1, QStringLiteral("| ESTABELECIMENTO:") + core::ZeroPadNumber(cab_.filial, 3) + QStringLiteral(" - ")
                        + cab_.nomeFilial,
              C);
    tp_.print(5, colMeio, QStringLiteral("        MES/ANO :") + mesAno(mes.DT_INICIAL), C);
    barra(5, C);
    tp_.print(6, 1, QStringLiteral("| INSCR.C.N.P.J. :") + MascaraCnpj(cab_.cnpj), C);
    tp_.print(6, colMeio, QStringLiteral("| INSCR. ESTADUAL :") + cab_.inscricaoEstadual, C);
    barra(6, C);
    tp_.print(7, 1, b, C);
    barra(7, C);
    tp_.print(8, 1, tracos(largura), D);
    if (s) {
        tp_.print(9, 1, QStringLiteral("|                   DOCUMENTOS FISCAIS                  "), CU);
        tp_.print(9, 32,
                  QStringLiteral("|                  OBSERVACOES                                                    "), CU);
        barra(9, C);
        tp_.print(10, 1, QStringLiteral("|ESP|E SUB|     NUMERO    |DIA|        VALOR          |"), C);
        barra(10, C);
        tp_.print(11, 1, QStringLiteral("|   |SERIE|               |   |        CONTABIL       |"), C);
        barra(11, C);
    } else {
        tp_.print(9, 1, b + centro(QStringLiteral("DOCUMENTOS FISCAIS"), 80), CU);
        tp_.print(9, 48, b + centro(QStringLiteral("OBSERVACOES"), 91), C);
        barra(9, C);
        tp_.print(10, 1,
                  QStringLiteral("|ESP|E SUB|         NUMERO         |DIA|                 VALOR                   |"), C);
        barra(10, D);
        tp_.print(11, 1,
                  QStringLiteral("|   |SERIE|                        |   |                 CONTABIL                |"), C);
        barra(11, C);
    }
    tp_.print(12, 1, tracos(largura), D);
}

void TextoServico::detalhe(int linha, const LinhaServico& l)
{
    const QString obs = core::RemoveAccents(l.IT_OBSERVACAO);
    const QString dia = core::FormatDate(QStringLiteral("dd "), l.LA_SAIDA);
    // The widths repeat those of the column captions: 3, 5, 15, 3 and 23 in the synthetic layout,
    // with 24 and 41 for numbers and value in the analytic one. Changing one means changing the
    // other.
    QString t = u'|' + centro(l.LA_ESPECIE, 3) + u'|' + centro(l.LA_SERIE, 5) + u'|';
    if (layout_ == LayoutServico::Sintetico)
        t += numeros(l) + u'|' + dia + u'|' + money(l.LA_VALOR_CONTABIL, 23) + u'|' + esquerda(obs, 81) + u'|';
    else
        t += centro(numeros(l), 24) + u'|' + dia + u'|' + money(l.LA_VALOR_CONTABIL, 41) + u'|' + esquerda(obs, 142)
             + u'|';
    tp_.print(linha, 1, t, C);
}

// The month's summary below line c (which does not move), with the
// running totals of the row given.
void TextoServico::resumo(int c, const LinhaServico& l)
{
    // The whole summary occupies lines c+1 to c+13, so ultimaDetalhe has to leave 13 lines free
    // below the last row.
    const bool s = layout_ == LayoutServico::Sintetico;
    const int w = s ? 13 : 40;
    if (s) {
        // 137 is the length of a synthetic detail line: widths 3, 5, 15, 3, 23 and 81 make 130,
        // plus seven bars.
        tp_.print(c + 1, 1, tracos(137), C);
        tp_.print(c + 2, 1, QStringLiteral("|                        TOTAL|") + money(l.TOT_VALOR_CONTABIL, 23), C);
        tp_.print(c + 3, 1, tracos(137), C);
    } else {
        tp_.print(c + 1, 1, tracos(132), D);
        tp_.print(c + 2, 1, QStringLiteral("|                                  TOTAL|") + money(l.TOT_VALOR_CONTABIL, 41), C);
        tp_.print(c + 3, 1, tracos(132), D);
    }
    barra(c + 2, C);
    tp_.print(c + 4, 1, QStringLiteral("|PAGAMENTO DOS IMPOSTO - RECEITA BRUTA = ") + money(l.TOT_VALOR_CONTABIL, w), C);
    barra(c + 4, C);
    tp_.print(c + 5, 1, QStringLiteral("|                      ALIQUOTA DO ISS = ") + direita(AliqISSTexto(aliquota_), w), C);
    barra(c + 5, s ? D : C);
    // The tax is worked out on this row's running totals, so on a page before the month's last it
    // covers the month up to that row.
    tp_.print(c + 6, 1,
              QStringLiteral("|                       VALOR PARA ISS = ")
                  + direita(ValorISSTexto(ValorISS(aliquota_, &l)), w),
              C);
    barra(c + 6, C);
    espacoFiscalizacao(c, {92, 65, 56}, C);
}

// Lines c+7 to c+13 of a summary: the box kept for the inspection, with
// the bank, payment date and signature fields. The analytic layout spaces
// its captions by the blanks in `brancosAnalitico` (before the heading,
// before the date, before the signature).
void TextoServico::espacoFiscalizacao(int c, const std::array<int, 3>& brancosAnalitico, report::TextFont fonteTitulo)
{
    const bool s = layout_ == LayoutServico::Sintetico;
    const int largura = colunas(layout_);
    tp_.print(c + 7, 1, QString(largura, u'_'), D);
    tp_.print(c + 8, 1,
              s ? QStringLiteral("|                      ESPACO RESERVADO A FISCALIZACAO")
                : u'|' + brancos(brancosAnalitico[0]) + QStringLiteral("ESPACO RESERVADO A FISCALIZACAO"),
              fonteTitulo);
    // Four lines, with the captions on the third; the others get just the left border.
    for (int linha = c + 9; linha <= c + 12; ++linha) {
        if (linha == c + 11)
            tp_.print(linha, 1,
                      s ? QStringLiteral("|BANCO / ORGAO ARRECADOR:                               DATA PAGAMENTO:  /  /   "
                                         "             ASSINATURA DO RESPONSAVEL:")
                        : QStringLiteral("|  BANCO / ORGAO ARRECADOR:") + brancos(brancosAnalitico[1])
                              + QStringLiteral("DATA PAGAMENTO:  /  /") + brancos(brancosAnalitico[2])
                              + QStringLiteral("ASSINATURA DO RESPONSAVEL:"),
                      C);
        else
            tp_.print(linha, 1, QStringLiteral("|"), C);
    }
    // The rules at c+7 and c+13 already span the full width, so only the lines between them need a
    // right border.
    for (int linha = c + 8; linha <= c + 12; ++linha) barra(linha, C);
    tp_.print(c + 13, 1, QString(largura, u'_'), D);
}

// The summary of a month without documents: the synthetic one all blank,
// the analytic one with its rate and its ISS of nothing.
void TextoServico::resumoVazio(int c)
{
    const bool s = layout_ == LayoutServico::Sintetico;
    const int largura = colunas(layout_);
    tp_.print(c + 1, 1, tracos(largura), D);
    tp_.print(c + 2, 1,
              s ? QStringLiteral("|                        TOTAL|") + brancos(12)
                : QStringLiteral("|                TOTAL|") + brancos(41),
              C);
    barra(c + 2, C);
    tp_.print(c + 3, 1, tracos(largura), D);
    tp_.print(c + 4, 1, QStringLiteral("|PAGAMENTO DOS IMPOSTO - RECEITA BRUTA = ") + brancos(s ? 12 : 40), C);
    barra(c + 4, C);
    tp_.print(c + 5, 1,
              QStringLiteral("|                      ALIQUOTA DO ISS = ")
                  + (s ? brancos(13) : direita(AliqISSTexto(aliquota_), 40)),
              C);
    barra(c + 5, C);
    // The analytic layout asks ValorISS with no row, which yields zero whether or not the rate is
    // fixed.
    tp_.print(c + 6, 1,
              QStringLiteral("|                       VALOR PARA ISS = ")
                  + (s ? brancos(13) : direita(ValorISSTexto(ValorISS(aliquota_, nullptr)), 40)),
              C);
    barra(c + 6, C);
    espacoFiscalizacao(c, {54, 24, 27}, D);
}

// Lays out one month and returns the number of pages it used, which the caller records. The first
// header is printed without a page break, so the printer must already be at the top of a fresh
// page.
int TextoServico::Mes(const MesServico& mes)
{
    paginasMes_ = 0;
    cabecalho(mes.mes);
    int linha = 12;
    if (mes.linhas.empty()) {
        // An empty month still takes one page, and 1 is returned.
        resumoVazio(linha);
        return paginasMes_;
    }
    const int ultima = ultimaDetalhe(layout_);
    for (size_t i = 0; i < mes.linhas.size(); ++i) {
        detalhe(++linha, mes.linhas[i]);
        // The month's end is looked for first: a month whose last row fills
        // the page closes there, with no page of a header alone after it.
        if (i + 1 == mes.linhas.size()) {
            resumo(linha, mes.linhas[i]);
        } else if (linha + 1 > ultima) {
            // The page's summary shows the totals of its own last row.
            resumo(linha, mes.linhas[i]);
            tp_.newPage();
            cabecalho(mes.mes);
            linha = 12;
        }
    }
    return paginasMes_;
}

// ---- The book ------------------------------------------------------------

RegistroServico::RegistroServico(TRpt_Registro& registro) : registro_(registro) {}

// Resets the state the bands share before the base preparation runs. Without it, a summary flag
// left from an earlier run would hide the first footer, and an old PaginaAnterior would falsify
// the first month's page count.
void RegistroServico::PrepareReport()
{
    SumarioImpresso = false;
    UltimaBanda = nullptr;
    rodape.visivel = true;
    registro_.CarregaNumeracao(QStringLiteral("02"));
    // The book writes each month's pages itself, never after a print.
    registro_.NumeracaoCarregada = false;
    PaginaAnterior = 0;
    registro_.PrepareReport();
}

MesServico RegistroServico::CarregaMes(const MesRegistro& mes)
{
    const core::TsysControl& c = registro_.control();
    // The loader is created at the first month and keeps the company and branch of that moment; a
    // later change in the settings does not reach it.
    if (!carregador_)
        carregador_ = std::make_unique<CarregadorServico>(registro_.fiscal().database(), c.company, c.branch);
    // Agrupar is read for each month, so it has to be set before the book is composed.
    return carregador_->Mes(mes, Agrupar);
}

void RegistroServico::ComporTexto(report::TextPrinter& printer, LayoutServico layout)
{
    // The size depends on the layout and is set before the printer is opened.
    printer.setPageSize(TextoServico::linhas(layout), TextoServico::colunas(layout));
    // Must come before the heading data and the month list are read below, because both are taken
    // from registro_.
    PrepareReport();
    printer.open();
    TextoServico texto(printer, layout, CabecalhoDe(registro_), aliquota);
    // A copy, so the loop keeps its months even if the list in registro_ changes while numbering
    // is recorded.
    const std::vector<MesRegistro> meses = registro_.def_memRegistro;
    for (size_t i = 0; i < meses.size(); ++i) {
        const int paginas = texto.Mes(CarregaMes(meses[i]));
        // The last sheet is the book-wide counter, while the next call gets only this month's
        // pages; both are recorded month by month.
        registro_.UltimaFolha = texto.contador();
        registro_.GravaNumeracao(paginas, meses[i].DT_INICIAL.month());
        // Breaks only between months, so no blank page follows the last one. The printer is left
        // open for the caller.
        if (i + 1 < meses.size()) printer.newPage();
    }
}

// Hides the footer once after a summary has printed. Reading the flag also clears it, so the next
// footer shows again.
bool RegistroServico::ppFooterBand1BeforePrint()
{
    UltimaBanda = &rodape;
    rodape.visivel = !SumarioImpresso;
    SumarioImpresso = false;
    return rodape.visivel;
}

void RegistroServico::ppHeaderBand1BeforePrint()
{
    // Makes the band hidden by the last footer event visible again for the new page. Before any
    // footer has printed the pointer is null and nothing is done.
    if (UltimaBanda) UltimaBanda->visivel = true;
}

void RegistroServico::ppSummaryBand1AfterPrint(int paginaRelatorio, const QDate& mes)
{
    // The report's page number runs on across months, so a month's pages are the difference: a
    // summary on page 5 after one on page 3 records 2. An invalid date passes no month.
    registro_.GravaNumeracao(paginaRelatorio - PaginaAnterior,
                             mes.isValid() ? std::optional<int>(mes.month()) : std::nullopt);
    SumarioImpresso = true;
    // Updated after the count above, which still needs the previous month's last page.
    PaginaAnterior = paginaRelatorio;
}

}  // namespace fiscal::books
