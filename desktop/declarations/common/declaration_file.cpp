/*
 * Writes declaration files through a QSaveFile, so the target is replaced only when commit
 * succeeds. Lines go to a temporary file; an error, a cancel or a destruction without commit
 * discards it. Both writeDeclarationFile forms wrap that sequence. The remaining functions
 * propose, pick and check the target name, with separate rules for a hosted session.
 */
#include "common/declaration_file.h"

#include "dialogs/form_dialog.h"
#include "text/cp1252.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace fiscal::declarations {

DeclarationFile::DeclarationFile(const QString& target)
    : target_(target), file_(std::make_unique<QSaveFile>(target))
{
    // Never written in place: a half file must not take the old one's place.
    file_->setDirectWriteFallback(false);
    // An empty name or a folder is refused before any attempt to open it.
    if (target.isEmpty() || QFileInfo(target).isDir() || !file_->open(QIODevice::WriteOnly)) fail();
}

DeclarationFile::~DeclarationFile()
{
    if (file_) file_->cancelWriting();  // the QSaveFile removes its temporary file
}

void DeclarationFile::fail()
{
    // The reason must be read before the reset, which destroys the object holding it.
    const QString reason = file_ ? file_->errorString() : QString();
    if (file_) {
        file_->cancelWriting();
        file_.reset();
    }
    QString message = QStringLiteral("Não foi possível gravar o arquivo %1").arg(QDir::toNativeSeparators(target_));
    if (!reason.isEmpty()) message += QStringLiteral(": ") + reason;
    throw DeclarationFileError(message);
}

void DeclarationFile::writeLine(const QString& line)
{
    if (!file_) throw DeclarationFileError(QStringLiteral("O arquivo %1 já foi fechado").arg(QDir::toNativeSeparators(target_)));
    QByteArray bytes = text::toCp1252(line);
    bytes.append("\r\n", 2);
    // A short write counts as a failure. The size compared is that of the converted bytes with CR
    // LF, not of the text.
    if (file_->write(bytes) != bytes.size()) fail();
    ++lines_;
}

void DeclarationFile::commit()
{
    if (!file_) throw DeclarationFileError(QStringLiteral("O arquivo %1 já foi fechado").arg(QDir::toNativeSeparators(target_)));
    if (!file_->commit()) fail();
    // Marks the file as closed: the destructor then has nothing to cancel, and a later writeLine
    // or commit throws.
    file_.reset();
}

void DeclarationFile::cancel()
{
    // Can be called again, or after commit, without effect.
    if (file_) file_->cancelWriting();
    file_.reset();
}

void writeDeclarationFile(const QString& target, const QStringList& lines)
{
    DeclarationFile file(target);
    for (const QString& line : lines) file.writeLine(line);
    file.commit();
}

void writeDeclarationFile(const QString& target, const std::function<void(DeclarationFile&)>& produce)
{
    DeclarationFile file(target);
    // If produce throws, commit is skipped and the destructor discards the temporary file, so an
    // existing target keeps its content.
    produce(file);
    file.commit();
}

QString defaultDeclarationFile(const QString& name, bool hosted)
{
    // A hosted session gets the bare name, because declarationTarget later places it in the
    // client's folder.
    if (hosted) return name;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir::toNativeSeparators((documents.isEmpty() ? QDir::homePath() : documents) + u'/' + name);
}

QString chooseDeclarationFile(QWidget* parent, const QString& caption, const QString& current,
                              const QStringList& filters)
{
    QFileDialog dialog(parent, caption, current.trimmed());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // An existing file is accepted without a question from the dialog. Cancelling returns an empty
    // text.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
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
        QDir().mkpath(folder);
        // An empty name also goes to the hosted rule here, so emptyMessage serves the other branch
        // alone. The refusal text is written only on failure and may be null.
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
