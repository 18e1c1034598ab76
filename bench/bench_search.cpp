// Times the visit search as Pelarin runs it (statement, packet, visit list, grid models) against
// the same statement run by the mariadb command-line client, and measures the checker's peak
// memory growth with the number of visits. scripts/bench-search.sh prepares the database.

#include "DSDMu.h"
#include "DataSet.h"
#include "NullableDateEdit.h"
#include "SqlHelpers.h"
#include "SqlText.h"
#include "UniConnection.h"
#include "VisitSearch.h"
#include "check_nhso_end_point_u.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// The searched day and the days that hold the smaller visit counts.
const QDate kDay(2025, 9, 30);
const QList<QPair<int, QDate>> kMemoryDays{{1000, QDate(2025, 9, 28)}, {2500, QDate(2025, 9, 29)}, {5000, kDay}};
// No visits: loads every library and plug-in a search needs before memory is measured.
const QDate kEmptyDay(2026, 1, 1);

struct Server
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;

    static Server fromEnvironment()
    {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        Server s;
        s.host = env.value(QStringLiteral("PELARIN_TEST_DB_HOST"));
        s.port = env.value(QStringLiteral("PELARIN_TEST_DB_PORT")).toInt();
        s.user = env.value(QStringLiteral("PELARIN_TEST_DB_USER"));
        s.password = env.value(QStringLiteral("PELARIN_TEST_DB_PASSWORD"));
        s.database = env.value(QStringLiteral("PELARIN_BENCH_DB"), QStringLiteral("bench"));
        if (s.host.isEmpty() || s.port == 0)
            throw std::runtime_error("no database: run scripts/bench-search.sh");
        return s;
    }
};

