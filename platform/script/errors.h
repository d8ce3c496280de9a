#pragma once
// Errors of the formula language. The message is the text meant for the
// user (host messages pass through unchanged); line and column say where.

#include <QString>
#include <stdexcept>

namespace fiscal::script {

class Error : public std::runtime_error {
public:
    Error(const QString& message, int line, int column);
    const QString& message() const { return message_; }
    int line() const { return line_; }
    int column() const { return column_; }

protected:
    QString message_;
    int line_;
    int column_;
};

// Raised while reading the source: line and column of the fault.
class CompileError : public Error {
public:
    CompileError(const QString& message, int line, int column);
};

// Raised while running. Host callables throw it with line 0; the interpreter
// fills in the line of the statement that made the call.
class RuntimeError : public Error {
public:
    explicit RuntimeError(const QString& message, int line = 0);
};

}  // namespace fiscal::script
