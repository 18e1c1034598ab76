#include "StatusLogQueue.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QtTest>

class TestStatusLogQueue : public QObject
{
    Q_OBJECT

private slots:
    // Queued lines come out as the same lines, in order, CR LF inside a line included, with
    // lines appended at once after them.
    void linesKeepTheirOrderAndText()
    {
        QPlainTextEdit memo;
        StatusLogQueue log(&memo);
        log.append(QStringLiteral("first"));
        QStringList expected{QStringLiteral("first")};
        for (int i = 1; i <= 70; ++i) {
            log.queue(QStringLiteral("line %1").arg(i));
            expected << QStringLiteral("line %1").arg(i);
        }
        log.queue(QStringLiteral("..{\r\n    \"a\": 1\r\n}"));
        expected << QStringLiteral("..{") << QStringLiteral("    \"a\": 1") << QStringLiteral("}");
        log.queue(QStringLiteral("cr\rlf\n"));
        expected << QStringLiteral("cr") << QStringLiteral("lf") << QString();
        QCOMPARE(memo.toPlainText(), QStringLiteral("first"));
        log.append(QStringLiteral("last"));
        expected << QStringLiteral("last");

        QCOMPARE(memo.toPlainText().split(QLatin1Char('\n')), expected);
        for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
            QVERIFY(block.text().count(QChar::LineSeparator) < StatusLogQueue::LinesPerBlock);
        QVERIFY(memo.blockCount() < expected.size() / 10);
    }

    void queueReachesTheMemoByItself()
    {
        QPlainTextEdit memo;
        StatusLogQueue log(&memo);
        log.queue(QStringLiteral("one"));
        log.queue(QStringLiteral("two"));
        QTRY_COMPARE(memo.toPlainText(), QStringLiteral("one\ntwo"));
    }
};

QTEST_MAIN(TestStatusLogQueue)
#include "tst_statuslogqueue.moc"
