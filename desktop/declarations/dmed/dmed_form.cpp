/*
 * Holds the choices of a run apart from the window and carries them to writeDmed. The constructor
 * fills in starting values, the public members may change afterwards, and run reads them when it
 * is called. run writes to the path its caller passes and does not look at fileName, which
 * targetFile resolves or refuses.
 */
#include "dmed/dmed_form.h"
#include "dmed/dmed_composer.h"

#include "common/declaration_file.h"
#include "db/database.h"
#include "dialogs/form_dialog.h"

namespace fiscal::dmed {

const QString DmedForm::kNoPayers = QStringLiteral("Dmed não pode ser gerada, não existe lançamentos!");
const QString DmedForm::kWritten = QStringLiteral("Dmed gerada com sucesso!");
const QString DmedForm::kFailed = QStringLiteral("Dmed não foi gerado !\r\n");

DmedForm::DmedForm(db::Connection& connection, int company, int branch, const QDate& workingMonth)
    : db_(connection), company_(company), branch_(branch), accountants_(loadAccountants(connection))
{
    const QString year = QString::number(workingMonth.year());
    // The calendar year of a layout: the working year's when the table knows
    // it, else the latest one before (a new year's layout comes later).
    choices.calendarYear = latestLayoutYear(workingMonth.year());
    // The two years may differ from the start: a working year of 2013 gives movement year "2013"
    // but calendar year "2012".
    choices.movementYear = year;
    choices.workingMonth = QDate(workingMonth.year(), workingMonth.month(), 1);
    // With no accountant registered this stays 0, which loadDmed takes as none chosen.
    if (!accountants_.empty()) accountant = accountants_.front().id;
    fileName = defaultFileName(core::dialogContext().hosted);
}

QStringList DmedForm::years()
{
    QStringList list;
    for (int y = 2010; y <= 2030; ++y) list << QString::number(y);
    return list;
}

QString DmedForm::defaultFileName(bool hosted)
{
    return declarations::defaultDeclarationFile(QStringLiteral("DMED.TXT"), hosted);
}

std::optional<QString> DmedForm::targetFile(QString* refusal) const
{
    return declarations::declarationTarget(fileName, QStringLiteral("Informe o arquivo da Dmed !"), refusal);
}

int DmedForm::movementYear() const
{
    bool ok = false;
    const QString typed = choices.movementYear.trimmed();
    const int year = typed.toInt(&ok);
    // Text that is no number fails on ok. The range matters because the loader builds its dates
    // from this year, and QDate has no year 0.
    if (!ok || year < 1 || year > 9999)
        throw DmedError(QStringLiteral("'%1' não é um ano válido para o Ano/Movimento !").arg(typed));
    return year;
}

DmedForm::Outcome DmedForm::run(const QString& target)
{
    // Built outside the try, so the DmedError of movementYear reaches the caller without kFailed
    // in front.
    const DmedScope scope{company_, branch_, movementYear(), accountant};
    try {
        if (writeDmed(db_, scope, choices, target) == DmedOutcome::NoPayers) return Outcome::NoPayers;
    } catch (const DmedError& e) {
        throw DmedError(kFailed + e.message());
    } catch (const declarations::DeclarationFileError& e) {
        throw DmedError(kFailed + e.message());
    } catch (const db::Error& e) {
        throw DmedError(kFailed + e.message());
    }
    return Outcome::Written;
}

}  // namespace fiscal::dmed
