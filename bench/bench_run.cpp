// Times whole unattended runs of the real Pelarin: N visits of today in a test database, the
// stand-in NHSO service answering every check after a fixed delay, the binary started offscreen
// and left to close by itself. scripts/bench-run.sh starts the private MariaDB and runs this.
//
// The check loop's time is taken from the first request the stand-in sees to the program's exit,
// less the one-second closing timer; it so includes the program's own teardown and is an upper
// bound of the loop itself.

#include "NhsoClient.h"
#include "NhsoStandin.h"
#include "PelarinInstall.h"
#include "TestDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// The process's own environment, which runProgram copies in full so the child gets everything this
// process has plus the extra entries.
extern char** environ;

namespace {

// The claim code that every accepted answer carries; measure counts the visit_pttype rows whose
// auth_code equals it to learn how many visits were written back.
const QByteArray Claim = "EP0000000123";
// Subtracted once from every run's loop time, whatever the visit count or delay.
constexpr int CloseTimerMs = 1000;

// One measured run. main checks requests and written against visits and derives the printed ratios
// and per-visit costs from loopMs.
struct Run
{
    int visits = 0;
    int delayMs = 0;
    // From clock.start() in measure to the child's exit, so it includes spawning and start-up.
    double totalMs = 0;
    // totalMs less the first request's time and CloseTimerMs.
    double loopMs = 0;
    // The child's ru_maxrss from wait4; main divides it by 1024 for MiB.
    long peakKiB = 0;
    int requests = 0;
    int written = 0;
};

// Today's visits: one patient, one ovst row and one visit_pttype row each, in visit-time order.
void fillVisits(const TestDatabase& db, int visits)
{
    // seq_1_to_N yields seq = 1..N, and the same lpad expressions tie each ovst row to its patient
    // and visit_pttype row. For 1000 visits and seq 7, hn is B00000007, vn is B00000000007 and
    // vsttime is sec_to_time(604793 div 1000) = 00:10:04, so times rise with seq up to 23:59:59.
    // The cid of '3' plus 12 digits is 13 characters, the length the check loop requires.
    db.exec(QStringLiteral(
                "insert into patient (hn, pname, fname, lname, cid, nationality) "
                "select concat('B', lpad(seq, 8, '0')), 'นาย', concat('ทดสอบ', seq), 'ระบบ', concat('3', lpad(seq, 12, '0')), '99' "
                "from seq_1_to_%1;"
                "insert into ovst (hos_guid, vn, hn, vstdate, vsttime, doctor, pttype, spclty, main_dep) "
                "select concat('{bench-', seq, '}'), concat('B', lpad(seq, 11, '0')), concat('B', lpad(seq, 8, '0')), curdate(), "
                "sec_to_time(seq * 86399 div %1), '0001', '10', '01', '010' from seq_1_to_%1;"
                "insert into visit_pttype (vn, pttype, hospmain) "
                "select concat('B', lpad(seq, 11, '0')), '10', '10669' from seq_1_to_%1;")
                .arg(visits));
}

// Built on every call from today's date, so the service history always falls on the day the visits
// were filled for.
QByteArray acceptedAnswer()
{
    const QByteArray day = QDate::currentDate().toString(Qt::ISODate).toUtf8();
    return R"({"statusAuthen":"T","statusMessage":"ยืนยันตัวตนสำเร็จ","serviceHistories":[{"hospital":)"
           R"({"hcode":"10669","hname":"โรงพยาบาลทดสอบ"},"serviceDateTime":")"
        + day + R"(T08:15:00","claimCode":")" + Claim + R"("}]})";
}

// Starts the program and waits for it, so that its own peak memory is known (wait4's rusage).
void runProgram(const QString& program, const QStringList& extraEnv, Run& run, const QElapsedTimer& clock)
{
    // envText owns the bytes and envp only points into it. envp is built after envText stops
    // growing, so no pointer is taken before a reallocation, and both must outlive posix_spawn.
    std::vector<QByteArray> envText;
    for (char** e = environ; *e; ++e)
        envText.emplace_back(*e);
    for (const QString& entry : extraEnv)
        envText.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& entry : envText)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    QByteArray path = program.toLocal8Bit();
    // Only the program path; the child gets no arguments.
    char* argv[] = {path.data(), nullptr};

    pid_t pid = 0;
    // With no file actions or attributes, the child inherits this process's standard streams.
    if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, envp.data()) != 0)
        throw std::runtime_error("cannot start " + path.toStdString());
    int status = 0;
    rusage usage{};
    // Blocks until the child ends; usage then holds the child's own resource figures, and
    // ru_maxrss is in KiB on Linux.
    if (wait4(pid, &status, 0, &usage) != pid)
        throw std::runtime_error("lost the Pelarin process");
    // Taken before the exit status is checked, so the time is recorded even for a run that then
    // throws.
    run.totalMs = double(clock.nsecsElapsed()) / 1e6;
    run.peakKiB = usage.ru_maxrss;
    // Ending by a signal or with a non-zero code both throw, and measure gives no result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("Pelarin did not end normally");
}

