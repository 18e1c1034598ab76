// The stand-in NHSO service as a program, for trial runs of Pelarin without the real service.
#include "NhsoStandin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Loads the answer table, listens, and prints each request's method and target until the process
// is stopped; the exit code is 2 for bad arguments and 1 for a table or listen failure.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in NHSO authentication-status service on 127.0.0.1."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("table"), QStringLiteral("JSON table of answers"));
    // The default "0", or text that is not a number, asks the system for any free port.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port (default: any free one)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption httpOption(QStringLiteral("http"), QStringLiteral("Plain HTTP instead of HTTPS."));
    const QCommandLineOption certOption(QStringLiteral("cert"), QStringLiteral("Server certificate (PEM)."),
                                        QStringLiteral("file"));
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("Server key (PEM)."), QStringLiteral("file"));
    parser.addOptions({portOption, httpOption, certOption, keyOption});
    parser.process(app);

    QTextStream err(stderr);
    // Exactly one table file is accepted; otherwise the help text goes to stderr.
    if (parser.positionalArguments().size() != 1) {
        err << parser.helpText();
        return 2;
    }
    // HTTPS is the default, and --http switches to plain HTTP.
    const bool https = !parser.isSet(httpOption);
    NhsoStandin standin(https ? NhsoStandin::Transport::Https : NhsoStandin::Transport::Http);
    // If only one of the two options is given, the other path is empty, and start() then fails to
    // read the certificate or key.
    if (parser.isSet(certOption) || parser.isSet(keyOption))
        standin.setCertificate(parser.value(certOption), parser.value(keyOption));
    QString error;
    // The table is loaded before listening, so answers are in place for the first request.
    if (!standin.loadTable(parser.positionalArguments().first(), &error)) {
        err << error << Qt::endl;
        return 1;
    }
    if (!standin.start(quint16(parser.value(portOption).toUInt()))) {
        err << "cannot listen: " << standin.errorString() << Qt::endl;
        return 1;
    }
    // The hook runs on the server's thread, and each call opens its own stream on stdout.
    standin.setRequestHook([](const NhsoStandinRequest& request) {
        QTextStream out(stdout);
        out << request.method << ' ' << request.target << Qt::endl;
    });

    QTextStream out(stdout);
    // The lines in KEY=value form are ready to copy into the client's environment.
    out << "NHSO stand-in listening on " << standin.baseUrl() << Qt::endl
        << "  PELARIN_NHSO_URL=" << standin.baseUrl() << Qt::endl;
    // The CA path is printed only when the bundled fixture certificate is in use.
    if (https && !parser.isSet(certOption))
        out << "  PELARIN_NHSO_CA=" << QDir::toNativeSeparators(NhsoStandin::tlsFixture(QStringLiteral("ca.pem")))
            << Qt::endl;
    out << "Ctrl+C stops it." << Qt::endl;
    return app.exec();
}
