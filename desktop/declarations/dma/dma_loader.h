#pragma once
// Reads the context of one branch's DMA block: the branch data in force on
// the month's first day, the typed figures stored for the month (DMA and
// DMA_ESTOQUE), the accountant they name, the month's assessment figures
// and class accumulators through the fiscal data module, the states of the
// month's accumulators and the ICMS lines by municipality, and the state's
// own code of every municipality met. Every value reaches SQL as a bound
// parameter; nothing is written.

#include "dma/dma_records.h"

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::dma {

// The taxes of the month's regime the block reads: ICMS (kind "02"), the
// substitution (kind "00"), the rate difference (kind "01") and kind "04";
// 0 for a tax the regime does not have.
struct DmaTaxes {
    int icms = 0, subst = 0, difAliquota = 0, tax04 = 0;
};

// The taxes of the regime loaded in the module.
DmaTaxes dmaTaxesOfRegime(const core::TsysDataModules_Fiscal& fiscal);

struct DmaRequest {
    int company = 0, branch = 0;
    QDate month;  // any day of the month
    QString subPeriod = QStringLiteral("1");
    DmaTaxes taxes;
};

// The figures typed for a branch and month: the row of DMA (with its
// accountant, 0 for none) and the two rows of DMA_ESTOQUE. A month never
// stored reads the defaults: layout 2000, the balance on the month's last
// day, the four flags "N", every amount zero.
struct DmaStored {
    bool exists = false;  // the DMA row is stored
    int accountant = 0;   // ID_CONTADOR
    DmaTyped typed;
    DmaStock opening, closing;
    bool operator==(const DmaStored&) const;
};

DmaStored readDmaStored(db::Connection& db, int company, int branch, const QDate& month,
                        const QString& subPeriod = QStringLiteral("1"));
// Stores the three rows (insert or update), in the connection's transaction
// when one is active, else in one of its own that commits; a failure rolls
// back what this call started and is passed on.
void writeDmaStored(db::Connection& db, int company, int branch, const QDate& month, const QString& subPeriod,
                    const DmaStored& stored);

// DmaError "DMA sem contador !" when the month has no stored row or its
// accountant is not registered.
DmaContext loadDmaContext(core::TsysDataModules_Fiscal& fiscal, const DmaRequest& request);

// The state's code of a municipality id; empty when it has none.
QString dmaStateCode(db::Connection& db, int municipality);

}  // namespace fiscal::dma
