#pragma once
// Reads the rows of a Sintegra file from the fiscal database: the branch's
// data in force at the reference date and the tax lines of every pass, all
// in one read-only transaction, each movement's lines read once whatever
// the number of record types made of them.

#include "sintegra_generator/sintegra_source.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace fiscal::db {
class Connection;
class Query;
}

namespace fiscal::sintegra {

struct SintegraPeriod {
    int company = 0;
    int branch = 0;
    QDate first, last;
    // The first day of the month of the last day: every lookup of the
    // branch's data is made at it.
    QDate referenceDate() const { return QDate(last.year(), last.month(), 1); }
};

// The branch columns the records 10, 11 and 90 read.
const QStringList& sintegraBranchColumns();

// The statement of one movement's tax lines of the three tax kinds the
// passes read (ICMS, IPI, substitution), in the records' order, and the
// binding of its parameters; the benchmark reads the same rows through it.
QString sintegraLinesSql(Movement movement);
void bindSintegraLines(db::Query& query, int company, int branch, const QDate& first, const QDate& last);

SintegraSource loadSintegra(db::Connection& connection, const SintegraPeriod& period);

}  // namespace fiscal::sintegra