Run measure(int visits, int delayMs)
{
    Run run;
    run.visits = visits;
    run.delayMs = delayMs;
    TestDatabase db(QStringLiteral("benchrun"));
    fillVisits(db, visits);

    NhsoStandin standin(NhsoStandin::Transport::Https);
    // Every request gets the same accepted answer, each after delayMs.
    standin.setDefaultAnswer(NhsoStandinAnswer::json(200, acceptedAnswer()));
    standin.setDelay(delayMs);
    if (!standin.start())
        throw std::runtime_error(standin.errorString().toStdString());
    QElapsedTimer clock;
    // -1 marks no request yet.
    std::atomic<qint64> firstRequestNs{-1};
    standin.setRequestHook([&](const NhsoStandinRequest&) {
        qint64 none = -1;
        // compare_exchange_strong replaces the value only while it is still -1, so the first stamp
        // stays even if calls race.
        firstRequestNs.compare_exchange_strong(none, clock.nsecsElapsed());
    });

    QTemporaryDir folder;
    const QString program = installPelarin(folder.path(), db.server(), db.name());
    // Started after the hook is set and the program is installed, but before the spawn, so every
    // request falls after it.
    clock.start();
    // The child draws offscreen, and its service address and CA file point at the NhsoStandin
    // server.
    runProgram(program,
               {QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("PELARIN_NHSO_URL=") + standin.baseUrl(),
                QStringLiteral("PELARIN_NHSO_CA=") + NhsoStandin::tlsFixture(QStringLiteral("ca.pem"))},
               run, clock);
    if (firstRequestNs < 0)
        throw std::runtime_error("the run asked the service nothing");
    // Example: a 25000 ms run whose first request came at 3000 ms gives 25000 - 3000 - 1000 =
    // 21000 ms.
    run.loopMs = run.totalMs - double(firstRequestNs) / 1e6 - CloseTimerMs;
    // main expects one request per visit.
    run.requests = int(standin.requests().size());
    run.written = db.value(QStringLiteral("select count(*) from visit_pttype where auth_code='%1'")
                               .arg(QString::fromLatin1(Claim)))
                      .toInt();
    return run;
}

// The same requests through the checker's NHSO client alone, without database or window: what the
// stand-in, the network and the client's threads cost whatever the checker does around them.
double requestFloorMs(int delayMs, int requests)
{
    NhsoStandin standin(NhsoStandin::Transport::Https);
    standin.setDefaultAnswer(NhsoStandinAnswer::json(200, acceptedAnswer()));
    standin.setDelay(delayMs);
    if (!standin.start())
        throw std::runtime_error(standin.errorString().toStdString());
    // Set only while the client is constructed and removed right after, leaving the process
    // environment as it was.
    qputenv("PELARIN_NHSO_CA", NhsoStandin::tlsFixture(QStringLiteral("ca.pem")).toLocal8Bit());
    NhsoClient client;
    qunsetenv("PELARIN_NHSO_CA");
    client.setBaseUrl(standin.baseUrl());
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    // Untimed call, so the one-off costs of the first call stay out of the average.
    client.checkAuthenStatus(QStringLiteral("3000000000000"), date, QStringLiteral("token"));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < requests; ++i) {
        if (client.checkAuthenStatus(QStringLiteral("3000000000000"), date, QStringLiteral("token")).statusCode != 200)
            throw std::runtime_error("the stand-in did not answer");
    }
    // Mean per request: 500 requests in 11000 ms gives 22 ms.
    return double(clock.nsecsElapsed()) / 1e6 / requests;
}

