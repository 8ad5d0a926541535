#pragma once

#include <QString>

#include <stdexcept>

// Raised by the PDF writer and the layout engine. message() is the text for the error log;
// what() gives the same text in UTF-8.
class TPDFException : public std::runtime_error
{
public:
    explicit TPDFException(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
