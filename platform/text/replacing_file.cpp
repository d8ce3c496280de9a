#include "replacing_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>

#include <cerrno>
#include <csignal>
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

// This machine's name as a temporary's name carries it: letters, digits and
// dashes only.
QString maquina()
{
    char nome[256] = {};
    if (::gethostname(nome, sizeof nome - 1) != 0) return QStringLiteral("local");
    QString m = QString::fromLocal8Bit(nome);
    m.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")), QStringLiteral("-"));
    return m.isEmpty() ? QStringLiteral("local") : m.left(64);
}

// The temporaries of the target's name that a process of this machine left
// behind when it died before its commit or its cleanup (a kill -9, a power
// cut): their names say which process made them, and one that no longer
// runs will never come back for its file. Those of live processes, of other
// machines sharing the folder, and anything not a plain file of this user
// are left alone.
void removerAbandonados(const QString& pasta, const QString& alvo)
{
    const QString prefixo = QStringLiteral(".%1.%2-").arg(alvo, maquina());
    const QDir dir(pasta);
    const QStringList nomes =
        dir.entryList({prefixo + u'*'}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    static const QRegularExpression resto(QStringLiteral("^([0-9]{1,10})\\.[A-Za-z0-9]{6}$"));
    for (const QString& nome : nomes) {
        const QRegularExpressionMatch m = resto.match(nome.mid(prefixo.size()));
        if (!m.hasMatch()) continue;
        bool ok = false;
        const qlonglong pid = m.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == ::getpid() || pid > 0x7fffffff) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const QByteArray caminho = QFile::encodeName(dir.filePath(nome));
        struct stat st {};
        if (::lstat(caminho.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        ::unlink(caminho.constData());
    }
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
    removerAbandonados(dir, info.fileName());
    // The name says which process of which machine writes it, so that a
    // later generation knows the one whose writer died.
    QByteArray pattern = QFile::encodeName(
        QDir(dir).filePath(QStringLiteral(".%1.%2-%3.XXXXXX").arg(info.fileName(), maquina()).arg(::getpid())));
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
