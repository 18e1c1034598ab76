/*
 * Tests the connection checks of TDSDM against a throwaway test database, with the settings
 * supplied through an ini file that each test writes. init builds a fresh TestDatabase and TDSDM,
 * points DSDM->zib_ini_file at a new numbered file in the temporary directory, and collects every
 * shown message into m_shown. A test writes the SECURITY keys, calls CheckConnection_zib (and
 * sometimes CheckConnection), then inspects the three UniConnection objects: whether they are
 * open, what settings they hold, and what the server reports through askConnection. cleanup
 * removes the message handler before it destroys the data module and the database.
 */
#include "ConnectionSetup.h"
#include "DSDMu.h"
#include "Errors.h"
#include "IniFile.h"
#include "MessageSink.h"
#include "PasswordCipher.h"
#include "TestDatabase.h"
#include "UniConnection.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class TestDSDM : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Recreated in each init; cleanup destroys m_dm before this, so the database still exists
    // while the connections are torn down.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDSDM> m_dm;
    // Every text passed to the show-message handler during one test, in order; cleared in init so
    // counts start at zero.
    QStringList m_shown;

    // The connection ini of a site whose settings are right for the test server.
    void writeSettings()
    {
        // The password goes through EncryptPassword and the port is written as an integer; host,
        // user and database name are written as plain strings.
        const TestServer& server = m_db->server();
        IniFile ini(DSDM->zib_ini_file);
        ini.WriteString(QStringLiteral("SECURITY"), QStringLiteral("host_hosxp"), server.host);
        ini.WriteString(QStringLiteral("SECURITY"), QStringLiteral("user_hosxp"), server.user);
        ini.WriteString(QStringLiteral("SECURITY"), QStringLiteral("db_hosxp"), m_db->name());
        ini.WriteString(QStringLiteral("SECURITY"), QStringLiteral("password_hosxp"), EncryptPassword(server.password));
        ini.WriteInteger(QStringLiteral("SECURITY"), QStringLiteral("port_hosxp"), server.port);
    }

    // Overwrites one SECURITY key after writeSettings, so a test can break exactly one setting
    // while the others stay right.
    void setKey(const char* key, const QString& value)
    {
        IniFile(DSDM->zib_ini_file).WriteString(QStringLiteral("SECURITY"), QLatin1String(key), value);
    }

    // The three connections every test inspects; openCount counts how many of them are connected,
    // from 0 to 3.
    QList<UniConnection*> connections() const
    {
        return {DSDM->DSDBConnection, DSDM->UniConnection_zib, DSDM->zib_Connection};
    }

    int openCount() const
    {
        int open = 0;
        for (const UniConnection* connection : connections())
            open += connection->connected() ? 1 : 0;
        return open;
    }

