/*
 * Turns the dialog's choices into one finished file. run() settles the folder first, then loads
 * the month, composes the name and all the lines, and writes last, so an error in an earlier step
 * leaves the disk file untouched.
 */
#include "dms/dms_form.h"

#include "common/declaration_file.h"
#include "dialogs/form_dialog.h"
#include "dms/dms_layout.h"
#include "dms/dms_loader.h"

#include <QDir>
#include <QStandardPaths>

namespace fiscal::dms {

DmsForm::DmsForm(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int month)
    : month(month), fiscal_(fiscal), company_(company), branch_(branch), year_(year)
{
    folder = QDir::toNativeSeparators(defaultFolder());
}

QString DmsForm::kindCode() const
{
    const QStringList& kinds = dmsServiceKinds();
    // An index outside the list falls back to the first kind; index 2, "ED - Educação", gives
    // "ED".
    return kinds.at(kindIndex >= 0 && kindIndex < kinds.size() ? kindIndex : 0).left(2);
}

QString DmsForm::defaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty path when it cannot determine the documents folder.
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString DmsForm::targetFolder(QString* refusal) const
{
    const core::DialogContext& context = core::dialogContext();
    if (context.hosted) {
        const QString own = core::HostedFileRule::clientFolder(context);
        QDir().mkpath(own);
        return own;
    }
    // Qt's forward slashes are needed by the check for a trailing '/' in run().
    const QString typed = QDir::fromNativeSeparators(folder.trimmed());
    if (typed.isEmpty() && refusal) *refusal = QStringLiteral("Informe o local do arquivo da DMS !");
    return typed;
}

QString DmsForm::run()
{
    QString refusal;
    QString where = targetFolder(&refusal);
    if (where.isEmpty()) throw DmsError(refusal);
    const DmsDeclaration d = loadDms(fiscal_, DmsRequest{company_, branch_, year_, month, kindCode()});
    // Only the generated name is joined to the folder: nothing of the data
    // can name another place.
    const QString name = dmsFileName(d);
    const QStringList lines = composeDms(d);
    // The separator is added only when absent: "C:/DMS" and "C:/DMS/" lead to the same target.
    if (!where.endsWith(u'/')) where += u'/';
    const QString target = where + name;
    declarations::writeDeclarationFile(target, lines);
    return target;
}

}  // namespace fiscal::dms
