#pragma once

#include <QString>
#include <exception>

class AppException;

// The program's title: the executable's file name up to its first ".", every letter after the
// first in lower case ("Pelarin", "Tobrisk").
QString programTitle();

// The text the default error box shows for a message: a "." added when the last character sorts
// after ".", and nothing from the first NUL character on.
QString defaultErrorText(const QString& message, bool addFullStop = true);

// The application's default handler: a modal box with a stop icon and the program's title.
void showDefaultError(const QString& message, bool addFullStop = true);
void showDefaultError(const std::exception& error);

// Runs an event handler's body; an exception that leaves it ends the handler and is shown in the
// default error box, so no exception crosses a Qt frame.
template <typename Body>
void guarded(Body&& body)
{
    try {
        body();
    } catch (const std::exception& error) {
        showDefaultError(error);
    }
}
