#include "Application.h"

#include <QCoreApplication>
#include <QDir>

void ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString executableDir()
{
    QString dir = QCoreApplication::applicationDirPath();
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    return dir;
}

QString besideExecutable(const QString& fileName)
{
    return QDir::toNativeSeparators(executableDir() + QLatin1Char('/') + fileName);
}
