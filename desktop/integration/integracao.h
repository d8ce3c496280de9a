#pragma once
// What every integration of the integration centre shares: the period it
// covers and the validation summary it reports into. The centre gives both
// before the run and reads the summary afterwards to keep or discard the
// whole run.

#include "exchange/error_list.h"

#include <QDate>

namespace fiscal::db {
class Connection;
}

namespace fiscal::integration {

// The first and the last day of a month.
struct Periodo {
    QDate inicial;
    QDate final_;
    static Periodo doMes(int ano, int mes);
};

class TIntegracao {
public:
    // The running program's main connection, on which the lookups of an
    // integration run (the fiscal database in the fiscal program, the
    // accounting one in the accounting program).
    explicit TIntegracao(db::Connection& database);
    virtual ~TIntegracao() = default;
    TIntegracao(const TIntegracao&) = delete;
    TIntegracao& operator=(const TIntegracao&) = delete;

    db::Connection& database() const { return database_; }

    QDate PeriodoInicial;
    QDate PeriodoFinal;
    // Owned by the caller; the integration only adds lines to it.
    exchange::ErrorList* Resumo = nullptr;

private:
    db::Connection& database_;
};

}  // namespace fiscal::integration
