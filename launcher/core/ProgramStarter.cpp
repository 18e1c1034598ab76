#include "ProgramStarter.h"

#ifdef Q_OS_WIN
#include "win_shell.h"
#else
#include <QProcess>
#endif

ShellStarter::ShellStarter(std::function<quintptr()> ownerWindow)
    : m_ownerWindow(std::move(ownerWindow))
{
}

void ShellStarter::open(const QString& path)
{
#ifdef Q_OS_WIN
    winShellOpen(m_ownerWindow ? m_ownerWindow() : 0, path.toStdWString());
#else
    // An empty working folder makes the new process inherit ours, as the shell start does.
    QProcess::startDetached(path, {});
#endif
}
