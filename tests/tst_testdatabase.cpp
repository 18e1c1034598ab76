/*
 * Opens a TestDatabase and reads two values back through its value method: one patient's fname,
 * compared with the Thai text expected, and the character set that information_schema reports for
 * that column. Together they check both the stored text and the column's declared charset.
 */
#include "TestDatabase.h"

#include <QtTest>

// The fixture itself: the schema loads in tis620 and Thai text comes back intact.
class TestTestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void schemaLoadsWithThaiText()
    {
        TestDatabase db(QStringLiteral("fixture"));
        QCOMPARE(db.value(QStringLiteral("select fname from patient where hn='000000001'")),
                 QString::fromUtf8("สมชาย"));
        QCOMPARE(db.value(QStringLiteral("select character_set_name from information_schema.columns "
                                         "where table_schema=database() and table_name='patient' "
                                         "and column_name='fname'")),
                 QStringLiteral("tis620"));
    }
};

QTEST_GUILESS_MAIN(TestTestDatabase)
#include "tst_testdatabase.moc"
