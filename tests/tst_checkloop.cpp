/*
 * Tests RunCheckLoop on visit lists built in memory, against a fresh database for each test. The
 * loop takes the token from sys_var, walks the list and calls back for each visit it checks, then
 * returns how it ended. It also writes the last visit's id, vn, date and token into four strings.
 * init seeds those strings with a marker so a test can tell left alone from overwritten, and sends
 * shown messages into m_shown. runLoop records each callback in m_checked and can pass the id to a
 * per-test hook, which may throw.
 */
#include "CheckLoop.h"
#include "ConnectionSetup.h"
#include "DSDMu.h"
#include "DataSet.h"
#include "Errors.h"
#include "MessageSink.h"
#include "Raised.h"
#include "TestDatabase.h"
#include "UniConnection.h"

#include <QtTest>
#include <memory>

namespace {

// One row of the list; cid is a QVariant so a row can carry a null id.
struct Visit
{
    QVariant cid;
    QString vn;
    QDate vstdate;
};

// Values go in row by row, three per visit, in the same order as the three field definitions.
DataPacket visitList(const QList<Visit>& visits)
{
    QList<QVariant> values;
    for (const Visit& visit : visits)
        values << visit.cid << visit.vn << visit.vstdate;
    return DataPacket({FieldDef{QStringLiteral("cid"), QMetaType(QMetaType::QString)},
                       FieldDef{QStringLiteral("vn"), QMetaType(QMetaType::QString)},
                       FieldDef{QStringLiteral("vstdate"), QMetaType(QMetaType::QDate)}},
                      values);
}

} // namespace

