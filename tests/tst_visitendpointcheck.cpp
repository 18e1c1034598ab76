/*
 * Drives VisitEndpointCheck::run from end to end. An NhsoStandin HTTP server, started for each
 * test, returns a scripted answer for a citizen id and date. The check reports lines through a
 * callback into m_log and writes an accepted claim code into the visit's visit_pttype row in a
 * fresh TestDatabase. Helpers in the anonymous namespace build answer bodies and the exact log
 * lines expected for them, and rowState reads the row back. init creates the database, a TDSDM
 * whose DSDM->DSDBConnection is aimed at it, the server and the check, in that order; cleanup
 * releases them in reverse.
 */
#include "CheckLoop.h"
#include "ConnectionSetup.h"
#include "DSDMu.h"
#include "DataSet.h"
#include "Errors.h"
#include "MessageSink.h"
#include "NhsoAnswer.h"
#include "NhsoStandin.h"
#include "Raised.h"
#include "SqlHelpers.h"
#include "TestDatabase.h"
#include "UniConnection.h"
#include "VisitEndpointCheck.h"

#include <QtTest>
#include <memory>

namespace {

// The visit the fixture's visit_pttype row belongs to: citizen id, visit number, service date, and
// the hospital code passed to run as the site.
const QString Cid = QStringLiteral("1100100000001");
const QString Vn = QStringLiteral("680930080001");
const QString Date = QStringLiteral("2025-09-30");
const QString Site = QStringLiteral("10669");
const QString Token = QStringLiteral("test-token-0001");
const QString Dots = QStringLiteral("....................");
// rowState's reading of a row whose auth_code, pttype_note and auth_datetime are all NULL, as they
// are before any write.
const QString Untouched = QStringLiteral("NULL|NULL|NULL");

QByteArray entry(const QByteArray& hcode, const QByteArray& dateTime, const QByteArray& claim)
{
    // The arguments are pasted in without escaping, so a caller can slip extra JSON members in
    // through hcode, as the longFirst row does.
    return R"({"hospital":{"hcode":")" + hcode + R"(","hname":"โรงพยาบาลทดสอบ"},"serviceDateTime":")" + dateTime
        + R"(","claimCode":")" + claim + R"(","service":{"code":"PG0060001"}})";
}

QByteArray answer(const QByteArray& statusAuthen, const QByteArray& histories)
{
    // statusAuthen is raw JSON so that strings, booleans and letter case can be varied; histories
    // may be an array or a single object.
    return R"({"personalId":"1100100000001","statusAuthen":)" + statusAuthen
        + R"(,"statusMessage":"ยืนยันตัวตนสำเร็จ","serviceHistories":)" + histories + "}";
}

// SiteEntry matches Site and Date and uses a T between date and time; OtherEntry is another
// hospital's, a day earlier, with a blank separator.
const QByteArray SiteEntry = entry("10669", "2025-09-30T08:15:00", "EP0000000001");
const QByteArray OtherEntry = entry("11111", "2025-09-29 10:00:00", "EP0000000002");

QStringList answerLines(const QByteArray& body)
{
    // The lines a 200 answer that is a JSON object logs first: status, dots and id, then the
    // statusMessage, then NhsoAnswer's indented text between two markers.
    const NhsoAnswer record(body);
    return {QStringLiteral("200") + Dots + Cid, QStringLiteral("..") + record.fieldByName(QStringLiteral("statusMessage")),
            QStringLiteral("JSONText----->"), QStringLiteral("..") + record.indentedText(),
            QStringLiteral("<-----JSONText")};
}

QStringList entryLines(const QString& dateTime, const QString& claim)
{
    // Logged for the first entry only when the history holds more than one entry; a single entry
    // logs no such lines.
    return {QStringLiteral("serviceDateTime....") + dateTime, QStringLiteral("claimCode..........") + claim};
}

