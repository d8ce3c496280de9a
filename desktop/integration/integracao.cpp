/*
 * Works out a month's first and last day, and ties an integration to its connection.
 */
#include "integracao.h"

namespace fiscal::integration {

Periodo Periodo::doMes(int ano, int mes)
{
    const QDate primeiro(ano, mes, 1);
    // Going through the next month handles every length: 1 March 2024 less a day is 29 February.
    return Periodo{primeiro, primeiro.addMonths(1).addDays(-1)};
}

TIntegracao::TIntegracao(db::Connection& database) : database_(database) {}

}  // namespace fiscal::integration
