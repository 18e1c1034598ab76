/*
 * Checks conversion between text and the single-byte ANSI code page. It compares chosen strings
 * with expected bytes, including characters the code page lacks, which fall back to a question
 * mark. It also checks that every defined byte decodes to one character and encodes back to
 * itself.
 */
#include "AnsiCodePage.h"

#include <QtTest>

class TestAnsiCodePage : public QObject
{
    Q_OBJECT

private slots:
    void toAnsi_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("ascii") << "host=db1" << QByteArray("host=db1");
        QTest::newRow("thai") << QString::fromUtf8("ค่า") << QByteArray("\xA4\xE8\xD2");
        QTest::newRow("euro sign") << QString(QChar(0x20AC)) << QByteArray("\x80");
        QTest::newRow("outside the code page") << QString(QChar(0x4E2D)) << QByteArray("?");
        // Windows converts UTF-16 units one by one: a pair gives two default characters.
        QTest::newRow("surrogate pair") << QString::fromUtf8("a😀b") << QByteArray("a??b");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QLatin1Char('x') << QByteArray("?x");
    }

    void toAnsi()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(::toAnsi(text), bytes);
    }

    void everyByteReadsBack()
    {
        // Each of the 256 byte values is decoded alone and must give exactly one character; only
        // the defined bytes are also required to map back to themselves.
        for (int b = 0; b < 256; ++b) {
            const QByteArray byte(1, char(b));
            const QString text = fromAnsi(byte);
            QCOMPARE(text.size(), 1);
            // windows-874 leaves 0xDB-0xDE and 0xFC-0xFF undefined.
            if ((b < 0xDB || b > 0xDE) && b < 0xFC)
                QCOMPARE(::toAnsi(text), byte);
        }
    }
};

QTEST_GUILESS_MAIN(TestAnsiCodePage)
#include "tst_ansicodepage.moc"
