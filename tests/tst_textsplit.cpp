/*
 * Data-driven tests for SplitText(delimiter, text, limit), which cuts the text at each
 * case-sensitive occurrence of the delimiter without overlap. Each row gives the delimiter, the
 * text, the limit and the expected pieces, and split() compares SplitText's result with them.
 */
#include "TextSplit.h"

#include <QtTest>

class TestTextSplit : public QObject
{
    Q_OBJECT

private slots:
    void split_data()
    {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("pieces");

        QTest::newRow("plain") << "," << "a,b,c" << 0 << QStringList{"a", "b", "c"};
        QTest::newRow("adjacent delimiters") << "," << "a,,b" << 0 << QStringList{"a", "", "b"};
        QTest::newRow("leading delimiter") << "," << ",a" << 0 << QStringList{"", "a"};
        // Only a final empty piece is dropped. "a," gives just "a", "," gives one empty piece, and
        // ",," gives two.
        QTest::newRow("trailing delimiter") << "," << "a," << 0 << QStringList{"a"};
        QTest::newRow("delimiter only") << "," << "," << 0 << QStringList{""};
        QTest::newRow("two delimiters only") << "," << ",," << 0 << QStringList{"", ""};
        QTest::newRow("no delimiter") << "," << "abc" << 0 << QStringList{"abc"};
        // Empty text gives no pieces, while an empty delimiter returns non-empty text whole.
        QTest::newRow("empty text") << "," << "" << 0 << QStringList{};
        QTest::newRow("empty delimiter") << "" << "abc" << 0 << QStringList{"abc"};
        QTest::newRow("both empty") << "" << "" << 0 << QStringList{};
        // A negative limit gives an empty list; 0 means no limit.
        QTest::newRow("negative limit") << "," << "a,b" << -1 << QStringList{};
        QTest::newRow("negative limit, empty delimiter") << "" << "abc" << -1 << QStringList{};
        // A positive limit caps the count, and the last piece keeps the rest of the text unsplit,
        // including its delimiters.
        QTest::newRow("limit 1") << "," << "a,b,c" << 1 << QStringList{"a,b,c"};
        QTest::newRow("limit 2") << "," << "a,b,c" << 2 << QStringList{"a", "b,c"};
        QTest::newRow("limit above pieces") << "," << "a,b,c" << 5 << QStringList{"a", "b", "c"};
        QTest::newRow("limit keeps trailing delimiter") << "," << "a,b," << 2 << QStringList{"a", "b,"};
        // With limit 3 the third piece would be the empty rest after the final comma, and it is
        // dropped like any trailing empty piece.
        QTest::newRow("limit reached at trailing delimiter") << "," << "a,b," << 3 << QStringList{"a", "b"};
        // Matches do not overlap: "aaa" split on "aa" cuts once, leaving "" and "a".
        QTest::newRow("no overlap") << "aa" << "aaa" << 0 << QStringList{"", "a"};
        QTest::newRow("no overlap, even") << "aa" << "aaaa" << 0 << QStringList{"", ""};
        QTest::newRow("case-sensitive") << "ab" << "AbaBab" << 0 << QStringList{"AbaB"};
        QTest::newRow("entry delimiter") << "},{" << "x},{},{y" << 0 << QStringList{"x", "", "y"};
        // Splitting on "},{" leaves the outer opening brace on the first piece and the closing
        // brace on the last, while inner braces stay untouched.
        QTest::newRow("history entries") << "},{" << "{a:{b:1},c:2},{a:{b:3}}" << 0
                                         << QStringList{"{a:{b:1},c:2", "a:{b:3}}"};
        QTest::newRow("delimiter longer than text") << "},{" << "}," << 0 << QStringList{"},"};
    }

    void split()
    {
        QFETCH(QString, delimiter);
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QStringList, pieces);
        QCOMPARE(SplitText(delimiter, text, limit), pieces);
    }
};

QTEST_GUILESS_MAIN(TestTextSplit)
#include "tst_textsplit.moc"
