/*
 * Tests UniConnection against a live TestDatabase. useTestDatabase copies the fixture's connect
 * settings onto the connection, and CONNECTION_ID() is read before and after a change to tell
 * whether the same server session was kept. Changing only the database switches it on the open
 * session, while changing any other connect setting closes the connection. Failures are checked by
 * the text raisedBy returns for the error thrown from the lambda. Each slot builds its own
 * database and connection, so no state passes between slots.
 */
#include "ConnectionSetup.h"
#include "Errors.h"
#include "Raised.h"
#include "TestDatabase.h"
#include "UniConnection.h"

#include <QtTest>

class TestUniConnection : public QObject
{
    Q_OBJECT

private slots:
    void unchangedSettingsKeepTheConnection()
    {
        TestDatabase db(QStringLiteral("uniconn"));
        UniConnection connection;
        useTestDatabase(connection, db);
        connection.open();
        const QVariant id = askConnection(connection, QStringLiteral("SELECT CONNECTION_ID()"));
        // Applying the same settings again and calling open must not reconnect, so the session id
        // stays the same.
        useTestDatabase(connection, db);
        connection.open();
        QVERIFY(connection.connected());
        QCOMPARE(askConnection(connection, QStringLiteral("SELECT CONNECTION_ID()")), id);
    }

    void databaseAloneIsSwitchedOnTheOpenConnection()
    {
        TestDatabase first(QStringLiteral("uniconn"));
        // A second fixture gives another database name to switch to on the same server.
        TestDatabase second(QStringLiteral("uniconn"));
        UniConnection connection;
        useTestDatabase(connection, first);
        connection.open();
        const QVariant id = askConnection(connection, QStringLiteral("SELECT CONNECTION_ID()"));

        // The name is padded with blanks; database() then returning second.name() shows they are
        // trimmed before use.
        connection.setDatabase(QStringLiteral("  ") + second.name() + QStringLiteral(" "));
        QVERIFY(connection.connected());
        QCOMPARE(connection.database(), second.name());
        QCOMPARE(askConnection(connection, QStringLiteral("SELECT CONNECTION_ID()")), id);
        QCOMPARE(askConnection(connection, QStringLiteral("SELECT DATABASE()")).toString(), second.name());
    }

    void changedConnectSettingCloses_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("server") << "server";
        QTest::newRow("port") << "port";
        QTest::newRow("user") << "user";
        QTest::newRow("password") << "password";
        QTest::newRow("provider") << "provider";
    }

    void changedConnectSettingCloses()
    {
        QFETCH(QString, setting);
        TestDatabase db(QStringLiteral("uniconn"));
        UniConnection connection;
        useTestDatabase(connection, db);
        connection.open();
        // Each row changes one connect setting, and the connection must be closed by that change
        // alone, with no further call.
        if (setting == QLatin1String("server"))
            connection.setServer(QStringLiteral("localhost"));
        else if (setting == QLatin1String("port"))
            connection.setPort(connection.port() + 1);
        else if (setting == QLatin1String("user"))
            connection.setUserName(QStringLiteral("root"));
        else if (setting == QLatin1String("password"))
            connection.setPassword(QStringLiteral("other"));
        else
            connection.setProviderName(QStringLiteral("mysql"));
        QVERIFY(!connection.connected());
    }

    void failuresRaiseTheServersText_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("expected");
        // The expected texts are the server's own messages, passed through unchanged.
        QTest::newRow("wrong password")
            << "wrong" << "" << "Access denied for user 'hosxp'@'127.0.0.1' (using password: YES)";
        QTest::newRow("unknown database") << "" << "pelarin_no_such_db" << "Unknown database 'pelarin_no_such_db'";
    }

    void failuresRaiseTheServersText()
    {
        QFETCH(QString, password);
        QFETCH(QString, database);
        QFETCH(QString, expected);
        TestDatabase db(QStringLiteral("uniconn"));
        UniConnection connection;
        useTestDatabase(connection, db);
        // An empty column keeps the fixture's value, so each row breaks just one setting.
        if (!password.isEmpty())
            connection.setPassword(password);
        if (!database.isEmpty())
            connection.setDatabase(database);
        QCOMPARE(raisedBy([&] { connection.open(); }), expected);
        // A failed open leaves the connection closed.
        QVERIFY(!connection.connected());
    }

    void refusedDatabaseSwitchKeepsTheOldOne()
    {
        TestDatabase db(QStringLiteral("uniconn"));
        UniConnection connection;
        useTestDatabase(connection, db);
        connection.open();
        // The refused switch raises the server's message but keeps the session open on its old
        // database, as both database() and the server's SELECT DATABASE() confirm.
        QCOMPARE(raisedBy([&] { connection.setDatabase(QStringLiteral("pelarin_no_such_db")); }),
                 QStringLiteral("Unknown database 'pelarin_no_such_db'"));
        QVERIFY(connection.connected());
        QCOMPARE(connection.database(), db.name());
        QCOMPARE(askConnection(connection, QStringLiteral("SELECT DATABASE()")).toString(), db.name());
    }

    void emptyServerConnectsOverTcpOnThePort()
    {
        // The test server has a socket of its own, which the client library does not know: only
        // TCP on the configured port reaches it.
        TestDatabase db(QStringLiteral("uniconn"));
        UniConnection connection;
        useTestDatabase(connection, db);
        connection.setServer(QString());
        connection.open();
        QCOMPARE(connection.server(), QString());
        const QString host = askConnection(connection, QStringLiteral("SELECT host FROM information_schema.processlist "
                                                                      "WHERE id = CONNECTION_ID()"))
                                 .toString();
        QVERIFY2(host.startsWith(QLatin1String("127.0.0.1:")), qPrintable(host));

        connection.close();
        // After close, the same empty server with port + 1 must fail to open, so the earlier
        // success rested on the configured port.
        connection.setPort(connection.port() + 1);
        QVERIFY(!raisedBy([&] { connection.open(); }).isEmpty());
    }

    void noProviderNoConnection()
    {
        TestDatabase db(QStringLiteral("uniconn"));
        UniConnection connection;
        useTestDatabase(connection, db);
        // An empty provider name makes open raise "Provider is not defined".
        connection.setProviderName(QString());
        QCOMPARE(raisedBy([&] { connection.open(); }), QStringLiteral("Provider is not defined"));
    }
};

QTEST_GUILESS_MAIN(TestUniConnection)
#include "tst_uniconnection.moc"
