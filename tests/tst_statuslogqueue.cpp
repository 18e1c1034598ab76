#include "StatusLogQueue.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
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

    // The memo lays out a block in view whole, at a cost that grows with the square of a long run
    // without blanks: a long line comes in pieces of its own blocks, cut after a blank near the
    // end where there is one and never inside a surrogate pair, and the pieces join to the line.
    void longLinesComeInBoundedBlocks()
    {
        const int most = StatusLogQueue::BlockChars;
        const QString solid(most * 5 / 2, QLatin1Char('x'));
        QString words;
        while (words.size() < most * 3 / 2)
            words += QStringLiteral("abcdefghij ");
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
        const QString pair = QString(most - 1, QLatin1Char('y')) + face + QStringLiteral("z");
        QString json = QStringLiteral("..{");
        for (int i = 0; i < 100; ++i)
            json += QStringLiteral("\r\n    \"member%1\": %1,").arg(i);

        QPlainTextEdit memo;
        StatusLogQueue log(&memo);
        log.queue(QStringLiteral("before"));
        log.queue(solid);
        log.queue(words);
        log.queue(pair);
        log.queue(json);
        log.append(QStringLiteral("after"));

        const QStringList lines = memo.toPlainText().split(QLatin1Char('\n'));
        QStringList expected{QStringLiteral("before"), solid.first(most), solid.sliced(most, most),
                             solid.sliced(2 * most)};
        const qsizetype wordCut = words.first(most).lastIndexOf(QLatin1Char(' ')) + 1;
        QVERIFY(wordCut > most * 3 / 4 && wordCut < most);
        expected << words.first(wordCut) << words.sliced(wordCut);
        expected << pair.first(most - 1) << face + QStringLiteral("z");
        expected << json.split(QStringLiteral("\r\n")) << QStringLiteral("after");
        QCOMPARE(lines, expected);

        int longest = 0;
        for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.text().size() <= most);
            QVERIFY(block.text().count(QChar::LineSeparator) < StatusLogQueue::LinesPerBlock);
            longest = std::max(longest, int(block.text().size()));
        }
        QCOMPARE(longest, most);
    }

    // A piece ends only where a grapheme cluster does: a Thai consonant keeps its vowel and tone
    // marks, a flag its two regional indicators. Only one cluster longer than a block is cut inside,
    // between characters.
    void longLinesCutBetweenClusters_data()
    {
        const int most = StatusLogQueue::BlockChars;
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("firstCut");
        QTest::addColumn<bool>("clustersWhole");

        // "ที่สั่งน้ำ" over and over after one consonant: the character at the plain cut is the tone
        // mark of "สั่", whose cluster starts two characters earlier.
        QString thai = QString::fromUtf8("ก");
        while (thai.size() < most * 3)
            thai += QString::fromUtf8("ที่สั่งน้ำ");
        QCOMPARE(thai.sliced(most - 2, 3), QString::fromUtf8("สั่"));
        QTest::newRow("Thai without blanks") << thai << most - 2 << true;

        const QString flag = QString::fromUtf8("\xF0\x9F\x87\xB9\xF0\x9F\x87\xAD"); // two regional indicators
        QTest::newRow("flags") << QStringLiteral("x") + flag.repeated(most) << most - 3 << true;

        const QString marked = QStringLiteral("e") + QString(300, QChar(0x0301));
        QTest::newRow("cluster longer than a few characters")
            << QString(3900, QLatin1Char('a')) + marked + QString(most, QLatin1Char('b')) << 3900 << true;

        QTest::newRow("blank carrying a mark")
            << QString(3500, QLatin1Char('a')) + QStringLiteral(" ") + QChar(0x0301) + QString(most, QLatin1Char('b'))
            << most << true;

        // U+1D167 takes two UTF-16 units; after the letter, one of them straddles the plain cut.
        const QString tremolo = QString::fromUtf8("\xF0\x9D\x85\xA7");
        QTest::newRow("one letter with 10,000 marks") << QStringLiteral("a") + tremolo.repeated(10000) << most - 1
                                                      << false;
    }

    void longLinesCutBetweenClusters()
    {
        QFETCH(QString, line);
        QFETCH(int, firstCut);
        QFETCH(bool, clustersWhole);

        QPlainTextEdit memo;
        StatusLogQueue log(&memo);
        log.append(line);

        const QStringList pieces = memo.toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(pieces.join(QString()), line);
        QCOMPARE(pieces.first().size(), firstCut);
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, line);
        qsizetype cut = 0;
        for (const QString& piece : pieces) {
            QVERIFY(!piece.isEmpty() && piece.size() <= StatusLogQueue::BlockChars);
            QVERIFY(!piece.front().isLowSurrogate() && !piece.back().isHighSurrogate());
            if (clustersWhole) {
                QVERIFY(!QChar::isMark(piece.toUcs4().first()));
                clusters.setPosition(cut);
                QVERIFY2(clusters.isAtBoundary(), qPrintable(QString::number(cut)));
            }
            cut += piece.size();
        }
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
