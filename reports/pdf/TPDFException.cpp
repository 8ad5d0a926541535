/*
 * Stores the message and hands its UTF-8 form to std::runtime_error.
 */
#include "reports/pdf/TPDFException.h"

TPDFException::TPDFException(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}
