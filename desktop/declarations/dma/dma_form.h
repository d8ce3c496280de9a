#pragma once
// The rules of the DMA form apart from its window: the months of the
// working year that can be declared (those whose branch data has an opening
// date, with a monthly ICMS and a substitution of the same period) and
// their assessment states, the typed figures of the chosen month kept per
// branch and month, and the run that writes the file of one or several
// branches. A run writes the whole file or nothing: a refused branch leaves
// the previous file as it was.

#include "dma/dma_loader.h"

#include <array>
#include <vector>

namespace fiscal::declarations {
class SelManyEmpModel;
}

namespace fiscal::dma {

// A month of the tree: its node image, and the "Mensal" child when it can
// be declared, with that child's image (0 not assessed, 1 partly, 2
// assessed).
struct DmaMonth {
    int month = 0;
    int state = 0;
    bool declarable = false;
    int taxState = 0;
};

// The months of `year` the current branch can declare: those whose branch
// data has an opening date, the ICMS of the regime then being monthly and,
// when `subst` is a tax, the substitution of the same period. DmaError on
// the first month that breaks it; the months before stay declarable.
void markDeclarableMonths(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int icms,
                          int subst, std::array<DmaMonth, 12>& months);
// The images of the months and of their "Mensal" nodes (of the ICMS).
void readMonthStates(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int icms,
                     std::array<DmaMonth, 12>& months);
// 2 when the twelve months are assessed, 1 when one is assessed or partly,
// else 0.
int monthsRootState(const std::array<DmaMonth, 12>& months);

struct DmaAccountantRow {
    int id = 0;
    QString nome, crc, cpf;
};

class DmaForm {
public:
    DmaForm(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year);

    // Builds the twelve months; DmaError with the texts of the regime
    // checks ("ICMS deve ter apuração MENSAL !" ...), the months read
    // before staying declarable. The states are read in every case.
    void create();
    const std::array<DmaMonth, 12>& months() const { return months_; }
    // 2 when the twelve months are assessed, 1 when one is assessed or
    // partly, else 0.
    int rootState() const;
    void refreshStates();
    const DmaTaxes& taxes() const { return taxes_; }

    // The month whose "Mensal" node is chosen (1 to 12), or 0 for any other
    // node. The typed figures of the month left are stored first; those of
    // the new one are loaded (the defaults when never stored).
    void select(int month);
    int selected() const { return selected_; }
    QDate firstDay() const;
    QDate lastDay() const;

    // The typed figures of the chosen month, which the window edits; after
    // a change, edited() marks them for the next save.
    DmaStored figures;
    void edited() { pending_ = true; }
    bool pending() const { return pending_; }
    // Stores pending figures of the chosen month for the current branch.
    void save();

    static std::vector<DmaAccountantRow> accountants(db::Connection& db);

    // Writes the file: one block per branch of the selection (the current
    // branch alone without one), then the trailer; the number of blocks.
    // DmaError, SelecaoEmpresaError, DeclarationFileError or a database
    // error stop it with the previous file whole. Afterwards the figures of
    // the current branch's chosen month are loaded again.
    int run(const QString& target, const declarations::SelManyEmpModel* selection);

private:
    void load();

    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch_, year_;
    std::array<DmaMonth, 12> months_{};
    DmaTaxes taxes_;
    int selected_ = 0;
    bool pending_ = false;
};

}  // namespace fiscal::dma
