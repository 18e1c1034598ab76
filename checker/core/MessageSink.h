#pragma once

#include <QString>
#include <exception>
#include <functional>

// The core shows its plain message boxes through here, so it needs no widgets: the checker's
// window hands in the platform box (MessageBox::showMessage), tests a recorder. Without a
// handler the text goes to the warning log.
using ShowMessageHandler = std::function<void(const QString& text)>;

void setShowMessageHandler(ShowMessageHandler handler);
void ShowMessage(const QString& text);

// The words an error box shows for an exception: the program's own message where it has one.
QString exceptionText(const std::exception& error);