// The outcome that ends the update line when the write succeeds.
const QString Success = QStringLiteral("..success..");

// The lines of an accepted claim code; outcome ends the update line, and without one there is none.
QStringList acceptedLines(const QString& claim, const QString& outcome, const QString& vn = Vn)
{
    QStringList lines{QStringLiteral("hospcode = ") + Site, QStringLiteral("for nhso end point --> ") + claim};
    // Rows pass an empty outcome where no update line is logged, as for a service on another date
    // or a visit without a visit_pttype row.
    if (!outcome.isEmpty())
        lines << QStringLiteral("update.. visit_pttype = ") + vn + QLatin1Char(' ') + outcome;
    // The claim code line appears again after the update, and a line of dots closes the visit.
    lines << QStringLiteral("for nhso end point --> ") + claim << Dots;
    return lines;
}

QString written(const QString& claim, const QString& dateTime)
{
    // rowState's form of a written row: the claim code fills both auth_code and pttype_note,
    // followed by auth_datetime.
    return claim + QLatin1Char('|') + claim + QLatin1Char('|') + dateTime;
}

} // namespace

class TestVisitEndpointCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Created in init after the database and released in cleanup before it, so the connection is
    // aimed at a database that still exists.
    std::unique_ptr<TDSDM> m_dm;
    std::unique_ptr<NhsoStandin> m_standin;
    std::unique_ptr<VisitEndpointCheck> m_check;
    // Every line the check reports, collected by the callback passed in init and cleared before
    // each test.
    QStringList m_log;

    QString rowState(const QString& vn = Vn, const QString& pttype = QStringLiteral("10")) const
    {
        // concat_ws would skip NULL columns, so coalesce keeps all three places; for example, an
        // untouched row reads NULL|NULL|NULL.
        return m_db->value(QStringLiteral("select concat_ws('|', coalesce(auth_code, 'NULL'), coalesce(pttype_note, "
                                          "'NULL'), coalesce(auth_datetime, 'NULL')) from visit_pttype where vn='%1' "
                                          "and pttype='%2'")
                               .arg(vn, pttype));
    }

    void answerWith(const NhsoStandinAnswer& standinAnswer, const QString& cid = Cid)
    {
        // Scripts what NhsoStandin answers for one citizen id on Date; passing other ids scripts
        // several visits.
        m_standin->setAnswer(cid, Date, standinAnswer);
    }

    void run(const QString& vn = Vn, const QString& cid = Cid)
    {
        // One visit with the fixed date, token and site.
        m_check->run(cid, vn, Date, Token, Site);
    }

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(QStringLiteral("visitcheck"));
        m_dm = std::make_unique<TDSDM>();
        // Aims DSDM's DSDBConnection at the fixture so the check's reads and write-back reach the
        // database that rowState queries.
        useTestDatabase(*DSDM->DSDBConnection, *m_db);
        m_standin = std::make_unique<NhsoStandin>();
        // A server that fails to start fails the test with its error text instead of letting the
        // test run with no server.
        QVERIFY2(m_standin->start(), qPrintable(m_standin->errorString()));
        m_log.clear();
        m_check = std::make_unique<VisitEndpointCheck>([this](const QString& line) { m_log.append(line); });
        // Requests go to NhsoStandin's local address instead of the client's own base URL.
        m_check->client().setBaseUrl(m_standin->baseUrl());
    }

    void cleanup()
    {
        // The check goes first, then the server it talks to, then the TDSDM, and last the database
        // its connection points at.
        m_check.reset();
        m_standin.reset();
        m_dm.reset();
        m_db.reset();
    }

    // Every answer runs through the whole step: the lines it logs and what the visit's row holds.
    void visitStep_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("row");

        // A 401 logs four dotted lines: the status, the request path with personalId, serviceDate
        // and serviceCode, the reason phrase, and the body as received.
        const QByteArray unauthorized = R"({"error":"invalid_token","statusMessage":"Token หมดอายุ"})";
        QTest::newRow("401 with a JSON body")
            << 401 << unauthorized << ""
            << QStringList{Dots + QStringLiteral("401"),
                           Dots + QStringLiteral("/authencodestatus/api/check-authen-status?personalId=") + Cid
                               + QStringLiteral("&serviceDate=") + Date + QStringLiteral("&serviceCode=PG0060001"),
                           Dots + QStringLiteral("Unauthorized"), Dots + QString::fromUtf8(unauthorized)}
            << Untouched;
        // A 200 whose body is empty, not JSON or a JSON array logs nothing and writes nothing.
        QTest::newRow("200, empty body") << 200 << QByteArray() << "" << QStringList() << Untouched;
        QTest::newRow("200, not JSON") << 200 << QByteArray("<html>busy</html>") << "" << QStringList() << Untouched;
        QTest::newRow("200, JSON array") << 200 << QByteArray("[1]") << "" << QStringList() << Untouched;

        // Only statusAuthen "T" or JSON true lets the check go on; "N", a lowercase "t" and an
        // empty history log the answer lines and stop.
        const QByteArray notAuthenticated = answer(R"("N")", "[" + SiteEntry + "]");
        QTest::newRow("statusAuthen N") << 200 << notAuthenticated << "" << answerLines(notAuthenticated) << Untouched;
        const QByteArray lowerT = answer(R"("t")", "[" + SiteEntry + "]");
        QTest::newRow("statusAuthen t") << 200 << lowerT << "" << answerLines(lowerT) << Untouched;
        const QByteArray emptyHistory = answer(R"("T")", "[]");
        QTest::newRow("empty history") << 200 << emptyHistory << "" << answerLines(emptyHistory) << Untouched;

        // One matching entry yields the answer lines, then the accepted lines, and the row gets
        // the claim code and the date-time with a blank in place of the T.
        const QByteArray one = answer(R"("T")", "[" + SiteEntry + "]");
        QTest::newRow("one entry accepted")
            << 200 << one << "" << answerLines(one) + acceptedLines(QStringLiteral("EP0000000001"), Success)
            << written(QStringLiteral("EP0000000001"), QStringLiteral("2025-09-30 08:15:00"));
        const QByteArray statusTrue = answer("true", "[" + SiteEntry + "]");
        QTest::newRow("statusAuthen true")
            << 200 << statusTrue << "" << answerLines(statusTrue) + acceptedLines(QStringLiteral("EP0000000001"), Success)
            << written(QStringLiteral("EP0000000001"), QStringLiteral("2025-09-30 08:15:00"));
        // The date-time may come under serviceDate instead of serviceDateTime.
        const QByteArray renamed = answer(R"("T")", R"([{"hospital":{"hcode":"10669"},"serviceDate":"2025-09-30 08:15:00",)"
                                                    R"("claimCode":"EP0000000001"}])");
        QTest::newRow("one entry naming its date-time otherwise")
            << 200 << renamed << "" << answerLines(renamed) + acceptedLines(QStringLiteral("EP0000000001"), Success)
            << written(QStringLiteral("EP0000000001"), QStringLiteral("2025-09-30 08:15:00"));
        // serviceHistories may be a single object instead of an array.
        const QByteArray lone = answer(R"("T")", SiteEntry);
        QTest::newRow("history as one object")
            << 200 << lone << "" << answerLines(lone) + acceptedLines(QStringLiteral("EP0000000001"), Success)
            << written(QStringLiteral("EP0000000001"), QStringLiteral("2025-09-30 08:15:00"));
        // With two entries only the first is taken, and its date-time is logged as received,
        // before any conversion.
        const QByteArray two = answer(R"("T")", "[" + SiteEntry + "," + OtherEntry + "]");
        QTest::newRow("two entries")
            << 200 << two << ""
            << answerLines(two) + entryLines(QStringLiteral("2025-09-30T08:15:00"), QStringLiteral("EP0000000001"))
                   + acceptedLines(QStringLiteral("EP0000000001"), Success)
            << written(QStringLiteral("EP0000000001"), QStringLiteral("2025-09-30 08:15:00"));
        // When the first entry names another hospital nothing is written, even though the second
        // entry matches Site.
        const QByteArray otherFirst = answer(R"("T")", "[" + OtherEntry + "," + SiteEntry + "]");
        QTest::newRow("first entry of another hospital")
            << 200 << otherFirst << ""
            << answerLines(otherFirst) + entryLines(QStringLiteral("2025-09-29 10:00:00"), QStringLiteral("EP0000000002"))
            << Untouched;
        // hcode carries an extra note member of 300 copies of U+0E01, pushing the first entry past
        // 255 characters. The entry is still accepted, and auth_datetime reads 2025-09-30 08:15:00
        // rather than the entry's 08:15:42+07:00.
        const QByteArray longFirst =
            answer(R"("T")", "[" + entry("10669\",\"note\":\"" + QString(300, QChar(0x0e01)).toUtf8(),
                                         "2025-09-30 08:15:42+07:00", "EP0000000003")
                                 + "," + OtherEntry + "]");
        QTest::newRow("first entry over 255 characters")
            << 200 << longFirst << ""
            << answerLines(longFirst) + entryLines(QStringLiteral("2025-09-30 08:15:42+07:00"), QStringLiteral("EP0000000003"))
                   + acceptedLines(QStringLiteral("EP0000000003"), Success)
            << written(QStringLiteral("EP0000000003"), QStringLiteral("2025-09-30 08:15:00"));

        // Matching is exact: a claim code in lowercase, hcode 010669, or hcode with a trailing
        // blank is not accepted, and only the answer lines appear.
        const QByteArray lowerEp = answer(R"("T")", "[" + entry("10669", "2025-09-30 08:15:00", "ep0000000001") + "]");
        QTest::newRow("claim code in small letters") << 200 << lowerEp << "" << answerLines(lowerEp) << Untouched;
        const QByteArray leadingZero = answer(R"("T")", "[" + entry("010669", "2025-09-30 08:15:00", "EP1") + "]");
        QTest::newRow("code with a leading zero") << 200 << leadingZero << "" << answerLines(leadingZero) << Untouched;
        const QByteArray blank = answer(R"("T")", "[" + entry("10669 ", "2025-09-30 08:15:00", "EP1") + "]");
        QTest::newRow("code with a blank") << 200 << blank << "" << answerLines(blank) << Untouched;
        // A service on another date is still logged as accepted, but no update line follows and
        // the row keeps its NULLs.
        const QByteArray otherDay = answer(R"("T")", "[" + entry("10669", "2025-10-01 08:15:00", "EP1") + "]");
        QTest::newRow("service on another date")
            << 200 << otherDay << "" << answerLines(otherDay) + acceptedLines(QStringLiteral("EP1"), QString()) << Untouched;
        // Without a visit_pttype row no update line is logged, and rowState's query then yields
        // NULL.
        QTest::newRow("no visit_pttype row")
            << 200 << one << "delete from visit_pttype where vn='680930080001'"
            << answerLines(one) + acceptedLines(QStringLiteral("EP0000000001"), QString()) << "NULL";
        // A trigger signalling SQLSTATE 45000 makes the update fail; its message text follows
        // ..failed.. and the row keeps its NULLs.
        QTest::newRow("write-back refused by the server")
            << 200 << one
            << "create trigger no_update before update on visit_pttype for each row "
               "signal sqlstate '45000' set message_text = 'locked'"
            << answerLines(one) + acceptedLines(QStringLiteral("EP0000000001"), QStringLiteral("..failed.. locked"))
            << Untouched;
        // EP plus 49 sevens makes a 51-character code, too long for auth_code, so the server's
        // error becomes the logged outcome.
        const QByteArray tooLong = QByteArray("EP") + QByteArray(49, '7');
        const QByteArray longCode = answer(R"("T")", "[" + entry("10669", "2025-09-30 08:15:00", tooLong) + "]");
        QTest::newRow("claim code longer than auth_code")
            << 200 << longCode << ""
            << answerLines(longCode)
                   + acceptedLines(QString::fromLatin1(tooLong),
                                   QStringLiteral("..failed.. Data too long for column 'auth_code' at row 1"))
            << Untouched;
    }

    void visitStep()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, setup);
        QFETCH(QStringList, lines);
        QFETCH(QString, row);
        // The setup statement runs before the run, to delete the row or to install a trigger.
        if (!setup.isEmpty())
            m_db->exec(setup);
        answerWith(NhsoStandinAnswer::json(status, body));

        run();
        QCOMPARE(m_log, lines);
        QCOMPARE(rowState(), row);
        // Whatever the answer, the dataset from check_authen_status is closed again after the run.
        QVERIFY(!m_check->check_authen_status().isOpen());
        // Exactly one request per visit, carrying the token as a Bearer Authorization header.
        QCOMPARE(m_standin->requests().size(), 1);
        QCOMPARE(m_standin->requests().first().headerValues("Authorization"), QList<QByteArray>{"Bearer " + Token.toUtf8()});
    }

    // The update time is the workstation's clock to the whole second: a column that keeps
    // milliseconds shows any fraction sent, which MySQL would round up into a DATETIME.
    void writeBackSetsTheUpdateTime()
    {
        // datetime(3) keeps milliseconds, so any fraction in the written value would show instead
        // of being rounded away.
        m_db->exec(QStringLiteral("alter table visit_pttype modify update_datetime datetime(3)"));
        answerWith(NhsoStandinAnswer::json(200, answer(R"("T")", "[" + SiteEntry + "]")));
        // Both bounds are cut to whole seconds, so an update time taken to the second between the
        // two calls falls within them.
        const auto wholeSecond = [] { return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()); };
        const QDateTime before = wholeSecond();
        run();
        const QDateTime after = wholeSecond();
        const QString stored =
            m_db->value(QStringLiteral("select update_datetime from visit_pttype where vn='%1'").arg(Vn));
        const QDateTime updated = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        QVERIFY2(updated.isValid(), qPrintable(stored));
        // A .000 ending shows no fraction was sent.
        QVERIFY2(stored.endsWith(QLatin1String(".000")), qPrintable(stored));
        QVERIFY2(updated >= before && updated <= after, qPrintable(stored));
    }

    void twoVisitPttypeRowsChangeOnlyTheFirst()
    {
        // A second row for the same visit with pttype 20; which row the server lists first is read
        // back rather than assumed.
        m_db->exec(QStringLiteral("insert into visit_pttype (vn, pttype, auth_code) values ('680930080001', '20', 'x')"));
        const QString first = m_db->value(QStringLiteral("select pttype from visit_pttype where vn='680930080001'"));
        const QString second = first == QLatin1String("10") ? QStringLiteral("20") : QStringLiteral("10");
        const QString secondBefore = rowState(Vn, second);
        answerWith(NhsoStandinAnswer::json(200, answer(R"("T")", "[" + SiteEntry + "]")));

        run();
        // The row listed first gets the claim code and the other keeps its state, although the
        // check's visit_pttype_cds holds both records.
        QCOMPARE(rowState(Vn, first), written(QStringLiteral("EP0000000001"), QStringLiteral("2025-09-30 08:15:00")));
        QCOMPARE(rowState(Vn, second), secondBefore);
        QCOMPARE(m_check->visit_pttype_cds()->recordCount(), 2);
    }

    // Values reach the server bound: a visit number with a quote is written like any other.
    void visitNumberWithAQuote()
    {
        const QString vn = QStringLiteral("6809'0080009");
        // The quote is doubled only inside the SQL literal; the visit number passed to the check
        // holds a single quote.
        m_db->exec(QStringLiteral("insert into ovst (hos_guid, vn, hn, vstdate) values ('{q}', '6809''0080009', "
                                  "'000000001', '2025-09-30'); insert into visit_pttype (vn, pttype) values "
                                  "('6809''0080009', '10')"));
        answerWith(NhsoStandinAnswer::json(200, answer(R"("T")", "[" + SiteEntry + "]")));
        m_check->run(Cid, vn, Date, Token, Site);
        // mid(5) skips the five answer lines; the update line names the visit number with its
        // quote.
        QCOMPARE(m_log.mid(5), acceptedLines(QStringLiteral("EP0000000001"), Success, vn));
        QCOMPARE(m_db->value(QStringLiteral("select auth_code from visit_pttype where vn='6809''0080009'")),
                 QStringLiteral("EP0000000001"));
    }

    // The errors the step lets through, and the lines logged before each, the last of them given.
    void uncaughtErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("linesBefore");
        QTest::addColumn<QString>("lastLine");
        const QString answerEnd = QStringLiteral("<-----JSONText");
        // Without statusMessage the error comes right after the status line, since the message
        // line is the second line logged.
        QTest::newRow("no statusMessage") << QByteArray(R"({"statusAuthen":"T","serviceHistories":[]})")
                                          << "Field 'statusMessage' not found" << 1 << QString("200" + Dots + Cid);
        // A missing statusAuthen or serviceHistories fails after all five answer lines.
        QTest::newRow("no statusAuthen") << QByteArray(R"({"statusMessage":"x","serviceHistories":[]})")
                                         << "Field 'statusAuthen' not found" << 5 << answerEnd;
        QTest::newRow("no serviceHistories") << QByteArray(R"({"statusAuthen":"T","statusMessage":"x"})")
                                             << "Field 'serviceHistories' not found" << 5 << answerEnd;
        const QByteArray noClaim = R"({"hospital":{"hcode":"10669","hname":"x"},"serviceDateTime":"2025-09-30 08:15:00"})";
        QTest::newRow("no claimCode") << answer(R"("T")", "[" + noClaim + "]") << "Value 'claimCode' not found" << 5
                                      << answerEnd;
        // With several entries the date-time line comes before the claim code is looked up.
        QTest::newRow("several entries, no claimCode in the first")
            << answer(R"("T")", "[" + noClaim + "," + OtherEntry + "]") << "Value 'claimCode' not found" << 6
            << QStringLiteral("serviceDateTime....2025-09-30 08:15:00");
        // A day/month/year date-time does not read; with two entries the failure comes before the
        // date-time line is logged, so the answer's end marker is the last line.
        QTest::newRow("date-time that does not read")
            << answer(R"("T")", "[" + entry("10669", "30/09/2025", "EP1") + "," + OtherEntry + "]")
            << "'30/09/2025' is not a valid date and time" << 5 << answerEnd;
        // The date-time is read before the claim code is looked up.
        const QByteArray unreadAndNoClaim = R"({"h":{"hcode":"10669"},"serviceDateTime":"30/09/2025"})";
        QTest::newRow("one entry, date-time that does not read, no claimCode")
            << answer(R"("T")", "[" + unreadAndNoClaim + "]") << "'30/09/2025' is not a valid date and time" << 5
            << answerEnd;
        QTest::newRow("several entries, date-time that does not read, no claimCode")
            << answer(R"("T")", "[" + unreadAndNoClaim + "," + OtherEntry + "]")
            << "'30/09/2025' is not a valid date and time" << 5 << answerEnd;
    }

    void uncaughtErrors()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, linesBefore);
        QFETCH(QString, lastLine);
        answerWith(NhsoStandinAnswer::json(200, body));
        // In each case the log stops at the given count and line, and the row stays untouched.
        QCOMPARE(raisedBy([this] { run(); }), message);
        QCOMPARE(m_log.size(), linesBefore);
        QCOMPARE(m_log.last(), lastLine);
        QCOMPARE(rowState(), Untouched);
    }

    // A request that fails on the way is logged as this visit's failure, after a 200 answer too,
    // and the loop goes on with the next visit; a citizen id of twelve characters leaves no line.
    void transportFailureInTheLoop()
    {
        const QString dropped = QStringLiteral("1100100000002");
        const QString third = QStringLiteral("1100100000003");
        const QByteArray notAuthenticated = answer(R"("N")", "[]");
        answerWith(NhsoStandinAnswer::json(200, notAuthenticated));
        // An answer with drop set scripts the failed request for the second id.
        NhsoStandinAnswer drop;
        drop.drop = true;
        answerWith(drop, dropped);
        answerWith(NhsoStandinAnswer::json(200, notAuthenticated), third);

        // Four visits, filled row by row in cid, vn, vstdate order: Cid, the dropped id, a
        // twelve-character id, and a third id.
        ClientDataSet visits;
        visits.setData(DataPacket({FieldDef{QStringLiteral("cid"), QMetaType(QMetaType::QString)},
                                   FieldDef{QStringLiteral("vn"), QMetaType(QMetaType::QString)},
                                   FieldDef{QStringLiteral("vstdate"), QMetaType(QMetaType::QDate)}},
                                  {Cid, Vn, QDate(2025, 9, 30), dropped, QStringLiteral("680930080502"),
                                   QDate(2025, 9, 30), QStringLiteral("110010000000"), QStringLiteral("680930080504"),
                                   QDate(2025, 9, 30), third, QStringLiteral("680930080503"), QDate(2025, 9, 30)}));
        QString fcid, fvn, fvstdate, token;
        // token is captured by reference, so the callback passes whatever value the loop leaves in
        // it when each visit runs.
        const CheckLoopEnd end = RunCheckLoop(visits, CheckLoopFields{fcid, fvn, fvstdate, token},
                                              [this, &token](const QString& cid, const QString& vn, const QString& date) {
                                                  m_check->run(cid, vn, date, token, Site);
                                              });
        // The loop must end as Walked, running on past the failed visit.
        QCOMPARE(end, CheckLoopEnd::Walked);
        // Five answer lines for the first visit, four for the dropped one, none for the
        // twelve-character id and five for the third.
        QCOMPARE(m_log.size(), 5 + 4 + 5);
        // The failed visit logs status 0 and then the request path with its query.
        QCOMPARE(m_log.mid(5, 2),
                 (QStringList{Dots + QStringLiteral("0"),
                              Dots + QStringLiteral("/authencodestatus/api/check-authen-status?personalId=") + dropped
                                  + QStringLiteral("&serviceDate=2025-09-30&serviceCode=PG0060001")}));
        // The third line is error text after the dots; its wording comes from the network layer,
        // so only its shape is checked.
        QVERIFY2(m_log.at(7).size() > Dots.size() && m_log.at(7).startsWith(Dots), qPrintable(m_log.at(7)));
        // A bare line of dots closes the failed visit.
        QCOMPARE(m_log.at(8), Dots);
        QCOMPARE(m_log.at(9), QStringLiteral("200") + Dots + third);
        // The network layer may send the dropped request a second time on a fresh connection; the
        // twelve-character id is never asked about.
        QCOMPARE(m_standin->requests().last().queryItems().first().second, third);
        // Every request, repeats included, carries a 13-character personalId as its first query
        // item.
        for (const NhsoStandinRequest& request : m_standin->requests())
            QVERIFY(request.queryItems().first().second.size() == 13);
    }
};

QTEST_GUILESS_MAIN(TestVisitEndpointCheck)
#include "tst_visitendpointcheck.moc"
