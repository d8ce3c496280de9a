#pragma once
// The data of the fixed-asset ICMS credit control: the instalments of the
// fixed-asset entries due in a range of months, what each instalment line
// shows, and the month table of the statement of credit reversals. All of
// it is computed before the report is laid out, so laying it out again
// (printing from the preview) shows the same figures.

#include "db/database.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <vector>

namespace fiscal::books {

// The instalments of the company and branch due from the first to the last
// date (first days of months), with the entry's species, invoice and entry
// date and its person's name, in order of entry.
std::vector<db::Row> ParcelasImobilizado(db::Connection& c, int empresa, int filial, const QDate& inicio,
                                         const QDate& fim);

// What an instalment line shows, and what it adds to its month.
struct LinhaImobilizado {
    QString parcela;      // the credited instalment's number, or "0"
    QString valor;        // its value, or "0,00"
    int parcelas = 0;     // the entry's number of instalments
    QString total;        // the entry's total credit
    QString saldo;        // the total less what was credited so far
    Currency valorTotal;  // added to the month's "valor"
    Currency estorno;     // added to the month's "estorno"
};
// The line of the entry's instalment due on the date.
LinhaImobilizado LinhaParcela(db::Connection& c, int empresa, int filial, int lancamento, const QDate& vencimento);

// "###,###,###,##,0.00" as the instalment lines show money.
QString ValorImobilizado(Currency v);

// A row of the statement of credit reversals.
struct MesImobilizado {
    QString mes;
    Currency valor;
    Currency estorno;
    QDate vencimento;
    // valor - estorno, "###,###,###,##0.00".
    QString saldo() const;
};
// The twelve months of the statement ("janeiro", "Fevereiro", ...), each
// line's total and credited value summed into the month it falls due.
std::vector<MesImobilizado> MesesImobilizado(const std::vector<db::Row>& parcelas,
                                             const std::vector<LinhaImobilizado>& linhas);
// The one row of a one-month range: the totals of the month's instalments
// and the values of its credited ones.
std::vector<MesImobilizado> ResumoMesImobilizado(db::Connection& c, int empresa, int filial, const QDate& inicio,
                                                 const QDate& fim);

}  // namespace fiscal::books
