#pragma once

#include <QString>

#include <stdexcept>

namespace common {

// The base of the program's errors: message() is the text to show the user.
// Windows catch this one type and show its message.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace common
