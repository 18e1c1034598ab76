/*
 * Runs the built launcher as a separate process in a temporary folder, beside a copy of
 * CHECKER_STANDIN_BINARY under the name checkerFileName() gives and a form-state file with the box
 * ticked and the set number 1. Each start of the checker copy adds a line to starts.log in that
 * folder, and startsIn parses the log. The test waits for four starts, then checks the first
 * start's delay from launch, the gaps between later starts, and each start's arguments and folder.
 */
#include "Countdown.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One parsed log line: the start time in milliseconds since the epoch, the argument count and the
// working folder, in the order of the three tab-separated fields.
struct Start
{
    qint64 at = 0;
    int arguments = 0;
    QString folder;
};

// The lines the checker stand-in appended, one per start.
QList<Start> startsIn(const QString& logFile)
{
    QList<Start> starts;
    QFile log(logFile);
    // A log not yet written gives no starts, so the polling check below keeps waiting.
    if (!log.open(QIODevice::ReadOnly))
        return starts;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Only lines with exactly three fields count, so the empty piece after the final newline
        // is skipped.
        if (fields.size() == 3)
            starts.append({fields[0].toLongLong(), fields[1].toInt(), QString::fromUtf8(fields[2])});
    }
    return starts;
}

bool copyExecutable(const QString& from, const QString& to)
{
    // QFile::copy fails if the target exists; owner read and execute are added to the copy's
    // permissions so it can be run.
    return QFile::copy(from, to)
        && QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
}

} // namespace

class TestLauncherRun : public QObject
{
    Q_OBJECT

private slots:
    // A launcher closed with the box ticked and the set number 1: its first cycle counts from the
    // form's 15, every later one from 1.
    void startsTheCheckerBesideItOnItsCountdown()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString launcher = dir.filePath(QStringLiteral("Tobrisk"));
        QVERIFY(copyExecutable(QStringLiteral(TOBRISK_BINARY), launcher));
        QVERIFY(copyExecutable(QStringLiteral(CHECKER_STANDIN_BINARY), dir.filePath(checkerFileName())));
        QFile state(dir.filePath(QStringLiteral("Sorbel_FORM.ini")));
        QVERIFY(state.open(QIODevice::WriteOnly));
        // The INI text the launcher reads at start: section start_f, box ticked, set number 1.
        state.write("[start_f]\r\nFormVersion=0\r\ncxCheckBox1_Checked=TRUE\r\nset_number_Text=1\r\n");
        state.close();
        const QString workFolder = dir.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(workFolder));

        QProcess tobrisk;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the launcher's window come up without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        tobrisk.setProcessEnvironment(environment);
        tobrisk.setWorkingDirectory(workFolder);
        tobrisk.setProgram(launcher);
        // Taken before start() so the measured delay to the first start includes process start-up.
        const qint64 launched = QDateTime::currentMSecsSinceEpoch();
        tobrisk.start();
        QVERIFY(tobrisk.waitForStarted());
        // Kills the launcher however the test ends, so no process outlives the temporary folder.
        const auto stop = qScopeGuard([&tobrisk] {
            tobrisk.kill();
            tobrisk.waitForFinished();
        });

        const QString log = dir.filePath(QStringLiteral("starts.log"));
        // Polls the log for up to 40 seconds, printing the launcher's standard error if four
        // starts never appear.
        QTRY_VERIFY2_WITH_TIMEOUT(startsIn(log).size() >= 4, qPrintable(tobrisk.readAllStandardError()), 40000);
        // The launcher must still be running after starting the checker.
        QCOMPARE(tobrisk.state(), QProcess::Running);

        const QList<Start> starts = startsIn(log);
        const qint64 first = starts[0].at - launched;
        // About 15 seconds from the form's number, allowing 500 ms early to 3 s late for start-up
        // and tick jitter.
        QVERIFY2(first >= 14500 && first <= 18000, qPrintable(QStringLiteral("first start after %1 ms").arg(first)));
        for (qsizetype i = 1; i < starts.size(); ++i) {
            const qint64 gap = starts[i].at - starts[i - 1].at;
            // Later cycles count from the saved 1, so starts come about a second apart.
            QVERIFY2(gap >= 700 && gap <= 2000, qPrintable(QStringLiteral("start %1 after %2 ms").arg(i).arg(gap)));
        }
        for (const Start& start : starts) {
            QCOMPARE(start.arguments, 0);
            // Compared canonically, since the temporary path may pass through links.
            QCOMPARE(start.folder, QDir(workFolder).canonicalPath());
        }
    }
};

QTEST_GUILESS_MAIN(TestLauncherRun)
#include "tst_launcher_run.moc"
