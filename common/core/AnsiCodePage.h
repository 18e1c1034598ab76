#pragma once

#include <QByteArray>
#include <QString>

// The system ANSI code page: the system's own on Windows, elsewhere windows-874 (Thai), the code
// page of the workstations whose files these programs share.
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);