void print(const QString& line)
{
    // Flushed so that each line shows as soon as its run ends, even when output goes to a pipe.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString verdict(bool ok)
{
    return ok ? QStringLiteral("met") : QStringLiteral("NOT met");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption visitsOption(QStringLiteral("visits"), QStringLiteral("Visit counts (default 1000,10000)."),
                                          QStringLiteral("list"), QStringLiteral("1000,10000"));
    const QCommandLineOption delaysOption(QStringLiteral("delays"), QStringLiteral("Answer delays in ms (default 0,20)."),
                                          QStringLiteral("list"), QStringLiteral("0,20"));
    parser.addHelpOption();
    parser.addOptions({visitsOption, delaysOption});
    parser.process(app);
    // Splits on commas and skips empty items: "1000, 10000" gives [1000, 10000]. An item that is
    // no number becomes 0.
    const auto numbers = [](const QString& text) {
        QList<int> list;
        for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            list.append(item.trimmed().toInt());
        return list;
    };
    const QList<int> sizes = numbers(parser.value(visitsOption));
    const QList<int> delays = numbers(parser.value(delaysOption));
    try {
        print(QStringLiteral("Pelarin runs: N visits of today, every one accepted and written back; the stand-in "
                             "answers over HTTPS after the delay."));
        print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                  .arg(QStringLiteral("visits"), 7)
                  .arg(QStringLiteral("delay"), 6)
                  .arg(QStringLiteral("whole run"), 10)
                  .arg(QStringLiteral("check loop"), 11)
                  .arg(QStringLiteral("limit N*delay"), 14)
                  .arg(QStringLiteral("loop/limit"), 11)
                  .arg(QStringLiteral("own cost/visit"), 15)
                  .arg(QStringLiteral("peak memory"), 12));
        QList<Run> runs;
        // Delays are the outer loop, so runs are grouped by delay.
        for (const int delay : delays) {
            for (const int visits : sizes) {
                const Run run = measure(visits, delay);
                runs.append(run);
                // Example: 10000 visits at 20 ms gives 200000 ms, printed as 200.00 s. At delay 0
                // the limit is 0, and the ratio column shows "-".
                const double limit = double(visits) * delay;
                print(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                          .arg(run.visits, 7)
                          .arg(QStringLiteral("%1 ms").arg(run.delayMs), 6)
                          .arg(QStringLiteral("%1 s").arg(run.totalMs / 1000, 0, 'f', 2), 10)
                          .arg(QStringLiteral("%1 s").arg(run.loopMs / 1000, 0, 'f', 2), 11)
                          .arg(QStringLiteral("%1 s").arg(limit / 1000, 0, 'f', 2), 14)
                          .arg(limit > 0 ? QStringLiteral("%1").arg(run.loopMs / limit, 0, 'f', 3) : QStringLiteral("-"),
                               11)
                          .arg(QStringLiteral("%1 ms").arg(run.loopMs / run.visits - run.delayMs, 0, 'f', 3), 15)
                          .arg(QStringLiteral("%1 MiB").arg(double(run.peakKiB) / 1024, 0, 'f', 1), 12));
                // Stops the whole benchmark at the first run that missed or repeated a request or
                // a write.
                if (run.requests != run.visits || run.written != run.visits)
                    throw std::runtime_error(QStringLiteral("%1 requests and %2 rows written for %3 visits")
                                                 .arg(run.requests)
                                                 .arg(run.written)
                                                 .arg(run.visits)
                                                 .toStdString());
            }
        }

        print(QString());
        QHash<int, double> floors;
        for (const int delay : delays) {
            // 500 requests per delay, each delay measured once.
            floors[delay] = requestFloorMs(delay, 500);
            print(QStringLiteral("request floor at %1 ms (500 requests through the NHSO client alone, no database, "
                                 "no window): %2 ms per request, %3 ms over the delay")
                      .arg(delay)
                      .arg(floors[delay], 0, 'f', 3)
                      .arg(floors[delay] - delay, 0, 'f', 3));
        }
        print(QString());
        // Points into runs, which no longer changes, so the pointers stay valid.
        const auto find = [&](int visits, int delay) -> const Run* {
            for (const Run& run : runs) {
                if (run.visits == visits && run.delayMs == delay)
                    return &run;
            }
            return nullptr;
        };
        // Judges only the delay-0 runs. floors.value(0) is 0 when 0 was not among the delays.
        for (const int visits : sizes) {
            const Run* run = find(visits, 0);
            if (!run)
                continue;
            const double cost = run->loopMs / visits;
            print(QStringLiteral("own cost per visit at delay 0, %1 visits: %2 ms (target at most 2 ms): %3; "
                                 "%4 ms beyond the request floor")
                      .arg(visits)
                      .arg(cost, 0, 'f', 3)
                      .arg(verdict(cost <= 2.0))
                      .arg(cost - floors.value(0), 0, 'f', 3));
        }
        for (const int visits : sizes) {
            const Run* run = find(visits, 20);
            if (!run)
                continue;
            // Example: a 210 s loop for 10000 visits gives 210000 / 200000 = 1.050, within the
            // 1.10 target.
            const double ratio = run->loopMs / (visits * 20.0);
            print(QStringLiteral("check loop at 20 ms, %1 visits: %2 of the limit (target within 10%): %3; the "
                                 "request floor alone is %4 of it")
                      .arg(visits)
                      .arg(ratio, 0, 'f', 3)
                      .arg(verdict(ratio <= 1.10))
                      .arg(floors.value(20) / 20.0, 0, 'f', 3));
        }
        for (const int delay : delays) {
            // Needs runs at both 1000 and 10000 visits for the same delay; otherwise no line is
            // printed for it.
            const Run* large = find(10000, delay);
            const Run* small = find(1000, delay);
            if (!large || !small)
                continue;
            const double ratio = double(large->peakKiB) / double(small->peakKiB);
            print(QStringLiteral("peak memory at 10,000 visits / at 1,000, delay %1 ms: %2 (target at most 1.5): %3")
                      .arg(delay)
                      .arg(ratio, 0, 'f', 2)
                      .arg(verdict(ratio <= 1.5)));
        }
    } catch (const std::exception& error) {
        // Any failure ends the benchmark with code 1 after the message, and the lines printed so
        // far remain.
        std::fprintf(stderr, "bench_run: %s\n", error.what());
        return 1;
    }
    return 0;
}
