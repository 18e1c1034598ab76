/*
 * Keeps the message and a UTF-8 copy of it for what() to return.
 */
#include "Errors.h"

AppException::AppException(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{
}
