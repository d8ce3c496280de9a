#pragma once
// Reads the rows of a Sintegra file from the fiscal database: the branch's
// data in force at the reference date and the tax lines of every pass, all
// in one read-only transaction, each movement's lines of a tax kind read
// once whatever the number of record types made of them.

#include "sintegra_file/sintegra_source.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace fiscal::db {
class Connection;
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

// The statement of one movement's tax lines of one tax kind, with the
// parameters E (company), F (branch), A and B (first and last day) and T
// (IM_TIPO); the benchmark reads the same rows through it.
QString sintegraLinesSql(Movement movement);

// The passes' tax kinds, each read once per movement.
const QStringList& sintegraTaxKinds();

SintegraSource loadSintegra(db::Connection& connection, const SintegraPeriod& period);

}  // namespace fiscal::sintegra
