#include "log_erros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fiscal::trindle {

BlocoLog& BlocoLog::linha(const QString& texto)
{
    linhas_ << texto.trimmed();
    return *this;
}

BlocoLog& BlocoLog::literal(const QString& texto)
{
    linhas_ << texto;
    return *this;
}

BlocoLog& BlocoLog::campo(const QString& rotulo, const QString& valor, int largura)
{
    return linha(rotulo.leftJustified(largura) + QStringLiteral(": ") + valor);
}

ArquivoLog ArquivoLog::naPasta(const QString& pasta)
{
    return ArquivoLog(QDir(pasta).filePath(QString::fromLatin1(kNomeArquivo)));
}

void ArquivoLog::esvaziar() const { gravar({}, false); }

QStringList ArquivoLog::ler() const
{
    // Neither followed as a link nor waited on as a pipe: the writing that
    // follows refuses such a log by name.
    const QFileInfo info(caminho_);
    if (info.isSymLink() || !info.isFile()) return {};
    QFile f(caminho_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString texto = QString::fromUtf8(f.readAll());
    texto.remove(u'\r');
    if (texto.isEmpty()) return {};
    if (texto.endsWith(u'\n')) texto.chop(1);
    return texto.split(u'\n');
}

void ArquivoLog::acrescentar(const BlocoLog& bloco) const { gravar(bloco.linhas(), true); }

QStringList ArquivoLog::acrescentar(const QStringList& bloco) const
{
    BlocoLog b;
    for (qsizetype i = 0; i < bloco.size(); ++i) {
        if (i + 1 < bloco.size())
            b.linha(bloco[i]);
        else
            b.literal(bloco[i]);
    }
    acrescentar(b);
    return b.linhas();
}

void ArquivoLog::gravar(const QStringList& linhas, bool anexar) const
{
    const auto falha = [this](const QString& motivo) {
        return std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo de erros %1: %2").arg(caminho_, motivo).toStdString());
    };
    // A new file is born readable by its owner only. The name is never
    // followed as a link, nor written when it is not a plain file: a link
    // put in its place would have us empty, or open up, a file elsewhere.
    const QByteArray nome = QFile::encodeName(caminho_);
    const int fd = ::open(nome.constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (anexar ? O_APPEND : 0),
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == ELOOP) throw falha(QStringLiteral("é um link simbólico"));
        // A pipe without a reader refuses a writer that will not wait.
        if (errno == ENXIO) throw falha(QStringLiteral("não é um arquivo comum"));
        throw falha(QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw falha(QStringLiteral("não é um arquivo comum"));
    }
    // An older log of ours is brought to the same mode; never a file of
    // another user or one reachable under another name.
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid() && st.st_nlink == 1) ::fchmod(fd, S_IRUSR | S_IWUSR);
    QByteArray bytes;
    for (const QString& l : linhas) bytes += l.toUtf8() + '\n';
    // One write per block, at the end whoever else appends.
    bool ok = anexar || ::ftruncate(fd, 0) == 0;
    const char* p = bytes.constData();
    qsizetype falta = bytes.size();
    while (ok && falta > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(falta));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else {
            p += n;
            falta -= n;
        }
    }
    const QString motivo = ok ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    ok = ::close(fd) == 0 && ok;
    if (!ok) throw falha(motivo.isEmpty() ? QStringLiteral("erro de escrita") : motivo);
}

}  // namespace fiscal::trindle
