#include "services/pis_cofins_recalculation.h"

#include <QStringList>

#include <utility>

namespace fiscal::movements {

namespace {

// The seeded ISS (tax 12): the detail rows are rebuilt from its lines' bases.
constexpr int kImpostoIss = 12;

}  // namespace

void TsysRecalcularPisCofinsClass::exec(db::Connection& c, const QString& sql, const db::Params& params)
{
    c.execute(sql, params);
    if (afterStatement) afterStatement();
}

void TsysRecalcularPisCofinsClass::Execute(db::Connection& connection)
{
    db::ScopedTransaction tx(connection);
    if (entrada)
        run(connection, {QStringLiteral("LANCAMENTO_SERVICO_ENT"), QStringLiteral("ITEM_LANCAMENTO_SERVICO_ENT"),
                         QStringLiteral("ITEM_SERVICO_ENT"), pisEntrada, cofinsEntrada, cstPisEntrada, cstCofinsEntrada});
    if (saida)
        run(connection, {QStringLiteral("LANCAMENTO_SERVICO"), QStringLiteral("ITEM_LANCAMENTO_SERVICO"),
                         QStringLiteral("ITEM_SERVICO"), pisSaida, cofinsSaida, cstPisSaida, cstCofinsSaida});
    tx.commit();
}

void TsysRecalcularPisCofinsClass::run(db::Connection& c, const Side& side)
{
    const QString& H = side.header;
    const QString& T = side.taxLines;
    const QString& D = side.detail;
    const auto text = [](const QString& s) { return s.trimmed().isEmpty() ? db::Value() : db::Value(s.trimmed()); };
    const db::Params params = {{QStringLiteral("E"), empresa},
                               {QStringLiteral("F"), filial},
                               {QStringLiteral("P"), produto},
                               {QStringLiteral("D1"), dataInicial},
                               {QStringLiteral("D2"), dataFinal},
                               {QStringLiteral("RP"), side.pisRate},
                               {QStringLiteral("RC"), side.cofinsRate},
                               {QStringLiteral("CP"), text(side.pisCode)},
                               {QStringLiteral("CC"), text(side.cofinsCode)}};
    const QString rp = QStringLiteral("cast(:RP as numeric(9,3))"), rc = QStringLiteral("cast(:RC as numeric(9,3))");
    // The PIS/COFINS totals of the invoices of the period that have rows of
    // the product, over all their rows (the other products' included). The
    // rows are summed per invoice straight from the detail table, read in
    // its key's order, and only the invoices of the period are written: the
    // branch's invoices have no index by date, so going through the headers
    // first would read them all the same and cost a lookup per detail row.
    const QString totals =
        QStringLiteral(
            "merge into %1 L using (select D.ID_LANCAMENTO, coalesce(sum(D.IT_BASE_PIS), 0) as BP, "
            "coalesce(sum(D.IT_VALOR_PIS), 0) as VP, coalesce(sum(D.IT_BASE_COFINS), 0) as BC, "
            "coalesce(sum(D.IT_VALOR_COFINS), 0) as VC from %2 D where D.ID_EMPRESA = :E and D.ID_FILIAL = :F "
            "group by D.ID_LANCAMENTO having max(case when D.ID_PRODUTO = :P then 1 else 0 end) = 1) S "
            "on L.ID_EMPRESA = :E and L.ID_FILIAL = :F and L.ID_LANCAMENTO = S.ID_LANCAMENTO "
            // An invoice whose totals are already its rows' is not written again.
            "when matched and L.LA_SAIDA between :D1 and :D2 and (L.LA_BASE_PIS is distinct from S.BP or "
            "L.LA_VALOR_PIS is distinct from S.VP or L.LA_BASE_COFINS is distinct from S.BC or "
            "L.LA_VALOR_COFINS is distinct from S.VC) then update set "
            "LA_BASE_PIS = S.BP, LA_VALOR_PIS = S.VP, LA_BASE_COFINS = S.BC, LA_VALOR_COFINS = S.VC")
            .arg(H, D);
    // The invoices of the period, read in their table's order: every row of
    // another table is then found by its key.
    const QString periodInvoices =
        QStringLiteral("select X.ID_LANCAMENTO from %1 X where X.ID_EMPRESA = :E and X.ID_FILIAL = :F and "
                       "X.LA_SAIDA between :D1 and :D2")
            .arg(H);

    if (excluirAntes) {
        // The invoices whose rows of the product go and come not back (they
        // keep rows of other products, or have no PIS line) lose the
        // product's share of their totals now; the others are summed below.
        QStringList sets;
        for (const char* column : {"PIS", "COFINS"})
            for (const char* part : {"BASE", "VALOR"})
                sets << QStringLiteral("LA_%1_%2 = (select coalesce(sum(O.IT_%1_%2), 0) from %3 O where O.ID_EMPRESA = "
                                       "L.ID_EMPRESA and O.ID_FILIAL = L.ID_FILIAL and O.ID_LANCAMENTO = "
                                       "L.ID_LANCAMENTO and O.ID_PRODUTO <> :P)")
                            .arg(QLatin1String(part), QLatin1String(column), D);
        exec(c,
             QStringLiteral(
                 "update %1 L set %2 where L.ID_EMPRESA = :E and L.ID_FILIAL = :F and L.LA_SAIDA between :D1 and :D2 "
                 "and exists (select 1 from %3 D where D.ID_EMPRESA = L.ID_EMPRESA and D.ID_FILIAL = L.ID_FILIAL and "
                 "D.ID_LANCAMENTO = L.ID_LANCAMENTO and D.ID_PRODUTO = :P) "
                 "and (exists (select 1 from %3 O where O.ID_EMPRESA = L.ID_EMPRESA and O.ID_FILIAL = L.ID_FILIAL and "
                 "O.ID_LANCAMENTO = L.ID_LANCAMENTO and O.ID_PRODUTO <> :P) "
                 "or not exists (select 1 from %4 T where T.ID_EMPRESA = L.ID_EMPRESA and T.ID_FILIAL = L.ID_FILIAL "
                 "and T.ID_LANCAMENTO = L.ID_LANCAMENTO and T.ID_IMPOSTO = %5))")
                 .arg(H, sets.join(QStringLiteral(", ")), D, T)
                 .arg(kImpostoIss),
             params);
        exec(c,
             QStringLiteral("merge into %1 D using (%2) S on D.ID_EMPRESA = :E and D.ID_FILIAL = :F and "
                            "D.ID_LANCAMENTO = S.ID_LANCAMENTO and D.ID_PRODUTO = :P when matched then delete")
                 .arg(D, periodInvoices),
             params);
    }

    // A row of the product for each invoice of the period with a PIS line
    // and no detail row, its bases the lines' base, with the rates and values
    // the update would give it (0 for a tax not chosen). Two PIS lines of one
    // invoice (two rates) make one row over both bases: the product has one
    // row per invoice. The columns and values of such a row, for the invoice
    // `invoice` and the lines' base `base`.
    const auto newRow = [&](const QString& invoice, const QString& base) {
        QStringList columns = {QStringLiteral("ID_EMPRESA"),     QStringLiteral("ID_FILIAL"),
                               QStringLiteral("ID_LANCAMENTO"),  QStringLiteral("ID_PRODUTO"),
                               QStringLiteral("IT_VALOR"),       QStringLiteral("IT_BASE_PIS"),
                               QStringLiteral("IT_BASE_COFINS"), QStringLiteral("IT_ALIQ_PIS"),
                               QStringLiteral("IT_VALOR_PIS"),   QStringLiteral("IT_ALIQ_COFINS"),
                               QStringLiteral("IT_VALOR_COFINS")};
        QStringList values = {QStringLiteral("cast(:E as integer)"), QStringLiteral("cast(:F as integer)"), invoice,
                              QStringLiteral("cast(:P as integer)"), base, base, base,
                              pis ? rp : QStringLiteral("0"),
                              pis ? QStringLiteral("round(%1 * %2 / 100, 4)").arg(base, rp) : QStringLiteral("0"),
                              cofins ? rc : QStringLiteral("0"),
                              cofins ? QStringLiteral("round(%1 * %2 / 100, 4)").arg(base, rc) : QStringLiteral("0")};
        if (pis) {
            columns << QStringLiteral("IT_SITUACAO_TRIB_PIS");
            values << QStringLiteral("cast(:CP as varchar(2))");
        }
        if (cofins) {
            columns << QStringLiteral("IT_SITUACAO_TRIB_COFINS");
            values << QStringLiteral("cast(:CC as varchar(2))");
        }
        return std::pair{columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))};
    };

    if (excluirAntes) {
        // Every row of the product is gone: each comes from the PIS lines, all
        // in one insert.
        const auto [columns, values] = newRow(QStringLiteral("X.ID_LANCAMENTO"), QStringLiteral("sum(T.IT_VALOR_BASE)"));
        exec(c,
             QStringLiteral("insert into %1 (%2) select %3 from %4 X join %5 T on T.ID_EMPRESA = X.ID_EMPRESA and "
                            "T.ID_FILIAL = X.ID_FILIAL and T.ID_LANCAMENTO = X.ID_LANCAMENTO and T.ID_IMPOSTO = %6 "
                            "where X.ID_EMPRESA = :E and X.ID_FILIAL = :F and X.LA_SAIDA between :D1 and :D2 and "
                            "not exists (select 1 from %1 O where O.ID_EMPRESA = X.ID_EMPRESA and O.ID_FILIAL = "
                            "X.ID_FILIAL and O.ID_LANCAMENTO = X.ID_LANCAMENTO) "
                            "group by X.ID_EMPRESA, X.ID_FILIAL, X.ID_LANCAMENTO")
                 .arg(D, columns, values, H, T)
                 .arg(kImpostoIss),
             params);
    } else {
        // One pass over the invoices of the period: a row kept takes the
        // product's rates and codes over its bases (only the taxes chosen);
        // the few invoices without any row get theirs, their PIS lines read
        // only for them.
        QStringList sets;
        if (pis)
            sets << QStringLiteral("IT_ALIQ_PIS = %1, IT_VALOR_PIS = round(D.IT_BASE_PIS * %1 / 100, 4), "
                                   "IT_SITUACAO_TRIB_PIS = :CP")
                        .arg(rp);
        if (cofins)
            sets << QStringLiteral("IT_ALIQ_COFINS = %1, IT_VALOR_COFINS = round(D.IT_BASE_COFINS * %1 / 100, 4), "
                                   "IT_SITUACAO_TRIB_COFINS = :CC")
                        .arg(rc);
        const QString kept =
            sets.isEmpty() ? QString()
                           : QStringLiteral("when matched then update set %1 ").arg(sets.join(QStringLiteral(", ")));
        const auto [columns, values] =
            newRow(QStringLiteral("S.ID_LANCAMENTO"),
                   QStringLiteral("(select sum(T.IT_VALOR_BASE) from %1 T where T.ID_EMPRESA = :E and T.ID_FILIAL = "
                                  ":F and T.ID_LANCAMENTO = S.ID_LANCAMENTO and T.ID_IMPOSTO = %2)")
                       .arg(T)
                       .arg(kImpostoIss));
        exec(c,
             QStringLiteral("merge into %1 D using (%2) S on D.ID_EMPRESA = :E and D.ID_FILIAL = :F and "
                            "D.ID_LANCAMENTO = S.ID_LANCAMENTO and D.ID_PRODUTO = :P %3"
                            "when not matched and not exists (select 1 from %1 O where O.ID_EMPRESA = :E and "
                            "O.ID_FILIAL = :F and O.ID_LANCAMENTO = S.ID_LANCAMENTO) and exists (select 1 from %4 T "
                            "where T.ID_EMPRESA = :E and T.ID_FILIAL = :F and T.ID_LANCAMENTO = S.ID_LANCAMENTO and "
                            "T.ID_IMPOSTO = %5) then insert (%6) values (%7)")
                 .arg(D, periodInvoices, kept, T)
                 .arg(kImpostoIss)
                 .arg(columns, values),
             params);
    }

    // Every invoice with rows of the product: its totals over all its rows,
    // the other products' included.
    exec(c, totals, params);
}

}  // namespace fiscal::movements
