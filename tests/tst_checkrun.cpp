// The check loop on the main window: the grid around a timer-started loop, the ends of a loop, and
// the limit that keeps a running loop alone.
#include "Connecting_u.h"
#include "ConnectionSetup.h"
#include "DSDMu.h"
#include "DataSet.h"
#include "MessageBox.h"
#include "NhsoClient.h"
#include "NhsoStandin.h"
#include "SqlHelpers.h"
#include "TestDatabase.h"
#include "UniConnection.h"
#include "check_nhso_end_point_u.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

const QByteArray Accepted =
    R"({"statusAuthen":"T","statusMessage":"ok","serviceHistories":[{"hospital":{"hcode":"10669"},)"
    R"("serviceDateTime":"2025-09-30T08:15:00","claimCode":"EP0000000001"}]})";
const QString Busy = QStringLiteral(" refused: check-authen-status is running");

} // namespace

class TestCheckRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<NhsoStandin> m_standin;
    std::unique_ptr<Tcheck_nhso_end_point_f> m_window;
    QTemporaryDir m_dir;

    QStringList logLines() const
    {
        m_window->flushLog();
        return m_window->cxMemo1->toPlainText().split(QLatin1Char('\n'));
    }

    // The fixture's visits of 2025-09-30, as the visit search lists them.
    void loadVisits()
    {
        m_window->fhospitalcode = QStringLiteral("10669");
        m_window->ovst_cds->setData(GetDataBySQL(QStringLiteral(
            "select o.*, p.cid from ovst o left outer join patient p on p.hn=o.hn "
            "where o.vstdate=\"2025-09-30\" order by o.vstdate, o.vsttime")));
        QCOMPARE(m_window->ovst_cds->recordCount(), 2);
    }

    // The unattended way over the fixture's visits; true once the program has ended by itself.
    bool runEndsByItself()
    {
        loadVisits();
        QSignalSpy ended(m_window.get(), &Tcheck_nhso_end_point_f::programEnding);
        m_window->Timer_begin->start();
        return QTest::qWaitFor([&] { return ended.size() == 1; }, 60000);
    }

    bool anyTimerOn() const
    {
        return m_window->LoginTimer->isActive() || m_window->Timer_begin->isActive()
            || m_window->Timer_close->isActive();
    }

