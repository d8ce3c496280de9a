#pragma once
// The rules of the DME form apart from its window: the months of the
// working year that can be declared (those whose branch data has an opening
// date, with a monthly ICMS) and their assessment states, the typed figures
// of the chosen month kept per branch and month, and the run that writes
// the current branch's file and keeps the figure table for the report.

#include "dma/dma_form.h"
#include "dme/dme_run.h"

#include <array>
#include <optional>

namespace fiscal::dme {

using dma::DmaMonth;

class DmeForm {
public:
    DmeForm(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year);

    // Builds the twelve months; DmaError "ICMS deve ter apuração MENSAL !"
    // when the regime's ICMS of a month is not monthly, the months read
    // before staying declarable. The states are read in every case.
    void create();
    const std::array<DmaMonth, 12>& months() const { return months_; }
    int rootState() const;
    void refreshStates();
    const DmeTaxes& taxes() const { return taxes_; }

    // The month whose "Mensal" node is chosen (1 to 12), or 0 for any other
    // node. Pending figures of the month left are stored first; those of
    // the new one are loaded (the defaults when never stored).
    void select(int month);
    int selected() const { return selected_; }
    QDate firstDay() const;
    QDate lastDay() const;

    // The typed figures of the chosen month, which the window edits.
    DmeStored figures;
    void edited() { pending_ = true; }
    bool pending() const { return pending_; }
    void save();

    // Stores pending figures and writes the file of the current branch for
    // the chosen month (see runDme); the figures are loaded again whatever
    // the end. The result stays for the report until the next run.
    const DmeRunResult& run(const QString& target, const QString& confirmation, bool withService);
    const std::optional<DmeRunResult>& lastRun() const { return lastRun_; }

private:
    void load();

    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch_, year_;
    std::array<DmaMonth, 12> months_{};
    DmeTaxes taxes_;
    int selected_ = 0;
    bool pending_ = false;
    std::optional<DmeRunResult> lastRun_;
};

}  // namespace fiscal::dme
