#pragma once
// The rules of the DMED dialog apart from its window: the years and choices
// it starts with, the file it writes (a bare name inside the client's
// folder in the hosted mode) and the run, handed to the generation
// (writeDmed), which leaves the previous file as it was when it fails.

#include "dmed/dmed_generation.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fiscal::db {
class Connection;
}

namespace fiscal::dmed {

class DmedForm {
public:
    DmedForm(db::Connection& connection, int company, int branch, const QDate& workingMonth);

    static const QString kNoPayers;  // "Dmed não pode ser gerada, não existe lançamentos!"
    static const QString kWritten;   // "Dmed gerada com sucesso!"
    static const QString kFailed;    // "Dmed não foi gerado !" and CR LF, before the failure's message

    // The choices of the run, as the window shows them.
    DmedChoices choices;
    int accountant = 0;  // ID_CONTADOR of the chosen accountant
    QString fileName;

    // "2010" to "2030", the items of both year lists.
    static QStringList years();
    static QString defaultFileName(bool hosted);  // "DMED.TXT", in the documents folder outside the hosted mode

    // The accountants, read when the form was created; the first is chosen.
    const std::vector<DmedAccountantRow>& accountants() const { return accountants_; }

    std::optional<QString> targetFile(QString* refusal) const;
    // The movement year as a number; DmedError when it is none.
    int movementYear() const;

    enum class Outcome { Written, NoPayers };
    // Writes the file. A movement year that is no number stops it with its
    // own DmedError; any other failure with kFailed and the failure's text.
    // Neither touches the target, nor does a year without payers.
    Outcome run(const QString& target);

private:
    db::Connection& db_;
    int company_, branch_;
    std::vector<DmedAccountantRow> accountants_;
};

}  // namespace fiscal::dmed
