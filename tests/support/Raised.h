#pragma once

#include "Errors.h"

#include <QString>
#include <functional>

// The message of the program's exception that the body raises, or "(nothing raised)".
inline QString raisedBy(const std::function<void()>& body)
{
    try {
        body();
    } catch (const AppException& error) {
        return error.message();
    }
    return QStringLiteral("(nothing raised)");
}
