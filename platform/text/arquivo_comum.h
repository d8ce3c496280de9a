#pragma once
// Reading a file that comes from outside (a folder the user picks, a
// scheduled import): only a regular file is read, opened without waiting
// (a pipe without a writer would hold the run for ever), and no more bytes
// than the reader's limit are taken, counted on what is actually read
// (a device such as /dev/zero has no size of its own). Every refusal is a
// Portuguese message naming the file.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace fiscal::text {

// The largest text file a reader takes (SPED, Sintegra, exchange files).
inline constexpr std::int64_t kLimiteArquivoTexto = 1024LL * 1024 * 1024;

class ErroArquivoComum : public std::runtime_error {
public:
    explicit ErroArquivoComum(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The whole file, or ErroArquivoComum: "O arquivo "<name>" não pode ser
// lido: <why>." where why is "não é um arquivo comum", "tem N bytes, acima do
// limite de M bytes" or the system's reason in Portuguese. The
// message shows the file's name only; nomeMostrado replaces it when given.
QByteArray lerArquivoComum(const QString& caminho, std::int64_t limite, const QString& nomeMostrado = {});

// The system's reason for a failed open or read, in Portuguese.
QString motivoDoSistema(int erro);

}  // namespace fiscal::text
