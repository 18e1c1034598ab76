/*
 * Tests GetHospitalCode and GetSysVar against a fresh test database per test. init builds the
 * database, then the TDSDM whose DSDM connection is pointed at it, and routes shown messages into
 * m_shown; cleanup undoes this in reverse order. GetHospitalCode lets database errors through,
 * while GetSysVar shows them as a message and returns an empty string.
 */
#include "ConnectionSetup.h"
#include "DSDMu.h"
#include "DataSet.h"
#include "Errors.h"
#include "MessageSink.h"
#include "SiteValues.h"
#include "TestDatabase.h"
#include "UniConnection.h"

#include <QtTest>
#include <memory>

class TestSiteValues : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDSDM> m_dm;
    QStringList m_shown;

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("sitevalues"));
        m_dm = std::make_unique<TDSDM>();
        useTestDatabase(*DSDM->DSDBConnection, *m_db);
        m_shown.clear();
        setShowMessageHandler([this](const QString& text) { m_shown.append(text); });
    }

    void cleanup()
    {
        setShowMessageHandler(nullptr);
        m_dm.reset();
        m_db.reset();
    }

    // The code is read from opdconfig and also kept in the global HospitalCode, and the dataset
    // used for it is closed again. With no opdconfig row, both become empty.
    void hospitalCode()
    {
        QCOMPARE(GetHospitalCode(), QStringLiteral("10669"));
        QCOMPARE(HospitalCode, QStringLiteral("10669"));
        QVERIFY(!DSDM->fcds->active());

        m_db->exec(QStringLiteral("delete from opdconfig"));
        QCOMPARE(GetHospitalCode(), QString());
        QCOMPARE(HospitalCode, QString());
    }

    // A failing query throws EDatabaseError and leaves the earlier HospitalCode in place.
    void hospitalCodeErrorsPassOn()
    {
        m_db->exec(QStringLiteral("drop table opdconfig"));
        HospitalCode = QStringLiteral("10669");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetHospitalCode());
        QCOMPARE(HospitalCode, QStringLiteral("10669"));
    }

    void sysVarValue_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");
        // The first row keeps the seeded value; a NULL value reads as an empty string.
        QTest::newRow("value") << "" << "test-token-0001";
        QTest::newRow("NULL value") << "update sys_var set sys_value=NULL" << "";
        QTest::newRow("Thai value") << "update sys_var set sys_value='โทเค็น'" << "โทเค็น";
    }

    void sysVarValue()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        if (!setup.isEmpty())
            m_db->exec(setup);
        QCOMPARE(GetSysVar(QStringLiteral("Authen_Token")), expected);
        QCOMPARE(m_shown, QStringList());
        QVERIFY(!DSDM->fcds->active());
    }

    void missingRowIsAdded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Missing_Var";
        QTest::newRow("quote and Thai") << "it's \"ตัวแปร\"";
    }

    // rows reports the count, value and hos_guid of the name's rows, with quotes doubled for the
    // SQL literal. Reading a missing name adds one row with a NULL value and a NULL hos_guid. The
    // second read finds that row instead of adding another, so the count stays 1.
    void missingRowIsAdded()
    {
        QFETCH(QString, name);
        const QString rows = QStringLiteral("select concat(count(*), ' ', coalesce(max(sys_value), 'NULL'), ' ', "
                                            "coalesce(max(hos_guid), 'NULL')) from sys_var where sys_name='%1'")
                                 .arg(QString(name).replace(QLatin1String("'"), QLatin1String("''")));
        QCOMPARE(GetSysVar(name), QString());
        QCOMPARE(m_db->value(rows), QStringLiteral("1 NULL NULL"));
        m_db->exec(QStringLiteral("update sys_var set sys_value='set later' where sys_name='%1'")
                       .arg(QString(name).replace(QLatin1String("'"), QLatin1String("''"))));
        QCOMPARE(GetSysVar(name), QStringLiteral("set later"));
        QCOMPARE(m_db->value(rows), QStringLiteral("1 set later NULL"));
        QCOMPARE(m_shown, QStringList());
    }

    // A missing table is shown, not thrown: the message joins Error : Get Variable and the name
    // with the server's text after a carriage return.
    void noSysVarTableShowsTheError()
    {
        m_db->exec(QStringLiteral("drop table sys_var"));
        QCOMPARE(GetSysVar(QStringLiteral("Authen_Token")), QString());
        const QString expected = QStringLiteral("Error : Get Variable Authen_Token\rTable '%1.sys_var' doesn't exist");
        QCOMPARE(m_shown, QStringList{expected.arg(m_db->name())});
    }

    // A renamed column fails the same way, as one shown message.
    void missingColumnShowsTheError()
    {
        m_db->exec(QStringLiteral("alter table sys_var change sys_value sys_text text"));
        QCOMPARE(GetSysVar(QStringLiteral("Authen_Token")), QString());
        QCOMPARE(m_shown.size(), 1);
        QVERIFY2(m_shown.first().startsWith(QStringLiteral("Error : Get Variable Authen_Token\r"
                                                           "Unknown column 'sys_value' in ")),
                 qPrintable(m_shown.first()));
    }
};

QTEST_GUILESS_MAIN(TestSiteValues)
#include "tst_sitevalues.moc"
