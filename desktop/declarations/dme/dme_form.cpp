/*
 * Keeps one branch's working year and the figures of its chosen month in step with the database.
 * The months are built once, then a selection stores the figures being left and loads the new
 * ones, and a run stores them before it writes the file. The chosen month decides which stored row
 * is read or written, and the pending mark decides whether a write is needed.
 */
#include "dme/dme_form.h"

#include "fiscal/dm_fiscal.h"

namespace fiscal::dme {

DmeForm::DmeForm(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year)
    : fiscal_(fiscal), company_(company), branch_(branch), year_(year)
{
    for (int m = 0; m < 12; ++m) months_[m].month = m + 1;
}

void DmeForm::create()
{
    // Its destructor also runs on the early return and when an exception leaves create(), so it
    // must swallow its own errors: a second one thrown during unwinding would end the program.
    struct Refresh {
        DmeForm& f;
        ~Refresh()
        {
            try {
                f.refreshStates();
            } catch (...) {
                // the images stay unread; the refusal that ended the creation is what the user sees
            }
        }
    } refresh{*this};
    taxes_ = dmeTaxesOfRegime(fiscal_);
    if (taxes_.icms <= 0) return;
    dma::markDeclarableMonths(fiscal_, company_, branch_, year_, taxes_.icms, 0, months_);
}

int DmeForm::rootState() const
{
    return dma::monthsRootState(months_);
}

void DmeForm::refreshStates()
{
    dma::readMonthStates(fiscal_, company_, branch_, year_, taxes_.icms, months_);
}

QDate DmeForm::firstDay() const
{
    return selected_ > 0 ? QDate(year_, selected_, 1) : QDate();
}

QDate DmeForm::lastDay() const
{
    return selected_ > 0 ? dmeMonthEnd(firstDay()) : QDate();
}

void DmeForm::select(int month)
{
    // Must come before selected_ changes, because save() takes the row's month from it.
    save();
    selected_ = month >= 1 && month <= 12 && months_[month - 1].declarable ? month : 0;
    load();
}

void DmeForm::load()
{
    pending_ = false;
    figures = selected_ > 0 ? readDmeStored(fiscal_.database(), company_, branch_, firstDay()) : DmeStored();
}

void DmeForm::save()
{
    if (!pending_ || selected_ == 0) return;
    writeDmeStored(fiscal_.database(), company_, branch_, firstDay(), QStringLiteral("1"), figures);
    figures.exists = true;
    // Cleared only after the write, so figures stay pending when it throws.
    pending_ = false;
}

const DmeRunResult& DmeForm::run(const QString& target, const QString& confirmation, bool withService)
{
    struct Reload {
        DmeForm& f;
        ~Reload()
        {
            try {
                f.load();
            } catch (...) {
                f.figures = DmeStored();
            }
        }
    } reload{*this};
    save();
    if (selected_ == 0) throw RecordError(QStringLiteral("Selecione o período \"Mensal\" de um mês."));
    DmeRunRequest r;
    r.request.company = company_;
    r.request.branch = branch_;
    r.request.month = firstDay();
    r.request.taxes = taxes_;
    r.request.withService = withService;
    r.confirmation = confirmation;
    // Emptied first, so a failed run leaves no earlier result for the report.
    lastRun_.reset();
    lastRun_ = runDme(fiscal_, r, target);
    return *lastRun_;
}

}  // namespace fiscal::dme
