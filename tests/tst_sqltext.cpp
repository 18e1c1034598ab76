/*
 * Data-driven Qt tests for three SQL text helpers: ReplaceAllText's literal substitution,
 * FixSQLQuotes' rewriting of double quotes and caret pairs, and IsDataChangingSQL's check of a
 * statement's leading word. Each _data slot fills a table, and QtTest feeds its rows one at a time
 * to the matching slot. That slot reads the columns with QFETCH and compares the helper's result
 * with the expected column.
 */
#include "SqlText.h"

#include <QtTest>

class TestSqlText : public QObject
{
    Q_OBJECT

private slots:
    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");

        // The scan goes on after each match. In "aaa" the first two a become b and the lone third
        // a is kept, giving "ba" and not "bb".
        QTest::newRow("left to right, no overlap") << "aaa" << "aa" << "b" << "ba";
        QTest::newRow("replacement not searched again") << "a" << "a" << "aa" << "aa";
        QTest::newRow("case-sensitive") << "Abc" << "a" << "x" << "Abc";
        // An empty search string leaves the text as it is; it does not match between every
        // character.
        QTest::newRow("empty search") << "abc" << "" << "x" << "abc";
        QTest::newRow("empty text") << "" << "a" << "b" << "";
        QTest::newRow("every occurrence") << "a.b.c" << "." << "" << "abc";
    }

    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QCOMPARE(ReplaceAllText(text, search, replacement), result);
    }

    void fixQuotes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");

        // Double quotes become single quotes before caret pairs become double quotes, so a quote
        // made from a pair survives: "^^" in double quotes comes out as '"'.
        QTest::newRow("spliced value") << "where sys_name=\"Authen_Token\"" << "where sys_name='Authen_Token'";
        QTest::newRow("carets") << "select ^^x^^" << "select \"x\"";
        QTest::newRow("carets after quotes") << "\"^^\"" << "'\"'";
        // Pairs are taken from the left: of three carets, the first two make a quote and the third
        // stays.
        QTest::newRow("odd carets") << "a^^^b" << "a\"^b";
        // Single quotes already in the text are left as they are, not doubled.
        QTest::newRow("single quote untouched") << "vn=\"O'Brien\"" << "vn='O'Brien'";
    }

    void fixQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QCOMPARE(FixSQLQuotes(text), sent);
    }

    void dataChanging_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changing");

        // The first non-blank word decides. Leading spaces, line breaks and control characters are
        // skipped, and a prefix match is enough, as the INSERTED row shows.
        QTest::newRow("leading blanks, lower case")
            << "  update visit_pttype set auth_code='EP1' where vn='1'" << true;
        QTest::newRow("line break first") << "\nINSERT INTO sys_var (sys_name) VALUES ('x')" << true;
        QTest::newRow("no word boundary needed") << "INSERTED anything" << true;
        QTest::newRow("control characters") << "\x01\t\r\nDelete from x\x1f" << true;
        QTest::newRow("drop") << "drop table t" << true;
        QTest::newRow("create") << "Create table t (a int)" << true;
        QTest::newRow("alter") << "ALTER table t" << true;
        QTest::newRow("keyword further on") << "select * from ovst where vn='UPDATE'" << false;
        // Only INSERT, UPDATE, DELETE, DROP, CREATE and ALTER count here; SET, REPLACE, TRUNCATE
        // and a leading comment do not.
        QTest::newRow("set") << "set names tis620" << false;
        QTest::newRow("replace") << "replace into sys_var values ('x')" << false;
        QTest::newRow("truncate") << "truncate sys_var" << false;
        QTest::newRow("comment first") << "/* note */ update visit_pttype set a=1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks only") << " \t " << false;
        QTest::newRow("keyword cut short") << "UPDAT" << false;
        // Only a to z are upper-cased: a dotless i is no I.
        QTest::newRow("dotless i") << QString::fromUtf8("ınsert into t values (1)") << false;
        // A no-break space is not skipped as a blank, so the text does not start with UPDATE and
        // is not flagged.
        QTest::newRow("no-break space first") << QString::fromUtf8("\u00a0update t set a=1") << false;
    }

    void dataChanging()
    {
        QFETCH(QString, text);
        QFETCH(bool, changing);
        QCOMPARE(IsDataChangingSQL(text), changing);
    }
};

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
