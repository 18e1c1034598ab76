/*
 * Drives Countdown through a fake window, a hand-moved clock and a recording starter, checking how
 * the caption counts down once a second, when the checker is started and how bad numbers are
 * reported. Rig builds the three fakes and connects them. Each timer tick calls Countdown::tick,
 * and an EConvertError it throws is kept in reports instead of escaping. Each open request the
 * starter receives stamps the clock time into startTimes. Tests set the window's number, tick the
 * box through setTicked, advance the clock and then compare captions, start times and reports.
 */
#include "Countdown.h"
#include "Errors.h"
#include "RecordingStarter.h"
#include "TickTimer.h"

#include <QFileInfo>
#include <QTimer>
#include <QtTest>

namespace {

// The window as the countdown sees it.
struct FakeWindow : CountdownView
{
    // caption is the running count that Countdown reads and rewrites. setNumber is the typed
    // number that a fresh cycle loads through setNumberText, as cycles checks right after ticking
    // the box.
    QString caption = QStringLiteral("0");
    QString setNumber = QStringLiteral("15");
    bool ticked = false;
    // Runs whenever Countdown calls processMessages, which lets a test click the box from inside a
    // tick, as untickWhileStartingEndsIdle does.
    std::function<void()> onProcessMessages;

    QString numberCaption() const override { return caption; }
    void setNumberCaption(const QString& text) override { caption = text; }
    QString setNumberText() const override { return setNumber; }
    bool autoCheckTicked() const override { return ticked; }
    void processMessages() override
    {
        if (onProcessMessages)
            onProcessMessages();
    }
};

// A tick timer on a clock the test moves by hand.
class ManualTimer : public TickTimer
{
public:
    // advance calls this without a check while the timer is on, so it must be set before the timer
    // is switched on; Rig sets it in its constructor.
    std::function<void()> onTick;

    bool isOn() const override { return m_on; }
    void setOn(bool on) override
    {
        // Only a real change restarts the period, so turning on a running timer keeps its
        // remaining time, which matches what qtTickTimerDoesNotRestartARunningPeriod asks of
        // QtTickTimer.
        if (on == m_on)
            return;
        m_on = on;
        // Each off-to-on switch gives the first tick a full second: after reticking, no tick comes
        // at 999 ms and one comes at 1000 ms.
        m_untilTick = 1000;
    }

    qint64 now() const { return m_now; }

    // Lets the time pass, firing every tick that falls into it.
    void advance(qint64 ms)
    {
        const qint64 end = m_now + ms;
        // Ticks land at whole periods from the last switch-on, and a tick that turns the timer off
        // ends the loop. Example: fresh on, advance(4500) fires at 1000, 2000, 3000 and 4000 and
        // leaves 500 ms.
        while (m_on && m_now + m_untilTick <= end) {
            m_now += m_untilTick;
            m_untilTick = 1000;
            onTick();
        }
        if (m_on)
            m_untilTick -= end - m_now;
        m_now = end;
    }

private:
    bool m_on = false;
    qint64 m_untilTick = 1000;
    qint64 m_now = 0;
};

// Countdown, window, clock and starter wired as in the launcher; failed ticks are collected as the
// default error box would receive them.
struct Rig
{
    FakeWindow window;
    ManualTimer timer;
    RecordingStarter starter;
    // Members are initialised in declaration order, so the fakes it is given already exist when it
    // is built.
    Countdown countdown{window, timer, starter};
    // Clock times in ms at which the starter was asked to open a path.
    QList<qint64> startTimes;
    QStringList reports;

    Rig()
    {
        // Catching here keeps one failed tick from ending advance's loop, so later ticks still run
        // and each failure adds one report.
        timer.onTick = [this] {
            try {
                countdown.tick();
            } catch (const EConvertError& error) {
                reports.append(error.message());
            }
        };
        starter.onOpen = [this](const QString&) { startTimes.append(timer.now()); };
    }

    // The box state is set first because boxClicked reads it through autoCheckTicked.
    void setTicked(bool ticked)
    {
        window.ticked = ticked;
        countdown.boxClicked();
    }
};

} // namespace

