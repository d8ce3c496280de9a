#pragma once
// A file that replaces the one under its final name only when it is whole.
// The writer is pointed at the temporary file that Begin creates beside the
// target; Commit puts it in the target's place in one rename, and Abandon
// (or the destructor, without a commit) removes it, so that a failure
// half-way leaves the previous file as it was. The SPED, DeSTDA and event
// files are all written this way. The temporary is named
// ".<target>.<machine>-<process id>.XXXXXX"; a process killed before it
// could remove its own leaves it behind, and the next Begin for the same
// target removes those whose process no longer runs.

#include <QString>

#include <stdexcept>

namespace fiscal::text {

// A file that cannot be made or written; the text names the file and the
// system's reason, for the user.
class EFisArquivoErro : public std::runtime_error {
public:
    explicit EFisArquivoErro(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

class TFisArquivoSubstituto {
public:
    TFisArquivoSubstituto() = default;
    ~TFisArquivoSubstituto();
    TFisArquivoSubstituto(const TFisArquivoSubstituto&) = delete;
    TFisArquivoSubstituto& operator=(const TFisArquivoSubstituto&) = delete;

    // Creates the temporary file, exclusively, in the target's folder and
    // answers its path. A folder that does not exist or cannot be written
    // throws EFisArquivoErro naming the file and the system's reason.
    QString Begin(const QString& target);
    // Flushes the temporary file to the disk and renames it over the target.
    void Commit();
    // Removes the temporary file; the target is not touched.
    void Abandon();

    // The mode the file gets (0600 for files of personal data) in place of
    // the replaced file's own or the process's default; before Begin.
    void SetModo(unsigned modo) { modo_ = static_cast<int>(modo); }

    const QString& Target() const { return target_; }
    const QString& Temporario() const { return temp_; }
    bool Ativo() const { return !temp_.isEmpty(); }

private:
    QString target_;
    QString temp_;
    int modo_ = -1;
};

}  // namespace fiscal::text