private slots:
    void initTestCase()
    {
        // Every ini path lives inside this directory, so nothing can run if it was not created.
        QVERIFY(m_dir.isValid());
    }

    void init()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("dsdm"));
        m_dm = std::make_unique<TDSDM>();
        // The counter keeps growing across tests and data rows, giving Brevola-WIN32-1.ini, then
        // -2.ini and so on, so no test reads settings left by an earlier one and
        // missingKeysGiveTheDefaults really starts with no file.
        static int n = 0;
        DSDM->zib_ini_file = m_dir.filePath(QStringLiteral("Brevola-WIN32-%1.ini").arg(++n));
        m_shown.clear();
        // The lambda captures this, which is why cleanup clears the handler before anything else.
        setShowMessageHandler([this](const QString& text) { m_shown.append(text); });
    }

    void cleanup()
    {
        // Cleared first so nothing shown while m_dm and m_db are destroyed reaches m_shown.
        setShowMessageHandler(nullptr);
        m_dm.reset();
        m_db.reset();
    }

    void rightSettingsOpenAllThree_data()
    {
        // One row keeps the test server's host; the other overwrites host_hosxp with an empty
        // string.
        QTest::addColumn<bool>("emptyHost");
        QTest::newRow("host") << false;
        QTest::newRow("empty host is this machine") << true;
    }

    void rightSettingsOpenAllThree()
    {
        QFETCH(bool, emptyHost);
        writeSettings();
        // An empty host is kept as an empty server name on every connection, as the loop below
        // checks, and connecting still succeeds.
        if (emptyHost)
            setKey("host_hosxp", QString());
        DSDM->CheckConnection_zib();
        QCOMPARE(m_shown, QStringList());
        QCOMPARE(openCount(), 3);
        for (const UniConnection* connection : connections()) {
            QCOMPARE(askConnection(*connection, QStringLiteral("SELECT DATABASE()")).toString(), m_db->name());
            QCOMPARE(connection->server(), emptyHost ? QString() : m_db->server().host);
        }

        // A new connection would get a new server-side id, so an equal id after CheckConnection
        // proves the open working connection was reused, not reopened.
        const QVariant id = askConnection(*DSDM->DSDBConnection, QStringLiteral("SELECT CONNECTION_ID()"));
        DSDM->CheckConnection();
        QCOMPARE(m_shown, QStringList());
        QCOMPARE(askConnection(*DSDM->DSDBConnection, QStringLiteral("SELECT CONNECTION_ID()")), id);
    }

    void failedProbeIsShownOnce_data()
    {
        // Each row breaks one key and gives the server's error text that the message must end
        // with.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong password") << "password_hosxp" << EncryptPassword(QStringLiteral("wrong"))
                                        << "Access denied for user 'hosxp'@'127.0.0.1' (using password: YES)";
        QTest::newRow("unknown database") << "db_hosxp" << "pelarin_no_such_db"
                                          << "Unknown database 'pelarin_no_such_db'";
    }

    void failedProbeIsShownOnce()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, error);
        writeSettings();
        setKey(key.toLatin1().constData(), value);
        DSDM->CheckConnection_zib();
        const QString database = DSDM->zib_Connection->database();
        // The expected single message: prefix, the database name held by zib_Connection, " !!!", a
        // bare carriage return, then the server error, e.g. "Connect ZIBDB Error
        // CheckConnection_zib :pelarin_no_such_db !!!\rUnknown database 'pelarin_no_such_db'".
        const QString box = QStringLiteral("Connect ZIBDB Error CheckConnection_zib :") + database + " !!!\r" + error;
        QCOMPARE(m_shown, QStringList{box});
        // The separator must be CR alone; a line feed anywhere in the text fails here.
        QVERIFY(!m_shown.first().contains(QLatin1Char('\n')));
        QVERIFY(!DSDM->UniConnection_zib->connected());
        // A failed probe leaves none of the three connections open.
        QCOMPARE(openCount(), 0);
    }

    void missingKeysGiveTheDefaults()
    {
        // No file at all: a local server on the default port, which the test machine does not run.
        DSDM->CheckConnection_zib();
        for (const UniConnection* connection : connections()) {
            QCOMPARE(connection->server(), QStringLiteral("127.0.0.1"));
            QCOMPARE(connection->database(), QStringLiteral("hos"));
            QCOMPARE(connection->userName(), QStringLiteral("sa"));
            QCOMPARE(connection->password(), QString());
            QCOMPARE(connection->port(), 3306);
        }
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(m_shown.first().startsWith(QStringLiteral("Connect ZIBDB Error CheckConnection_zib :hos !!!\r")));
    }

    void portThatIsNoNumberIs3306()
    {
        writeSettings();
        // Text that is not a number in port_hosxp falls back to 3306 rather than failing the
        // check.
        setKey("port_hosxp", QStringLiteral("abc"));
        DSDM->CheckConnection_zib();
        for (const UniConnection* connection : connections())
            QCOMPARE(connection->port(), 3306);
    }

    void hnLengthMustBeAnInteger_data()
    {
        // Both an empty hn_length and a word make CheckConnection_zib throw EConvertError quoting
        // the value, e.g. "'seven' is not a valid integer value".
        QTest::addColumn<QString>("hnLength");
        QTest::newRow("empty") << "";
        QTest::newRow("word") << "seven";
    }

    void hnLengthMustBeAnInteger()
    {
        QFETCH(QString, hnLength);
        writeSettings();
        setKey("hn_length", hnLength);
        try {
            DSDM->CheckConnection_zib();
            QFAIL("no conversion error");
        } catch (const EConvertError& error) {
            QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(hnLength));
        }
        // The conversion error opens nothing and shows nothing, so the caller learns of it only
        // through the exception.
        QCOMPARE(openCount(), 0);
        QCOMPARE(m_shown, QStringList());
    }

    // After a good check, a new password plus a bad hn_length throws only after DSDBConnection has
    // taken the new password and closed, while UniConnection_zib keeps the old password and stays
    // open.
    void brokenHnLengthLeavesTheGateAsItWas()
    {
        writeSettings();
        DSDM->CheckConnection_zib();
        QCOMPARE(openCount(), 3);
        setKey("password_hosxp", EncryptPassword(QStringLiteral("changed")));
        setKey("hn_length", QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, DSDM->CheckConnection_zib());
        QVERIFY(DSDM->UniConnection_zib->connected());
        QCOMPARE(DSDM->UniConnection_zib->password(), m_db->server().password);
        QVERIFY(!DSDM->DSDBConnection->connected());
        QCOMPARE(DSDM->DSDBConnection->password(), QStringLiteral("changed"));
    }

    void databaseAloneSwitchesOpenConnections()
    {
        // A second TestDatabase with the same prefix gives a second database with a different name
        // on the same server.
        TestDatabase other(QStringLiteral("dsdm"));
        writeSettings();
        DSDM->CheckConnection_zib();
        const QVariant gateId = askConnection(*DSDM->UniConnection_zib, QStringLiteral("SELECT CONNECTION_ID()"));
        const QVariant workingId = askConnection(*DSDM->DSDBConnection, QStringLiteral("SELECT CONNECTION_ID()"));

        setKey("db_hosxp", other.name());
        DSDM->CheckConnection_zib();
        QCOMPARE(m_shown, QStringList());
        QCOMPARE(openCount(), 3);
        // Same server-side ids after only db_hosxp changed: the open connections switch database
        // in place instead of reconnecting.
        QCOMPARE(askConnection(*DSDM->UniConnection_zib, QStringLiteral("SELECT CONNECTION_ID()")), gateId);
        QCOMPARE(askConnection(*DSDM->DSDBConnection, QStringLiteral("SELECT CONNECTION_ID()")), workingId);
        for (const UniConnection* connection : connections())
            QCOMPARE(askConnection(*connection, QStringLiteral("SELECT DATABASE()")).toString(), other.name());
    }

    void refusedDatabaseEndsTheStep()
    {
        writeSettings();
        DSDM->CheckConnection_zib();
        setKey("db_hosxp", QStringLiteral("pelarin_no_such_db"));
        try {
            DSDM->CheckConnection_zib();
            QFAIL("no error");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(), QStringLiteral("Unknown database 'pelarin_no_such_db'"));
        }
        QVERIFY(DSDM->DSDBConnection->connected());
        QCOMPARE(DSDM->DSDBConnection->database(), m_db->name());
        QVERIFY(!DSDM->zib_Connection->connected());
        QCOMPARE(m_shown, QStringList());
    }

    void secondStepReportsAWorkingConnectionThatFails()
    {
        writeSettings();
        DSDM->CheckConnection_zib();
        DSDM->DSDBConnection->setPassword(QStringLiteral("wrong"));
        DSDM->CheckConnection();
        const QString refused = QStringLiteral("Access denied for user 'hosxp'@'127.0.0.1' (using password: YES)");
        const QString box = QStringLiteral("Connect Error CheckConnection : ") + m_db->name() + " !!!\r" + refused;
        QCOMPARE(m_shown, QStringList{box});
        QVERIFY(!DSDM->DSDBConnection->connected());
    }
};

// The tests need no GUI, so they run without a widget application.
QTEST_GUILESS_MAIN(TestDSDM)
#include "tst_dsdm.moc"
