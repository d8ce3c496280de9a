#include "writer/declaration_writer.h"

#include "text/cp1252.h"

#include <QDir>
#include <QFileInfo>

namespace fiscal::declarations {

DeclarationFile::DeclarationFile(const QString& target)
    : target_(target), file_(std::make_unique<QSaveFile>(target))
{
    // Never written in place: a half file must not take the old one's place.
    file_->setDirectWriteFallback(false);
    if (target.isEmpty() || QFileInfo(target).isDir() || !file_->open(QIODevice::WriteOnly)) fail();
}

DeclarationFile::~DeclarationFile()
{
    if (file_) file_->cancelWriting();  // the QSaveFile removes its temporary file
}

void DeclarationFile::fail()
{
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
    if (file_->write(bytes) != bytes.size()) fail();
    ++lines_;
}

void DeclarationFile::commit()
{
    if (!file_) throw DeclarationFileError(QStringLiteral("O arquivo %1 já foi fechado").arg(QDir::toNativeSeparators(target_)));
    if (!file_->commit()) fail();
    file_.reset();
}

void DeclarationFile::cancel()
{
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
    produce(file);
    file.commit();
}

}  // namespace fiscal::declarations
