/*
 * Tests for the integer parsers. tryStrToInt and tryStrToInt64 return an empty optional for text
 * they reject, and StrToInt throws EConvertError with a message that quotes the text. The
 * conversion rows cover signs, the $, x and 0x hex prefixes, the ends of the int range and where
 * blanks are allowed. QtTest runs each row through conversion(), which compares the value only
 * when the row expects success.
 */
#include "Errors.h"
#include "StrToInt.h"

#include <QtTest>

class TestStrToInt : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");

        QTest::newRow("decimal") << "15" << true << 15;
        // Only leading spaces are accepted; a trailing blank or a leading tab makes the whole text
        // invalid.
        QTest::newRow("leading blanks") << "  15" << true << 15;
        QTest::newRow("plus sign") << "+15" << true << 15;
        QTest::newRow("minus sign") << "-7" << true << -7;
        QTest::newRow("dollar hex") << "$F" << true << 15;
        QTest::newRow("x hex") << "x1f" << true << 31;
        QTest::newRow("0x hex") << "0X10" << true << 16;
        QTest::newRow("negative hex") << "-$10" << true << -16;
        // Hex is read as a 32-bit pattern: $FFFFFFFF fits and comes back as -1, while $100000000
        // needs a 33rd bit and is refused.
        QTest::newRow("hex fills 32 bits") << "$FFFFFFFF" << true << -1;
        QTest::newRow("int max") << "2147483647" << true << 2147483647;
        // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in
        // an int.
        QTest::newRow("int min") << "-2147483648" << true << int(-2147483647 - 1);
        QTest::newRow("above int max") << "2147483648" << false << 0;
        QTest::newRow("hex over 32 bits") << "$100000000" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("blanks only") << "   " << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("prefix only") << "$" << false << 0;
        QTest::newRow("trailing blank") << "15 " << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        QTest::newRow("tab is no blank") << "\t15" << false << 0;
        // Digits outside ASCII 0 to 9 are refused.
        QTest::newRow("thai digits") << QString::fromUtf8("๑๕") << false << 0;
    }

    void conversion()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        const auto result = tryStrToInt(text);
        QCOMPARE(result.has_value(), ok);
        if (ok)
            QCOMPARE(*result, value);
    }

    void int64Range()
    {
        // 3000000000 is past the int range but inside 64 bits; the 64-bit maximum is accepted and
        // one more is refused.
        QCOMPARE(tryStrToInt64(QStringLiteral("9223372036854775807")).value(), Q_INT64_C(9223372036854775807));
        QVERIFY(!tryStrToInt64(QStringLiteral("9223372036854775808")).has_value());
        QCOMPARE(tryStrToInt64(QStringLiteral("3000000000")).value(), Q_INT64_C(3000000000));
    }

    void errorMessageNamesTheText()
    {
        try {
            StrToInt(QStringLiteral("15 "));
            // QFAIL is reached only if StrToInt returns instead of throwing.
            QFAIL("no error raised");
        } catch (const EConvertError& e) {
            QCOMPARE(e.message(), QStringLiteral("'15 ' is not a valid integer value"));
        }
    }
};

QTEST_GUILESS_MAIN(TestStrToInt)
#include "tst_strtoint.moc"
