/*
 * Collects the problems of an operation, counts them by kind and writes them to a text file.
 * AddErro drops repeated keys before a line is stored and announced; Salvar takes its bytes from
 * conteudoArquivo and its failure text from motivo. One process-wide guarded pointer names the
 * list in progress. ListaErrosEmCurso scopes swap that pointer and put the previous list back, so
 * nested scopes must end in reverse order.
 */
#include "utils/error_list.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace fiscal::exchange {

namespace {

QPointer<ErrorList>& emCurso()
{
    static QPointer<ErrorList> lista;
    return lista;
}

// Why the file cannot be written, in the user's words where we can tell.
QString motivo(const QString& arquivo, const QSaveFile* file)
{
    const QFileInfo info(arquivo);
    if (arquivo.trimmed().isEmpty()) return QStringLiteral("nenhum arquivo foi informado");
    if (info.isDir()) return QStringLiteral("o caminho indicado é uma pasta");
    const QFileInfo pasta(info.absolutePath());
    if (!pasta.exists()) return QStringLiteral("a pasta %1 não existe").arg(QDir::toNativeSeparators(pasta.filePath()));
    if (!pasta.isWritable()) return QStringLiteral("sem permissão de gravação na pasta %1").arg(QDir::toNativeSeparators(pasta.filePath()));
    if (info.exists() && !info.isWritable()) return QStringLiteral("o arquivo está protegido contra gravação");
    return file ? file->errorString() : QString();
}

}  // namespace

ErrorList::ErrorList(QObject* parent) : QObject(parent) {}

bool ErrorList::AddErro(const QString& chave, const QString& texto, int imagem)
{
    const QString folded = chave.toCaseFolded();
    // A repeated key is dropped even with another text or kind: after "A1" as a warning, "a1" as
    // an error returns false and the warning stays.
    if (chaves_.contains(folded)) return false;
    chaves_.insert(folded);
    linhas_.push_back({texto, imagem});
    // Emitted after the append, so a slot can already read the line at this index.
    emit linhaAdicionada(count() - 1);
    return true;
}

int ErrorList::contar(int imagem) const
{
    return static_cast<int>(std::count_if(linhas_.begin(), linhas_.end(), [imagem](const LinhaErro& l) { return l.imagem == imagem; }));
}

int ErrorList::QtdeErros() const { return contar(kErro); }
int ErrorList::QtdeAdvertencias() const { return contar(kAdvertencia); }

QByteArray ErrorList::conteudoArquivo() const
{
    QByteArray bytes;
    for (const LinhaErro& l : linhas_) {
        QString texto = l.texto;
        // The pair goes first so that CRLF becomes one blank; replaced singly it would leave two.
        texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        texto.replace(u'\r', u' ');
        texto.replace(u'\n', u' ');
        bytes += texto.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

std::optional<QString> ErrorList::Salvar(const QString& arquivo) const
{
    const QString mensagem = QStringLiteral("Não foi possível gravar o arquivo de erros %1: %2");
    const QString nome = QDir::toNativeSeparators(arquivo);
    // motivo names these two cases without looking at the file object, so null still yields a
    // reason.
    if (arquivo.trimmed().isEmpty() || QFileInfo(arquivo).isDir()) return mensagem.arg(nome, motivo(arquivo, nullptr));
    QSaveFile file(arquivo);
    // Never written in place: a half file must not take the old one's place.
    file.setDirectWriteFallback(false);
    const QByteArray bytes = conteudoArquivo();
    // A short write stops before commit(), which is the step that puts the new content under the
    // final name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString why = motivo(arquivo, &file);
        file.cancelWriting();
        return mensagem.arg(nome, why);
    }
    return std::nullopt;
}

ErrorList* listaErrosEmCurso() { return emCurso().data(); }

ListaErrosEmCurso::ListaErrosEmCurso(ErrorList& lista) : anterior_(emCurso()) { emCurso() = &lista; }

ListaErrosEmCurso::~ListaErrosEmCurso() { emCurso() = anterior_; }

}  // namespace fiscal::exchange
