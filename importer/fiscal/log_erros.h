#pragma once
// The import program's error log ("LogErrosNFSe.txt" in the installation's
// settings folder): a text of blocks that the writers and the import run add
// one after the other. A block is appended to the end of the file and
// handed to the system at once, so the file always holds what was written
// before, whoever wrote it, a run that logs many notes takes time in
// proportion to them (not to their square), and a process killed mid-run
// leaves every block written until then. The file is UTF-8 like the program's other files, and since it
// holds tax numbers and names it is readable by its owner only.

#include <QString>
#include <QStringList>

namespace fiscal::trindle {

// One block of the log: a title, "label: value" lines and a closing line of
// blanks. Every line is written without its surrounding blanks (so the
// blank after the colon of an empty value goes too), except the lines added
// as they are: the closing line and the few notes the program keeps with a
// leading blank.
class BlocoLog {
public:
    BlocoLog& linha(const QString& texto);
    BlocoLog& literal(const QString& texto);
    // The label padded with blanks to the width, ": " and the value.
    BlocoLog& campo(const QString& rotulo, const QString& valor, int largura = 21);
    BlocoLog& campo(const QString& rotulo, long long valor, int largura = 21)
    {
        return campo(rotulo, QString::number(valor), largura);
    }
    // The closing line: n blanks.
    BlocoLog& fechar(int brancos) { return literal(QString(brancos, u' ')); }

    // The lines as they go to the file.
    const QStringList& linhas() const { return linhas_; }

private:
    QStringList linhas_;
};

class ArquivoLog {
public:
    static constexpr const char* kNomeArquivo = "LogErrosNFSe.txt";

    // The log "LogErrosNFSe.txt" in that folder.
    static ArquivoLog naPasta(const QString& pasta);
    explicit ArquivoLog(QString caminho) : caminho_(std::move(caminho)) {}

    const QString& caminho() const { return caminho_; }
    // Creates the file empty, or empties it.
    void esvaziar() const;
    // The lines of the file; none when it is missing.
    QStringList ler() const;
    // Appends the block's lines to the end of the file.
    void acrescentar(const BlocoLog& bloco) const;
    // The same for a block made elsewhere (the parser's, the run's): every
    // line but the last is trimmed; the lines as written come back.
    QStringList acrescentar(const QStringList& bloco) const;

private:
    void gravar(const QStringList& linhas, bool anexar) const;

    QString caminho_;
};

}  // namespace fiscal::trindle
