/*
 * Computes the figures of the quarterly federal tax statement and builds the query of the
 * withholding check listings. For the statement, a stored procedure's result is copied into a row
 * with a fixed set of columns, while CalculaCompras gathers three months of purchases and credits,
 * FigurasLucroReal derives the amounts and totals, and RotulosLucroReal assigns them to the
 * report's labels. For the listings, MontaConsultaRetencao writes the SQL and its parameters
 * together and Retencoes runs it. The chosen people and states are kept in function-level statics,
 * which last as long as the process.
 */
#include "books/listings/impostos_federais.h"

#include "books/rpt_registro.h"
#include "fiscal/dm_fiscal.h"
#include "utils/sys_format.h"

#include <algorithm>
#include <array>

namespace fiscal::books {

using conferencia::Consulta;
using db::Row;
using db::Value;

namespace {

// A column the row lacks and a null value both count as zero, so sums can use the result without
// checking.
Currency dinheiro(const Row& r, const QString& coluna)
{
    const int i = r.indexOf(coluna);
    return i < 0 || r.at(i).isNull() ? Currency() : r.at(i).toCurrency();
}

// Numbers the prefix with two digits: "RVEND" gives RVEND01, RVEND02 and RVEND03.
QStringList meses(const char* prefixo, int ultimo = 3)
{
    QStringList l;
    for (int m = 1; m <= ultimo; ++m) l << QStringLiteral("%1%2").arg(QLatin1String(prefixo)).arg(m, 2, 10, QLatin1Char('0'));
    return l;
}

// The classes of the purchases: "00", "01", "02", "03", "04", "05", "07",
// "08" and "10".
const QString kClassesCompra = QStringLiteral("000102030405070810");

}  // namespace

// ---- The quarterly statement -------------------------------------------

int TrimestreInicial(int mes)
{
    if (mes == 2 || mes == 3) return 1;
    if (mes >= 4 && mes <= 6) return 2;
    if (mes >= 7 && mes <= 9) return 3;
    return 4;
}

// Two of the regimes share "08", so the procedure is called alike for them and only the report
// template tells them apart.
QString TipoImpostoFederal(RegimeFederal r)
{
    return r == RegimeFederal::Simples ? QStringLiteral("05") : QStringLiteral("08");
}

QString ModeloImpostosFederais(RegimeFederal r)
{
    switch (r) {
    case RegimeFederal::LucroPresumido: return QStringLiteral("RegImpostosFederaisNormal.rtm");
    case RegimeFederal::Simples: return QStringLiteral("RegImpostosFederaisSimples.rtm");
    case RegimeFederal::LucroReal: return QStringLiteral("RegImpostosFederais.rtm");
    }
    // Reached only by a value that no case names; the caller then gets an empty template name.
    return {};
}

QStringList MesesTrimestre(int trimestre)
{
    const QStringList nomes = core::MonthCaptions();
    // A quarter outside 1 to 4 is moved to the nearest valid one. Quarter 2 then takes the three
    // captions from index 3.
    const int t = std::clamp(trimestre, 1, 4);
    return nomes.mid((t - 1) * 3, 3);
}

// The list is built on the first call and then shared. Its order is also the order of the values
// in ImpostosFederais, which walks this same list.
const QStringList& ColunasImpostosFederais()
{
    static const QStringList colunas = [] {
        QStringList c;
        for (const char* p : {"RRECSERV", "ROUTREC", "RRECFIN", "RVALORIMB"}) c << meses(p);
        c << QStringLiteral("RLUCRO01") << QStringLiteral("RLUCRO02") << meses("RALSIMP") << QStringLiteral("RLUCRO03");
        for (const char* p : {"RBASEIR", "RADIC", "RESTIR", "RIRRET", "RIRDEV", "RIRPAG", "RCSRET", "RESTCS", "RCSREC",
                              "RCSPAG", "RESTPIS", "RPISRET", "RPISREC", "RPISPAG", "RESTCOFINS", "RCOFINSRET",
                              "RCOFINSREC", "RCOFINSPAG", "RVEND"})
            c << meses(p);
        // The balance columns run month by month and carry a single digit, RCSSALDO1 rather than
        // RCSSALDO01, so meses cannot name them.
        for (int m = 1; m <= 3; ++m)
            for (const char* p : {"RCSSALDO", "RPISSALDO", "RCOFINSSALDO", "RIRSALDO"})
                c << QStringLiteral("%1%2").arg(QLatin1String(p)).arg(m);
        return c;
    }();
    return colunas;
}

Row ImpostosFederais(db::Connection& c, int empresa, int filial, int trimestre, int ano, RegimeFederal r)
{
    db::ScopedTransaction tx(c);
    // The quarter is passed as text, the year as a number.
    const std::vector<Row> linhas = c.selectProcedure(
        QStringLiteral("SP_LIST_IMPOSTOS_FEDERAIS"),
        {{QStringLiteral("PID_EMPRESA"), empresa},
         {QStringLiteral("PID_FILIAL"), filial},
         {QStringLiteral("PTRIMESTRE"), QString::number(trimestre)},
         {QStringLiteral("PANO"), ano},
         {QStringLiteral("PTIPO"), TipoImpostoFederal(r)}});
    tx.commit();
    std::vector<Value> v;
    // Only the procedure's first row is used. Without one, the result still has its full set of
    // columns, filled with zeros, so a report can bind to them.
    for (const QString& coluna : ColunasImpostosFederais())
        v.emplace_back(linhas.empty() ? Currency() : dinheiro(linhas.front(), coluna));
    return Row(ColunasImpostosFederais(), std::move(v));
}

// A zero or negative base gives zero, so a month of net returns never produces a negative tax or
// credit.
Currency PercentualPositivo(Currency base, Currency aliquota)
{
    return base > Currency() ? Currency::percentOf(base, aliquota) : Currency();
}

ComprasLucroReal FigurasLucroReal(const CompraMes (&meses)[3])
{
    // The rates are 7.6 and 1.65 per cent, written as scaled integers to keep them exact.
    const Currency cofins = Currency::fromScaled(76, 1), pis = Currency::fromScaled(165, 2);
    ComprasLucroReal f;
    for (int m = 0; m < 3; ++m) {
        const CompraMes& c = meses[m];
        // The order here must match the order of the destination arrays below, since the two are
        // paired by index alone.
        const Currency valores[7] = {c.compras,
                                     PercentualPositivo(c.compras, cofins),
                                     PercentualPositivo(c.compras, pis),
                                     c.basePis,
                                     c.baseCofins,
                                     PercentualPositivo(c.basePis, pis),
                                     PercentualPositivo(c.baseCofins, cofins)};
        Currency* linhas[7] = {f.compras, f.cofinsCompras, f.pisCompras, f.basePis, f.baseCofins, f.pisCreditos,
                               f.cofinsCreditos};
        for (int k = 0; k < 7; ++k) {
            linhas[k][m] = valores[k];
            // Slot 3 is the quarter's total, added up from the months rather than recomputed.
            // Purchases of 1,000.00, -200.00 and 0.00 give COFINS of 76.00, 0.00 and 0.00, so the
            // total is 76.00, not 7.6 per cent of 800.00.
            linhas[k][3] += valores[k];
        }
    }
    return f;
}

ComprasLucroReal CalculaCompras(core::TsysDataModules_Fiscal& fiscal, int empresa, int filial, int trimestre,
                                int ano)
{
    CompraMes meses[3];
    db::Connection& c = fiscal.database();
    // Quarter 3 gives (3 - 1) * 3 + 1 = 7, so the loop covers months 7, 8 and 9. The clamp keeps
    // the month valid for the date built from it.
    const int primeiro = (std::clamp(trimestre, 1, 4) - 1) * 3 + 1;
    for (int m = 0; m < 3; ++m) {
        const QDate mes(ano, primeiro + m, 1);
        const int icms = fiscal.GetIdImpostoPorTipo(QStringLiteral("02"));
        // Without the ICMS tax the purchases cannot be totalled, so the whole calculation stops
        // with an error instead of returning partial figures.
        if (icms <= 0) throw RegistroError(QStringLiteral("ICMS NORMAL não encontrado !"));
        meses[m].compras = fiscal
                               .Total_Acf(empresa, filial, QStringLiteral("1"), false,
                                          core::RegionEstado | core::RegionForaEstado | core::RegionExterior, mes,
                                          kClassesCompra, core::TsysDataModules_Fiscal::Entradas, icms)
                               .contabil;
        // Adds the three credit values of the tax's record for the month, found by the month's
        // first day in DC_EXERCICIO. If there are several, the lowest DC_PERIODO is used; if there
        // is none, the credit is zero.
        const auto credito = [&](int imposto) {
            db::ScopedTransaction tx(c);
            const std::vector<Row> r = c.selectAll(
                QStringLiteral("SELECT FIRST 1 DC_VAL_CREDITO1, DC_VAL_CREDITO2, DC_VAL_CREDITO3 FROM OUTRO_DEB_CRE"
                               " WHERE ID_EMPRESA = :EMPRESA AND ID_FILIAL = :FILIAL AND ID_IMPOSTO = :IMPOSTO"
                               " AND DC_EXERCICIO = :EXERCICIO ORDER BY DC_PERIODO"),
                {{QStringLiteral("EMPRESA"), empresa},
                 {QStringLiteral("FILIAL"), filial},
                 {QStringLiteral("IMPOSTO"), imposto},
                 {QStringLiteral("EXERCICIO"), mes}});
            tx.commit();
            if (r.empty()) return Currency();
            return dinheiro(r.front(), QStringLiteral("DC_VAL_CREDITO1")) +
                   dinheiro(r.front(), QStringLiteral("DC_VAL_CREDITO2")) +
                   dinheiro(r.front(), QStringLiteral("DC_VAL_CREDITO3"));
        };
        // The arguments are ID_IMPOSTO values. The sums serve as bases, to which FigurasLucroReal
        // applies the PIS and COFINS rates.
        meses[m].basePis = credito(13);
        meses[m].baseCofins = credito(2);
    }
    return FigurasLucroReal(meses);
}

std::vector<std::pair<QString, QString>> RotulosLucroReal(const ComprasLucroReal& f)
{
    // Each row lists the label numbers of the three months and then of the total. They are not
    // always consecutive: the COFINS on purchases uses 51, 52 and 53 but its total goes to 57, and
    // the two bases alternate. The numbers must agree with the label names in the report template.
    const std::pair<const Currency*, std::array<int, 4>> linhas[] = {
        {f.compras, {45, 46, 47, 48}},       {f.cofinsCompras, {51, 52, 53, 57}}, {f.pisCompras, {54, 55, 56, 58}},
        {f.basePis, {63, 65, 67, 69}},       {f.baseCofins, {64, 66, 68, 70}},    {f.pisCreditos, {75, 76, 77, 78}},
        {f.cofinsCreditos, {71, 72, 73, 74}}};
    std::vector<std::pair<QString, QString>> r;
    for (const auto& [valores, rotulos] : linhas)
        for (int k = 0; k < 4; ++k)
            r.emplace_back(QStringLiteral("ppLabel%1").arg(rotulos[size_t(k)]),
                           core::FormatCurr(QStringLiteral("#,0.00"), valores[k]));
    return r;
}

// ---- The withholding check listings ---------------------------------------

Consulta MontaConsultaRetencao(const FiltroRetencao& f)
{
    Consulta q;
    const QString documentos = f.tomados ? QStringLiteral("LANCAMENTO_SERVICO_ENT") : QStringLiteral("LANCAMENTO_SERVICO");
    const QString itens =
        f.tomados ? QStringLiteral("ITEM_LANCAMENTO_SERVICO_ENT") : QStringLiteral("ITEM_LANCAMENTO_SERVICO");
    // This list is used for both SELECT and GROUP BY, so a column added here is grouped too, as
    // the sums require. The state exists only for services provided, where the municipality is
    // joined.
    QString colunas = QStringLiteral("R.ID_REPRESENTANTE, R.RE_RAZAO_SOCIAL, R.RE_CGC, R.RE_CPF, I.IM_DESCRICAO,"
                                     " I.IM_TIPO, T.IT_ALIQUOTA");
    if (!f.tomados) colunas += QStringLiteral(", M.ID_UF");
    q.sql = QStringLiteral("SELECT %1, SUM(T.IT_VALOR_BASE) AS BASE, SUM(T.IT_VALOR_IMPOSTO) AS VALOR\n"
                           "FROM %2 L\n"
                           "JOIN %3 T ON T.ID_EMPRESA = L.ID_EMPRESA AND T.ID_FILIAL = L.ID_FILIAL"
                           " AND T.ID_LANCAMENTO = L.ID_LANCAMENTO\n"
                           "JOIN IMPOSTO I ON I.ID_IMPOSTO = T.ID_IMPOSTO\n"
                           "JOIN REPRESENTANTE R ON R.ID_EMPRESA = L.ID_EMPRESA"
                           " AND R.ID_REPRESENTANTE = L.ID_REPRESENTANTE\n")
                .arg(colunas, documentos, itens);
    // A left join, so a person without a municipality still appears when no state is chosen.
    if (!f.tomados) q.sql += QStringLiteral("LEFT JOIN MUNICIPIO M ON M.ID_MUNICIPIO = R.ID_MUNICIPIO\n");
    q.sql += QStringLiteral("WHERE L.ID_EMPRESA = :EMPRESA AND L.ID_FILIAL = :FILIAL"
                            " AND L.LA_SAIDA BETWEEN :INICIO AND :FIM");
    // Assigned before the optional filters, which are handed this same list for their own
    // parameters; assigning it after them would discard those.
    q.params = {{QStringLiteral("EMPRESA"), f.empresa},
                {QStringLiteral("FILIAL"), f.filial},
                {QStringLiteral("INICIO"), f.inicio},
                {QStringLiteral("FIM"), f.fim}};
    // An empty selection means no restriction, not an empty listing.
    if (!f.pessoas.isEmpty())
        q.sql += QStringLiteral(" AND ") + conferencia::EmChaves(QStringLiteral("L.ID_REPRESENTANTE"),
                                                                 QStringLiteral("PESSOA"), f.pessoas, true, q.params);
    // The state filter is ignored for services taken, whose query has no M table to test.
    if (!f.tomados && !f.estados.isEmpty())
        q.sql += QStringLiteral(" AND ") +
                 conferencia::EmChaves(QStringLiteral("M.ID_UF"), QStringLiteral("UF"), f.estados, false, q.params);
    // Ordering by name and then by ID keeps the rows of two people with the same name apart, so
    // each person's rows stay together.
    q.sql += QStringLiteral("\nGROUP BY %1\nORDER BY R.RE_RAZAO_SOCIAL, R.ID_REPRESENTANTE, I.IM_DESCRICAO,"
                            " T.IT_ALIQUOTA%2")
                 .arg(colunas, f.tomados ? QString() : QStringLiteral(", M.ID_UF"));
    return q;
}

std::vector<Row> Retencoes(db::Connection& c, const FiltroRetencao& f)
{
    const Consulta q = MontaConsultaRetencao(f);
    db::ScopedTransaction tx(c);
    std::vector<Row> linhas = c.selectAll(q.sql, q.params);
    tx.commit();
    return linhas;
}

// Reading can also clear: asking for a company other than the remembered one forgets the
// selection. After saving for company 1, a read for company 2 returns nothing, and a later read
// for company 1 is empty too.
QStringList SelecaoGuardada::chaves(int empresa)
{
    if (empresa != empresa_) {
        empresa_ = empresa;
        chaves_.clear();
    }
    return chaves_;
}

void SelecaoGuardada::guarda(int empresa, const QStringList& chaves)
{
    empresa_ = empresa;
    chaves_ = chaves;
}

// Provided and taken services remember their people separately. The reference is to the shared
// object, so what one caller saves the next one sees.
SelecaoGuardada& PessoasRetencao(bool tomados)
{
    static SelecaoGuardada prestados, tomadosSelecao;
    return tomados ? tomadosSelecao : prestados;
}

SelecaoGuardada& EstadosRetencao()
{
    static SelecaoGuardada estados;
    return estados;
}

}  // namespace fiscal::books