void print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// A line of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 where there is none.
qint64 statusKiB(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// The main window with its working connection on the benchmark database, never shown: the
// start-up run stays off and each search is called as the button calls it.
class Checker
{
public:
    explicit Checker(const Server& server)
    {
        Tcheck_nhso_end_point_f::setIniFolder(m_dir.path());
        m_window = std::make_unique<Tcheck_nhso_end_point_f>();
        UniConnection& c = *DSDM->DSDBConnection;
        c.setProviderName(QStringLiteral("MySQL"));
        c.setServer(server.host);
        c.setPort(server.port);
        c.setUserName(server.user);
        c.setPassword(server.password);
        c.setDatabase(server.database);
        c.open();
    }

    ~Checker()
    {
        m_window.reset();
        delete DSDM;
    }

    Tcheck_nhso_end_point_f& window() { return *m_window; }

    // One search over a day; gives the number of rows in the visit list.
    int search(const QDate& day)
    {
        Tcheck_nhso_end_point_f& w = *m_window;
        w.dchdate1->setDate(day);
        w.dchdate2->setDate(day);
        w.cxButton3Click();
        // The grid's sorting proxy maps its rows when the view first asks.
        const int shown = w.cxGrid1->model()->rowCount();
        QCoreApplication::processEvents();
        // The run would go on to check or close; here the next round follows.
        w.Timer_begin->stop();
        w.Timer_close->stop();
        if (shown != w.ovst_cds->recordCount())
            throw std::runtime_error("the grid does not show the whole list");
        return shown;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tcheck_nhso_end_point_f> m_window;
};

// The statement through the command-line client, its output thrown away; gives milliseconds.
double clientRun(const Server& server, const QString& sql)
{
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), server.password);
    client.setProcessEnvironment(env);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setStandardInputFile(QProcess::nullDevice());
    const QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("--host=") + server.host,
                           QStringLiteral("--port=") + QString::number(server.port),
                           QStringLiteral("--user=") + server.user, QStringLiteral("--default-character-set=utf8mb4"),
                           QStringLiteral("--batch"), server.database, QStringLiteral("-e"), sql};
    QElapsedTimer clock;
    clock.start();
    client.start(QStringLiteral("mariadb"), args);
    if (!client.waitForFinished(600000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        throw std::runtime_error(("mariadb client failed: " + client.readAllStandardError()).toStdString());
    return double(clock.nsecsElapsed()) / 1e6;
}

double checkerRun(Checker& checker, const QDate& day, int expectedRows)
{
    QElapsedTimer clock;
    clock.start();
    const int rows = checker.search(day);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (rows != expectedRows)
        throw std::runtime_error(QStringLiteral("the search listed %1 visits, not %2").arg(rows).arg(expectedRows)
                                     .toStdString());
    return ms;
}

int timing(const Server& server, int rounds)
{
    Checker checker(server);
    const int rows = checker.search(kDay);
    const QString sent = FixSQLQuotes(VisitSearchSQL(kDay.toString(Qt::ISODate), kDay.toString(Qt::ISODate), true));
    clientRun(server, sent);
    print(QStringLiteral("visit search over %1: %2 visits, box ticked; %3 rounds, medians")
              .arg(kDay.toString(Qt::ISODate)).arg(rows).arg(rounds));

    QList<double> viaChecker, viaClient, statement, load;
    for (int round = 0; round < rounds; ++round) {
        // Alternating which goes first keeps a warming server from favouring one side.
        if (round % 2 == 0) {
            viaChecker.append(checkerRun(checker, kDay, rows));
            viaClient.append(clientRun(server, sent));
        } else {
            viaClient.append(clientRun(server, sent));
            viaChecker.append(checkerRun(checker, kDay, rows));
        }
        // The checker's two halves on their own: statement with packet, then list with grid models.
        QElapsedTimer clock;
        clock.start();
        const DataPacket packet = GetDataBySQL(FixSQLQuotes(sent));
        statement.append(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        ClientDataSet* list = checker.window().ovst_cds;
        list->close();
        list->setData(packet);
        checker.window().cxGrid1->model()->rowCount();
        load.append(double(clock.nsecsElapsed()) / 1e6);
    }
    const double checkerMs = median(viaChecker);
    const double clientMs = median(viaClient);
    print(QStringLiteral("  checker (cxButton3Click + grid):  %1 ms").arg(checkerMs, 8, 'f', 1));
    print(QStringLiteral("    statement and packet:           %1 ms").arg(median(statement), 8, 'f', 1));
    print(QStringLiteral("    visit list and grid models:     %1 ms").arg(median(load), 8, 'f', 1));
    print(QStringLiteral("  mariadb client to /dev/null:      %1 ms").arg(clientMs, 8, 'f', 1));
    const double ratio = checkerMs / clientMs;
    print(QStringLiteral("  ratio checker/client:             %1   (target <= 1.30)").arg(ratio, 8, 'f', 2));
    return ratio <= 1.3 ? 0 : 1;
}

// In a process of its own, so that the peak belongs to this search alone.
int memoryChild(const Server& server, int visits, const QDate& day)
{
    Checker checker(server);
    checker.search(kEmptyDay);
    checker.search(kEmptyDay);
    const qint64 hwm = statusKiB("VmHWM");
    const qint64 rss = statusKiB("VmRSS");
    const int rows = checker.search(day);
    if (rows != visits)
        throw std::runtime_error("unexpected visit count");
    print(QStringLiteral("%1 %2 %3").arg(rows).arg(statusKiB("VmHWM") - hwm).arg(statusKiB("VmRSS") - rss));
    return 0;
}

int memory()
{
    print(QStringLiteral("peak memory growth of one search (VmHWM after - before, each in a fresh process):"));
    QList<QPair<int, qint64>> points;
    for (const auto& [visits, day] : kMemoryDays) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--memory-child"), QString::number(visits), day.toString(Qt::ISODate)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0)
            throw std::runtime_error("the memory run failed");
        const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
        const qint64 peak = figures.value(1).toLongLong();
        points.append({visits, peak});
        print(QStringLiteral("  %1 visits: peak +%2 KiB (%3 KiB per visit), resident +%4 KiB")
                  .arg(visits, 5).arg(peak, 7).arg(double(peak) / visits, 5, 'f', 2)
                  .arg(figures.value(2).trimmed().toLongLong(), 7));
    }
    const double slope = double(points.last().second - points.first().second)
                         / (points.last().first - points.first().first);
    print(QStringLiteral("  growth from %1 to %2 visits: %3 KiB per visit")
              .arg(points.first().first).arg(points.last().first).arg(slope, 0, 'f', 2));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    try {
        const Server server = Server::fromEnvironment();
        const QStringList args = app.arguments();
        if (args.value(1) == QStringLiteral("--memory-child"))
            return memoryChild(server, args.value(2).toInt(), QDate::fromString(args.value(3), Qt::ISODate));
        const int rounds = args.value(1) == QStringLiteral("--rounds") ? args.value(2).toInt() : 7;
        const int result = timing(server, std::max(rounds, 1));
        memory();
        return result;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_search: %s\n", error.what());
        return 2;
    }
}
