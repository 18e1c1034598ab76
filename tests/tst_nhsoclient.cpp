#include "NhsoAnswer.h"
#include "NhsoClient.h"
#include "NhsoStandin.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

namespace {

const QString Cid = QStringLiteral("1100100000001");
const QString Date = QStringLiteral("2025-09-30");
// The exact bytes the client must send for Cid and Date against a base URL with no path. The
// caller's two values come first, then the fixed dataset value and an empty pid, in this order;
// tests compare raw bytes, so both order and encoding count.
const QByteArray ExpectedTarget = "/authencodestatus/api/check-authen-status?personalId=1100100000001"
                                  "&serviceDate=2025-09-30&dataset=tchbm-ycgidt&pid=";

// The client reads its environment when made; each test sets what it needs first.
class ScopedEnv
{
public:
    // Sets the variable at once and removes it at scope end rather than restoring an earlier
    // value; init clears both variables, so nothing carries over between tests. Only the name
    // pointer is kept, so it must outlive the object, as the string literals passed here do.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name) { qputenv(name, value); }
    ~ScopedEnv() { qunsetenv(m_name); }

private:
    const char* m_name;
};

// A visit the stand-in answers as a test sets, and Cid, answered as the visit after a failure.
const QString FailingCid = QStringLiteral("1100100000099");
// Body of the ordinary visit; follow-up visits compare their body to it byte for byte, so any
// leftover from a failed answer would show.
const QByteArray AcceptedBody = R"({"statusAuthen":"T"})";

// Puts two answers on one server: Cid gets a 200 with AcceptedBody and FailingCid gets the given
// answer. A test can then fail one visit and check that the next visit on the same client still
// succeeds.
void serveFailingVisit(NhsoStandin& standin, const NhsoStandinAnswer& failing)
{
    standin.setAnswer(Cid, Date, NhsoStandinAnswer::json(200, AcceptedBody));
    standin.setAnswer(FailingCid, Date, failing);
}

// Serves the failing visit as given and asks the stand-in about it.
NhsoResponse checkFailingVisit(NhsoStandin& standin, NhsoClient& client, const NhsoStandinAnswer& failing)
{
    serveFailingVisit(standin, failing);
    client.setBaseUrl(standin.baseUrl());
    // Ten seconds keeps the time-out far from the size and redirect cases that use this helper, so
    // their errors come from the answer itself and not from waiting.
    client.setTimeoutMs(10000);
    return client.checkAuthenStatus(FailingCid, Date, QStringLiteral("t"));
}

} // namespace