class TestCheckLoop : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDSDM> m_dm;
    QStringList m_shown;
    QStringList m_checked;
    ClientDataSet* m_visits = nullptr;
    // Written by RunCheckLoop through CheckLoopFields and read back by the tests after a run.
    QString m_cid, m_vn, m_vstdate, m_token;

    CheckLoopEnd runLoop(const std::function<void(const QString&)>& onVisit = {})
    {
        return RunCheckLoop(*m_visits, CheckLoopFields{m_cid, m_vn, m_vstdate, m_token},
                            [this, onVisit](const QString& cid, const QString& vn, const QString& date) {
                                // m_token is read when the callback runs, so each entry shows the
                                // token as the loop has set it. Example: cid 1100100000001, vn v1
                                // and token "  " give "1100100000001 v1 2025-09-30" followed by
                                // three spaces.
                                m_checked << cid + QLatin1Char(' ') + vn + QLatin1Char(' ') + date + QLatin1Char(' ')
                                                 + m_token;
                                if (onVisit)
                                    onVisit(cid);
                            });
    }

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("checkloop"));
        m_dm = std::make_unique<TDSDM>();
        // Points the data module's connection at this test's database before any run reads
        // sys_var.
        useTestDatabase(*DSDM->DSDBConnection, *m_db);
        m_shown.clear();
        m_checked.clear();
        setShowMessageHandler([this](const QString& text) { m_shown.append(text); });
        m_visits = new ClientDataSet(m_dm.get());
        m_visits->setReadOnly(true);
        // A non-empty marker, so tests can see whether the loop cleared or overwrote each field.
        m_cid = m_vn = m_vstdate = m_token = QStringLiteral("from the last loop");
    }

    void cleanup()
    {
        // Drops the handler first, because its lambda captures this.
        setShowMessageHandler(nullptr);
        m_dm.reset();
        m_db.reset();
    }

    // Nothing is read, shown or checked: not even a missing token is noticed.
    void emptyList_data()
    {
        QTest::addColumn<bool>("searched");
        QTest::newRow("no rows") << true;
        QTest::newRow("never searched") << false;
    }

    void emptyList()
    {
        QFETCH(bool, searched);
        // In "never searched", m_visits never gets data at all.
        if (searched)
            m_visits->setData(visitList({}));
        // With sys_var gone, any attempt to read the token would fail. So this shows an empty list
        // returns before the token is read.
        m_db->exec(QStringLiteral("drop table sys_var"));
        QCOMPARE(runLoop(), CheckLoopEnd::EmptyList);
        QCOMPARE(m_shown, QStringList());
        QCOMPARE(m_checked, QStringList());
        // The concatenation is empty only if all four fields were emptied, even though no row was
        // read.
        QCOMPARE(m_cid + m_vn + m_vstdate + m_token, QString());
    }

    void missingToken_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("no sys_var row") << "delete from sys_var";
        QTest::newRow("empty value") << "update sys_var set sys_value=''";
        QTest::newRow("null value") << "update sys_var set sys_value=NULL";
    }

    void missingToken()
    {
        QFETCH(QString, setup);
        m_db->exec(setup);
        m_visits->setData(visitList({{QStringLiteral("1100100000001"), QStringLiteral("1"), QDate(2025, 9, 30)}}));
        // Two runs show that the Authen_Token row comes back exactly once, not duplicated, and
        // that each run shows the message again.
        for (int run = 0; run < 2; ++run) {
            QCOMPARE(runLoop(), CheckLoopEnd::MissingToken);
            QCOMPARE(m_db->value(QStringLiteral("select count(*) from sys_var where sys_name='Authen_Token'")),
                     QStringLiteral("1"));
        }
        QCOMPARE(m_shown, QStringList(2, QStringLiteral("invalid Token for Authen (Authen_Token) !")));
        // No visit is called back when the token is missing.
        QCOMPARE(m_checked, QStringList());
    }

    // Only ids of exactly 13 characters are checked, whatever the characters; the token is read
    // once, a blank one passes, and the fields keep the last visit.
    void walksTheList()
    {
        // A token of two blanks counts as present.
        m_db->exec(QStringLiteral("update sys_var set sys_value='  '"));
        // The ids are 13 characters, 12, a repeat of the first, 13 with letters and a space, null,
        // and 14. Only the three 13-character rows are checked.
        m_visits->setData(visitList({{QStringLiteral("1100100000001"), QStringLiteral("v1"), QDate(2025, 9, 30)},
                                     {QStringLiteral("110010000000"), QStringLiteral("v2"), QDate(2025, 9, 30)},
                                     {QStringLiteral("1100100000001"), QStringLiteral("v1"), QDate(2025, 9, 30)},
                                     {QStringLiteral("A10010 00000x"), QStringLiteral("v4"), QDate(2025, 3, 5)},
                                     {QVariant(), QStringLiteral("v5"), QDate(2025, 3, 5)},
                                     {QStringLiteral("11001000000012"), QStringLiteral("v6"), QDate(2024, 2, 29)}}));
        QCOMPARE(runLoop(), CheckLoopEnd::Walked);
        QCOMPARE(m_checked, (QStringList{QStringLiteral("1100100000001 v1 2025-09-30   "),
                                         QStringLiteral("1100100000001 v1 2025-09-30   "),
                                         QStringLiteral("A10010 00000x v4 2025-03-05   ")}));
        QCOMPARE(m_shown, QStringList());
        // The fields hold the last row even though that row was skipped.
        QCOMPARE(m_cid, QStringLiteral("11001000000012"));
        QCOMPARE(m_vn, QStringLiteral("v6"));
        QCOMPARE(m_vstdate, QStringLiteral("2024-02-29"));
        QCOMPARE(m_token, QStringLiteral("  "));
        // The cursor is left on the last row, index 5 of six.
        QCOMPARE(m_visits->currentRow(), 5);
    }

    void errorEndsTheLoop()
    {
        m_visits->setData(visitList({{QStringLiteral("1100100000001"), QStringLiteral("v1"), QDate(2025, 9, 30)},
                                     {QStringLiteral("1100100000002"), QStringLiteral("v2"), QDate(2025, 9, 30)},
                                     {QStringLiteral("1100100000003"), QStringLiteral("v3"), QDate(2025, 9, 30)}}));
        const QString message = raisedBy([this] {
            runLoop([](const QString& cid) {
                if (cid.endsWith(QLatin1Char('2')))
                    throw EDatabaseError(QStringLiteral("Field 'statusMessage' not found"));
            });
        });
        QCOMPARE(message, QStringLiteral("Field 'statusMessage' not found"));
        // The callback appends to m_checked before the hook throws, so the failing second visit is
        // counted and the third is never reached.
        QCOMPARE(m_checked.size(), 2);
        QCOMPARE(m_cid, QStringLiteral("1100100000002"));
        QCOMPARE(m_vn, QStringLiteral("v2"));
    }
};

QTEST_GUILESS_MAIN(TestCheckLoop)
#include "tst_checkloop.moc"
