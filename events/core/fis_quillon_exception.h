#pragma once
// The two exception kinds of the events library: EFisException for wrong
// values (an exact code conversion, a field that is not a date), and
// EFisQuillonException for signing, validation and the services. Both carry
// a Portuguese message meant for the user.
#include <QString>
#include <stdexcept>

namespace fiscal::events {

class EFisException : public std::runtime_error {
public:
    explicit EFisException(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

class EFisQuillonException : public EFisException {
public:
    using EFisException::EFisException;
};

}  // namespace fiscal::events
