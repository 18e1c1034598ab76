/*
 * Checks FormatDateText, which writes a date as year-month-day text, and ReadDateTimeText, which
 * reads a date with an optional time into a local QDateTime or raises EConvertError. Each *_data
 * function supplies the rows that the test of the same name fetches. formatUnderThaiLocale reuses
 * format's rows and body under a Thai default locale. cleanup resets the default locale to C after
 * each test so it does not reach later ones. The read tests cover separators, zones, AM and PM,
 * two-digit years and the message for rejected text.
 */
#include "DateText.h"
#include "Errors.h"

#include <QtTest>

namespace {
// Lowercase mm stands for the month in this pattern, as format's rows show, and no time is
// written.
const QString pattern = QStringLiteral("yyyy-mm-dd");
}

class TestDateText : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void format_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("afternoon") << QDateTime(QDate(2025, 9, 30), QTime(14, 35, 10)) << "2025-09-30";
        // The time is dropped even at the last millisecond, so the day never rolls over.
        QTest::newRow("last millisecond") << QDateTime(QDate(2025, 9, 30), QTime(23, 59, 59, 999)) << "2025-09-30";
        QTest::newRow("leading zeros") << QDateTime(QDate(2025, 3, 5), QTime(0, 0)) << "2025-03-05";
        QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(12, 0)) << "2024-02-29";
        QTest::newRow("year end") << QDateTime(QDate(2025, 12, 31), QTime(8, 0)) << "2025-12-31";
        // Years below 1000 are padded to four digits. A year before 1 or a null value writes all
        // zeros.
        QTest::newRow("year 1") << QDateTime(QDate(1, 1, 1), QTime(0, 0)) << "0001-01-01";
        QTest::newRow("year 999") << QDateTime(QDate(999, 7, 4), QTime(0, 0)) << "0999-07-04";
        QTest::newRow("before year 1") << QDateTime(QDate(-1, 12, 31), QTime(0, 0)) << "0000-00-00";
        QTest::newRow("null") << QDateTime() << "0000-00-00";
    }

    void format()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        QCOMPARE(FormatDateText(pattern, value), text);
        // The QDateTime and QDate overloads must give the same text.
        QCOMPARE(FormatDateText(pattern, value.date()), text);
    }

    // A Thai workstation's settings (Buddhist year, Thai digits) must not reach the text.
    void formatUnderThaiLocale_data() { format_data(); }
    void formatUnderThaiLocale()
    {
        // Under this locale the text must still show the Gregorian year and ASCII digits it shows
        // under C.
        QLocale::setDefault(QLocale(QLocale::Thai, QLocale::Thailand));
        format();
    }

    void clearedPicker()
    {
        QCOMPARE(FormatDateText(pattern, QDate()), QStringLiteral("0000-00-00"));
        // An invalid date such as 30 February gives the same zeros as a cleared picker.
        QCOMPARE(FormatDateText(pattern, QDate(2025, 2, 30)), QStringLiteral("0000-00-00"));
    }

    void otherPatternIsRefused()
    {
        // The pattern matches without regard to case, and any other order is refused with
        // EConvertError.
        QCOMPARE(FormatDateText(QStringLiteral("YYYY-MM-DD"), QDate(2025, 9, 30)), QStringLiteral("2025-09-30"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, FormatDateText(QStringLiteral("dd/mm/yyyy"), QDate(2025, 9, 30)));
    }

    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("value");

        const QDate day(2025, 9, 30);
        QTest::newRow("T separator") << "2025-09-30T08:15:00" << QDateTime(day, QTime(8, 15));
        QTest::newRow("blank separator") << "2025-09-30 08:15:42" << QDateTime(day, QTime(8, 15, 42));
        // A zone suffix is accepted but drops the seconds, while trailing blanks keep them. The
        // result is local time either way, as read checks.
        QTest::newRow("zone offset drops seconds") << "2025-09-30 08:15:42+07:00" << QDateTime(day, QTime(8, 15));
        QTest::newRow("zulu drops seconds") << "2025-09-30T08:15:42Z" << QDateTime(day, QTime(8, 15));
        QTest::newRow("trailing blanks keep seconds") << "2025-09-30 08:15:42  " << QDateTime(day, QTime(8, 15, 42));
        QTest::newRow("date alone") << "2025-09-30" << QDateTime(day, QTime(0, 0));
        QTest::newRow("hours and minutes") << "2025-09-30 08:15" << QDateTime(day, QTime(8, 15));
        QTest::newRow("milliseconds") << "2025-09-30 08:15:42.123" << QDateTime(day, QTime(8, 15, 42, 123));
        QTest::newRow("single digits") << "2025-9-3 8:05:07" << QDateTime(QDate(2025, 9, 3), QTime(8, 5, 7));
        QTest::newRow("blanks before parts") << " 2025- 9- 30 08:15" << QDateTime(day, QTime(8, 15));
        // 12 am reads as hour 0, 12 pm as hour 12, and other pm hours add 12. The suffix may
        // follow with or without a blank, in either case.
        QTest::newRow("pm") << "2025-09-30 08:15 PM" << QDateTime(day, QTime(20, 15));
        QTest::newRow("midnight am") << "2025-09-30 12:00:05 am" << QDateTime(day, QTime(0, 0, 5));
        QTest::newRow("noon pm") << "2025-09-30 12:30pm" << QDateTime(day, QTime(12, 30));
        // A three-digit year is taken as written, unlike the two-digit window below.
        QTest::newRow("three-digit year is literal") << "025-01-02" << QDateTime(QDate(25, 1, 2), QTime(0, 0));
        QTest::newRow("leap day") << "2024-02-29 23:59:59" << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    }

    void read()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, value);
        const QDateTime read = ReadDateTimeText(text);
        QCOMPARE(read, value);
        QCOMPARE(read.timeSpec(), Qt::LocalTime);
    }

    // The hundred years from 50 before the current one.
    void twoDigitYearWindow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");

        const int current = QDate::currentDate().year();
        const auto row = [](int year) {
            const QString text = QStringLiteral("%1-06-15").arg(year % 100, 2, 10, QLatin1Char('0'));
            QTest::newRow(qPrintable(text)) << text << year;
        };
        // For a current year C, the rows are C, C-50, C+49 and C-1, so two-digit years cover C-50
        // through C+49. Each row's text keeps only the last two digits of its year.
        row(current);
        row(current - 50);
        row(current + 49);
        row(current - 1);
    }

    void twoDigitYearWindow()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        QCOMPARE(ReadDateTimeText(text).date(), QDate(year, 6, 15));
    }

    void readFailure_data()
    {
        QTest::addColumn<QString>("text");

        QTest::newRow("february 30") << "2025-02-30";
        QTest::newRow("month 13") << "2025-13-01";
        QTest::newRow("hour 25") << "2025-09-30 25:00";
        QTest::newRow("minute 60") << "2025-09-30 08:60:00";
        QTest::newRow("second 60") << "2025-09-30 08:15:60";
        // Hours above 12 are refused when AM or PM follows. An hour without minutes, year 0, a
        // five-digit year and a three-digit day are refused too.
        QTest::newRow("13 pm") << "2025-09-30 13:00 PM";
        QTest::newRow("hour without minutes") << "2025-09-30 8";
        QTest::newRow("year 0") << "0000-01-01";
        QTest::newRow("five-digit year") << "20250-09-30";
        QTest::newRow("three-digit day") << "2025-09-030";
        QTest::newRow("slashes") << "2025/09/30";
        QTest::newRow("day first") << "30-09-2025";
        QTest::newRow("thai digits") << QString::fromUtf8("๒๕๖๘-๐๙-๓๐");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
    }

    void readFailure()
    {
        QFETCH(QString, text);
        try {
            ReadDateTimeText(text);
            // Reached only if no error was raised.
            QFAIL("no error raised");
        } catch (const EConvertError& e) {
            // The message quotes the rejected text unchanged.
            QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid date and time").arg(text));
        }
    }
};

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_datetext.moc"
