#include "MessageSink.h"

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
