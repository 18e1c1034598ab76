/*
 * Sends plain message texts to one process-wide handler, falling back to the warning log, and
 * turns exceptions into the text an error box shows.
 */
#include "MessageSink.h"

#include "Errors.h"

#include <QDebug>

namespace {

ShowMessageHandler& handler()
{
    static ShowMessageHandler h;
    return h;
}

} // namespace

void setShowMessageHandler(ShowMessageHandler h)
{
    handler() = std::move(h);
}

void ShowMessage(const QString& text)
{
    if (handler())
        handler()(text);
    else
        qWarning().noquote() << text;
}

QString exceptionText(const std::exception& error)
{
    if (const auto* appError = dynamic_cast<const AppException*>(&error))
        return appError->message();
    // Other exceptions give their what() text, read in the local 8-bit encoding.
    return QString::fromLocal8Bit(error.what());
}
