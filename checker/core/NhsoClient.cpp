#include "NhsoClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <future>
#include <memory>

namespace {

QString percentEncoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString decodeBody(const QByteArray& body, const QByteArray& contentType)
{
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
        QByteArray name = contentType.mid(at + 8);
        name = name.left(name.indexOf(';')).trimmed().replace('"', "");
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

NhsoResponse failedRequest(const QString& errorText)
{
    NhsoResponse failed;
    failed.transportError = true;
    failed.errorText = errorText;
    return failed;
}

// A compressed answer's length is what crosses the wire, not what it opens to; those are
// counted as they come in.
qint64 announcedLength(const QNetworkReply* reply)
{
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return -1;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

// The statuses whose answer sends the request on to its Location.
bool isRedirect(const QNetworkReply* reply)
{
    switch (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) {
    case 301: case 302: case 303: case 305: case 307: case 308:
        return true;
    default:
        return false;
    }
}

// How many redirects in a row a check follows.
constexpr int MaxRedirects = 50;

// What is taken of an answer at a time, and, once an answer's headers are in, what the network
// layer reads ahead of the program.
constexpr qint64 ReadPieceBytes = 64 * 1024;

// What the network layer may read ahead of the program before an answer's headers are in. Qt's
// HTTP layer hands a 401 or 407 on only after taking its body whole, and then hands on no more than
// this limit; its loop may stop short of the limit by as much as it has already handed on. Past
// twice the bound, a body of up to the bound is handed on whole, and a longer one past the bound.
constexpr qint64 ReadAheadBytes = 2 * NhsoClient::MaxAnswerBytes + ReadPieceBytes;

// Takes what the reply has ready, never more than one byte past the bound: a compressed answer
// opens only as far as it is read. False once the body is past the bound.
bool takeAvailable(QNetworkReply* reply, QByteArray& body)
{
    while (reply->bytesAvailable() > 0) {
        const QByteArray piece = reply->read(std::min(ReadPieceBytes, NhsoClient::MaxAnswerBytes + 1 - body.size()));
        if (piece.isEmpty())
            break;
        body += piece;
        if (body.size() > NhsoClient::MaxAnswerBytes)
            return false;
    }
    return true;
}

// "HTTP <status> <reason>" of the answer that the reply holds.
QString answerText(const QNetworkReply* reply)
{
    QString answer = QStringLiteral("HTTP %1").arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    const QString reason =
        QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    if (!reason.isEmpty())
        answer += QLatin1Char(' ') + reason;
    return answer;
}

QString tooLargeText(const QNetworkReply* reply)
{
    QString answer = answerText(reply);
    const qint64 length = announcedLength(reply);
    if (length > NhsoClient::MaxAnswerBytes)
        answer += QStringLiteral(", %1 bytes").arg(length);
    return QStringLiteral("The answer from %1 (%2) is over the limit of %3 bytes (%4 MiB); it was not read")
        .arg(reply->url().host(), answer)
        .arg(NhsoClient::MaxAnswerBytes)
        .arg(NhsoClient::MaxAnswerBytes / (1024 * 1024));
}

// Where a redirect leads, or why it is not followed. It is followed only to the same scheme, host
// and port, so that the bearer token never goes anywhere else.
QUrl redirectTarget(const QNetworkReply* reply, int redirectsLeft, QString* refusal)
{
    const QUrl from = reply->url();
    const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"));
    const QUrl target = location.isRelative() ? from.resolved(location) : location;
    // An address that names the scheme's own port is the same as one that leaves it out.
    const int schemePort = from.scheme() == QLatin1String("https") ? 443 : 80;
    QString why;
    if (!location.isValid() || location.isEmpty())
        why = QStringLiteral("without a valid address");
    else if (target.scheme() != from.scheme() || target.host() != from.host()
             || target.port(schemePort) != from.port(schemePort))
        why = QStringLiteral("to another server (%1)").arg(target.toString(QUrl::RemoveUserInfo | QUrl::RemovePath
                                                                           | QUrl::RemoveQuery | QUrl::RemoveFragment));
    else if (redirectsLeft <= 0)
        why = QStringLiteral("once more after %1 redirects in a row").arg(MaxRedirects);
    if (why.isEmpty())
        return target;
    *refusal = QStringLiteral("The answer from %1 (%2) redirects %3; it was not followed")
                   .arg(from.host(), answerText(reply), why);
    return {};
}

// Errors below 200 are the network's and the proxy's; the rest describe an HTTP answer.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolFailure;
}

} // namespace

QString NhsoClient::defaultBaseUrl()
{
    return QStringLiteral("https://authenucws.nhso.go.th");
}

QString NhsoClient::resource(const QString& personalId, const QString& serviceDate)
{
    return QStringLiteral("/authencodestatus/api/check-authen-status?personalId=") + percentEncoded(personalId)
        + QStringLiteral("&serviceDate=") + percentEncoded(serviceDate);
}

NhsoClient::NhsoClient()
    : m_baseUrl(qEnvironmentVariable("PELARIN_NHSO_URL"))
    , m_ssl(QSslConfiguration::defaultConfiguration())
{
    if (m_baseUrl.isEmpty())
        m_baseUrl = defaultBaseUrl();
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);

