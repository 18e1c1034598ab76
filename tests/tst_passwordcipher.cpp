/*
 * Checks EncryptPassword and DecryptPassword against fixed stored texts and against malformed
 * stored text. Stored text comes in groups of four characters, each group holding up to three
 * password bytes, with '=' filling the unused places. Malformed input decrypts to an empty string
 * rather than failing.
 */
#include "PasswordCipher.h"

#include <QtTest>

class TestPasswordCipher : public QObject
{
    Q_OBJECT

private slots:
    // Each row must round trip both ways, so the stored text here is exactly what EncryptPassword
    // produces; an empty password stores as empty text.
    void storedForm_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("stored");

        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("secret") << "secret" << "T2NSmCcd";
        // One, two and three bytes each take one four-character group, ending in two '=', one '='
        // and no '=' respectively.
        QTest::newRow("one byte") << "a" << "XQ==";
        QTest::newRow("two bytes") << "ab" << "XWQ=";
        QTest::newRow("three bytes") << "abc" << "XWRS";
        // One windows-874 byte per Thai character.
        QTest::newRow("thai") << QString::fromUtf8("รหัสผ่าน") << "/83gIP6BM3A=";
    }

    void storedForm()
    {
        QFETCH(QString, password);
        QFETCH(QString, stored);
        QCOMPARE(EncryptPassword(password), stored);
        QCOMPARE(DecryptPassword(stored), password);
    }

    void readingStoredText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("password");

        // Fewer than four characters yield nothing on their own; after a whole group, as in the
        // next row, the leftover characters are dropped.
        QTest::newRow("one char") << "T" << QString();
        QTest::newRow("three chars") << "T2N" << QString();
        QTest::newRow("partial group ignored") << "T2NSmCcdXW" << "secret";
        // '=' in third place ends the group after one byte even though a character follows it; in
        // first or second place it makes the text decrypt to empty.
        QTest::newRow("= in third place gives one byte") << "XQ=A" << "a";
        QTest::newRow("= in fourth place gives two bytes") << "XWQ=" << "ab";
        QTest::newRow("= in first place") << "=WQA" << QString();
        QTest::newRow("= in second place") << "X=AA" << QString();
        // Blanks, line breaks, characters outside the alphabet EncryptPassword uses and non-ASCII
        // text each make the whole text decrypt to empty, not just the bad group.
        QTest::newRow("blank inside") << "T2NS mCcd" << QString();
        QTest::newRow("line break") << "T2NS\nmCc" << QString();
        QTest::newRow("url-safe alphabet") << "_83gIP6BM3A=" << QString();
        QTest::newRow("non-ascii") << QString::fromUtf8("ก๑๒๓") << QString();
    }

    void readingStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, password);
        QCOMPARE(DecryptPassword(stored), password);
    }

    // With one byte per Thai character, the stored size is four per started group of three: length
    // 4 gives 4 * ((4 + 2) / 3) = 8 characters.
    void storedLengthFollowsByteCount()
    {
        for (int length = 1; length <= 8; ++length) {
            const QString password = QString::fromUtf8("กขฃคฅฆงจ").left(length);
            const QString stored = EncryptPassword(password);
            QCOMPARE(stored.size(), 4 * ((length + 2) / 3));
            QCOMPARE(DecryptPassword(stored), password);
        }
    }

    // A byte with no character in the code page still decrypts to one character rather than being
    // dropped.
    void byteUndefinedInCodePage()
    {
        // "ww==" deciphers to the byte 0xFF, which windows-874 leaves undefined.
        QCOMPARE(DecryptPassword(QStringLiteral("ww==")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPasswordCipher)
#include "tst_passwordcipher.moc"
