// Stands in for the checker when the launcher runs for real: each start appends one line beside the
// executable with the time in ms since the epoch, the number of arguments and the working folder.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QFile log(QCoreApplication::applicationDirPath() + QStringLiteral("/starts.log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    const QString line = QStringLiteral("%1\t%2\t%3\n")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(argc - 1)
                             .arg(QDir::currentPath());
    log.write(line.toUtf8());
    return 0;
}
