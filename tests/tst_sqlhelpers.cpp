/*
 * Tests the SQL helpers against a fresh test database per test, seeded with the usual tables and a
 * keyless visit_note table. GetDataBySQL and GetValueBySQL run text with '?' values written into
 * it, opening a closed connection and releasing StatementLock even when a statement fails.
 * ApplyDeltaBySQL writes a ClientDataSet's delta back in two attempts. The first goes by the
 * primary key learnt through SHOW KEYS. The second, for the changes that failed, runs the loading
 * SELECT again and finds each row by its values. It returns the count of failed changes and can
 * report a reason.
 */
#include "ConnectionSetup.h"
#include "DSDMu.h"
#include "DataSet.h"
#include "Errors.h"
#include "Raised.h"
#include "SqlHelpers.h"
#include "TestDatabase.h"
#include "UniConnection.h"

#include <QScopeGuard>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <thread>

// Registers DataPacket with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(DataPacket)

namespace {

// How many SELECTs the working connection has sent; a second write-back attempt runs its SELECT again.
int selectsSent()
{
    const DataPacket status = GetDataBySQL(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_select'"));
    // SHOW SESSION STATUS gives a name and a value per row, so row 0, column 1 is the counter.
    return status.value(0, 1).toInt();
}

} // namespace

class TestSqlHelpers : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDSDM> m_dm;

    // Loads the rows of a statement for editing, as the visit check does.
    void load(ClientDataSet& dataSet, const QString& sql, const QVariantList& params = {})
    {
        // The loaded rows become the dataset's starting point, so later edits make up its delta.
        dataSet.setData(GetDataBySQL(sql, params));
    }

private slots:
    // The TDSDM constructor sets the global DSDM that the helpers use; the check stops the test if
    // any other module were in place.
    void init()
    {
        const QString keyless = TestDatabase::fixturePath(QStringLiteral("keyless_notes.sql"));
        m_db = std::make_unique<TestDatabase>(QStringLiteral("sqlhelpers"), QStringList{keyless});
        m_dm = std::make_unique<TDSDM>();
        QCOMPARE(DSDM, m_dm.get());
        useTestDatabase(*DSDM->DSDBConnection, *m_db);
    }

    // The data module goes before the database it is connected to.
    void cleanup()
    {
        m_dm.reset();
        m_db.reset();
    }

