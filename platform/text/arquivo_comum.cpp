/*
 * Loads a whole regular file into memory under the caller's byte limit and turns a refusal into an
 * exception with a Portuguese sentence. The path is opened first, and type and size are then asked
 * of the descriptor, so the file checked is the file read even if the name is replaced meanwhile.
 * Each throw after the open follows a close, since nothing else releases the descriptor.
 */
#include "text/arquivo_comum.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fiscal::text {

ErroArquivoComum::ErroArquivoComum(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

QString motivoDoSistema(int erro)
{
    switch (erro) {
    case ENOENT: return QStringLiteral("o arquivo não existe");
    case EACCES:
    case EPERM: return QStringLiteral("sem permissão de leitura");
    case EISDIR: return QStringLiteral("não é um arquivo comum");
    case ENOTDIR: return QStringLiteral("uma parte do caminho não é uma pasta");
    case ENAMETOOLONG: return QStringLiteral("o caminho é longo demais");
    case ELOOP: return QStringLiteral("o caminho tem ligações simbólicas demais");
    case EMFILE:
    case ENFILE: return QStringLiteral("arquivos abertos demais");
    case ENOMEM: return QStringLiteral("sem memória");
    case EIO: return QStringLiteral("erro de leitura no disco");
    case ENXIO:
    case ENODEV: return QStringLiteral("não é um arquivo comum");
    default: return QStringLiteral("erro %1 do sistema").arg(erro);
    }
}

QByteArray lerArquivoComum(const QString& caminho, std::int64_t limite, const QString& nomeMostrado)
{
    const QString nome = nomeMostrado.isEmpty() ? QFileInfo(caminho).fileName() : nomeMostrado;
    const auto falha = [&](const QString& motivo) {
        return ErroArquivoComum(QStringLiteral("O arquivo \"%1\" não pode ser lido: %2.").arg(nome, motivo));
    };
    if (caminho.isEmpty()) throw falha(QStringLiteral("nenhum arquivo foi informado"));
    const QByteArray nativo = QFile::encodeName(caminho);
    const int fd = ::open(nativo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw falha(motivoDoSistema(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw falha(QStringLiteral("não é um arquivo comum"));
    }
    const auto grandeDemais = [&] {
        return falha(QStringLiteral("passou do limite de %1 bytes durante a leitura").arg(limite));
    };
    if (st.st_size > limite) {
        ::close(fd);
        throw falha(QStringLiteral("tem %1 bytes, acima do limite de %2 bytes").arg(st.st_size).arg(limite));
    }
    // The size is a first guess only: a file that grows while it is read
    // is refused once it passes the limit.
    QByteArray bytes;
    // The spare byte lets an unchanged file end without growing the buffer: 10 bytes get a buffer
    // of 11, and once 10 are read the next read still has room and returns 0.
    bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype lidos = 0;
    for (;;) {
        // A read with no room would return 0 and pass for the end of the file, so a full buffer
        // grows first. Its ceiling is limite + 1, and filling that extra byte proves the excess:
        // with limite 10000 and a file first seen as 100 bytes, the sizes go 101, 4298, 10001.
        if (lidos == bytes.size()) {
            if (lidos > limite) {
                ::close(fd);
                throw grandeDemais();
            }
            bytes.resize(std::min<qsizetype>(bytes.size() * 2 + 4096, static_cast<qsizetype>(limite) + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + lidos, static_cast<size_t>(bytes.size() - lidos));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may change errno, so the reason is kept first.
            const int erro = errno;
            ::close(fd);
            throw falha(motivoDoSistema(erro));
        }
        if (n == 0) break;
        lidos += n;
    }
    ::close(fd);
    if (lidos > limite) throw grandeDemais();
    // A file that shrank meanwhile gives its shorter content without an error.
    bytes.resize(lidos);
    return bytes;
}

}  // namespace fiscal::text
