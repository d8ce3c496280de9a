#pragma once
// Reads one month's DMS of a branch: the branch's tax number in force on the
// month's first day, its municipal registration, activity and fixed-rate
// flag through the fiscal data module, and the month's service postings of
// the three groups, each group in one reading that joins each posting's tax
// line, person and cash register; the postings come in date, series and
// number order, so the same month always gives the same file. Everything is
// read in one read-only snapshot.

#include "dms/dms_layout.h"

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::dms {

struct DmsRequest {
    int company = 0, branch = 0;
    int year = 0, month = 0;
    QString kind;  // "SG", "AD", "ED", "NP" or "SU"
};

// The IBGE code of the municipality whose providers the file marks "SSA".
inline constexpr int kSalvadorIbge = 2927408;

// DmsError for an activity code that is missing, zero or no whole number,
// and for a group's posting whose tax the current regime does not show.
DmsDeclaration loadDms(core::TsysDataModules_Fiscal& fiscal, const DmsRequest& request);

}  // namespace fiscal::dms
