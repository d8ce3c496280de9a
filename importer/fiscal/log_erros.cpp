#include "log_erros.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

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

void ArquivoLog::esvaziar() const { gravar({}); }

QStringList ArquivoLog::ler() const
{
    QFile f(caminho_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString texto = QString::fromUtf8(f.readAll());
    texto.remove(u'\r');
    if (texto.isEmpty()) return {};
    if (texto.endsWith(u'\n')) texto.chop(1);
    return texto.split(u'\n');
}

QStringList ArquivoLog::acrescentar(const BlocoLog& bloco) const
{
    QStringList linhas = ler();
    linhas << bloco.linhas();
    gravar(linhas);
    return linhas;
}

QStringList ArquivoLog::acrescentar(const QStringList& bloco) const
{
    BlocoLog b;
    for (qsizetype i = 0; i < bloco.size(); ++i) {
        if (i + 1 < bloco.size())
            b.linha(bloco[i]);
        else
            b.literal(bloco[i]);
    }
    return acrescentar(b);
}

void ArquivoLog::gravar(const QStringList& linhas) const
{
    constexpr QFileDevice::Permissions kSoDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile f(caminho_);
    // A new file is born readable by its owner only; an older one is brought
    // to the same before anything is written into it.
    if (f.exists()) f.setPermissions(kSoDono);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, kSoDono))
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo de erros %1: %2").arg(caminho_, f.errorString()).toStdString());
    QByteArray bytes;
    for (const QString& l : linhas) bytes += l.toUtf8() + '\n';
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo de erros %1: %2").arg(caminho_, f.errorString()).toStdString());
}

}  // namespace fiscal::trindle
