/*
 * Collects the rows the assessment listings print, by query or stored procedure, each read in a
 * scoped transaction that is committed once the rows are in memory. The two Table functions go
 * further: after the commit they walk a fixed column list and fill each column from the row read,
 * from a fixed text or from figures the fiscal module computes for that month. Names and values
 * are built from the same list, so the order of the columns is decided in one place. The annual
 * readings take 1 December as the date that stands for the year. The month captions and the year
 * list touch no database.
 */
#include "books/listings/apuracao_listagens.h"

#include "books/rpt_registro.h"
#include "fiscal/dm_fiscal.h"
#include "utils/sys_format.h"

#include <algorithm>

namespace fiscal::books {

using db::Row;
using db::Value;

namespace {

// Gives an empty value for a column the result does not have, so each output row still holds a
// value for every name in the column list.
Value campo(const Row& r, const QString& nome)
{
    return r.contains(nome) ? r.value(nome) : Value();
}

// The fiscal classes of the month's purchases: "00" to "05", "07", "08"
// and "10".
const QString kClassesCompra = QStringLiteral("000102030405070810");

}  // namespace

QString MesApuracao(const QDate& exercicio)
{
    return core::FormatDate(QStringLiteral("mmmm"), exercicio) + u'/' + core::FormatDate(QStringLiteral("yyyy"), exercicio);
}

// The captions are counted from 0 and QDate's months from 1: February, month 2, is entry 1.
QString MesOutrasReceitas(const QDate& exercicio)
{
    return core::MonthCaptions().value(exercicio.month() - 1) + u'/' + QString::number(exercicio.year());
}

// Built on the first call and kept for the rest of the run, so the reference stays valid. A name
// added here is taken from the query's row unless TableApuracao has a branch for it.
const QStringList& ColunasApuracao()
{
    static const QStringList colunas{
        QStringLiteral("MES"),           QStringLiteral("IM_DESCRICAO"),      QStringLiteral("AP_EXERCICIO"),
        QStringLiteral("AP_PERIODO"),    QStringLiteral("AP_VALOR"),          QStringLiteral("AP_SALDO"),
        QStringLiteral("AP_DTAPURACAO"), QStringLiteral("REGIME_TRIBUTARIO"), QStringLiteral("PERIODO"),
        QStringLiteral("ACUMULADO_COMPRA"), QStringLiteral("ACUMULADO_VENDA"), QStringLiteral("ACUMULADO_SIMPLES")};
    return colunas;
}

// Both dates are included. A month with several taxes or sub-periods gives several rows, and the
// balances of the month are asked for again for each of them.
std::vector<Row> TableApuracao(core::TsysDataModules_Fiscal& fiscal, int empresa, int filial, const QDate& inicio,
                               const QDate& fim)
{
    db::Connection& c = fiscal.database();
    db::ScopedTransaction tx(c);
    // The join supplies the tax's description and a.* the stored result. The order goes on past
    // the month to description, tax and sub-period, so rows of one month have a fixed sequence.
    const std::vector<Row> resultados = c.selectAll(
        QStringLiteral("select i.IM_DESCRICAO, a.* from APURACAO_IMPOSTO a"
                       " join IMPOSTO i on i.ID_IMPOSTO = a.ID_IMPOSTO"
                       " where a.ID_EMPRESA = :empresa and a.ID_FILIAL = :filial"
                       " and a.AP_EXERCICIO between :inicio and :fim"
                       " order by a.AP_EXERCICIO, i.IM_DESCRICAO, a.ID_IMPOSTO, a.AP_PERIODO"),
        {{"empresa", empresa}, {"filial", filial}, {"inicio", inicio}, {"fim", fim}});
    tx.commit();

    std::vector<Row> linhas;
    linhas.reserve(resultados.size());
    for (const Row& r : resultados) {
        const QDate exercicio = r.value(QStringLiteral("AP_EXERCICIO")).toDate();
        std::vector<Value> v;
        // One value is added per column, in the list's order; each branch must add exactly one, or
        // the later values would shift under the wrong names.
        for (const QString& coluna : ColunasApuracao()) {
            if (coluna == QLatin1String("MES")) v.emplace_back(MesApuracao(exercicio));
            else if (coluna == QLatin1String("PERIODO")) v.emplace_back(QStringLiteral("Mensal"));
            else if (coluna == QLatin1String("ACUMULADO_COMPRA"))
                v.emplace_back(fiscal.Get_SaldoFilial(empresa, filial, exercicio, QStringLiteral("01")).valor);
            else if (coluna == QLatin1String("ACUMULADO_VENDA"))
                v.emplace_back(fiscal.Get_SaldoFilial(empresa, filial, exercicio, QStringLiteral("02")).valor);
            else if (coluna == QLatin1String("ACUMULADO_SIMPLES"))
                v.emplace_back(fiscal.Get_SaldoFilial(empresa, filial, exercicio, QStringLiteral("05")).valor);
            else v.push_back(campo(r, coluna));
        }
        linhas.emplace_back(ColunasApuracao(), std::move(v));
    }
    return linhas;
}

const QStringList& ColunasOutrasReceitas()
{
    static const QStringList colunas{QStringLiteral("RID_EMPRESA"),
                                     QStringLiteral("RID_FILIAL"),
                                     QStringLiteral("ROR_EXERCICIO"),
                                     QStringLiteral("ROR_PER_MERCADORIA"),
                                     QStringLiteral("ROR_PER_COMBUSTIVEL"),
                                     QStringLiteral("ROR_PER_SERVICO1"),
                                     QStringLiteral("ROR_PER_SERVICO2"),
                                     QStringLiteral("ROR_VAL_MERCADORIA"),
                                     QStringLiteral("ROR_VAL_COMBUSTIVEL"),
                                     QStringLiteral("ROR_VAL_SERVICO1"),
                                     QStringLiteral("ROR_VAL_SERVICO2"),
                                     QStringLiteral("ROR_PER_OUTRAS_RECEITAS"),
                                     QStringLiteral("ROR_VAL_OUTRAS_RECEITAS"),
                                     QStringLiteral("ROR_VAL_RECEITA_FINANCEIRA"),
                                     QStringLiteral("ROR_VAL_DEVOLUCAO_VENDA"),
                                     QStringLiteral("ROR_VAL_DEVOLUCAO_COMPRA"),
                                     QStringLiteral("ROR_RECEITA"),
                                     QStringLiteral("ROR_LUCRO"),
                                     QStringLiteral("ROR_ACUMULADO"),
                                     QStringLiteral("ROR_VAL_IRRF"),
                                     QStringLiteral("Mes"),
                                     QStringLiteral("VALOR_COMPRA")};
    return colunas;
}

// Starts from the months the procedure returns and adds to each the profit figures and the
// purchases computed by the fiscal module.
std::vector<Row> TableOutrasReceitas(core::TsysDataModules_Fiscal& fiscal, int empresa, int filial,
                                     const QDate& inicio, const QDate& fim)
{
    db::Connection& c = fiscal.database();
    db::ScopedTransaction tx(c);
    const std::vector<Row> receitas = c.selectProcedure(
        QStringLiteral("SP_LIST_OUTRAS_RECEITAS"),
        {{"PID_EMPRESA", empresa}, {"PID_FILIAL", filial}, {"PINICIO", inicio}, {"PFIM", fim}});
    tx.commit();

    std::vector<Row> linhas;
    for (const Row& r : receitas) {
        const QDate exercicio = r.value(QStringLiteral("ROR_EXERCICIO")).toDate();
        const core::LucroAcumuladoResult lucro = fiscal.LucroAcumulado(empresa, filial, exercicio);
        const int icms = fiscal.GetIdImpostoPorTipo(QStringLiteral("02"));
        // The check sits inside the loop, so a range without other revenues returns an empty list
        // and does not need the tax at all.
        if (icms <= 0) throw RegistroError(QStringLiteral("ICMS NORMAL não encontrado !"));
        // Only the month's own entries: sub-period "1", not accumulated.
        const core::MovementTotals compras = fiscal.Total_Acf(
            empresa, filial, QStringLiteral("1"), false,
            core::RegionEstado | core::RegionForaEstado | core::RegionExterior, exercicio, kClassesCompra,
            core::TsysDataModules_Fiscal::Entradas, icms);
        std::vector<Value> v;
        for (const QString& coluna : ColunasOutrasReceitas()) {
            // These six columns come from the computed figures whatever the procedure returned
            // under the same names; the others are copied. The comparison is case-sensitive, so
            // "Mes" must be spelled as in the column list.
            if (coluna == QLatin1String("ROR_RECEITA")) v.emplace_back(lucro.receita);
            else if (coluna == QLatin1String("ROR_LUCRO")) v.emplace_back(lucro.lucro);
            else if (coluna == QLatin1String("ROR_ACUMULADO")) v.emplace_back(lucro.acumulado);
            else if (coluna == QLatin1String("ROR_VAL_IRRF")) v.emplace_back(lucro.irrf);
            else if (coluna == QLatin1String("Mes")) v.emplace_back(MesOutrasReceitas(exercicio));
            else if (coluna == QLatin1String("VALOR_COMPRA")) v.emplace_back(compras.contabil);
            else v.push_back(campo(r, coluna));
        }
        linhas.emplace_back(ColunasOutrasReceitas(), std::move(v));
    }
    return linhas;
}

std::vector<Row> ParametrosGerais(db::Connection& c)
{
    db::ScopedTransaction tx(c);
    std::vector<Row> linhas = c.selectAll(QStringLiteral("select * from PARAMETRO_GERAL"), {});
    tx.commit();
    return linhas;
}

// For 2024 the regime is the one at 2024-12-01, even if another applied earlier in the year. toInt
// also turns an empty value into 0.
int RegimeDezembro(core::TsysDataModules_Fiscal& fiscal, int empresa, int filial, int ano)
{
    return fiscal.GetValueFilial(empresa, filial, true, Value(0), QStringLiteral("ID_REGIME"), QDate(ano, 12, 1))
        .toInt();
}

// The regime is the caller's to supply; it is not looked up here. RegimeDezembro gives the one of
// the year's last month.
std::vector<Row> ApuracaoAnual(db::Connection& c, int empresa, int filial, int regime, int ano)
{
    db::ScopedTransaction tx(c);
    std::vector<Row> linhas =
        c.selectProcedure(QStringLiteral("SP_LIST_APURACAO_IMPOSTO_MES"),
                          {{"PID_EMPRESA", empresa}, {"PID_FILIAL", filial}, {"PID_REGIME", regime}, {"PANO", ano}});
    tx.commit();
    return linhas;
}

// The procedure receives the year twice, as a number and as the date of 1 December, both derived
// from ano so that they cannot disagree.
std::vector<Row> MensalApuracaoICMS(db::Connection& c, int empresa, int filial, int ano)
{
    db::ScopedTransaction tx(c);
    std::vector<Row> linhas = c.selectProcedure(
        QStringLiteral("SP_LIST_MENSAL_APURACAO_ICMS"),
        {{"PID_EMPRESA", empresa}, {"PID_FILIAL", filial}, {"PANO", ano}, {"PEXERCICIO", QDate(ano, 12, 1)}});
    tx.commit();
    return linhas;
}

// Reads the procedure through a select and keeps the first row only. When nothing is found the
// result is an empty Row, which the caller has to expect.
Row FilialDezembro(db::Connection& c, int empresa, int filial, int ano)
{
    db::ScopedTransaction tx(c);
    const std::vector<Row> linhas = c.selectAll(
        QStringLiteral("select * from sp_locate_filial( :id_empresa, :id_filial, :exercicio, :matriz )"),
        {{"id_empresa", empresa}, {"id_filial", filial}, {"exercicio", QDate(ano, 12, 1)},
         {"matriz", QStringLiteral("N")}});
    tx.commit();
    return linhas.empty() ? Row{} : linhas.front();
}

// The query compares the month by equality, so any day is first brought to the first of its month:
// 2024-02-17 looks for 2024-02-01. The inner join leaves out entries whose tax is not in IMPOSTO.
std::vector<Row> Estornos(db::Connection& c, int empresa, int filial, int imposto, const QDate& mes)
{
    db::ScopedTransaction tx(c);
    std::vector<Row> linhas = c.selectAll(
        QStringLiteral("select i.IM_DESCRICAO, i.IM_TITULO, i.IM_TIPO, o.* from OUTRO_DEB_CRE o"
                       " join IMPOSTO i on i.ID_IMPOSTO = o.ID_IMPOSTO"
                       " where o.ID_EMPRESA = :empresa and o.ID_FILIAL = :filial and o.ID_IMPOSTO = :imposto"
                       " and o.DC_EXERCICIO = :exercicio"
                       " order by o.DC_PERIODO"),
        {{"empresa", empresa}, {"filial", filial}, {"imposto", imposto},
         {"exercicio", QDate(mes.year(), mes.month(), 1)}});
    tx.commit();
    return linhas;
}

// The ID breaks ties, so taxes with the same description keep a fixed order in the lookup.
std::vector<Row> ImpostosEstorno(db::Connection& c)
{
    db::ScopedTransaction tx(c);
    std::vector<Row> linhas =
        c.selectAll(QStringLiteral("select ID_IMPOSTO, IM_DESCRICAO from IMPOSTO order by IM_DESCRICAO, ID_IMPOSTO"), {});
    tx.commit();
    return linhas;
}

// With a first year of 2020 and a current year of 2024 the list ends at 2030, 11 entries; from
// 2030 on it grows, ending at 2031 in that year. A first year beyond the end gives an empty list.
QStringList AnosListagem(int primeiro, int anoAtual)
{
    QStringList anos;
    for (int a = primeiro; a <= std::max(2030, anoAtual + 1); ++a) anos << QString::number(a);
    return anos;
}

}  // namespace fiscal::books