private slots:
    void initTestCase()
    {
        MessageBox::setRecordOnly(true);
        QVERIFY(m_dir.isValid());
        Tcheck_nhso_end_point_f::setIniFolder(m_dir.path());
    }

    void init()
    {
        MessageBox::clearShown();
        m_db = std::make_unique<TestDatabase>(QStringLiteral("checkrun"));
        m_standin = std::make_unique<NhsoStandin>();
        QVERIFY2(m_standin->start(), qPrintable(m_standin->errorString()));
        m_standin->setAnswer(QStringLiteral("1100100000001"), QStringLiteral("2025-09-30"),
                             NhsoStandinAnswer::json(200, Accepted));
        m_standin->setDefaultAnswer(NhsoStandinAnswer::json(200, R"({"statusAuthen":"N","statusMessage":"no"})"));
        qputenv("PELARIN_NHSO_URL", m_standin->baseUrl().toUtf8());
        m_window = std::make_unique<Tcheck_nhso_end_point_f>();
        useTestDatabase(*DSDM->DSDBConnection, *m_db);
    }

    void cleanup()
    {
        MessageBox::setHook({});
        TConnecting_F::setShowModalHook({});
        m_window.reset();
        delete DSDM;
        m_standin.reset();
        m_db.reset();
        qunsetenv("PELARIN_NHSO_URL");
    }

    // The unattended way: the grid is off while the loop runs and on again after it; the
    // program closes a second later.
    void timerRunChecksAndCloses()
    {
        loadVisits();
        QSignalSpy ended(m_window.get(), &Tcheck_nhso_end_point_f::programEnding);
        bool gridEnabledDuringLoop = true;
        m_standin->setRequestHook([&](const NhsoStandinRequest&) {
            QMetaObject::invokeMethod(m_window.get(), [&] { gridEnabledDuringLoop = m_window->cxGrid1->isEnabled(); });
        });
        m_window->Timer_begin->start();
        QTRY_COMPARE(m_standin->requests().size(), 2);
        QTRY_VERIFY(m_window->Timer_close->isActive());
        QVERIFY(!gridEnabledDuringLoop);
        QVERIFY(m_window->cxGrid1->isEnabled());
        QCOMPARE(m_window->fcid, QStringLiteral("1100100000002"));
        QCOMPARE(m_window->ftoken_authen_kiosk, QStringLiteral("test-token-0001"));
        QVERIFY(logLines().contains(QStringLiteral("update.. visit_pttype = 680930080001 ..success..")));
        QCOMPARE(m_db->value(QStringLiteral("select auth_code from visit_pttype where vn='680930080001'")),
                 QStringLiteral("EP0000000001"));
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(MessageBox::shownTexts(), QStringList());
    }

    // An answer at the bound is logged whole; one past it, here never finished, is that visit's own
    // failed request. Either way the later visit is asked and the run closes by itself.
    void answerSizeInARun_data()
    {
        QTest::addColumn<qint64>("stallAfter");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("bodyLogged");
        QTest::newRow("at the bound") << qint64(-1) << QStringLiteral("500") << QStringLiteral("Internal Server Error")
                                      << true;
        QTest::newRow("past the bound")
            << NhsoClient::MaxAnswerBytes + 1 << QStringLiteral("0")
            << QStringLiteral("The answer from 127.0.0.1 (HTTP 500 Internal Server Error) is over the limit of "
                              "1048576 bytes (1 MiB); it was not read")
            << false;
    }

    void answerSizeInARun()
    {
        QFETCH(qint64, stallAfter);
        QFETCH(QString, status);
        QFETCH(QString, reason);
        QFETCH(bool, bodyLogged);
        const QString dots(20, QLatin1Char('.'));
        NhsoStandinAnswer answer = NhsoStandinAnswer::json(500, QByteArray(NhsoClient::MaxAnswerBytes, 'x'));
        if (stallAfter >= 0) {
            answer.body += answer.body;
            answer.chunked = true;
            answer.stallAfter = stallAfter;
        }
        m_standin->setAnswer(QStringLiteral("1100100000001"), QStringLiteral("2025-09-30"), answer);
        QVERIFY(runEndsByItself());
        QCOMPARE(m_standin->requests().size(), 2);
        const QStringList lines = logLines();
        const qsizetype at = lines.indexOf(dots + QStringLiteral("/authencodestatus/api/check-authen-status?"
                                                                 "personalId=1100100000001&serviceDate=2025-09-30"
                                                                 "&serviceCode=PG0060001"));
        QVERIFY(at > 0);
        QCOMPARE(lines[at - 1], dots + status);
        QCOMPARE(lines[at + 1], dots + reason);
        // A long line reaches the memo in pieces, each a line of the memo's text.
        const qsizetype next = lines.indexOf(QStringLiteral("200....................1100100000002"));
        QVERIFY(next > at);
        QCOMPARE(lines.mid(at + 2, next - at - 2).join(QString()),
                 dots + (bodyLogged ? QString::fromLatin1(answer.body) : QString()));
        QCOMPARE(MessageBox::shownTexts(), QStringList());
    }

    // An answer nested 1,000 levels deep, well under the bound, would grow about two thousand times
    // indented; the log holds it as it came, and the run goes on to the later visit and closes.
    void deeplyNestedAnswerInARun()
    {
        const QByteArray body = R"({"statusAuthen":"N","statusMessage":"deep","n":)" + QByteArray(1000, '[')
            + QByteArray("0,").repeated(200000) + '0' + QByteArray(1000, ']') + '}';
        QVERIFY(body.size() < NhsoClient::MaxAnswerBytes);
        m_standin->setAnswer(QStringLiteral("1100100000001"), QStringLiteral("2025-09-30"),
                             NhsoStandinAnswer::json(200, body));
        m_standin->setAnswer(QStringLiteral("1100100000002"), QStringLiteral("2025-09-30"),
                             NhsoStandinAnswer::json(200, Accepted));
        QVERIFY(runEndsByItself());
        QCOMPARE(m_standin->requests().size(), 2);
        const QStringList lines = logLines();
        const qsizetype at = lines.indexOf(QStringLiteral("JSONText----->"));
        QVERIFY(at > 0);
        QCOMPARE(lines[at - 1], QStringLiteral("..deep"));
        const qsizetype end = lines.indexOf(QStringLiteral("<-----JSONText"), at);
        QVERIFY(end > at);
        QCOMPARE(lines.mid(at + 1, end - at - 1).join(QString()), QStringLiteral("..") + QString::fromLatin1(body));
        QVERIFY(lines.indexOf(QStringLiteral("update.. visit_pttype = 680930080502 ..success..")) > end);
        QCOMPARE(m_db->value(QStringLiteral("select auth_code from visit_pttype where vn='680930080502'")),
                 QStringLiteral("EP0000000001"));
        QCOMPARE(MessageBox::shownTexts(), QStringList());
    }

    void missingTokenLeavesTheWindowOpen()
    {
        m_db->exec(QStringLiteral("delete from sys_var"));
        loadVisits();
        bool gridEnabledInTheBox = true;
        // The box is the loop's own: a check timer that fires while it is open starts nothing.
        MessageBox::setHook([&](const MessageBox::Shown&) {
            gridEnabledInTheBox = m_window->cxGrid1->isEnabled();
            m_window->Timer_begin->start(0);
            QTRY_VERIFY(!m_window->Timer_begin->isActive());
        });
        m_window->Timer_begin->start();
        QTRY_COMPARE(MessageBox::shownTexts(), QStringList{QStringLiteral("invalid Token for Authen (Authen_Token) !")});
        QVERIFY(!gridEnabledInTheBox);
        QVERIFY(m_window->cxGrid1->isEnabled());
        QVERIFY(!anyTimerOn());
        QVERIFY(m_standin->requests().isEmpty());
        QCOMPARE(logLines(), QStringList{QStringLiteral("check-authen-status") + Busy});
    }

    // The error box comes after the grid is back; the later visits get no check and the
    // program stays open.
    void errorInTheLoopLeavesTheGridEnabled()
    {
        m_standin->setAnswer(QStringLiteral("1100100000001"), QStringLiteral("2025-09-30"),
                             NhsoStandinAnswer::json(200, R"({"statusAuthen":"T"})"));
        loadVisits();
        bool gridEnabledInTheBox = false;
        MessageBox::setHook([&](const MessageBox::Shown&) { gridEnabledInTheBox = m_window->cxGrid1->isEnabled(); });
        m_window->Timer_begin->start();
        QTRY_COMPARE(MessageBox::shownTexts(), QStringList{QStringLiteral("Field 'statusMessage' not found.")});
        QVERIFY(gridEnabledInTheBox);
        QVERIFY(m_window->cxGrid1->isEnabled());
        QCOMPARE(m_standin->requests().size(), 1);
        QCOMPARE(m_window->fcid, QStringLiteral("1100100000001"));
        QVERIFY(!anyTimerOn());
        QCOMPARE(logLines(), QStringList{QStringLiteral("200....................1100100000001")});

        // Nothing stays suspended: the next loop runs, and the grid follows its cursor again.
        m_standin->setAnswer(QStringLiteral("1100100000001"), QStringLiteral("2025-09-30"),
                             NhsoStandinAnswer::json(200, Accepted));
        m_window->Checkauthenstatus3->trigger();
        QCOMPARE(m_standin->requests().size(), 3);
        QVERIFY(m_window->Timer_close->isActive());
        QCOMPARE(m_window->cxGrid1->currentIndex().row(), 1);
    }

    // Whatever asks while a loop runs, a click or a timer, is refused in the log.
    void runningLoopRefusesTheRest()
    {
        loadVisits();
        bool dialogShown = false;
        TConnecting_F::setShowModalHook([&](TConnecting_F& dialog) {
            dialogShown = true;
            dialog.cxButton2->click();
        });
        QTimer::singleShot(0, m_window.get(), [this] {
            m_window->cxButton3->click();
            m_window->cxButton1->click();
            m_window->Checkauthenstatus3->trigger();
            m_window->Timer_begin->start(0);
            m_window->LoginTimer->start(0);
        });
        m_window->Checkauthenstatus3->trigger();

        QCOMPARE(m_standin->requests().size(), 2);
        QVERIFY(!dialogShown);
        const QStringList refusals = logLines().filter(Busy);
        QCOMPARE(refusals, (QStringList{QStringLiteral("search") + Busy, QStringLiteral("connection setting") + Busy,
                                        QStringLiteral("check-authen-status") + Busy,
                                        QStringLiteral("check-authen-status") + Busy, QStringLiteral("connect") + Busy}));
        QVERIFY(m_window->Timer_close->isActive());
        QCOMPARE(MessageBox::shownTexts(), QStringList());
    }

    // A check timer that fires inside the settings dialog's modal wait starts no loop.
    void noLoopWhileTheSettingsDialogIsOpen()
    {
        loadVisits();
        bool refusedInside = false;
        TConnecting_F::setShowModalHook([&](TConnecting_F& dialog) {
            m_window->Timer_begin->start(0);
            QTRY_VERIFY(!m_window->Timer_begin->isActive());
            refusedInside = logLines().contains(QStringLiteral("check-authen-status refused: connection setting is open"));
            m_window->Checkauthenstatus3->trigger();
            dialog.cxButton2->click();
        });
        m_window->cxButton1->click();
        QVERIFY(refusedInside);
        QCOMPARE(logLines().filter(QStringLiteral("refused: connection setting is open")).size(), 2);
        QVERIFY(m_standin->requests().isEmpty());
        QVERIFY(m_window->cxGrid1->isEnabled());
    }
};

QTEST_MAIN(TestCheckRun)
#include "tst_checkrun.moc"
