/*
 * Holds the choices of a Sintegra run and passes them on: the declaration helpers settle the path,
 * and SintegraGeneration checks the period and writes the file. The file name is remembered per
 * user through QSettings, with lastFileName and keepFileName sharing one key.
 */
#include "sintegra_file/sintegra_form.h"

#include "common/declaration_file.h"
#include "db/database.h"
#include "dialogs/form_dialog.h"

#include <QSettings>

namespace fiscal::sintegra {

namespace {

// Where the last file is kept: the program's settings of the user running
// it, one entry per user of the program.
QString settingsKey(int user)
{
    return QStringLiteral("sintegra/EditArquivo_%1").arg(user);
}

}  // namespace

SintegraForm::SintegraForm(db::Connection& connection, int company, int branch, int user, const QDate& workingMonth)
    : db_(connection), company_(company), branch_(branch), user_(user)
{
    // The last day is found by stepping back from the next month, so month lengths and leap years
    // need no table: February 2004 gives 01/02, then 01/03, then 29/02.
    first = QDate(workingMonth.year(), workingMonth.month(), 1);
    last = first.addMonths(1).addDays(-1);
    // Needs user_, already set in the initializer list, for the settings key.
    fileName = lastFileName(core::dialogContext().hosted);
}

std::vector<std::pair<QString, QString>> SintegraForm::states() const
{
    // Ids are trimmed because the composer compares the state exactly; a padded id would match no
    // document.
    std::vector<std::pair<QString, QString>> list;
    for (const db::Row& r : db_.selectAll(QStringLiteral("select ID_UF, UF_DESCRICAO from UF order by UF_DESCRICAO")))
        list.emplace_back(r.at(0).toString().trimmed(), r.at(1).toString().trimmed());
    return list;
}

QString SintegraForm::defaultFileName(bool hosted)
{
    return declarations::defaultDeclarationFile(QStringLiteral("SINTEGRA.TXT"), hosted);
}

QString SintegraForm::lastFileName(bool hosted) const
{
    // In the hosted mode the user types a name each time, inside a folder of
    // the client's own.
    if (hosted) return defaultFileName(true);
    QSettings s(QStringLiteral("Tarvel"), QStringLiteral("Fiscal"));
    const QString kept = s.value(settingsKey(user_)).toString().trimmed();
    return kept.isEmpty() ? defaultFileName(false) : kept;
}

void SintegraForm::keepFileName() const
{
    // A blank name never replaces a remembered one, and the hosted mode stores nothing.
    if (core::dialogContext().hosted || fileName.trimmed().isEmpty()) return;
    QSettings s(QStringLiteral("Tarvel"), QStringLiteral("Fiscal"));
    s.setValue(settingsKey(user_), fileName.trimmed());
}

std::optional<QString> SintegraForm::targetFile(QString* refusal) const
{
    return declarations::declarationTarget(fileName, QStringLiteral("Informe o arquivo do Sintegra !"), refusal);
}

QString SintegraForm::check() const
{
    return SintegraGeneration::checkPeriod(first, last);
}

SintegraOptions SintegraForm::options() const
{
    return SintegraOptions{first, last, state.trimmed(), rectification, hideSeries};
}

SintegraForm::Outcome SintegraForm::run(const QString& target, const std::function<void(const QString&)>& onBlankColumn,
                                        const std::function<bool()>& cancelRequested)
{
    // The generation gets its own copy of the options, while consumerRecords is only pointed to
    // and must live until write returns.
    SintegraGeneration generation(db_, company_, branch_, options());
    generation.onBlankColumn = onBlankColumn;
    generation.cancelRequested = cancelRequested;
    generation.consumerRecords = consumerRecords;
    return generation.write(target);
}

}  // namespace fiscal::sintegra
