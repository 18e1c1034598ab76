// Writes a connection ini for Pelarin from the command line, the password enciphered as the
// settings dialog stores it; the trial run (scripts/run.sh) uses it.
#include "PelarinInstall.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 6) {
        QTextStream(stderr) << "usage: write_connection_ini FILE HOST PORT DATABASE USER PASSWORD" << Qt::endl;
        return 2;
    }
    TestServer server;
    server.host = args.at(1);
    server.port = args.at(2).toInt();
    server.user = args.at(4);
    server.password = args.at(5);
    try {
        writeConnectionIni(args.at(0), server, args.at(3));
    } catch (const std::exception& error) {
        QTextStream(stderr) << error.what() << Qt::endl;
        return 1;
    }
    return 0;
}
