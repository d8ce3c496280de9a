#pragma once
// The error of the password and secret helpers. Its message never holds a
// password, a secret or a key.

#include <QString>
#include <stdexcept>

namespace fiscal::ssl {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace fiscal::ssl
