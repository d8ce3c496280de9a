/*
 * Builds the errors in a shared base that keeps the bare message and the position apart from the
 * text handed to what().
 */
#include "script/errors.h"

namespace fiscal::script {

namespace {

std::string describe(const QString& message, int line, int column)
{
    QString s;
    if (line > 0 && column > 0)
        s = QStringLiteral("Linha %1, coluna %2: %3").arg(line).arg(column).arg(message);
    else if (line > 0)
        s = QStringLiteral("Linha %1: %2").arg(line).arg(message);
    else
        s = message;
    return s.toStdString();
}

}  // namespace

Error::Error(const QString& message, int line, int column)
    : std::runtime_error(describe(message, line, column)), message_(message), line_(line), column_(column)
{
}

CompileError::CompileError(const QString& message, int line, int column) : Error(message, line, column) {}

RuntimeError::RuntimeError(const QString& message, int line) : Error(message, line, 0) {}

}  // namespace fiscal::script
