/*
 * Small process helpers: pumping pending events, and finding the running executable's folder
 * through a Windows helper there and Qt elsewhere.
 */
#include "Application.h"

#include <QCoreApplication>
#include <QDir>

#ifdef Q_OS_WIN
#include "win_executable.h"
#endif

void ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString executableDir()
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(winExecutableDir());
#else
    QString dir = QCoreApplication::applicationDirPath();
    // Strips trailing separators but keeps a lone root, so "/" stays "/" while "/opt/app/" becomes
    // "/opt/app".
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    return dir;
#endif
}

QString besideExecutable(const QString& fileName)
{
    return QDir::toNativeSeparators(executableDir() + QLatin1Char('/') + fileName);
}
