#pragma once
// Reads the context of one branch's DME block: the branch data in force on
// the month's first day, the typed figures stored for the month (table
// DME), the accountant they name, the year's class accumulators up to the
// month's last day, the other revenues and the accumulated tax through the
// fiscal data module, the documents of the year by municipality and the
// state's own code of every municipality met. Every value reaches SQL as a
// bound parameter; nothing is written but by `writeDmeStored`.

#include "dme/dme_records.h"

namespace fiscal::core {
class TsysDataModules_Fiscal;
}
namespace fiscal::db {
class Connection;
}

namespace fiscal::dme {

// The taxes of the month: the ICMS (kind "02") and the SIMBAHIA (kind
// "10"), 0 for one the regime does not have.
struct DmeTaxes {
    int icms = 0, simbahia = 0;
};

DmeTaxes dmeTaxesOfRegime(const core::TsysDataModules_Fiscal& fiscal);

struct DmeRequest {
    int company = 0, branch = 0;
    QDate month;  // any day of the month
    QString subPeriod = QStringLiteral("1");
    DmeTaxes taxes;
    bool withService = true;  // "Enviar com serviço"
};

// The figures typed for a branch and month (the row of DME, with its
// accountant, 0 for none). A month never stored reads the defaults: layout
// 2000, the balance on the month's last day, the six flags "N", the four
// amounts zero and no password. The password is kept as the column holds
// it, without the blanks that fill the column on the right.
struct DmeStored {
    bool exists = false;
    int accountant = 0;
    DmeTyped typed;
    bool operator==(const DmeStored&) const = default;
};

DmeStored readDmeStored(db::Connection& db, int company, int branch, const QDate& month,
                        const QString& subPeriod = QStringLiteral("1"));
// Stores the row (insert or update), in the connection's transaction when
// one is active, else in one of its own that commits; a failure rolls back
// what this call started and is passed on.
void writeDmeStored(db::Connection& db, int company, int branch, const QDate& month, const QString& subPeriod,
                    const DmeStored& stored);

// RecordError "DME sem contador !" when the month has no stored row or its
// accountant is not registered.
DmeContext loadDmeContext(core::TsysDataModules_Fiscal& fiscal, const DmeRequest& request);

}  // namespace fiscal::dme