    // executed says the helper treated the text as data-changing and returned a null packet. Such
    // text is recognised by its first word after blanks and line breaks, in any case. A keyword
    // later in a select does not count. Comment-first, REPLACE and TRUNCATE texts get a packet
    // back, yet the check shows that each of them still took effect.
    void dataChangingTextsAreExecuted_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("executed");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading blanks, lower case")
            << "  update visit_pttype set auth_code=\"EP1\" where vn=\"680930080001\"" << true
            << "select auth_code from visit_pttype where vn='680930080001'" << "EP1";
        QTest::newRow("line break before INSERT")
            << "\nINSERT INTO sys_var (sys_name) VALUES ('x')" << true
            << "select count(*) from sys_var where sys_name='x'" << "1";
        QTest::newRow("keyword inside a select") << "select * from ovst where vn='UPDATE'" << false
                                                 << "select count(*) from ovst" << "3";
        QTest::newRow("comment first") << "/* note */ update visit_pttype set auth_code='EP2' where vn='680930080001'"
                                       << false << "select auth_code from visit_pttype where vn='680930080001'"
                                       << "EP2";
        QTest::newRow("replace") << "replace into sys_var (sys_name, sys_value) values ('y', '1')" << false
                                 << "select sys_value from sys_var where sys_name='y'" << "1";
        QTest::newRow("truncate") << "truncate sys_var" << false << "select count(*) from sys_var" << "0";
    }

    void dataChangingTextsAreExecuted()
    {
        QFETCH(QString, sql);
        QFETCH(bool, executed);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        const DataPacket packet = GetDataBySQL(sql);
        QCOMPARE(packet.isNull(), executed);
        QCOMPARE(m_db->value(check), expected);
    }

    // Field metadata keeps names and types, so vstdate arrives as a QDate. value takes the row
    // first, then the column, and rows come in vn order.
    void queryGivesFieldsAndRows()
    {
        const DataPacket packet =
            GetDataBySQL(QStringLiteral("select vn, vstdate, hn from ovst where vstdate=\"2025-09-30\" order by vn"));
        QVERIFY(!packet.isNull());
        QCOMPARE(packet.fieldCount(), 3);
        QCOMPARE(packet.fields().at(1).name, QStringLiteral("vstdate"));
        QCOMPARE(packet.fields().at(1).type, QMetaType::fromType<QDate>());
        QCOMPARE(packet.rowCount(), 2);
        QCOMPARE(packet.value(1, 0).toString(), QStringLiteral("680930080502"));
        QCOMPARE(packet.value(0, 1).toDate(), QDate(2025, 9, 30));
    }

    // Inside the statement text ^^ acts as a quote, so concat("a", ^^b^^) gives ab. A bound value
    // holding ^^, quotes and Thai text is written and matched exactly, untouched by that
    // convention.
    void quoteConventionAppliesToTheTextOnly()
    {
        QCOMPARE(GetValueBySQL(QStringLiteral("select concat(\"a\", ^^b^^)")).toString(), QStringLiteral("ab"));
        const QString awkward = QString::fromUtf8("say \"hi\" it's ^^ไทย^^");
        const QString update = QStringLiteral("update sys_var set sys_value=? where sys_name=\"Authen_Token\"");
        QVERIFY(GetDataBySQL(update, {awkward}).isNull());
        QCOMPARE(m_db->value(QStringLiteral("select sys_value from sys_var")), awkward);
        QCOMPARE(GetValueBySQL(QStringLiteral("select sys_name from sys_var where sys_value=?"), {awkward}).toString(),
                 QStringLiteral("Authen_Token"));
        const QString byName = QStringLiteral("select lname from patient where fname = ?");
        QCOMPARE(GetValueBySQL(byName, {QString::fromUtf8("สมชาย")}).toString(), QString::fromUtf8("ใจดี"));
    }

    void valuesAreWrittenIntact_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sqlMode");
        // One value holding every character that could break a literal or the placement of values:
        // both quotes, ^^, '?', a backslash before a quote, comment markers, a NUL and a trailing
        // backslash.
        const QString nasty = QString::fromUtf8("it's \"ไทย\" ^^ ? \\' -- x /* y */ #z ") + QChar(0) + QStringLiteral("end\\");
        QTest::newRow("quotes, backslashes, marks, NUL") << nasty << "";
        // Each of these modes changes how the server reads backslashes or double quotes in
        // literals, and the value must survive both.
        QTest::newRow("same without backslash escapes") << nasty << QStringLiteral("NO_BACKSLASH_ESCAPES");
        QTest::newRow("same with ANSI quotes") << nasty << QStringLiteral("ANSI_QUOTES");
        QTest::newRow("a lone mark") << QStringLiteral("?") << "";
        QTest::newRow("empty") << "" << "";
    }

    // A value goes into the statement whole and as data, whatever it holds and whatever the
    // session's mode, and a "?" inside the statement's own literal is not a place for a value.
    void valuesAreWrittenIntact()
    {
        QFETCH(QString, value);
        QFETCH(QString, sqlMode);
        // The mode itself is set through a bound value, so the rest of the test runs under it; an
        // empty mode string clears the modes.
        GetDataBySQL(QStringLiteral("set session sql_mode=?"), {sqlMode});
        // The quoted '?' on either side is part of a literal and takes no value, so '?' + value +
        // '?' comes back.
        const QString update = QStringLiteral("update sys_var set sys_value=concat('?', ?, '?') where sys_name=?");
        QVERIFY(GetDataBySQL(update, {value, QStringLiteral("Authen_Token")}).isNull());
        const QString stored = GetValueBySQL(QStringLiteral("select sys_value from sys_var")).toString();
        QCOMPARE(stored, QLatin1Char('?') + value + QLatin1Char('?'));
        // The '?' in the block comment and the one in the line comment take no value either: only
        // the first mark gets the stored text, and exactly the written row matches.
        QCOMPARE(GetValueBySQL(QStringLiteral("select count(*) from sys_var where sys_value=? /* ? */ -- ?\n"),
                               {stored}).toInt(), 1);
    }

    // Each value is used both in a date subtraction and in a number subtraction, and whichever
    // fits its type must give what a bound value would. 9007199254740993 is 2^53 + 1: exact
    // integer arithmetic gives 9007199254740992, while a trip through a double would round it to
    // 2^53 and give 9007199254740991. true counts as 1, so 1 - 1 = 0.
    void typedValuesMatchBoundOnes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("negative number") << QVariant(-5) << "-6";
        QTest::newRow("large number") << QVariant(Q_INT64_C(9007199254740993)) << "9007199254740992";
        QTest::newRow("true") << QVariant(true) << "0";
        // Subtracting one second from a date reads it as midnight, so the previous day's 23:59:59
        // comes back; milliseconds are kept, giving .250.
        QTest::newRow("date") << QVariant(QDate(2025, 9, 30)) << "2025-09-29 23:59:59";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2025, 9, 30), QTime(8, 15, 7)))
                                       << "2025-09-30 08:15:06";
        QTest::newRow("milliseconds") << QVariant(QDateTime(QDate(2025, 9, 30), QTime(8, 15, 7, 250)))
                                      << "2025-09-30 08:15:06.250";
        // A null string, a null date and a null variant all become SQL NULL.
        QTest::newRow("null text") << QVariant(QString()) << "NULL";
        QTest::newRow("null date") << QVariant(QDate()) << "NULL";
        QTest::newRow("null variant") << QVariant() << "NULL";
    }

    void typedValuesMatchBoundOnes()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const QVariant result = GetValueBySQL(QStringLiteral("select coalesce(cast(?-interval 1 second as char), "
                                                             "'NULL')"),
                                              {value});
        const QVariant number = GetValueBySQL(QStringLiteral("select coalesce(cast(?-1 as char), 'NULL')"), {value});
        // Only dates and date-times are judged on the interval result; every other type is judged
        // on the number result.
        const bool temporal = value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
        QCOMPARE((temporal ? result : number).toString(), expected);
    }

    // Values written into the text leave the server no statement to prepare.
    void valuesNeedNoPreparedStatement()
    {
        // Counts the statements the server has prepared in this session.
        const auto prepared = [] {
            return GetDataBySQL(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_prepare'")).value(0, 1).toInt();
        };
        const int before = prepared();
        // A text value and a date are both placed and the row is found, while the counter stays
        // where it was.
        QCOMPARE(GetValueBySQL(QStringLiteral("select count(*) from ovst where vn=? and vstdate=?"),
                               {QStringLiteral("680930080001"), QDate(2025, 9, 30)})
                     .toInt(),
                 1);
        QCOMPARE(prepared(), before);
    }

    void singleValue_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("expected");
        // count(*) over no rows is 0, not null. A query without rows gives a null value, and with
        // several columns the first column of the first row is returned.
        QTest::newRow("count over no rows") << "select count(*) from sys_var where sys_name='none'" << QVariant(0);
        QTest::newRow("no row") << "select sys_value from sys_var where sys_name='none'" << QVariant();
        QTest::newRow("NULL") << "select NULL" << QVariant();
        QTest::newRow("value") << "select sys_value, 1 from sys_var" << QVariant(QStringLiteral("test-token-0001"));
    }

    void singleValue()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, expected);
        const QVariant value = GetValueBySQL(sql);
        // Compares nullness first, then compares the text only when a value is expected.
        QCOMPARE(value.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(value.toString(), expected.toString());
    }

    // The server's own message is raised. The lock is then tried from another thread, where a lock
    // still held by this thread would make tryLock fail.
    void errorsRaiseAndReleaseTheLock()
    {
        QCOMPARE(raisedBy([] { GetDataBySQL(QStringLiteral("select * from nothere")); }),
                 QStringLiteral("Table '%1.nothere' doesn't exist").arg(m_db->name()));
        bool free = false;
        std::thread other([&] {
            free = StatementLock.tryLock();
            if (free)
                StatementLock.unlock();
        });
        other.join();
        QVERIFY(free);
    }

    void closedConnectionOpensFirst()
    {
        // A closed connection is opened by the next statement and stays open.
        DSDM->DSDBConnection->close();
        QCOMPARE(GetValueBySQL(QStringLiteral("select count(*) from ovst")).toInt(), 3);
        QVERIFY(DSDM->DSDBConnection->connected());

        // After the password is changed, the next statement raises the server's Access denied
        // message.
        DSDM->DSDBConnection->setPassword(QStringLiteral("wrong"));
        QVERIFY(raisedBy([] { GetDataBySQL(QStringLiteral("select 1")); }).startsWith(QLatin1String("Access denied")));
    }

    void pendingEventsRunBeforeTheStatement()
    {
        // A zero-delay timer fires only when events are processed, so its firing during the call
        // shows the helper processes pending events.
        bool fired = false;
        QTimer::singleShot(0, this, [&] { fired = true; });
        GetDataBySQL(QStringLiteral("select 1"));
        QVERIFY(fired);
    }

    void writeBackSucceedsAtOnce()
    {
        // One row is changed in two fields. The write-back reports no failed change and sends no
        // SELECT, so the first attempt, by key, wrote it.
        ClientDataSet visit;
        const QString select = QStringLiteral("select * from visit_pttype where vn=\"680930080001\"");
        load(visit, select);
        visit.edit();
        visit.setFieldValue(QStringLiteral("auth_code"), QStringLiteral("EP777"));
        // 08:15 is stored with its seconds as 08:15:00.
        visit.setFieldValue(QStringLiteral("auth_datetime"), QDateTime(QDate(2025, 9, 30), QTime(8, 15)));
        visit.post();
        const int before = selectsSent();
        QCOMPARE(ApplyDeltaBySQL(visit.delta(), select), 0);
        // SHOW KEYS learns the key; a second attempt would run the statement's own SELECT.
        QCOMPARE(selectsSent() - before, 0);
        QCOMPARE(m_db->value(QStringLiteral("select concat(auth_code, ' ', auth_datetime) from visit_pttype "
                                            "where vn='680930080001'")),
                 QStringLiteral("EP777 2025-09-30 08:15:00"));
        // The delta still counts its one change after being applied; ApplyDeltaBySQL does not
        // clear it.
        QCOMPARE(visit.changeCount(), 1);
    }

    // The key is asked once a session; a statement that could change it makes the next write-back ask again.
    void keyIsLearntOncePerSession()
    {
        // Counts the SHOW KEYS statements sent in this session.
        const auto keysAsked = [] {
            return GetDataBySQL(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_show_keys'")).value(0, 1).toInt();
        };
        const QString select = QStringLiteral("select * from visit_pttype where vn=?");
        const auto writeNote = [&](const QString& vn, const QString& note) {
            ClientDataSet visit;
            load(visit, select, {vn});
            visit.edit();
            visit.setFieldValue(QStringLiteral("pttype_note"), note);
            visit.post();
            return ApplyDeltaBySQL(visit.delta(), select, {vn});
        };
        QCOMPARE(writeNote(QStringLiteral("680930080001"), QStringLiteral("first")), 0);
        int asked = keysAsked();
        // A second write-back to the same table, for another visit, uses the key already learnt.
        QCOMPARE(writeNote(QStringLiteral("680930080502"), QStringLiteral("second")), 0);
        QCOMPARE(keysAsked(), asked);

        // Sent through GetDataBySQL, the ALTER is a statement that could change the key, so the
        // next write-back asks again, once, and finds none.
        GetDataBySQL(QStringLiteral("alter table visit_pttype drop primary key"));
        asked = keysAsked();
        const int before = selectsSent();
        QCOMPARE(writeNote(QStringLiteral("680930080001"), QStringLiteral("third")), 0);
        QCOMPARE(keysAsked(), asked + 1);
        // Loading, then the second attempt's SELECT: without a key the row is found by its values.
        QCOMPARE(selectsSent() - before, 2);
        QCOMPARE(m_db->value(QStringLiteral("select pttype_note from visit_pttype where vn='680930080001'")),
                 QStringLiteral("third"));
    }

    // A note with a single quote, double quotes, Thai text, ^^ and a trailing backslash comes back
    // unchanged.
    void writeBackKeepsQuotesAndThaiText()
    {
        ClientDataSet visit;
        const QString select = QStringLiteral("select * from visit_pttype where vn=?");
        load(visit, select, {QStringLiteral("680930080502")});
        const QString note = QString::fromUtf8("it's \"ยืนยัน\" ^^ ok\\");
        visit.edit();
        visit.setFieldValue(QStringLiteral("pttype_note"), note);
        visit.post();
        QCOMPARE(ApplyDeltaBySQL(visit.delta(), select, {QStringLiteral("680930080502")}), 0);
        QCOMPARE(m_db->value(QStringLiteral("select pttype_note from visit_pttype where vn='680930080502'")), note);
    }

    // Another session acts on the loaded row before the write-back. A change to another column, or
    // the same auth_code already written, still counts as success, since the row is found by its
    // key alone. A deleted row fails with a reason.
    void writeBackByKeyAlone_data()
    {
        QTest::addColumn<QString>("otherUser");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("authCode");
        QTest::addColumn<QString>("failure");
        QTest::newRow("row changed meanwhile")
            << "update visit_pttype set pttype_note='other' where vn='680930080001'" << 0 << "EP555" << "";
        QTest::newRow("same value written meanwhile")
            << "update visit_pttype set auth_code='EP555' where vn='680930080001'" << 0 << "EP555" << "";
        QTest::newRow("row deleted meanwhile") << "delete from visit_pttype where vn='680930080001'" << 1 << "NULL"
                                               << "the row was changed or deleted meanwhile";
    }

    void writeBackByKeyAlone()
    {
        QFETCH(QString, otherUser);
        QFETCH(int, failed);
        QFETCH(QString, authCode);
        QFETCH(QString, failure);
        ClientDataSet visit;
        const QString select = QStringLiteral("select * from visit_pttype where vn=\"680930080001\"");
        load(visit, select);
        m_db->exec(otherUser);
        visit.edit();
        visit.setFieldValue(QStringLiteral("auth_code"), QStringLiteral("EP555"));
        visit.post();
        // Preset so the test shows that a successful write-back sets the reason to empty.
        QString reason = QStringLiteral("(not set)");
        QCOMPARE(ApplyDeltaBySQL(visit.delta(), select, {}, &reason), failed);
        QCOMPARE(reason, failure);
        QCOMPARE(m_db->value(QStringLiteral("select auth_code from visit_pttype where vn='680930080001'")), authCode);
    }

    void writeBackFailureSaysWhy_data()
    {
        QTest::addColumn<bool>("selectOnly");
        QTest::addColumn<bool>("rowLocked");
        QTest::addColumn<QString>("authCode");
        QTest::addColumn<QString>("failure");
        // Three refusals: a select-only user, a code of 2 + 49 = 51 characters, and a row held by
        // another session.
        QTest::newRow("user without UPDATE rights")
            << true << false << "EP1" << "UPDATE command denied to user ";
        QTest::newRow("code longer than the column")
            << false << false << "EP" + QString(49, QLatin1Char('1')) << "Data too long for column 'auth_code' at row 1";
        QTest::newRow("row locked by another session")
            << false << true << "EP1" << "Lock wait timeout exceeded; try restarting transaction";
    }

    // A change the server refuses in both attempts fails with the server's own words.
    void writeBackFailureSaysWhy()
    {
        QFETCH(bool, selectOnly);
        QFETCH(bool, rowLocked);
        QFETCH(QString, authCode);
        QFETCH(QString, failure);
        // The user name carries the process id, so it is distinct per process, and the guard drops
        // the user however the test ends.
        const QString reader = QStringLiteral("reader_%1").arg(QCoreApplication::applicationPid());
        const auto dropReader =
            qScopeGuard([&] { m_db->exec(QStringLiteral("drop user if exists '%1'@'%'").arg(reader)); });
        if (selectOnly) {
            m_db->exec(QStringLiteral("create or replace user '%1'@'%' identified by 'reader-test'; "
                                      "grant select on `%2`.* to '%1'@'%'")
                           .arg(reader, m_db->name()));
            // From here the working connection logs in as the select-only user.
            DSDM->DSDBConnection->setUserName(reader);
            DSDM->DSDBConnection->setPassword(QStringLiteral("reader-test"));
        }
        // A second connection that, when rowLocked is set, holds the row with SELECT ... FOR
        // UPDATE inside an open transaction.
        UniConnection holder;
        if (rowLocked) {
            useTestDatabase(holder, *m_db);
            holder.open();
            QSqlDatabase holding = holder.sqlDatabase();
            QVERIFY(holding.transaction());
            QCOMPARE(askConnection(holder, QStringLiteral("select vn from visit_pttype where vn='680930080001' for update"))
                         .toString(),
                     QStringLiteral("680930080001"));
            // MariaDB gives up on a held row at once with a wait of 0.
            GetDataBySQL(QStringLiteral("set session innodb_lock_wait_timeout=0"));
        }

        ClientDataSet visit;
        const QString select = QStringLiteral("select * from visit_pttype where vn=?");
        load(visit, select, {QStringLiteral("680930080001")});
        visit.edit();
        visit.setFieldValue(QStringLiteral("auth_code"), authCode);
        visit.post();
        QString reason;
        // One failed change, and the reason begins with the server's text.
        QCOMPARE(ApplyDeltaBySQL(visit.delta(), select, {QStringLiteral("680930080001")}, &reason), 1);
        QVERIFY2(reason.startsWith(failure), qPrintable(reason));
        holder.close();
        // auth_code still NULL shows that neither attempt wrote anything.
        QCOMPARE(m_db->value(QStringLiteral("select coalesce(auth_code, 'NULL') from visit_pttype where vn='680930080001'")),
                 QStringLiteral("NULL"));
    }

    // visit_note has no key, so the first attempt cannot write. The second attempt runs the SELECT
    // once and finds the single row whose values match.
    void tableWithoutKeyIsWrittenInTheSecondAttempt()
    {
        ClientDataSet notes;
        const QString select = QStringLiteral("select * from visit_note where note=\"first\"");
        load(notes, select);
        notes.edit();
        notes.setFieldValue(QStringLiteral("note"), QStringLiteral("changed"));
        notes.post();
        const int before = selectsSent();
        QCOMPARE(ApplyDeltaBySQL(notes.delta(), select), 0);
        QCOMPARE(selectsSent() - before, 1);
        QCOMPARE(m_db->column(QStringLiteral("select note from visit_note order by note")),
                 (QStringList{"changed", "twin", "twin"}));
    }

    // Two rows hold the same values, so the second attempt cannot tell them apart. It writes
    // neither and reports how many rows matched.
    void rowThatIsNotUniqueIsLeftAlone()
    {
        ClientDataSet notes;
        const QString select = QStringLiteral("select * from visit_note where note=\"twin\"");
        load(notes, select);
        notes.edit();
        notes.setFieldValue(QStringLiteral("note"), QStringLiteral("one of two"));
        notes.post();
        QString reason;
        QCOMPARE(ApplyDeltaBySQL(notes.delta(), select, {}, &reason), 1);
        QCOMPARE(reason, QStringLiteral("2 rows matched"));
        QCOMPARE(m_db->column(QStringLiteral("select note from visit_note order by note")),
                 (QStringList{"first", "twin", "twin"}));
    }

    void onlyFailedChangesAreRetried()
    {
        // An insert that the first attempt writes and an edit that only the second can write:
        // the insert must not be written again.
        ClientDataSet notes;
        const QString select = QStringLiteral("select * from visit_note where note=\"first\"");
        load(notes, select);
        notes.edit();
        notes.setFieldValue(QStringLiteral("memo"), QString::fromUtf8("บันทึก"));
        notes.post();
        notes.insert();
        notes.setFieldValue(QStringLiteral("vn"), QStringLiteral("681001090003"));
        notes.setFieldValue(QStringLiteral("note"), QStringLiteral("added"));
        notes.post();
        // No failed change, exactly one added row, and the memo written by the second attempt.
        QCOMPARE(ApplyDeltaBySQL(notes.delta(), select), 0);
        QCOMPARE(m_db->value(QStringLiteral("select count(*) from visit_note where note='added'")),
                 QStringLiteral("1"));
        QCOMPARE(m_db->value(QStringLiteral("select memo from visit_note where note='first'")),
                 QString::fromUtf8("บันทึก"));
    }

    // sys_var has a key: its single row is deleted and New_Var is inserted in one write-back,
    // leaving only New_Var with a NULL value.
    void insertAndDeleteByKey()
    {
        ClientDataSet vars;
        const QString select = QStringLiteral("select * from sys_var");
        load(vars, select);
        vars.deleteRecord();
        vars.insert();
        vars.setFieldValue(QStringLiteral("sys_name"), QStringLiteral("New_Var"));
        vars.post();
        QCOMPARE(ApplyDeltaBySQL(vars.delta(), select), 0);
        QCOMPARE(m_db->column(QStringLiteral("select concat(sys_name, '=', coalesce(sys_value, 'NULL')) from sys_var")),
                 QStringList{QStringLiteral("New_Var=NULL")});
    }
};

QTEST_GUILESS_MAIN(TestSqlHelpers)
#include "tst_sqlhelpers.moc"
