/*
 * Keeps the message twice: UTF-8 for what(), QString for message().
 */
#include "fis_quillon_exception.h"

namespace fiscal::events {

EFisException::EFisException(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

}  // namespace fiscal::events
