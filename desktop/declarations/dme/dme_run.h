#pragma once
// The run of the DME form apart from its window: the password step, the
// assessed check, the block of the current branch and the trailer, written
// whole or not at all, and the figure table the report shows afterwards.

#include "dme/dme_loader.h"

namespace fiscal::dme {

// The current branch and month of the form, with the text typed in the
// confirmation edit and the state of "Enviar com serviço".
struct DmeRunRequest {
    DmeRequest request;
    QString confirmation;
};

struct DmeRunResult {
    DmeTable table{};         // as the block left it, for the report
    Currency accumulatedTax;  // of the branch written
    QDate balance;            // DME_BALANCO of the branch written
};

// Writes the file of the request's branch and month. The confirmation must
// equal the stored password exactly (a month never stored has none):
// otherwise RecordError "Informe a senha Corretamente" before anything is
// read or written. A month not assessed, a month without its row or
// accountant, a value that does not fit, an unwritable target or a database
// error stop the run with the previous file whole. The password enters no
// message.
DmeRunResult runDme(core::TsysDataModules_Fiscal& fiscal, const DmeRunRequest& run, const QString& target);

}  // namespace fiscal::dme
