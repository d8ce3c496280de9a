#pragma once
// The list of what went wrong during an import or an integration, which the
// accountant reads, and may save, at the end of the operation. Every line
// has a key, a text and a kind; a key is listed once however often the
// problem is found, the keys compared without regard to letter case. No
// widget here: the engines fill the list headless, the "Resumo da
// validação" dialog shows it.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace fiscal::exchange {

// The kind of a line, which is also the index of its icon.
enum TipoErro : int { kErro = 0, kAdvertencia = 1 };

struct LinhaErro {
    QString texto;
    int imagem = kErro;
};

class ErrorList : public QObject {
    Q_OBJECT
public:
    explicit ErrorList(QObject* parent = nullptr);

    // Appends the line unless the key was listed before; true when added.
    bool AddErro(const QString& chave, const QString& texto, int imagem);

    int QtdeErros() const;
    int QtdeAdvertencias() const;
    const std::vector<LinhaErro>& linhas() const { return linhas_; }
    int count() const { return static_cast<int>(linhas_.size()); }
    bool isEmpty() const { return linhas_.empty(); }

    // The file's bytes: every line's text in list order, UTF-8, each ended
    // by a line feed, a text's own line breaks turned into blanks so that
    // one entry stays one line. An empty list is an empty file.
    QByteArray conteudoArquivo() const;
    // Writes the file through a temporary file renamed over it, so that a
    // failed save leaves the previous file whole. The reason, in words for
    // the user, when it could not be written.
    std::optional<QString> Salvar(const QString& arquivo) const;

signals:
    void linhaAdicionada(int linha);

private:
    int contar(int imagem) const;

    QSet<QString> chaves_;  // case-folded
    std::vector<LinhaErro> linhas_;
};

// The error list of the operation in progress, which the engines report
// into; null when no operation set one.
ErrorList* listaErrosEmCurso();

// Makes a list the one in progress for the life of this object and puts the
// previous one back afterwards. The reference follows the list: a list
// freed before the scope ends is no longer in progress.
class ListaErrosEmCurso {
public:
    explicit ListaErrosEmCurso(ErrorList& lista);
    ~ListaErrosEmCurso();
    ListaErrosEmCurso(const ListaErrosEmCurso&) = delete;
    ListaErrosEmCurso& operator=(const ListaErrosEmCurso&) = delete;

private:
    QPointer<ErrorList> anterior_;
};

}  // namespace fiscal::exchange
