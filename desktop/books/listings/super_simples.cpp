/*
 * Builds the single row of a month's figures for the Super Simples listing. TableSuperSimples
 * reads the month's sales, services and assessed tax in one transaction, splits them in memory,
 * and passes a function giving any month's revenue to ReceitaUltimos12Meses, which decides from
 * the opening date which months to ask for. The results are then laid out in the order of
 * ColunasSuperSimples. Monthly other revenues go through the fiscal data module, which holds the
 * outputs of its last lookup, so each lookup is read before the next.
 */
#include "books/listings/super_simples.h"

#include "books/rpt_apuracao.h"
#include "fiscal/dm_fiscal.h"

#include <algorithm>

namespace fiscal::books {

using db::Row;
using db::Value;

namespace {

// Dates are reduced to the first of the month so that they compare month by month.
QDate primeiroDia(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

// Days are ignored: from November 2023 to February 2024 is 12 + (2 - 11) = 3.
int mesesEntre(const QDate& de, const QDate& ate)
{
    return (ate.year() - de.year()) * 12 + (ate.month() - de.month());
}

// Spaces around the flag do not matter; text other than a capital S counts as no.
bool sim(const Row& r, const QString& campo)
{
    return TextoDe(r, campo).trimmed() == QLatin1String("S");
}

// The exit classes of the gross revenue: "00", "03" and "07".
const QString kClassesReceita = QStringLiteral("000307");

// The other revenues of a month summed over the company's branches.
struct OutrasReceitasMes {
    Currency servicos;
    Currency financeira;
    Currency devolucao;
    // Moves between the two ICMS columns in TableSuperSimples: it comes off the SUB_ICMS side and
    // is added back on the other.
    Currency devolucaoNaoTributada;
    Currency imobilizado;
};

OutrasReceitasMes outrasReceitas(core::TsysDataModules_Fiscal& fiscal, int empresa, const std::vector<int>& filiais,
                                 const QDate& mes)
{
    OutrasReceitasMes o;
    for (int f : filiais) {
        // The lookup must come first, as it fills the outputs read below. A branch without a
        // record for the month adds nothing.
        if (!fiscal.ExisteOutraReceita(empresa, f, false, mes)) continue;
        const Row& r = fiscal.outraReceitaOutputs();
        o.servicos += ValorDe(r, QStringLiteral("ROR_VAL_SERVICO1")) + ValorDe(r, QStringLiteral("ROR_VAL_SERVICO2"));
        o.financeira += ValorDe(r, QStringLiteral("ROR_VAL_RECEITA_FINANCEIRA"));
        o.devolucao += ValorDe(r, QStringLiteral("ROR_VAL_DEVOLUCAO_VENDA"));
        o.devolucaoNaoTributada += ValorDe(r, QStringLiteral("ROR_VAL_DEVOLUCAO_VENDA_N_TRIB"));
        o.imobilizado += ValorDe(r, QStringLiteral("ROR_VALOR_IMOBILIZADO"));
    }
    return o;
}

}  // namespace

// Returns the twelve-month revenue and the last month it refers to. A company opened within the
// last year has its revenue scaled to twelve months; an older one, or one with no valid opening
// date, gets the plain sum.
ReceitaDozeMeses ReceitaUltimos12Meses(const QDate& mes, const QDate& abertura,
                                       const std::function<Currency(const QDate&)>& receita)
{
    const QDate m = primeiroDia(mes);
    const QDate o = abertura.isValid() ? primeiroDia(abertura) : QDate();
    if (o.isValid() && o == m) return {receita(m) * 12, m};
    // An opening exactly twelve months back is not part of this case: for June 2024, an opening in
    // June 2023 already has twelve full months to sum.
    if (o.isValid() && o > m.addMonths(-12)) {
        const int n = mesesEntre(o, m);
        if (n <= 0) return {receita(o), m};
        if (n == 1) {
            const Currency r = receita(o);
            // With one earlier month and no revenue in it, the current month is used: 0 in the
            // opening month and 500 now give 6000.
            return {(r == Currency() ? receita(m) : r) * 12, m};
        }
        Currency soma;
        for (QDate d = o; d < m; d = d.addMonths(1)) soma += receita(d);
        // Opened in March, for June: March to May with 300, 400 and 500 sum to 1200, an average of
        // 400, so 4800.
        return {(soma / n) * 12, m};
    }
    Currency soma;
    // The month itself is left out: for June 2024 the sum runs from June 2023 to May 2024, and May
    // is returned as the last month.
    for (QDate d = m.addMonths(-12); d < m; d = d.addMonths(1)) soma += receita(d);
    return {soma, m.addMonths(-1)};
}

// Only the first character is used; an empty text leaves the word alone.
QString AnexoSimples(const QString& anexo)
{
    return QStringLiteral("Anexo ") + anexo.left(1);
}

// The order is tied to the values at the end of TableSuperSimples: both lists have 21 entries
// matched by position, so a column must be added to both at the same place.
const QStringList& ColunasSuperSimples()
{
    static const QStringList colunas{
        QStringLiteral("TOTAL_VENDAS"),        QStringLiteral("SUB_ICMS"),
        QStringLiteral("SUB_PIS"),             QStringLiteral("SUB_COFINS"),
        QStringLiteral("SUB_IPI"),             QStringLiteral("TOTAL_ICMS"),
        QStringLiteral("TOTAL_PIS"),           QStringLiteral("TOTAL_COFINS"),
        QStringLiteral("TOTAL_IPI"),           QStringLiteral("TOTAL_ISENTAS_ICMS"),
        QStringLiteral("TOTAL_ISENTAS_ISS"),   QStringLiteral("SERVICO_RETIDO"),
        QStringLiteral("SERVICO_PROPRIO"),     QStringLiteral("TOTAL_SERVICO"),
        QStringLiteral("RECEITA_BRUTA_MES"),   QStringLiteral("RECEITA_BRUTA_ULT_12MESES"),
        QStringLiteral("ACUMULADO_FOLHA"),     QStringLiteral("VALOR_SUPER_SIMPLES"),
        QStringLiteral("ANEXO"),               QStringLiteral("VALOR_RECEITA_FINANCEIRA"),
        QStringLiteral("VALOR_IMOBILIZADO")};
    return colunas;
}

// Sales and services cover the whole company, while the registration data and the assessed tax
// belong to the given branch alone.
Row TableSuperSimples(core::TsysDataModules_Fiscal& fiscal, int empresa, int filial, const QDate& mes)
{
    db::Connection& c = fiscal.database();
    const QDate m = primeiroDia(mes);
    // The last day of the month, whatever its length: February 2024 goes to March 1st and back to
    // the 29th.
    const QDate fim = m.addMonths(1).addDays(-1);

    db::ScopedTransaction tx(c);
    const std::vector<Row> filialDados = c.selectAll(
        QStringLiteral("select * from sp_locate_filial( :id_empresa, :id_filial, :exercicio, :matriz )"),
        {{"id_empresa", empresa}, {"id_filial", filial}, {"exercicio", m}, {"matriz", QStringLiteral("N")}});
    std::vector<int> filiais;
    for (const Row& r : c.selectProcedure(QStringLiteral("SP_LOCATE_FILIAL_DADOS"),
                                          {{"PID_EMPRESA", empresa}, {"PEXERCICIO", m}})) {
        const int f = r.value(QStringLiteral("RID_FILIAL")).toInt();
        // Each branch is kept once; a repeated one would have its other revenues added twice.
        if (f > 0 && std::find(filiais.begin(), filiais.end(), f) == filiais.end()) filiais.push_back(f);
    }
    const db::Params periodo{{"empresa", empresa}, {"inicio", m}, {"fim", fim}};
    const std::vector<Row> vendas = c.selectAll(
        QStringLiteral("select * from APURACAO_IMPOSTO_MES where ID_EMPRESA = :empresa"
                       " and AP_EXERCICIO between :inicio and :fim"),
        periodo);
    const std::vector<Row> isentasIss = c.selectAll(
        QStringLiteral("select AP_ISENTAS from APURACAO_SERVICO where ID_EMPRESA = :empresa"
                       " and AP_EXERCICIO between :inicio and :fim"),
        periodo);
    const std::vector<Row> servicos = c.selectAll(
        QStringLiteral("select AP_VALOR, AP_RETENCAO_ISS from APURACAO_SERVICO_RETENCAO where ID_EMPRESA = :empresa"
                       " and AP_EXERCICIO between :inicio and :fim"),
        periodo);
    const int simples = fiscal.GetIdImpostoPorTipo(QStringLiteral("17"));
    // A sum without grouping yields one row even when nothing matches, with a null value.
    const std::vector<Row> apurado = c.selectAll(
        QStringLiteral("select sum(AP_VALOR) as AP_VALOR from APURACAO_IMPOSTO where ID_EMPRESA = :empresa"
                       " and ID_FILIAL = :filial and ID_IMPOSTO = :imposto and AP_EXERCICIO = :exercicio"),
        {{"empresa", empresa}, {"filial", filial}, {"imposto", simples}, {"exercicio", m}});
    tx.commit();
    const Row& dados = PrimeiraLinha(filialDados);

    Currency totalVendas, isentasIcms, isentasServico, retido, proprio;
    Currency sub[4], normal[4];
    // The position links each flag to its place in sub and normal: ICMS, PIS, COFINS, IPI.
    const QString flags[4] = {QStringLiteral("AP_SUB_ICMS"), QStringLiteral("AP_SUB_PIS"),
                              QStringLiteral("AP_SUB_COFINS"), QStringLiteral("AP_SUB_IPI")};
    for (const Row& r : vendas) {
        const Currency valor = ValorDe(r, QStringLiteral("AP_VALOR"));
        totalVendas += valor;
        // Each sale goes in full to one side for each tax, so sub[i] + normal[i] equals
        // totalVendas for every i. A sale of 100 flagged only for ICMS adds 100 to sub[0] and to
        // normal[1], normal[2] and normal[3].
        for (int i = 0; i < 4; ++i) (sim(r, flags[i]) ? sub[i] : normal[i]) += valor;
        isentasIcms += ValorDe(r, QStringLiteral("AP_ISENTAS"));
    }
    for (const Row& r : isentasIss) isentasServico += ValorDe(r, QStringLiteral("AP_ISENTAS"));
    for (const Row& r : servicos)
        (sim(r, QStringLiteral("AP_RETENCAO_ISS")) ? retido : proprio) += ValorDe(r, QStringLiteral("AP_VALOR"));
    const Currency totalServico = retido + proprio;

    const int icms = fiscal.GetIdImpostoPorTipo(QStringLiteral("02"));
    auto receita = [&](const QDate& d) {
        const OutrasReceitasMes o = outrasReceitas(fiscal, empresa, filiais, d);
        const core::MovementTotals saidas = fiscal.Total_Acf(
            empresa, 0, QStringLiteral("1"), false, core::RegionEstado | core::RegionForaEstado | core::RegionExterior,
            d, kClassesReceita, core::TsysDataModules_Fiscal::Saidas, icms);
        const Currency servicosMes = o.servicos == Currency() ? totalServico : o.servicos;
        // Exits count whether taxed, exempt or other, and returns come off: services 300, base
        // 800, exempt 100, other 50, financial 20 and returns 70 give 1200. Fixed-asset revenue is
        // not part of it.
        return servicosMes + saidas.base + saidas.isentas + saidas.outras + o.financeira - o.devolucao;
    };
    // A null opening date becomes an invalid QDate, which leads to the plain twelve-month sum.
    const ReceitaDozeMeses doze =
        ReceitaUltimos12Meses(m, dados.value(QStringLiteral("RFL_EXERCICIO_ABERTURA")).toDate(), receita);
    const OutrasReceitasMes doMes = outrasReceitas(fiscal, empresa, filiais, m);
    // Financial and fixed-asset revenue follow the last month of the twelve-month figure: the
    // previous month for an established company, the month itself for a newly opened one.
    const OutrasReceitasMes ultimo =
        doze.ultimoMes == m ? doMes : outrasReceitas(fiscal, empresa, filiais, doze.ultimoMes);

    // Returns are split between the ICMS sides: of 100 returned with 30 untaxed, SUB_ICMS loses 30
    // and TOTAL_ICMS 70. The other taxes and TOTAL_VENDAS stay as summed.
    std::vector<Value> v{
        Value(totalVendas),
        Value(sub[0] - doMes.devolucaoNaoTributada),
        Value(sub[1]),
        Value(sub[2]),
        Value(sub[3]),
        Value(normal[0] - doMes.devolucao + doMes.devolucaoNaoTributada),
        Value(normal[1]),
        Value(normal[2]),
        Value(normal[3]),
        Value(isentasIcms),
        Value(isentasServico),
        Value(retido),
        Value(proprio),
        Value(totalServico),
        Value(totalServico + totalVendas),
        Value(doze.total),
        Value(ValorDe(dados, QStringLiteral("RFL_ACUMULADO_FOLHA"))),
        Value(ValorDe(PrimeiraLinha(apurado), QStringLiteral("AP_VALOR"))),
        Value(AnexoSimples(TextoDe(dados, QStringLiteral("RFL_ANEXO_SIMPLES")))),
        Value(ultimo.financeira),
        Value(ultimo.imobilizado)};
    return Row(ColunasSuperSimples(), std::move(v));
}

}  // namespace fiscal::books
