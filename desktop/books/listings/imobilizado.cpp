/*
 * Reads fixed-asset credit instalments and turns them into printable lines and month totals. The
 * rows of ParcelasImobilizado and the lines LinhaParcela computes from an entry and a due date
 * meet again in MesesImobilizado, which pairs the two lists by index, so the lines must be kept in
 * the order of the rows. ResumoMesImobilizado bypasses both and lets the database sum a range into
 * a single row. The functions that query open their own transaction and commit it once the rows
 * are in memory.
 */
#include "books/listings/imobilizado.h"

#include "books/rpt_apuracao.h"
#include "utils/sys_format.h"

namespace fiscal::books {

using db::Row;

namespace {

// The statement's month names, as the listing has always printed them.
const char* const kMeses[12] = {"janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};

}  // namespace

std::vector<Row> ParcelasImobilizado(db::Connection& c, int empresa, int filial, const QDate& inicio,
                                     const QDate& fim)
{
    db::ScopedTransaction tx(c);
    // The inner join drops an instalment whose entry is not found, while the left join keeps one
    // whose entry has no matching person, with a null name. Both ends of the date range are
    // included.
    std::vector<Row> linhas = c.selectAll(
        QStringLiteral("select p.*, l.LA_ESPECIE, l.LA_NOTA_FISCAL, l.LA_ENTRADA, r.RE_RAZAO_SOCIAL"
                       " from PARCELA_IMOBILIZADO p"
                       " join LANCAMENTO_ENTRADA l on l.ID_EMPRESA = p.ID_EMPRESA and l.ID_FILIAL = p.ID_FILIAL"
                       " and l.ID_LANCAMENTO = p.ID_LANCAMENTO"
                       " left join REPRESENTANTE r on r.ID_EMPRESA = l.ID_EMPRESA"
                       " and r.ID_REPRESENTANTE = l.ID_REPRESENTANTE"
                       " where p.ID_EMPRESA = :empresa and p.ID_FILIAL = :filial"
                       " and p.PI_VENCIMENTO between :inicio and :fim"
                       " order by p.ID_LANCAMENTO, p.PI_VENCIMENTO, p.ID_PARCELA"),
        {{"empresa", empresa}, {"filial", filial}, {"inicio", inicio}, {"fim", fim}});
    tx.commit();
    return linhas;
}

QString ValorImobilizado(Currency v)
{
    return core::FormatCurr(QStringLiteral("###,###,###,##,0.00"), v);
}

// Works from two queries: the credited instalment of that due date, and the entry's whole list of
// instalments, which gives the count and the total credit.
LinhaImobilizado LinhaParcela(db::Connection& c, int empresa, int filial, int lancamento, const QDate& vencimento)
{
    const db::Params chave{{"empresa", empresa}, {"filial", filial}, {"lancamento", lancamento}};
    db::ScopedTransaction tx(c);
    db::Params credito = chave;
    credito.emplace_back(QStringLiteral("vencimento"), vencimento);
    // Only an instalment with PI_SITUACAO 'S' counts as credited. If several share the due date,
    // the lowest ID_PARCELA is taken.
    const std::vector<Row> creditada = c.selectAll(
        QStringLiteral("select first 1 ID_PARCELA, PI_VALOR from PARCELA_IMOBILIZADO"
                       " where ID_EMPRESA = :empresa and ID_FILIAL = :filial and ID_LANCAMENTO = :lancamento"
                       " and PI_VENCIMENTO = :vencimento and PI_SITUACAO = 'S' order by ID_PARCELA"),
        credito);
    const std::vector<Row> todas = c.selectAll(
        QStringLiteral("select ID_PARCELA, PI_VALOR_TOTAL_PARCELA from PARCELA_IMOBILIZADO"
                       " where ID_EMPRESA = :empresa and ID_FILIAL = :filial and ID_LANCAMENTO = :lancamento"
                       " order by ID_PARCELA"),
        chave);
    tx.commit();

    LinhaImobilizado l;
    Currency creditado;
    if (!creditada.empty()) {
        const int parcela = creditada.front().value(QStringLiteral("ID_PARCELA")).toInt();
        l.estorno = ValorDe(creditada.front(), QStringLiteral("PI_VALOR"));
        l.parcela = QString::number(parcela);
        l.valor = ValorImobilizado(l.estorno);
        // The instalment's number stands for how many have been credited so far, at this one's
        // value: number 3 worth 100.00 gives 300.00, and a total of 4,800.00 leaves a balance of
        // 4,500.00. Without a credited instalment this stays zero and the balance equals the
        // total.
        creditado = l.estorno * parcela;
    } else {
        l.parcela = QStringLiteral("0");
        l.valor = QStringLiteral("0,00");
    }
    l.parcelas = static_cast<int>(todas.size());
    // The total is read from the entry's first row by ID_PARCELA, not summed over the rows.
    l.valorTotal = ValorDe(PrimeiraLinha(todas), QStringLiteral("PI_VALOR_TOTAL_PARCELA"));
    l.total = ValorImobilizado(l.valorTotal);
    l.saldo = ValorImobilizado(l.valorTotal - creditado);
    return l;
}

QString MesImobilizado::saldo() const
{
    return core::FormatCurr(QStringLiteral("###,###,###,##0.00"), valor - estorno);
}

// The result has twelve rows, January first, including months with nothing due, whose sums stay
// zero.
std::vector<MesImobilizado> MesesImobilizado(const std::vector<Row>& parcelas,
                                             const std::vector<LinhaImobilizado>& linhas)
{
    std::vector<MesImobilizado> meses(12);
    for (int i = 0; i < 12; ++i) meses[i].mes = QString::fromUtf8(kMeses[i]);
    for (std::size_t i = 0; i < parcelas.size(); ++i) {
        const QDate v = parcelas[i].value(QStringLiteral("PI_VENCIMENTO")).toDate();
        // A null due date has no month to index by, so the instalment is left out.
        if (!v.isValid()) continue;
        // Only the month number picks the row: a due date in March goes to index 2 whatever its
        // year.
        MesImobilizado& m = meses[v.month() - 1];
        // The row keeps the date of the last instalment in list order, which is by entry first, so
        // it need not be the latest date.
        m.vencimento = v;
        // A list of lines shorter than the instalments is tolerated: the month then gets the due
        // date but no amounts.
        if (i < linhas.size()) {
            m.valor += linhas[i].valorTotal;
            m.estorno += linhas[i].estorno;
        }
    }
    return meses;
}

std::vector<MesImobilizado> ResumoMesImobilizado(db::Connection& c, int empresa, int filial, const QDate& inicio,
                                                 const QDate& fim)
{
    db::ScopedTransaction tx(c);
    // An aggregate without GROUP BY returns one row even when nothing matches, with null sums. The
    // credited sum takes PI_VALOR of 'S' rows only, while VALOR adds the total credit of each
    // instalment's entry row whatever its situation.
    const std::vector<Row> r = c.selectAll(
        QStringLiteral("select sum(PI_VALOR_TOTAL_PARCELA) as VALOR,"
                       " sum(case when PI_SITUACAO = 'S' then PI_VALOR else 0 end) as ESTORNO,"
                       " min(PI_VENCIMENTO) as PI_VENCIMENTO from PARCELA_IMOBILIZADO"
                       " where ID_EMPRESA = :empresa and ID_FILIAL = :filial"
                       " and PI_VENCIMENTO between :inicio and :fim"),
        {{"empresa", empresa}, {"filial", filial}, {"inicio", inicio}, {"fim", fim}});
    tx.commit();
    MesImobilizado m;
    // The name comes from the start date alone, so a longer range would still carry its first
    // month's name.
    m.mes = core::MonthCaptions().value(inicio.month() - 1);
    m.valor = ValorDe(PrimeiraLinha(r), QStringLiteral("VALOR"));
    m.estorno = ValorDe(PrimeiraLinha(r), QStringLiteral("ESTORNO"));
    m.vencimento = PrimeiraLinha(r).value(QStringLiteral("PI_VENCIMENTO")).toDate();
    return {m};
}

}  // namespace fiscal::books
