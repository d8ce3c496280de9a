#pragma once
// A whole Sintegra run with no window: the rows of the period read in one
// snapshot, the lines composed and written through a temporary file that
// takes the target's place only when the whole file is there. A cancel or
// a failure leaves the previous file as it was. The dialog, the tests and
// the benchmark drive it alike; what the run tells the user or asks goes
// through the hooks they hand it.

#include "sintegra_generator/sintegra_composer.h"
#include "sintegra_generator/sintegra_loader.h"

#include <QDate>
#include <QString>
#include <functional>

namespace fiscal::db {
class Connection;
}

namespace fiscal::sintegra {

class SintegraGeneration {
public:
    SintegraGeneration(db::Connection& connection, int company, int branch, SintegraOptions options);

    // Told once per branch column found blank.
    std::function<void(const QString&)> onBlankColumn;
    // Asked between groups of records; true stops the run, nothing kept.
    std::function<bool()> cancelRequested;
    // The step of the records 60 and 61; none: those of the period's
    // cash-register and consumer postings.
    ConsumerRecordsStep* consumerRecords = nullptr;

    // The first problem of a period; empty when a run may go.
    static QString checkPeriod(const QDate& first, const QDate& last);

    enum class Outcome { Written, Cancelled };
    // Writes the file; SintegraFieldError (a bad period, a value that does
    // not fit), DeclarationFileError or a database error stop it with the
    // target untouched.
    Outcome write(const QString& target);

    SintegraPeriod period() const { return SintegraPeriod{company_, branch_, options_.first, options_.last}; }

private:
    db::Connection& db_;
    int company_, branch_;
    SintegraOptions options_;
};

}  // namespace fiscal::sintegra
