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

// DmaError "DMA sem contador !" when the month has no stored row or its
// accountant is not registered.
DmaContext loadDmaContext(core::TsysDataModules_Fiscal& fiscal, const DmaRequest& request);

// The state's code of a municipality id; empty when it has none.
QString dmaStateCode(db::Connection& db, int municipality);

}  // namespace fiscal::dma
