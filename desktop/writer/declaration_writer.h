#pragma once
// Every declaration file (Sintegra, DMA, DME, DMS, DMED) leaves the program
// through this writer: each line encoded to Windows-1252 ('?' for what the
// code page cannot hold) and ended with CR LF, the last line included. The
// lines go to a temporary file in the target's folder that is renamed over
// the target only after the last line, so that a failure or a cancel leaves
// the previous file whole and no temporary file behind. Qt Core only: the
// generators write through it with no window in the process.

#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace fiscal::declarations {

class DeclarationFileError : public std::runtime_error {
public:
    explicit DeclarationFileError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class DeclarationFile {
public:
    // Opens the temporary file beside the target; an unwritable folder
    // raises DeclarationFileError naming the target.
    explicit DeclarationFile(const QString& target);
    // Without commit() the temporary file is removed, the target untouched.
    ~DeclarationFile();
    DeclarationFile(const DeclarationFile&) = delete;
    DeclarationFile& operator=(const DeclarationFile&) = delete;

    void writeLine(const QString& line);
    int lineCount() const { return lines_; }
    // Renames the temporary file over the target.
    void commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    const QString& target() const { return target_; }

private:
    [[noreturn]] void fail();

    QString target_;
    std::unique_ptr<QSaveFile> file_;
    int lines_ = 0;
};

// Writes the lines and replaces the target with them.
void writeDeclarationFile(const QString& target, const QStringList& lines);
// Lets the producer write line by line; whatever it throws leaves the
// target as it was and is passed on.
void writeDeclarationFile(const QString& target, const std::function<void(DeclarationFile&)>& produce);

}  // namespace fiscal::declarations
