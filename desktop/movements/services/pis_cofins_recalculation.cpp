#include "services/pis_cofins_recalculation.h"

#include <QStringList>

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
    // The invoice of a row aliased A lies in the period.
    auto inPeriod = [&](const char* alias) {
        return QStringLiteral("exists (select 1 from %1 H where H.ID_EMPRESA = %2.ID_EMPRESA and H.ID_FILIAL = "
                              "%2.ID_FILIAL and H.ID_LANCAMENTO = %2.ID_LANCAMENTO and H.LA_SAIDA between :D1 and :D2)")
            .arg(H, QLatin1String(alias));
    };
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
    // the product, over all their rows (optionally leaving the product's out).
    auto totals = [&](bool withoutProduct, const QString& extraHaving) {
        const QString of = withoutProduct ? QStringLiteral("case when D.ID_PRODUTO <> :P then D.%1 else 0 end")
                                          : QStringLiteral("D.%1");
        return QStringLiteral(
                   "merge into %1 L using (select D.ID_LANCAMENTO, coalesce(sum(%4), 0) as BP, "
                   "coalesce(sum(%5), 0) as VP, coalesce(sum(%6), 0) as BC, coalesce(sum(%7), 0) as VC "
                   "from %2 D join %1 X on X.ID_EMPRESA = D.ID_EMPRESA and X.ID_FILIAL = D.ID_FILIAL and "
                   "X.ID_LANCAMENTO = D.ID_LANCAMENTO "
                   "where D.ID_EMPRESA = :E and D.ID_FILIAL = :F and X.LA_SAIDA between :D1 and :D2 "
                   "group by D.ID_LANCAMENTO having max(case when D.ID_PRODUTO = :P then 1 else 0 end) = 1%3) S "
                   "on L.ID_EMPRESA = :E and L.ID_FILIAL = :F and L.ID_LANCAMENTO = S.ID_LANCAMENTO "
                   "when matched then update set LA_BASE_PIS = S.BP, LA_VALOR_PIS = S.VP, LA_BASE_COFINS = S.BC, "
                   "LA_VALOR_COFINS = S.VC")
            .arg(H, D, extraHaving, of.arg(QStringLiteral("IT_BASE_PIS")), of.arg(QStringLiteral("IT_VALOR_PIS")),
                 of.arg(QStringLiteral("IT_BASE_COFINS")), of.arg(QStringLiteral("IT_VALOR_COFINS")));
    };

    if (excluirAntes) {
        // The invoices whose rows of the product go and come not back (they
        // keep rows of other products, or have no PIS line) lose the
        // product's share of their totals now; the others are summed below.
        exec(c,
             totals(true, QStringLiteral(" and (count(*) > 1 or not exists (select 1 from %1 T where T.ID_EMPRESA = "
                                         ":E and T.ID_FILIAL = :F and T.ID_LANCAMENTO = D.ID_LANCAMENTO and "
                                         "T.ID_IMPOSTO = %2))")
                              .arg(T)
                              .arg(kImpostoIss)),
             params);
        exec(c,
             QStringLiteral("delete from %1 D where D.ID_EMPRESA = :E and D.ID_FILIAL = :F and D.ID_PRODUTO = :P and ")
                     .arg(D) +
                 inPeriod("D"),
             params);
    } else if (pis || cofins) {
        // The rows kept take the product's rates and codes over their bases.
        QStringList sets;
        if (pis)
            sets << QStringLiteral("IT_ALIQ_PIS = %1, IT_VALOR_PIS = round(IT_BASE_PIS * %1 / 100, 4), "
                                   "IT_SITUACAO_TRIB_PIS = :CP")
                        .arg(rp);
        if (cofins)
            sets << QStringLiteral("IT_ALIQ_COFINS = %1, IT_VALOR_COFINS = round(IT_BASE_COFINS * %1 / 100, 4), "
                                   "IT_SITUACAO_TRIB_COFINS = :CC")
                        .arg(rc);
        exec(c,
             QStringLiteral("update %1 D set %2 where D.ID_EMPRESA = :E and D.ID_FILIAL = :F and D.ID_PRODUTO = :P and ")
                     .arg(D, sets.join(QStringLiteral(", "))) +
                 inPeriod("D"),
             params);
    }

    // A row of the product for each invoice of the period with a PIS line
    // and no detail row, its bases the lines' base, with the rates and values
    // the update would give it (0 for a tax not chosen). Two PIS lines of one
    // invoice (two rates) make one row over both bases: the product has one
    // row per invoice.
    QStringList columns = {QStringLiteral("ID_EMPRESA"),   QStringLiteral("ID_FILIAL"),      QStringLiteral("ID_LANCAMENTO"),
                           QStringLiteral("ID_PRODUTO"),   QStringLiteral("IT_VALOR"),       QStringLiteral("IT_BASE_PIS"),
                           QStringLiteral("IT_BASE_COFINS"), QStringLiteral("IT_ALIQ_PIS"),  QStringLiteral("IT_VALOR_PIS"),
                           QStringLiteral("IT_ALIQ_COFINS"), QStringLiteral("IT_VALOR_COFINS")};
    const QString base = QStringLiteral("sum(T.IT_VALOR_BASE)");
    QStringList values = {QStringLiteral("T.ID_EMPRESA"), QStringLiteral("T.ID_FILIAL"), QStringLiteral("T.ID_LANCAMENTO"),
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
    exec(c,
         QStringLiteral("insert into %1 (%2) select %3 from %4 T where T.ID_EMPRESA = :E and T.ID_FILIAL = :F and "
                        "T.ID_IMPOSTO = %5 and ")
                 .arg(D, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), T)
                 .arg(kImpostoIss) +
             inPeriod("T") +
             QStringLiteral(" and not exists (select 1 from %1 X where X.ID_EMPRESA = T.ID_EMPRESA and X.ID_FILIAL = "
                            "T.ID_FILIAL and X.ID_LANCAMENTO = T.ID_LANCAMENTO) "
                            "group by T.ID_EMPRESA, T.ID_FILIAL, T.ID_LANCAMENTO")
                 .arg(D),
         params);

    // Every invoice with rows of the product: its totals over all its rows,
    // the other products' included.
    exec(c, totals(false, QString()), params);
}

}  // namespace fiscal::movements