    const QString caFile = qEnvironmentVariable("PELARIN_NHSO_CA");
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra =
            QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
        if (extra.isEmpty())
            m_setupError = QStringLiteral("No CA certificate could be read from %1").arg(caFile);
        else
            m_ssl.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    }

    m_thread.setObjectName(QStringLiteral("NhsoClient"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

NhsoClient::~NhsoClient()
{
    QMetaObject::invokeMethod(m_context, [this] {
        delete m_network;
        m_network = nullptr;
    }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

QString NhsoClient::requestUrl(const QString& personalId, const QString& serviceDate) const
{
    QString base = m_baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + resource(personalId, serviceDate) + QStringLiteral("&dataset=tchbm-ycgidt&pid=");
}

NhsoResponse NhsoClient::checkAuthenStatus(const QString& personalId, const QString& serviceDate,
                                           const QString& token)
{
    if (!m_setupError.isEmpty())
        return failedRequest(m_setupError);
    // A line break would end the header early and pass the rest off as headers of their own.
    if (std::any_of(token.cbegin(), token.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
        return failedRequest(QStringLiteral("The NHSO token holds a control character; the request was not sent"));

    QNetworkRequest request(QUrl(requestUrl(personalId, serviceDate)));
    request.setRawHeader("Authorization", QStringLiteral("Bearer ").append(token).toUtf8());
    request.setRawHeader("Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,");
    request.setRawHeader("Accept-Charset", "UTF-8, *;q=0.8");
    request.setTransferTimeout(m_timeoutMs);
    request.setSslConfiguration(m_ssl);
    // Redirects are followed here, each as a request of its own (see send()).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Qt's own check stops only a highly compressed answer past 10 MiB, and without saying how
    // large it was; the bound below holds for every answer, compressed or not.
    request.setDecompressedSafetyCheckThreshold(-1);

    auto done = std::make_shared<std::promise<NhsoResponse>>();
    std::future<NhsoResponse> result = done->get_future();
    QMetaObject::invokeMethod(m_context, [this, request, done] {
        if (!m_network)
            m_network = new QNetworkAccessManager;
        send(request, MaxRedirects, done);
    }, Qt::QueuedConnection);
    return result.get();
}

void NhsoClient::send(QNetworkRequest request, int redirectsLeft, std::shared_ptr<std::promise<NhsoResponse>> done)
{
    QNetworkReply* reply = m_network->get(request);
    // The body is taken as it comes in, so that the bound holds for what is held, and an answer
    // that announces more is left before any of it is read. Qt's HTTP thread reads for as long as
    // the socket has data, so its read-ahead is limited at once, before the headers are known, and
    // tightened to a piece when they show an ordinary answer. Qt would read the body of a
    // redirect it follows only to drop it, never freeing the limit, and would start the request
    // that follows without one; so redirects are followed here, each as a request of its own,
    // and their bodies are not read. Qt takes no limit before the request is handed to its HTTP
    // thread; this one follows it there at once, and only a stall of this thread between the
    // two, longer than the server takes to answer, would let an answer start without it.
    reply->setReadBufferSize(ReadAheadBytes);
    auto body = std::make_shared<QByteArray>();
    // Lets the reply go. It is deleted rather than aborted: an abort would fail it a second time
    // when Qt's own error for a 4xx or 5xx answer is already on its way. Deleting drops what is
    // still queued for it, and ends a transfer still under way.
    const auto letGo = [reply, body] {
        reply->disconnect(reply);
        body->clear();
        reply->deleteLater();
    };
    const auto settle = [done, letGo](const NhsoResponse& response) {
        letGo();
        done->set_value(response);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [this, reply, request, redirectsLeft, done, letGo, settle]() mutable {
        if (isRedirect(reply)) {
            QString refusal;
            const QUrl target = redirectTarget(reply, redirectsLeft, &refusal);
            if (target.isEmpty()) {
                settle(failedRequest(refusal));
                return;
            }
            letGo();
            request.setUrl(target);
            send(request, redirectsLeft - 1, done);
        } else if (announcedLength(reply) > MaxAnswerBytes) {
            settle(failedRequest(tooLargeText(reply)));
        } else {
            reply->setReadBufferSize(ReadPieceBytes);
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, settle] {
        if (!takeAvailable(reply, *body))
            settle(failedRequest(tooLargeText(reply)));
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, body, settle] {
        if (!takeAvailable(reply, *body))
            settle(failedRequest(tooLargeText(reply)));
        else
            settle(readReply(reply, std::move(*body)));
    });
}

NhsoResponse NhsoClient::readReply(QNetworkReply* reply, QByteArray body) const
{
    NhsoResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(reply->error())) {
        // The client never cancels a reply itself; a cancelled one is the transfer time-out.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            return failedRequest(
                QStringLiteral("No answer from %1 within %2 ms").arg(reply->url().host()).arg(m_timeoutMs));
        return failedRequest(reply->errorString());
    }
    response.statusCode = status.toInt();
    response.reasonPhrase =
        QString::fromUtf8(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    response.body = std::move(body);
    response.bodyText = decodeBody(response.body, reply->rawHeader("Content-Type"));
    return response;
}
