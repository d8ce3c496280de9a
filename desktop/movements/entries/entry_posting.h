#pragma once
// What the entry form needs around its tax lines: the questions the save
// asks, the lines' context read from the fiscal module and the insert of
// one stored line.

#include "entries/entry_lines.h"

#include "db/database.h"

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::movements {

class EntryPostingAsker : public EntryLinesAsker {
public:
    // "Existe parcelamento do imobilizado, deseja refazer?": true redoes.
    virtual bool redoInstalments() = 0;
    // A message shown to the user (the save goes on).
    virtual void message(const QString& text) = 0;
};

// What the lines need of the regime, the CFOPs, the branch at the first day
// of the working month and the person.
// An exit reads the exit tax list and the exit CFOPs instead.
EntryContext loadEntryContext(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int person,
                              const QDate& monthFirst, const QDate& entrada,
                              PostingSide side = PostingSide::Entry);
// The part of it that follows the person: the entry taxes with whether each
// counts in the accounting value for the person, and the person's state and
// interstate rate.
// The side is the context's.
void loadPersonContext(core::TsysDataModules_Fiscal& fiscal, int company, int person, EntryContext& context);
// The taxes of a list of the data module (entry, exit, services), each with
// whether it counts in the accounting value for the person.
std::vector<TaxInfo> personTaxes(core::TsysDataModules_Fiscal& fiscal, const std::vector<db::Row>& taxes, int company,
                                 int person);

// One tax line of a stored posting of the side through the posting writer
// (an exit's with its three substitution flags).
void insertTaxLine(db::Connection& db, PostingSide side, int company, int branch, int posting, const TaxLine& line);
// One tax line of a stored entry.
void insertEntryLine(db::Connection& db, int company, int branch, int posting, const TaxLine& line);
// One tax line of a stored exit, with its three substitution flags.
void insertExitLine(db::Connection& db, int company, int branch, int posting, const TaxLine& line);

}  // namespace fiscal::movements
