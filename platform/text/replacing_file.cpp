#include "replacing_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fiscal::text {

EFisArquivoErro::EFisArquivoErro(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The mode a new file gets from the process's mask; the target's own mode
// when it exists, so that replacing it changes nothing but its bytes.
mode_t modeFor(const QByteArray& target)
{
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

TFisArquivoSubstituto::~TFisArquivoSubstituto()
{
    Abandon();
}

QString TFisArquivoSubstituto::Begin(const QString& target)
{
    Abandon();
    const QFileInfo info(target);
    const QString dir = info.absolutePath();
    QByteArray pattern = QFile::encodeName(QDir(dir).filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw EFisArquivoErro(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2").arg(target, reason(error)));
    }
    ::fchmod(fd, modo_ >= 0 ? static_cast<mode_t>(modo_) : modeFor(QFile::encodeName(info.absoluteFilePath())));
    ::close(fd);
    target_ = info.absoluteFilePath();
    temp_ = QFile::decodeName(pattern);
    return temp_;
}

void TFisArquivoSubstituto::Commit()
{
    if (temp_.isEmpty()) return;
    const QByteArray temp = QFile::encodeName(temp_);
    const QByteArray target = QFile::encodeName(target_);
    auto fail = [&](const QString& file, int error) {
        throw EFisArquivoErro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(file, reason(error)));
    };
    // The writer may have deleted and made the file again (Reset); one that
    // is gone is an empty new file.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fail(target_, errno);
    // The writer's Reset may have made the file anew with the default mode.
    ::fchmod(fd, modo_ >= 0 ? static_cast<mode_t>(modo_) : modeFor(target));
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail(target_, error);
    }
    if (::close(fd) != 0) fail(target_, errno);
    if (::rename(temp.constData(), target.constData()) != 0) fail(target_, errno);
    temp_.clear();
    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void TFisArquivoSubstituto::Abandon()
{
    if (temp_.isEmpty()) return;
    ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
}

}  // namespace fiscal::text