// Qt Test runs each slot once per row its same-named _data slot adds, and it runs init before
// every test function and row.
class TestNhsoClient : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Cleared before each test so that a value left by the shell or by an aborted test changes
        // neither the default base URL nor the CA list the client loads.
        qunsetenv("PELARIN_NHSO_URL");
        qunsetenv("PELARIN_NHSO_CA");
        // A reply failed twice makes Qt say so.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("must only be called once")));
    }

    void baseUrlFromEnvironment()
    {
        // With PELARIN_NHSO_URL unset, the default base URL applies. This temporary client is
        // built before the ScopedEnv below exists.
        QCOMPARE(NhsoClient().baseUrl(), QStringLiteral("https://authenucws.nhso.go.th"));
        ScopedEnv url("PELARIN_NHSO_URL", "http://127.0.0.1:9/");
        NhsoClient client;
        QCOMPARE(client.baseUrl(), QStringLiteral("http://127.0.0.1:9/"));
        // The base URL's trailing slash is not doubled: the expected URL is the base without its
        // slash followed by ExpectedTarget, which begins with '/'.
        QCOMPARE(client.requestUrl(Cid, Date), QStringLiteral("http://127.0.0.1:9") + QString::fromLatin1(ExpectedTarget));
    }

    void requestOnTheWire()
    {
        NhsoStandin standin;
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
        standin.setAnswer(Cid, Date, NhsoStandinAnswer::json(200, R"({"statusAuthen":"N"})"));
        NhsoClient client;
        // A base URL ending in '/' must still yield ExpectedTarget below, with no double slash.
        client.setBaseUrl(standin.baseUrl() + QLatin1Char('/'));

        // Characters that URL encoding would change must reach the server untouched.
        const QString token = QStringLiteral("a+b/c=d%20e&f g");
        QCOMPARE(client.checkAuthenStatus(Cid, Date, token).statusCode, 200);
        // Its result is not checked; only its recorded request matters, for the header check at
        // the end.
        client.checkAuthenStatus(Cid, Date, QStringLiteral("second-token"));

        // requests() holds every request the server received, in arrival order, so first and last
        // are the two calls above.
        const QList<NhsoStandinRequest> requests = standin.requests();
        QCOMPARE(requests.size(), 2);
        const NhsoStandinRequest& first = requests.first();
        QCOMPARE(first.method, QByteArray("GET"));
        QCOMPARE(first.target, ExpectedTarget);
        const QList<QPair<QString, QString>> query{{QStringLiteral("personalId"), Cid},
                                                   {QStringLiteral("serviceDate"), Date},
                                                   {QStringLiteral("dataset"), QStringLiteral("tchbm-ycgidt")},
                                                   {QStringLiteral("pid"), QString()}};
        // queryItems decodes the target into pairs. pid is present but empty, and a null QString
        // compares equal to an empty one.
        QCOMPARE(first.queryItems(), query);
        // headerValues returns every value sent under that name, so a one-element list also shows
        // the header went out once. The token follows "Bearer " byte for byte.
        QCOMPARE(first.headerValues("Authorization"), QList<QByteArray>{"Bearer " + token.toUtf8()});
        QCOMPARE(first.headerValues("Accept"),
                 QList<QByteArray>{"application/json, text/plain; q=0.9, text/html;q=0.8,"});
        QCOMPARE(first.headerValues("Accept-Charset"), QList<QByteArray>{"UTF-8, *;q=0.8"});
        // The next visit's header replaces the previous one.
        QCOMPARE(requests.last().headerValues("Authorization"), QList<QByteArray>{"Bearer second-token"});
    }

    void tokenWithALineBreakIsNotSent()
    {
        NhsoStandin standin;
        QVERIFY(standin.start());
        NhsoClient client;
        client.setBaseUrl(standin.baseUrl());
        // A CR LF in the token would start a header line of its own. The client is expected to
        // refuse before connecting: a transport error with status 0, an error naming the token,
        // and nothing recorded by the server.
        const NhsoResponse response = client.checkAuthenStatus(Cid, Date, QStringLiteral("abc\r\nX-Injected: 1"));
        QVERIFY(response.transportError);
        QCOMPARE(response.statusCode, 0);
        QVERIFY(response.errorText.contains(QLatin1String("token")));
        QVERIFY(standin.requests().isEmpty());
    }

    // Each row holds values that break a query unless percent-encoded: '&' and '=' would add a
    // field, '+' reads as a blank, '#' starts a fragment, and '?', '/', '%' and Thai digits need
    // encoding too.
    void queryValuesAreEncoded_data()
    {
        QTest::addColumn<QString>("personalId");
        QTest::addColumn<QString>("serviceDate");
        QTest::newRow("ampersand and equals") << QStringLiteral("11&dataset=x") << Date;
        QTest::newRow("blank, plus and hash") << QStringLiteral("1 2+3#4") << Date;
        QTest::newRow("thai and percent") << QString::fromUtf8("๑๒%41") << QStringLiteral("2025/09/30?");
    }

    void queryValuesAreEncoded()
    {
        QFETCH(QString, personalId);
        QFETCH(QString, serviceDate);
        NhsoStandin standin;
        QVERIFY(standin.start());
        // The answer is keyed by the plain values, so a 200 shows the server recovered exactly
        // what the client was given.
        standin.setAnswer(personalId, serviceDate, NhsoStandinAnswer::json(200, "{}"));
        NhsoClient client;
        client.setBaseUrl(standin.baseUrl());
        QCOMPARE(client.checkAuthenStatus(personalId, serviceDate, QStringLiteral("t")).statusCode, 200);

        const NhsoStandinRequest request = standin.requests().value(0);
        // The path must be intact, so no '#' or '?' from a value has cut the target short or moved
        // into the path.
        QCOMPARE(request.path(), QByteArray("/authencodestatus/api/check-authen-status"));
        const QList<QPair<QString, QString>> query{{QStringLiteral("personalId"), personalId},
                                                   {QStringLiteral("serviceDate"), serviceDate},
                                                   {QStringLiteral("dataset"), QStringLiteral("tchbm-ycgidt")},
                                                   {QStringLiteral("pid"), QString()}};
        // Four items in the original order: an unencoded '&' in the first row would have made five
        // fields.
        QCOMPARE(request.queryItems(), query);
    }

    void answersOfEveryStatusStayReadable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        // The rows cover success, errors with JSON, HTML and empty bodies, and the Thai text
        // checks UTF-8 decoding into bodyText. Each reason is the standard HTTP phrase for its
        // status.
        QTest::newRow("200") << 200 << QByteArray("application/json")
                             << QByteArray(R"({"statusMessage":"ยืนยันตัวตนแล้ว"})") << QStringLiteral("OK");
        QTest::newRow("401 json") << 401 << QByteArray("application/json; charset=utf-8")
                                  << QByteArray(R"({"statusMessage":"invalid token"})") << QStringLiteral("Unauthorized");
        QTest::newRow("500 html") << 500 << QByteArray("text/html") << QByteArray("<html>down</html>")
                                  << QStringLiteral("Internal Server Error");
        QTest::newRow("empty body") << 404 << QByteArray("text/plain") << QByteArray() << QStringLiteral("Not Found");
    }

    void answersOfEveryStatusStayReadable()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        NhsoStandin standin;
        QVERIFY(standin.start());
        // json() only builds the answer; its content type is then replaced so the client is handed
        // each kind of body.
        NhsoStandinAnswer answer = NhsoStandinAnswer::json(status, body);
        answer.contentType = contentType;
        standin.setAnswer(Cid, Date, answer);
        NhsoClient client;
        client.setBaseUrl(standin.baseUrl());

        const NhsoResponse response = client.checkAuthenStatus(Cid, Date, QStringLiteral("t"));
        // A 4xx or 5xx is not a transport error: the status, reason and body still come back for
        // the caller to read.
        QVERIFY2(!response.transportError, qPrintable(response.errorText));
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.reasonPhrase, reason);
        QCOMPARE(response.body, body);
        QCOMPARE(response.bodyText, QString::fromUtf8(body));
        // Here isOpen is expected to be true exactly for the bodies starting with '{', which are
        // the two JSON rows.
        QCOMPARE(NhsoAnswer(response.body).isOpen(), body.startsWith('{'));
    }

    void httpsWithTheTestCa()
    {
        // The CA variable must be set before the client is built; its value is the path of ca.pem
        // from the TLS fixtures.
        ScopedEnv ca("PELARIN_NHSO_CA", NhsoStandin::tlsFixture(QStringLiteral("ca.pem")).toLocal8Bit());
        NhsoStandin standin(NhsoStandin::Transport::Https);
        QVERIFY2(standin.start(), qPrintable(standin.errorString()));
        standin.setAnswer(Cid, Date, NhsoStandinAnswer::json(200, R"({"statusAuthen":"T"})"));
        // The base URL comes from the environment this time, so it too must be set before the
        // client is made.
        ScopedEnv url("PELARIN_NHSO_URL", standin.baseUrl().toLatin1());
        NhsoClient client;

        const NhsoResponse response = client.checkAuthenStatus(Cid, Date, QStringLiteral("t"));
        QVERIFY2(!response.transportError, qPrintable(response.errorText));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.body, QByteArray(R"({"statusAuthen":"T"})"));
        // value(0) yields a default request if none was recorded, so a missing request fails the
        // comparison instead of crashing.
        QCOMPARE(standin.requests().value(0).target, ExpectedTarget);
    }

    void untrustedCertificateIsRefused_data()
    {
        QTest::addColumn<QString>("caFile");
        // With an empty CA value, nothing beyond the system trust is added. The second row names a
        // key file that holds no certificate.
        QTest::newRow("no extra CA") << QString();
        QTest::newRow("CA file without certificates") << NhsoStandin::tlsFixture(QStringLiteral("server.key"));
    }

    void untrustedCertificateIsRefused()
    {
        QFETCH(QString, caFile);
        ScopedEnv ca("PELARIN_NHSO_CA", caFile.toLocal8Bit());
        NhsoStandin standin(NhsoStandin::Transport::Https);
        QVERIFY(standin.start());
        standin.setAnswer(Cid, Date, NhsoStandinAnswer::json(200, "{}"));
        NhsoClient client;
        client.setBaseUrl(standin.baseUrl());

        const NhsoResponse response = client.checkAuthenStatus(Cid, Date, QStringLiteral("t"));
        QVERIFY(response.transportError);
        QCOMPARE(response.statusCode, 0);
        QVERIFY(response.body.isEmpty());
        QVERIFY(!response.errorText.isEmpty());
        // When a CA file is named, the error must name it as well, so the file that added no
        // certificate can be found.
        if (!caFile.isEmpty())
            QVERIFY2(response.errorText.contains(caFile), qPrintable(response.errorText));
        // The connection is refused before any HTTP request, so the server's log stays empty.
        QVERIFY(standin.requests().isEmpty());
    }

    // Each failure is the request's own: nothing of the answer before it is left in the result.
    void transportFailures_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("errorPart");
        // A dropped connection gives no fixed wording. The delayed answer comes 3000 ms after the
        // request, against a 300 ms client time-out, and the error must state that limit.
        QTest::newRow("dropped connection") << true << 0 << QString();
        QTest::newRow("answer after the time-out") << false << 3000 << QStringLiteral("within 300 ms");
    }

    void transportFailures()
    {
        QFETCH(bool, drop);
        QFETCH(int, delayMs);
        QFETCH(QString, errorPart);
        NhsoStandin standin;
        QVERIFY(standin.start());
        NhsoStandinAnswer bad = NhsoStandinAnswer::json(200, R"({"late":true})");
        bad.drop = drop;
        bad.delayMs = delayMs;
        serveFailingVisit(standin, bad);
        NhsoClient client;
        client.setBaseUrl(standin.baseUrl());
        client.setTimeoutMs(300);

        // An ordinary visit first, so that any state it leaves in the client would show in the
        // failed result below.
        QCOMPARE(client.checkAuthenStatus(Cid, Date, QStringLiteral("t")).statusCode, 200);
        QElapsedTimer clock;
        clock.start();
        const NhsoResponse failed = client.checkAuthenStatus(FailingCid, Date, QStringLiteral("t"));
        // 2500 ms is well short of the 3000 ms delay: the client must give up at its own 300 ms
        // limit rather than wait for the answer.
        QVERIFY(clock.elapsed() < 2500);
        QVERIFY(failed.transportError);
        QCOMPARE(failed.statusCode, 0);
        QVERIFY(failed.reasonPhrase.isEmpty());
        QVERIFY(failed.body.isEmpty());
        QVERIFY(!failed.errorText.isEmpty());
        QVERIFY2(failed.errorText.contains(errorPart), qPrintable(failed.errorText));
        // The client goes on with the next visit.
        QCOMPARE(client.checkAuthenStatus(Cid, Date, QStringLiteral("t")).statusCode, 200);
    }

    // Up to the bound an answer is read whole, however it comes; past it the answer is the request's
    // own failure, decided while it comes in: a stalled answer that the client waited out would
    // end in the time-out instead.
    void answerSizeBound_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<qint64>("stallAfter");
        QTest::addColumn<QString>("tooLarge"); // the answer as the error names it; empty: read whole
        // The expected error texts show the bound is 1048576 bytes, so bound + 1 prints as
        // 1048577. Columns: status, body size, chunked, Content-Encoding, and the byte count after
        // which the server stalls (-1 never, 0 right after the headers).
        const qint64 bound = NhsoClient::MaxAnswerBytes;
        QTest::newRow("at the bound") << 500 << bound << false << QByteArray() << qint64(-1) << QString();
        QTest::newRow("at the bound, chunked") << 200 << bound << true << QByteArray() << qint64(-1) << QString();
        QTest::newRow("at the bound, compressed") << 500 << bound << true << QByteArray("deflate") << qint64(-1)
                                                  << QString();
        // With a Content-Length over the bound and no body sent, only the headers can decide, and
        // the error then gives the length. Waiting instead would end in the test's ten-second
        // time-out, with another error.
        QTest::newRow("length over the bound, nothing sent")
            << 500 << bound + 1 << false << QByteArray() << qint64(0)
            << QStringLiteral("HTTP 500 Internal Server Error, 1048577 bytes");
        // A chunked answer has no length, so the error names only the status. The server stalls
        // after bound + 1 bytes, so the limit must be applied by counting bytes as they arrive.
        QTest::newRow("chunked past the bound, rest never sent")
            << 200 << 3 * bound << true << QByteArray() << bound + 1 << QStringLiteral("HTTP 200 OK");
        // The body size is what the answer opens to, so these rows show the limit counts bytes
        // after decoding.
        QTest::newRow("compressed, opens past the bound")
            << 200 << bound + 1 << false << QByteArray("deflate") << qint64(-1) << QStringLiteral("HTTP 200 OK");
        // Past 10 MiB Qt's own check would refuse it unnamed.
        QTest::newRow("compressed, opens to 16 MiB")
            << 500 << 16 * bound << true << QByteArray("deflate") << qint64(-1)
            << QStringLiteral("HTTP 500 Internal Server Error");
        // Qt's HTTP layer takes a 401 whole before handing any of it on.
        QTest::newRow("401 of 200,000 bytes") << 401 << qint64(200000) << false << QByteArray() << qint64(-1)
                                              << QString();
        // Exactly the bound is still read whole; one byte more fails with the length named.
        QTest::newRow("401 at the bound") << 401 << bound << false << QByteArray() << qint64(-1) << QString();
        QTest::newRow("401 one byte past the bound")
            << 401 << bound + 1 << false << QByteArray() << qint64(-1)
            << QStringLiteral("HTTP 401 Unauthorized, 1048577 bytes");
        QTest::newRow("401 chunked, far past the bound")
            << 401 << 32 * bound << true << QByteArray() << qint64(-1) << QStringLiteral("HTTP 401 Unauthorized");
    }

    void answerSizeBound()
    {
        QFETCH(int, status);
        QFETCH(qint64, size);
        QFETCH(bool, chunked);
        QFETCH(QByteArray, encoding);
        QFETCH(qint64, stallAfter);
        QFETCH(QString, tooLarge);
        NhsoStandin standin;
        QVERIFY(standin.start());
        // A body of size 'x' bytes, so the comparison below checks that every byte came through.
        NhsoStandinAnswer answer = NhsoStandinAnswer::json(status, QByteArray(size, 'x'));
        answer.chunked = chunked;
        answer.contentEncoding = encoding;
        answer.stallAfter = stallAfter;
        NhsoClient client;
        const NhsoResponse response = checkFailingVisit(standin, client, answer);
        if (tooLarge.isEmpty()) {
            QVERIFY2(!response.transportError, qPrintable(response.errorText));
            QCOMPARE(response.statusCode, status);
            QCOMPARE(response.body.size(), size);
            QVERIFY(response.body == answer.body);
        } else {
            QVERIFY(response.transportError);
            QCOMPARE(response.statusCode, 0);
            QVERIFY(response.reasonPhrase.isEmpty());
            QVERIFY(response.body.isEmpty());
            QVERIFY(response.bodyText.isEmpty());
            // The whole text is compared, so the host, the row's status part, and the limit in
            // bytes and MiB must all match.
            QCOMPARE(response.errorText, QStringLiteral("The answer from 127.0.0.1 (%1) is over the limit of "
                                                        "1048576 bytes (1 MiB); it was not read")
                                             .arg(tooLarge));
        }
        // The client goes on with the next visit.
        QCOMPARE(client.checkAuthenStatus(Cid, Date, QStringLiteral("t")).body, AcceptedBody);
    }

    // The network layer's read-ahead is limited from the moment a request starts. Of an answer far
    // past the bound, sent as fast as the socket takes it, the socket takes no more than that limit
    // and the kernel's buffers before the client lets the connection go. Without a limit until the
    // headers are handled, it takes most of the answer whenever the sender outruns the client's
    // thread, as a sender on the same machine often does; a redirect's body read only to be
    // dropped is taken whole.
    void readAheadIsLimitedFromTheStart_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("redirect");
        QTest::newRow("200") << 200 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("302 to a 200, both far past the bound") << 200 << true;
    }

    void readAheadIsLimitedFromTheStart()
    {
        QFETCH(int, status);
        QFETCH(bool, redirect);
        // A few MiB are taken with the limit in place; the kernel's buffers on loopback can grow
        // to tens of MiB, so the margin stays well clear of them and well short of the answer.
        constexpr qint64 Size = 256 * NhsoClient::MaxAnswerBytes;
        // With MaxAnswerBytes at 1048576, Size is 256 MiB and Margin 48 MiB, so each attempt must
        // leave under a fifth of the answer sent.
        constexpr qint64 Margin = 48 * NhsoClient::MaxAnswerBytes;
        NhsoStandin standin;
        QVERIFY(standin.start());
        NhsoStandinAnswer asked = NhsoStandinAnswer::json(status, {});
        // The server produces this many body bytes as it sends; streamedBytes counts what it has
        // written in total.
        asked.streamedSize = Size;
        // As a server takes a moment to answer. The limit follows the request at once; only a stall
        // of the client's thread longer than that would let the answer start without it.
        asked.delayMs = 20;
        // For the redirect row, targetCid keeps the large answer set just above, and FailingCid
        // gets a 302 pointing to it. The 302 keeps streamedSize as well, so both answers are far
        // past the bound.
        if (redirect) {
            const QString targetCid = QStringLiteral("1100100000077");
            standin.setAnswer(targetCid, Date, asked);
            asked.status = 302;
            // The location is the relative target with Cid swapped for targetCid, so it stays on
            // the same server.
            asked.location = QByteArray(ExpectedTarget).replace(Cid.toLatin1(), targetCid.toLatin1());
        }
        NhsoClient client;
        // Without the limit, whether the sender outruns the client's thread is a race: one lost in
        // several tries fails.
        for (int attempt = 0; attempt < 5; ++attempt) {
            // streamedBytes adds up over attempts, so each attempt measures only its own share.
            const qint64 before = standin.streamedBytes();
            const NhsoResponse response = checkFailingVisit(standin, client, asked);
            QVERIFY(response.transportError);
            QVERIFY2(response.errorText.contains(QLatin1String("is over the limit of 1048576 bytes")),
                     qPrintable(response.errorText));
            // Waits until the server has finished or dropped every stream, so the count is final
            // before it is read.
            QTRY_COMPARE(standin.streamsUnderWay(), 0);
            const qint64 took = standin.streamedBytes() - before;
            QVERIFY2(took < Margin, qPrintable(QStringLiteral("the sockets took %1 bytes").arg(took)));
        }
        // Each attempt records one request, or two with the redirect (the 302 and the followed
        // request), so 5 or 10 in all.
        QCOMPARE(standin.requests().size(), redirect ? 10 : 5);
    }

    // A redirect's own body is never read, so its size does not matter; the bearer token goes
    // only to the same scheme, host and port.
    void sameOriginRedirectIsFollowed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("absolute");
        QTest::newRow("1,000 bytes") << 302 << qint64(1000) << false << false;
        QTest::newRow("300,000 bytes") << 302 << qint64(300000) << false << false;
        QTest::newRow("1 MiB") << 302 << NhsoClient::MaxAnswerBytes << false << false;
        QTest::newRow("3 MiB") << 302 << 3 * NhsoClient::MaxAnswerBytes << false << false;
        QTest::newRow("3 MiB, chunked") << 302 << 3 * NhsoClient::MaxAnswerBytes << true << false;
        QTest::newRow("308, absolute address") << 308 << qint64(20) << false << true;
    }

    void sameOriginRedirectIsFollowed()
    {
        QFETCH(int, status);
        QFETCH(qint64, size);
        QFETCH(bool, chunked);
        QFETCH(bool, absolute);
        NhsoStandin standin;
        QVERIFY(standin.start());
        NhsoStandinAnswer moved = NhsoStandinAnswer::json(status, QByteArray(size, 'x'));
        moved.chunked = chunked;
        // The relative form is Cid's own target; the absolute form puts the server's base URL in
        // front. Both keep the same scheme, host and port.
        moved.location = absolute ? standin.baseUrl().toLatin1() + ExpectedTarget : ExpectedTarget;
        NhsoClient client;
        const NhsoResponse response = checkFailingVisit(standin, client, moved);
        QVERIFY2(!response.transportError, qPrintable(response.errorText));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.body, AcceptedBody);
        const QList<NhsoStandinRequest> requests = standin.requests();
        // Two requests: the redirect for FailingCid and the followed one for Cid.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.last().target, ExpectedTarget);
        // Every request, the followed one included, carries the same bearer token.
        for (const NhsoStandinRequest& sent : requests)
            QCOMPARE(sent.headerValues("Authorization"), QList<QByteArray>{"Bearer t"});
    }

    // A redirect that is not followed is the request's own failure, and says why.
    void redirectIsRefused_data()
    {
        // "@other": the address of a stand-in on another port; "@plain": from https to http
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("why");
        // A location back to FailingCid's own target, so every answer is the same 302.
        const QByteArray loop = QByteArray(ExpectedTarget).replace(Cid.toLatin1(), FailingCid.toLatin1());
        QTest::newRow("another port") << QByteArray("@other") << 1 << QStringLiteral("to another server (%1)");
        QTest::newRow("https to http") << QByteArray("@plain") << 1 << QStringLiteral("to another server (%1)");
        QTest::newRow("no location") << QByteArray() << 1 << QStringLiteral("without a valid address");
        // 51 requests: the first plus 50 followed redirects. The 302 that answers the last one is
        // refused.
        QTest::newRow("to itself") << loop << 51 << QStringLiteral("once more after 50 redirects in a row");
    }

    void redirectIsRefused()
    {
        QFETCH(QByteArray, location);
        QFETCH(int, requests);
        QFETCH(QString, why);
        // Set for the https row; the plain http rows never use it.
        ScopedEnv ca("PELARIN_NHSO_CA", NhsoStandin::tlsFixture(QStringLiteral("ca.pem")).toLocal8Bit());
        const bool plain = location == "@plain";
        // Only for "@plain" is the redirecting server HTTPS; the redirect then points to plain
        // http on the same port.
        NhsoStandin standin(plain ? NhsoStandin::Transport::Https : NhsoStandin::Transport::Http);
        NhsoStandin other;
        QVERIFY(standin.start());
        QVERIFY(other.start());
        // other answers everything with a 200, so a followed redirect would show as a request
        // there and as a success.
        other.setDefaultAnswer(NhsoStandinAnswer::json(200, AcceptedBody));
        // From https, the same host and port over plain http is another server as well.
        const QString otherServer = QStringLiteral("http://127.0.0.1:%1").arg(plain ? standin.port() : other.port());
        // The '@' rows need an address known only after both servers have started: %1 in why is
        // filled, and location becomes an absolute URL to that server.
        if (location.startsWith('@')) {
            why = why.arg(otherServer);
            location = otherServer.toLatin1() + ExpectedTarget;
        }
        NhsoStandinAnswer moved = NhsoStandinAnswer::json(302, "moved");
        moved.location = location;
        NhsoClient client;
        const NhsoResponse response = checkFailingVisit(standin, client, moved);
        QVERIFY(response.transportError);
        QCOMPARE(response.statusCode, 0);
        QVERIFY(response.body.isEmpty());
        QCOMPARE(response.errorText,
                 QStringLiteral("The answer from 127.0.0.1 (HTTP 302 Found) redirects %1; it was not followed").arg(why));
        QCOMPARE(standin.requests().size(), requests);
        // The refused redirect must not have reached the other server at all.
        QVERIFY(other.requests().isEmpty());
    }

    void noServerIsATransportFailure()
    {
        // Starting and then destroying a server gives a loopback port whose listener is gone by
        // the time the client connects.
        quint16 port = 0;
        {
            NhsoStandin closed;
            QVERIFY(closed.start());
            port = closed.port();
        }
        NhsoClient client;
        client.setBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
        const NhsoResponse response = client.checkAuthenStatus(Cid, Date, QStringLiteral("t"));
        QVERIFY(response.transportError);
        QCOMPARE(response.statusCode, 0);
        QVERIFY(!response.errorText.isEmpty());
    }

    // The table that nhso_standin serves for trial runs.
    void standinTable()
    {
        NhsoStandin standin;
        QString error;
        // A file that is not a table must be refused, with an error naming the file.
        QVERIFY(!standin.loadTable(QStringLiteral(PROJECT_SOURCE_DIR "/tests/fixture/tls/ca.pem"), &error));
        QVERIFY(error.contains(QLatin1String("ca.pem")));
        QVERIFY2(standin.loadTable(QStringLiteral(PROJECT_SOURCE_DIR "/tests/standin/example-table.json"), &error),
                 qPrintable(error));
        QVERIFY(standin.start());
        NhsoClient client;
        client.setBaseUrl(standin.baseUrl());
        // 500 ms bounds the wait for the table's rows that end in transport errors.
        client.setTimeoutMs(500);
        const auto check = [&client](const char* cid, const char* date) {
            return client.checkAuthenStatus(QLatin1String(cid), QLatin1String(date), QStringLiteral("t"));
        };

        // Per the example table: ...01 is accepted and has a service history entry, ...02 gets a
        // 401, ...03 on another date gets a 500 whose body is not open JSON, ...04 and ...05 end
        // in transport errors, and ...09 carries statusAuthen N.
        const NhsoAnswer accepted(check("1100100000001", "2025-09-30").body);
        QCOMPARE(accepted.fieldByName(QStringLiteral("statusAuthen")), QStringLiteral("T"));
        const ServiceHistoryEntry entry = readFirstServiceHistory(accepted);
        QCOMPARE(entry.hospitalCode, QStringLiteral("10669"));
        QCOMPARE(GetJSONText(entry.entryText, QStringLiteral("claimCode")), QStringLiteral("EP0000000001"));
        QCOMPARE(check("1100100000002", "2025-09-30").statusCode, 401);
        const NhsoResponse serverError = check("1100100000003", "2025-10-01");
        QCOMPARE(serverError.statusCode, 500);
        QVERIFY(!NhsoAnswer(serverError.body).isOpen());
        QVERIFY(check("1100100000004", "2025-09-30").transportError);
        QVERIFY(check("1100100000005", "2025-09-30").transportError);
        const NhsoAnswer unknown(check("1100100000009", "2025-09-30").body);
        QCOMPARE(unknown.fieldByName(QStringLiteral("statusAuthen")), QStringLiteral("N"));
    }

    // The window handles its messages only at its own points, never inside a request.
    void callerEventLoopDoesNotRun()
    {
        NhsoStandin standin;
        QVERIFY(standin.start());
        NhsoStandinAnswer slow = NhsoStandinAnswer::json(200, "{}");
        // 200 ms of waiting leaves a running event loop ample time to handle the zero-delay timer
        // below.
        slow.delayMs = 200;
        standin.setAnswer(Cid, Date, slow);
        NhsoClient client;
        client.setBaseUrl(standin.baseUrl());

        bool fired = false;
        // A zero-delay timer queued on this thread's event loop: if checkAuthenStatus ran that
        // loop while waiting, the lambda would fire before the call returns.
        QTimer::singleShot(0, this, [&fired] { fired = true; });
        QCOMPARE(client.checkAuthenStatus(Cid, Date, QStringLiteral("t")).statusCode, 200);
        QVERIFY(!fired);
        // QTRY_VERIFY runs the event loop, so the timer must fire now, which shows it was queued
        // and only held back.
        QTRY_VERIFY(fired);
    }

    void visitsShareOneConnection_data()
    {
        QTest::addColumn<NhsoStandin::Transport>("transport");
        QTest::newRow("http") << NhsoStandin::Transport::Http;
        QTest::newRow("https") << NhsoStandin::Transport::Https;
    }

    void visitsShareOneConnection()
    {
        QFETCH(NhsoStandin::Transport, transport);
        // Needed for the https row; the client is built after it so the CA is loaded.
        ScopedEnv ca("PELARIN_NHSO_CA", NhsoStandin::tlsFixture(QStringLiteral("ca.pem")).toLocal8Bit());
        NhsoStandin standin(transport);
        QVERIFY(standin.start());
        standin.setAnswer(Cid, Date, NhsoStandinAnswer::json(200, R"({"statusAuthen":"N"})"));
        NhsoClient client;
        client.setBaseUrl(standin.baseUrl());

        const int visits = 200;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < visits; ++i)
            QCOMPARE(client.checkAuthenStatus(Cid, Date, QStringLiteral("t")).statusCode, 200);
        // Timing is printed for information only; nothing depends on it.
        qInfo("%.3f ms per visit", double(clock.nsecsElapsed()) / 1e6 / visits);
        QCOMPARE(standin.requests().size(), visits);
        // All 200 visits must arrive on a single connection, so the client is expected to keep the
        // connection open between calls rather than reconnect.
        QCOMPARE(standin.connectionCount(), 1);
    }
};

// Runs the tests with a QCoreApplication and no GUI, which gives the event loop that the timers
// and network layer need.
QTEST_GUILESS_MAIN(TestNhsoClient)
#include "tst_nhsoclient.moc"
