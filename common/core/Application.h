#pragma once

#include <QString>

// Lets the window handle what is waiting: repaints, timer ticks, clicks.
void ProcessMessages();

// The folder of the running executable, without a trailing separator.
QString executableDir();

// Joins the executable's folder and a file name the way the programs build their paths.
QString besideExecutable(const QString& fileName);
