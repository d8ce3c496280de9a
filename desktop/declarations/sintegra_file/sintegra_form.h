#pragma once
// The rules of the Sintegra dialog apart from its window: the period and
// choices it starts with, the file it writes (a bare name inside the
// client's folder in the hosted mode), the last file kept per user. The
// run itself is the generator's (SintegraGeneration), which this hands the
// choices.

#include "sintegra_generator/sintegra_generation.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace fiscal::db {
class Connection;
}

namespace fiscal::sintegra {

class SintegraForm {
public:
    SintegraForm(db::Connection& connection, int company, int branch, int user, const QDate& workingMonth);

    // The choices of the run, as the window shows them.
    QDate first, last;           // the working month's first and last day
    QString state;               // empty: every state
    bool rectification = false;
    bool hideSeries = false;
    QString fileName;            // the file's edit: a path, or a bare name in the hosted mode
    // The step of the records 60 and 61; none: those of the period's
    // cash-register and consumer postings.
    ConsumerRecordsStep* consumerRecords = nullptr;

    // The states of the filter (ID_UF, UF_DESCRICAO), by description.
    std::vector<std::pair<QString, QString>> states() const;

    static QString defaultFileName(bool hosted);  // "SINTEGRA.TXT", in the documents folder outside the hosted mode
    // The file last written by this user, or the default.
    QString lastFileName(bool hosted) const;
    void keepFileName() const;

    // The file the run writes; nothing, with the message in `refusal`, when
    // the name cannot be taken.
    std::optional<QString> targetFile(QString* refusal) const;
    // The first problem of the choices; empty when the run may go.
    QString check() const;

    using Outcome = SintegraGeneration::Outcome;
    // Writes the file; SintegraFieldError, DeclarationFileError or a
    // database error stop it with the target untouched.
    Outcome run(const QString& target, const std::function<void(const QString&)>& onBlankColumn,
                const std::function<bool()>& cancelRequested);

    SintegraPeriod period() const { return SintegraPeriod{company_, branch_, first, last}; }
    SintegraOptions options() const;

private:
    db::Connection& db_;
    int company_, branch_, user_;
};

}  // namespace fiscal::sintegra