class TestCountdown : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the typed number, how long the clock runs, the clock times of the starts, and
    // the caption and reports expected at the end. Example for 15: starts come at 15000 and 30000,
    // and each start reloads 15, so the tick at 31000 leaves 14.
    void cycles_data()
    {
        QTest::addColumn<QString>("setNumber");
        QTest::addColumn<int>("runMs");
        QTest::addColumn<QList<qint64>>("startTimes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("reports");

        const QStringList none;
        QTest::newRow("15 starts on the 15th tick") << "15" << 31000 << QList<qint64>{15000, 30000} << "14" << none;
        QTest::newRow("1 starts on every tick") << "1" << 3000 << QList<qint64>{1000, 2000, 3000} << "1" << none;
        // A start is expected only when a tick brings the count down to 0. From 0 the count goes
        // to -1, -2 and -3 without any start.
        QTest::newRow("0 counts on below zero") << "0" << 3000 << QList<qint64>{} << "-3" << none;
        QTest::newRow("negative counts on") << "-2" << 2000 << QList<qint64>{} << "-4" << none;
        // A leading blank or a plus sign is accepted, while a trailing blank makes every tick
        // fail.
        QTest::newRow("leading blank") << " 15" << 1000 << QList<qint64>{} << "14" << none;
        QTest::newRow("plus sign") << "+15" << 1000 << QList<qint64>{} << "14" << none;
        // Hex is accepted: $F counts 15 ticks to a start, and the reloaded caption is the text as
        // typed, not its decimal value.
        QTest::newRow("hex, next cycle as typed") << "$F" << 15000 << QList<qint64>{15000} << "$F" << none;
        // The decrement wraps, so one below the smallest int shows as the largest.
        QTest::newRow("wraps below int min") << "-2147483648" << 1000 << QList<qint64>{} << "2147483647" << none;
        // Every tick fails and reports.
        QTest::newRow("letters") << "abc" << 5000 << QList<qint64>{} << "abc"
                                 << QStringList(5, "'abc' is not a valid integer value");
        QTest::newRow("trailing blank") << "15 " << 3000 << QList<qint64>{} << "15 "
                                        << QStringList(3, "'15 ' is not a valid integer value");
        QTest::newRow("empty") << "" << 3000 << QList<qint64>{} << "" << QStringList(3, "'' is not a valid integer value");
        // One past the largest int is refused rather than wrapped, unlike the low end.
        QTest::newRow("above int max") << "2147483648" << 2000 << QList<qint64>{} << "2147483648"
                                       << QStringList(2, "'2147483648' is not a valid integer value");
    }

    void cycles()
    {
        QFETCH(QString, setNumber);
        QFETCH(int, runMs);
        QFETCH(QList<qint64>, startTimes);
        QFETCH(QString, caption);
        QFETCH(QStringList, reports);

        Rig rig;
        rig.window.setNumber = setNumber;
        rig.setTicked(true);
        // Ticking the box loads the typed number into the caption at once, before any tick.
        QCOMPARE(rig.window.caption, setNumber);
        QVERIFY(rig.timer.isOn());

        rig.timer.advance(runMs);
        QCOMPARE(rig.startTimes, startTimes);
        QCOMPARE(rig.window.caption, caption);
        QCOMPARE(rig.reports, reports);
        // Failed ticks do not switch the timer off.
        QVERIFY(rig.timer.isOn());
    }

    void startRequestNamesTheCheckerBesideTheLauncher()
    {
        Rig rig;
        rig.window.setNumber = QStringLiteral("1");
        rig.setTicked(true);
        rig.timer.advance(1000);

        // One tick from 1 gives exactly one start. Its path must lie in the application directory
        // and agree with both checkerFileName() and Countdown::checkerPath().
        QCOMPARE(rig.starter.paths.size(), 1);
        const QFileInfo checker(rig.starter.paths.first());
        QCOMPARE(checker.absolutePath(), QCoreApplication::applicationDirPath());
        QCOMPARE(checker.fileName(), checkerFileName());
        QCOMPARE(rig.starter.paths.first(), Countdown::checkerPath());
    }

    void untickStopsAtTheNumberAndRetickStartsAFreshCycle()
    {
        Rig rig;
        rig.setTicked(true);
        // Four ticks from 15 leave 11, with 500 ms of the period still to run.
        rig.timer.advance(4500);
        QCOMPARE(rig.window.caption, QStringLiteral("11"));

        rig.setTicked(false);
        QVERIFY(!rig.timer.isOn());
        // While the box is unticked, time passes without ticks.
        rig.timer.advance(10000);
        QCOMPARE(rig.window.caption, QStringLiteral("11"));

        rig.setTicked(true);
        // Reticking reloads the typed number instead of resuming from 11, and the period restarts
        // in full.
        QCOMPARE(rig.window.caption, QStringLiteral("15"));
        rig.timer.advance(999);
        QCOMPARE(rig.window.caption, QStringLiteral("15"));
        rig.timer.advance(1);
        QCOMPARE(rig.window.caption, QStringLiteral("14"));
        QVERIFY(rig.startTimes.isEmpty());
    }

    void setNumberChangedMidCycleCountsFromTheNextCycle()
    {
        Rig rig;
        rig.setTicked(true);
        rig.timer.advance(5000);
        // At 5000 the count stands at 10. The new number is read only when that cycle ends at
        // 15000, after which a three-tick cycle starts again at 18000.
        rig.window.setNumber = QStringLiteral("3");
        rig.timer.advance(10000);
        QCOMPARE(rig.startTimes, QList<qint64>{15000});
        QCOMPARE(rig.window.caption, QStringLiteral("3"));
        rig.timer.advance(3000);
        QCOMPARE(rig.startTimes, (QList<qint64>{15000, 18000}));
    }

    void untickWhileStartingEndsIdle()
    {
        Rig rig;
        rig.window.setNumber = QStringLiteral("2");
        // Every processMessages call unticks the box. With number 2, the one start at 2000 is
        // expected to go through and the countdown to end stopped with caption 0 rather than a
        // reloaded 2.
        rig.window.onProcessMessages = [&rig] { rig.setTicked(false); };
        rig.setTicked(true);
        rig.timer.advance(10000);
        QCOMPARE(rig.startTimes, QList<qint64>{2000});
        QVERIFY(!rig.timer.isOn());
        QCOMPARE(rig.window.caption, QStringLiteral("0"));
    }

    void failureStandsUntilTheNumberIsMended()
    {
        Rig rig;
        rig.window.setNumber = QStringLiteral("abc");
        // abc cannot be parsed, so each of the five ticks reports and the caption keeps the typed
        // text.
        rig.setTicked(true);
        rig.timer.advance(5000);
        QCOMPARE(rig.reports.size(), 5);
        QCOMPARE(rig.window.caption, QStringLiteral("abc"));
        QVERIFY(rig.timer.isOn());

        // A mended number takes effect when the box is ticked again.
        rig.window.setNumber = QStringLiteral("5");
        // The caption still holds abc, so mending the typed number alone does not help, and two
        // more failing ticks make 7 reports.
        rig.timer.advance(2000);
        QCOMPARE(rig.reports.size(), 7);
        rig.setTicked(false);
        rig.setTicked(true);
        // Reticking at 7000 loads 5, and the tick at 8000 counts it down to 4.
        rig.timer.advance(1000);
        QCOMPARE(rig.window.caption, QStringLiteral("4"));
        QCOMPARE(rig.reports.size(), 7);

        // A bad number entered during a cycle fails from the next cycle on.
        rig.window.setNumber = QStringLiteral("abc");
        // Ticks at 9000 to 12000 count 3, 2, 1 and 0. The start at 12000 loads abc, so the ticks
        // at 13000 and 14000 fail, which makes 9 reports.
        rig.timer.advance(6000);
        QCOMPARE(rig.startTimes, QList<qint64>{12000});
        QCOMPARE(rig.window.caption, QStringLiteral("abc"));
        QCOMPARE(rig.reports.size(), 9);
    }

    void qtTickTimerDoesNotRestartARunningPeriod()
    {
        QTimer timer;
        timer.setInterval(1000);
        QtTickTimer tick(timer);

        tick.setOn(true);
        QVERIFY(tick.isOn());
        // Waits on the real event loop until at least 150 ms of the period have run, so a restart
        // by the next setOn(true) would show as more than 850 ms remaining.
        QTRY_VERIFY(timer.remainingTime() <= 850);
        tick.setOn(true);
        QVERIFY(timer.remainingTime() <= 850);

        tick.setOn(false);
        QVERIFY(!tick.isOn());
        // Turning the timer off twice does no harm, and turning it on afterwards starts a fresh
        // full period, seen as more than 900 ms remaining.
        tick.setOn(false);
        QVERIFY(!timer.isActive());
        tick.setOn(true);
        QVERIFY(timer.remainingTime() > 900);
    }
};

// Runs the tests under a QCoreApplication, which the checker-path test needs for
// applicationDirPath.
QTEST_GUILESS_MAIN(TestCountdown)
#include "tst_countdown.moc"
