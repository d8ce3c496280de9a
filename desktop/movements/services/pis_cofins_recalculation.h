#pragma once
// The PIS/COFINS recalculation of one product on the working branch's
// service invoices of a date range, when the product's rates or situation
// codes changed after they were posted: its detail rows rebuilt from the
// invoices' PIS tax lines (services taken, services provided or both), their
// rates, values and codes set from the product, and the invoices' PIS/COFINS
// totals summed again over all their detail rows. A few set-based statements
// whatever the period's size, all in the caller's transaction.

#include "db/database.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <functional>

namespace fiscal::movements {

class TsysRecalcularPisCofinsClass {
public:
    QDate dataInicial, dataFinal;
    int empresa = 0, filial = 0, produto = 0;
    bool pis = true, cofins = true;         // "Pis", "Cofins" or "Ambos"
    bool entrada = false, saida = true;     // "Entrada", "Saida" or "Ambos"
    bool excluirAntes = false;              // "Deseja Excluir Lançamentos antes de lançar"
    // Services taken (entry) and provided (exit) rates and codes.
    Currency pisEntrada, cofinsEntrada, pisSaida, cofinsSaida;
    QString cstPisEntrada, cstCofinsEntrada, cstPisSaida, cstCofinsSaida;

    // Called after each statement (tests make one fail).
    std::function<void()> afterStatement;

    // Steps 1 and 2 for each side chosen, services taken first. Runs in the
    // connection's active transaction, or in one of its own that it commits;
    // a failure leaves everything to the caller's rollback (or rolls its own
    // back) and is thrown on.
    void Execute(db::Connection& connection);

private:
    struct Side {
        QString header, taxLines, detail;
        Currency pisRate, cofinsRate;
        QString pisCode, cofinsCode;
    };
    void run(db::Connection& c, const Side& side);
    void exec(db::Connection& c, const QString& sql, const db::Params& params);
};

}  // namespace fiscal::movements
