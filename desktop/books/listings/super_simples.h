#pragma once
// The data of the Simples Nacional check sheet of a month: the sales split
// by the substitution flags, the services split by withheld ISS, the gross
// revenue of the month and of the last twelve months, the payroll, the
// annex and the assessed Simples amount, as one row. Plain code over the
// fiscal data module; the form only binds the row to its template.

#include "db/database.h"
#include "text/currency.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::books {

// The twelve-month gross revenue and the last month it read.
struct ReceitaDozeMeses {
    Currency total;
    QDate ultimoMes;
};

// The gross revenue of the twelve months before the month (its first day),
// by the month the company opened: opened in the month, twelve times its
// revenue; opened one month before, twelve times that month's (the month's
// own when that is zero); opened two to eleven months before, the average of
// the months since the opening, kept to four decimals, times twelve; opened
// after the month, the opening month's revenue; otherwise the sum of the
// twelve months before. The last month is the month before in the last case
// and the month itself in the others.
ReceitaDozeMeses ReceitaUltimos12Meses(const QDate& mes, const QDate& abertura,
                                       const std::function<Currency(const QDate&)>& receita);

// "Anexo " and the first character of the branch's annex.
QString AnexoSimples(const QString& anexo);

// The columns of TableSuperSimples, in order.
const QStringList& ColunasSuperSimples();

// The check sheet's row for the month (any date of it) of the company,
// every branch summed; the branch gives the opening date, the payroll, the
// annex and the assessed amount. The regime's taxes must be loaded (the
// ICMS Normal tax reads the exits, the Simples tax the assessed amount).
db::Row TableSuperSimples(core::TsysDataModules_Fiscal& fiscal, int empresa, int filial, const QDate& mes);

}  // namespace fiscal::books
