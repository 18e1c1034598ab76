/*
 * Gives each test a database of its own on the private server, and runs SQL by piping it into the
 * command-line mariadb client as root over the socket. TestServer::fromEnvironment supplies the
 * connection facts. The constructor creates and loads the database, and the destructor drops it.
 * exec, column and value all go through runClient and read the client's tab-separated batch
 * output.
 */
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <stdexcept>

namespace {

QString env(const char* name)
{
    return QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(name));
}

} // namespace

TestServer TestServer::fromEnvironment()
{
    TestServer s;
    s.host = env("PELARIN_TEST_DB_HOST");
    // toInt gives 0 for a missing or non-numeric port, which the check below then treats as
    // missing.
    s.port = env("PELARIN_TEST_DB_PORT").toInt();
    s.user = env("PELARIN_TEST_DB_USER");
    s.password = env("PELARIN_TEST_DB_PASSWORD");
    s.socket = env("PELARIN_TEST_DB_SOCKET");
    if (s.host.isEmpty() || s.port == 0 || s.socket.isEmpty())
        throw std::runtime_error("no test database: run the tests through scripts/test.sh, "
                                 "or start one with 'source scripts/testdb.sh && testdb_start build/testdb'");
    return s;
}

QString TestDatabase::fixturePath(const QString& fileName)
{
    return QStringLiteral(PROJECT_SOURCE_DIR "/tests/fixture/") + fileName;
}

TestDatabase::TestDatabase(const QString& prefix, const QStringList& extraSqlFiles)
    : m_server(TestServer::fromEnvironment())
{
    static int counter = 0;
    // The pid keeps names apart between test programs running at once, and the counter keeps them
    // apart within one program. For example, prefix startup, pid 4711, third database gives
    // startup_4711_3.
    m_name = QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter);
    // Dropping first clears a leftover from an earlier process with the same pid; no default
    // database is passed because the SQL names it.
    runClient(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1` CHARACTER SET tis620;").arg(m_name),
              QString());
    QStringList files{fixturePath(QStringLiteral("hosxp_schema.sql"))};
    files += extraSqlFiles;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read " + path).toStdString());
        runClient(QString::fromUtf8(file.readAll()), m_name);
    }
}

TestDatabase::~TestDatabase()
{
    // Any error is swallowed so that the destructor never throws; a failed drop only leaves the
    // database behind.
    try {
        runClient(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(m_name), QString());
    } catch (...) {
    }
}

void TestDatabase::exec(const QString& sql) const
{
    runClient(sql, m_name);
}

QStringList TestDatabase::column(const QString& sql) const
{
    const QString out = runClient(sql, m_name);
    // With --batch and --skip-column-names each row is one line of tab-separated columns, so the
    // text before the first tab is the first column.
    QStringList rows = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& row : rows)
        row = row.section(QLatin1Char('\t'), 0, 0);
    return rows;
}

QString TestDatabase::value(const QString& sql) const
{
    const QStringList rows = column(sql);
    return rows.isEmpty() ? QStringLiteral("NULL") : rows.first();
}

QString TestDatabase::runClient(const QString& sql, const QString& database) const
{
    QProcess client;
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + m_server.socket,
                     QStringLiteral("--user=root"), QStringLiteral("--default-character-set=utf8mb4"),
                     QStringLiteral("--batch"), QStringLiteral("--skip-column-names"), QStringLiteral("--raw")};
    if (!database.isEmpty())
        args << database;
    client.start(QStringLiteral("mariadb"), args);
    if (!client.waitForStarted())
        throw std::runtime_error("cannot start the mariadb client");
    // Closing the write channel ends the client's input, so it runs the statements and exits.
    client.write(sql.toUtf8());
    client.closeWriteChannel();
    client.waitForFinished(120000);
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        throw std::runtime_error(("mariadb client failed: " + QString::fromUtf8(client.readAllStandardError()))
                                     .toStdString());
    return QString::fromUtf8(client.readAllStandardOutput());
}
