/*
 * Gives a declaration its output path in three steps: a default to offer, a path picked in a save
 * dialog, and the target checked before writing. The first two hand native separators to the edit,
 * and declarationTarget turns them back into forward slashes. In the hosted mode HostedFileRule
 * decides instead, from a bare name.
 */
#include "dialogs/declaration_file.h"

#include "dialogs/form_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace fiscal::declarations {

QString defaultDeclarationFile(const QString& name, bool hosted)
{
    // A path here would be refused later, since typedFile accepts no separator.
    if (hosted) return name;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators((documents.isEmpty() ? QDir::homePath() : documents) + u'/' + name);
}

QString chooseDeclarationFile(QWidget* parent, const QString& caption, const QString& current,
                              const QStringList& filters)
{
    QFileDialog dialog(parent, caption, current.trimmed());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A name picked without an extension gets one: "janeiro" comes back as "janeiro.txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters(filters);
    dialog.selectFile(current.trimmed());
    // The dialog speaks the program's language whatever the machine's is.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Salvar em:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Salvar"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

std::optional<QString> declarationTarget(const QString& typed, const QString& emptyMessage, QString* refusal)
{
    const QString name = typed.trimmed();
    const core::DialogContext& context = core::dialogContext();
    if (context.hosted) {
        const QString folder = core::HostedFileRule::clientFolder(context);
        // Made before the name is checked, so that typedFile finds a folder it can resolve to its
        // canonical path.
        QDir().mkpath(folder);
        // An empty name is refused here too, with the text of refusedNameMessage; emptyMessage
        // serves the other mode.
        std::optional<QString> file = core::HostedFileRule::typedFile(folder, name);
        if (!file && refusal) *refusal = core::HostedFileRule::refusedNameMessage(name);
        return file;
    }
    if (name.isEmpty()) {
        if (refusal) *refusal = emptyMessage;
        return std::nullopt;
    }
    return QDir::fromNativeSeparators(name);
}

}  // namespace fiscal::declarations
