/*
 * An HTTP or HTTPS server on the loopback address that answers the authentication-status check
 * from a table keyed by personalId and serviceDate, and gives a default answer to anything else.
 * NhsoStandinServer lives on m_thread: it accepts sockets, parses each request from a
 * per-connection buffer and answers one request at a time, with optional delay, drop, stall,
 * chunking, deflate or a generated streamed body. NhsoStandin holds the configuration, the
 * recorded requests and the counters behind m_mutex, so a test thread can read them while the
 * server thread serves. The certificate must be set before start(), because listen() reads it
 * then; answers can change at any time.
 */
#include "NhsoStandin.h"

#include <QFile>
#include <QMutexLocker>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <utility>
#include <nlohmann/json.hpp>

namespace {

// Only a request whose path, without its query, equals this gets a table lookup; every other path
// gets the default answer.
const QByteArray CheckPath = "/authencodestatus/api/check-authen-status";

// Codes outside the list still get a phrase, for example 418 gives "Status 418".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status " + QByteArray::number(status);
    }
}

// What a streamed answer puts in a socket's write buffer at a time.
constexpr qint64 StreamPieceBytes = 256 * 1024;

// The status line and headers of an answer, blank line included; bodyLength < 0: chunked.
QByteArray head(const NhsoStandinAnswer& answer, qint64 bodyLength, bool closeAfter)
{
    // For example, status 200 with a 5-byte body kept open gives "HTTP/1.1 200 OK", the
    // Content-Type line, "Content-Length: 5", "Connection: keep-alive" and the closing blank line.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status)
        + "\r\nContent-Type: " + answer.contentType
        + (bodyLength < 0 ? QByteArray("\r\nTransfer-Encoding: chunked")
                          : "\r\nContent-Length: " + QByteArray::number(bodyLength))
        + (closeAfter ? "\r\nConnection: close" : "\r\nConnection: keep-alive");
    if (!answer.contentEncoding.isEmpty())
        out += "\r\nContent-Encoding: " + answer.contentEncoding;
    if (!answer.location.isEmpty())
        out += "\r\nLocation: " + answer.location;
    // As a token-checking service does; the client must still hand the body back.
    if (answer.status == 401)
        out += "\r\nWWW-Authenticate: Bearer error=\"invalid_token\"";
    return out + "\r\n\r\n";
}

// One chunk of a chunked body.
QByteArray chunk(const QByteArray& data)
{
    // The size is written in hexadecimal, so a 300-byte piece starts with "12c".
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// Shared through a shared_ptr by every lambda tied to one socket; serial is the connection number
// from newConnection(), and buffer holds received bytes not yet taken as a request.
struct ConnectionState
{
    int serial = 0;
    QByteArray buffer;
    bool busy = false; // an answer is still on its way; later requests wait for it
};

} // namespace

// The listening side; lives on the stand-in's thread.
class NhsoStandinServer : public QObject
{
public:
    // m_owner is used from the server thread for every request, so the owner must outlive this
    // object; NhsoStandin's destructor deletes it only after the thread stops.
    explicit NhsoStandinServer(NhsoStandin* owner) : m_owner(owner) {}

    // Runs on the server thread through start(); for HTTPS an unreadable certificate or key fails
    // here, before anything listens.
    bool listen(quint16 port, QString* error)
    {
        if (m_owner->m_transport == NhsoStandin::Transport::Https) {
            auto* server = new QSslServer(this);
            QString problem;
            server->setSslConfiguration(tlsConfiguration(&problem));
            if (!problem.isEmpty()) {
                *error = problem;
                return false;
            }
            m_listener = server;
        } else {
            m_listener = new QTcpServer(this);
        }
        QObject::connect(m_listener, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_listener->nextPendingConnection())
                accept(socket);
        });
        // Binds the IPv4 loopback only, which is the address baseUrl() reports; port 0 lets the
        // system pick a free port.
        if (!m_listener->listen(QHostAddress::LocalHost, port)) {
            *error = m_listener->errorString();
            return false;
        }
        return true;
    }

    // Gives 0 before a listener exists, and the chosen port after listening on port 0.
    quint16 port() const { return m_listener ? m_listener->serverPort() : 0; }

private:
    // The key is tried as RSA and then as EC; an empty chain or a key that reads as neither sets
    // problem and leaves the configuration without a certificate.
    QSslConfiguration tlsConfiguration(QString* problem) const
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        const QList<QSslCertificate> chain = QSslCertificate::fromPath(m_owner->m_certificate, QSsl::Pem,
                                                                       QSslCertificate::PatternSyntax::FixedString);
        QFile keyFile(m_owner->m_key);
        QSslKey key;
        if (keyFile.open(QIODevice::ReadOnly)) {
            const QByteArray pem = keyFile.readAll();
            key = QSslKey(pem, QSsl::Rsa);
            if (key.isNull())
                key = QSslKey(pem, QSsl::Ec);
        }
        if (chain.isEmpty() || key.isNull()) {
            *problem = QStringLiteral("cannot read the certificate %1 or the key %2")
                           .arg(m_owner->m_certificate, m_owner->m_key);
            return tls;
        }
        tls.setLocalCertificateChain(chain);
        tls.setPrivateKey(key);
        // Clients are not asked for a certificate of their own.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        return tls;
    }

    // The final readAll() picks up bytes that arrived before the readyRead connection existed, so
    // a request sent with the connection is not missed.
    void accept(QTcpSocket* socket)
    {
        auto state = std::make_shared<ConnectionState>();
        state->serial = m_owner->newConnection();
        // Answers go out at once rather than waiting on the client's acknowledgements.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The socket deletes itself on disconnect; the ConnectionState goes with the last lambda
        // connected to it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, state] {
            state->buffer += socket->readAll();
            serve(socket, state);
        });
        state->buffer += socket->readAll();
        serve(socket, state);
    }

    // Loops because one read can hold several pipelined requests; it stops while busy, so answers
    // leave in request order and answered() resumes the loop for the next request.
    void serve(QTcpSocket* socket, const std::shared_ptr<ConnectionState>& state)
    {
        while (!state->busy) {
            const qsizetype headEnd = state->buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            // Lines are split on LF, and trimming removes each CR; header lines without a colon
            // are skipped.
            const QList<QByteArray> lines = state->buffer.left(headEnd).split('\n');
            NhsoStandinRequest request;
            request.connection = state->serial;
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            const bool http10 = requestLine.value(2) == "HTTP/1.0";
            qsizetype bodyLength = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon < 0)
                    continue;
                const QByteArray name = lines[i].left(colon).trimmed();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    bodyLength = value.toLongLong();
            }
            // The whole body must be buffered before the request is taken; otherwise the head is
            // parsed again on the next read. For example, headEnd 100 and Content-Length 20 need
            // 124 bytes.
            if (state->buffer.size() < headEnd + 4 + bodyLength)
                return;
            state->buffer.remove(0, headEnd + 4 + bodyLength);

            const QList<QByteArray> connectionHeader = request.headerValues("Connection");
            // HTTP/1.0 always closes; otherwise only a first Connection value equal to "close", in
            // any case, does.
            const bool closeAfter =
                http10 || (!connectionHeader.isEmpty() && connectionHeader.first().toLower() == "close");
            int delayMs = 0;
            // The answer is chosen before the request is recorded, and each call takes the mutex
            // on its own.
            const NhsoStandinAnswer answer = m_owner->answerFor(request, &delayMs);
            m_owner->record(request);

            // Set before the answer goes, so that a readyRead during a delay only buffers and does
            // not start the next request.
            state->busy = true;
            auto send = [this, socket, state, answer, closeAfter] {
                // A dropped answer aborts without a byte; busy stays set, and the connection
                // serves nothing more.
                if (answer.drop) {
                    socket->abort();
                    return;
                }
                if (answer.streamedSize >= 0) {
                    stream(socket, state, answer, closeAfter);
                    return;
                }
                // HTTP's "deflate" is the zlib format: qCompress's output after its 4-byte length.
                const QByteArray body =
                    answer.contentEncoding == "deflate" ? qCompress(answer.body, 9).mid(4) : answer.body;
                QByteArray out = head(answer, answer.chunked ? -1 : body.size(), closeAfter);
                // For example, a 1000-byte body with stallAfter 300 sends 300 bytes and, if
                // chunked, no final chunk; busy stays set. A stallAfter of the body size or more
                // sends everything.
                const bool stall = answer.stallAfter >= 0 && answer.stallAfter < body.size();
                const QByteArray sent = stall ? body.left(answer.stallAfter) : body;
                if (!answer.chunked) {
                    out += sent;
                } else {
                    // For example, 150000 bytes go out as chunks of 65536, 65536 and 18928.
                    constexpr qsizetype ChunkBytes = 64 * 1024;
                    for (qsizetype at = 0; at < sent.size(); at += ChunkBytes)
                        out += chunk(sent.mid(at, ChunkBytes));
                    if (!stall)
                        out += "0\r\n\r\n";
                }
                socket->write(out);
                // A stalled answer keeps the connection to itself until the client gives up.
                if (!stall)
                    answered(socket, state, closeAfter);
            };
            if (delayMs > 0)
                QTimer::singleShot(delayMs, Qt::PreciseTimer, socket, send); // cancelled with the socket
            else
                send();
        }
    }

    // Sends a generated chunked body, topping Qt's write buffer up only as the socket takes what
    // is in it, so nothing is sent ahead of what the client's side takes in.
    void stream(QTcpSocket* socket, const std::shared_ptr<ConnectionState>& state, const NhsoStandinAnswer& answer,
                bool closeAfter)
    {
        // Built once and shared by every stream: one full 256 KiB chunk of 'x'.
        static const QByteArray piece = chunk(QByteArray(StreamPieceBytes, 'x'));
        m_owner->streamStarted();
        // left counts body bytes not yet queued; -1 marks that the last chunk is out, so topUp
        // finishes only once.
        auto left = std::make_shared<qint64>(answer.streamedSize);
        auto ended = std::make_shared<bool>(false);
        // Whether the stream finishes or the socket disconnects, fails or is destroyed,
        // streamEnded() is called exactly once.
        const auto end = [this, ended] {
            if (!std::exchange(*ended, true))
                m_owner->streamEnded();
        };
        const auto topUp = [this, socket, state, left, closeAfter, end] {
            // More is queued only while under one piece is unwritten. For example, 600 KiB go out
            // as 256 KiB, 256 KiB and then an 88 KiB chunk as the buffer drains.
            while (*left > 0 && socket->bytesToWrite() < StreamPieceBytes) {
                const qint64 size = std::min(*left, StreamPieceBytes);
                socket->write(size == StreamPieceBytes ? piece : chunk(QByteArray(size, 'x')));
                *left -= size;
            }
            // The closing chunk goes only once every body byte has left Qt's buffer.
            if (*left == 0 && socket->bytesToWrite() == 0) {
                *left = -1;
                socket->write("0\r\n\r\n");
                end();
                answered(socket, state, closeAfter);
            }
        };
        // streamTook() counts every byte written on the socket for this answer, head and chunk
        // framing included; nothing is counted after the stream ends.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, left, ended, topUp](qint64 bytes) {
            if (*ended)
                return;
            m_owner->streamTook(bytes);
            topUp();
        });
        QObject::connect(socket, &QObject::destroyed, socket, end);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, end);
        QObject::connect(socket, &QTcpSocket::errorOccurred, socket, end);
        socket->write(head(answer, -1, closeAfter));
        topUp();
    }

    // An answer is out whole: the connection serves its next request, or closes.
    void answered(QTcpSocket* socket, const std::shared_ptr<ConnectionState>& state, bool closeAfter)
    {
        // Clears busy first, so the serve() called here takes any request already waiting in the
        // buffer.
        state->busy = false;
        if (closeAfter)
            socket->disconnectFromHost();
        else
            serve(socket, state);
    }

    NhsoStandin* m_owner;
    QTcpServer* m_listener = nullptr;
};

// Sets only status and body; every other field keeps its default.
NhsoStandinAnswer NhsoStandinAnswer::json(int status, const QByteArray& body)
{
    NhsoStandinAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

QByteArray NhsoStandinRequest::path() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QList<QPair<QString, QString>> NhsoStandinRequest::queryItems() const
{
    QList<QPair<QString, QString>> items;
    const qsizetype mark = target.indexOf('?');
    if (mark < 0)
        return items;
    // A pair without "=" gets an empty value; names and values have %XX decoded, while "+" stays
    // as it is.
    for (const QByteArray& pair : target.mid(mark + 1).split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        items.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
    }
    return items;
}

QList<QByteArray> NhsoStandinRequest::headerValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    // Names match case-insensitively, and values come back in the order received.
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(header.second);
    }
    return values;
}

// Starts with the fixture certificate and key and a 404 JSON default; the thread starts here, so
// the server object already lives on it.
NhsoStandin::NhsoStandin(Transport transport)
    : m_transport(transport)
    , m_certificate(tlsFixture(QStringLiteral("server.pem")))
    , m_key(tlsFixture(QStringLiteral("server.key")))
    , m_default(NhsoStandinAnswer::json(404, R"({"statusMessage":"no such check in the stand-in's table"})"))
{
    m_thread.setObjectName(QStringLiteral("NhsoStandin"));
    m_server = new NhsoStandinServer(this);
    m_server->moveToThread(&m_thread);
    m_thread.start();
}

NhsoStandin::~NhsoStandin()
{
    // Sockets and listener go with the server's children, on the thread that owns them.
    QMetaObject::invokeMethod(m_server, [this] { qDeleteAll(m_server->children()); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_server;
}

// Takes effect only if called before start().
void NhsoStandin::setCertificate(const QString& certificatePem, const QString& keyPem)
{
    m_certificate = certificatePem;
    m_key = keyPem;
}

bool NhsoStandin::start(quint16 port)
{
    bool ok = false;
    // Waits for the server thread to finish listening, so it must not be called from that thread.
    QMetaObject::invokeMethod(m_server, [this, port, &ok] {
        auto* server = static_cast<NhsoStandinServer*>(m_server);
        ok = server->listen(port, &m_error);
        // Still 0 when TLS setup failed before anything listened.
        m_port = server->port();
    }, Qt::BlockingQueuedConnection);
    return ok;
}

QString NhsoStandin::errorString() const
{
    return m_error;
}

quint16 NhsoStandin::port() const
{
    return m_port;
}

QString NhsoStandin::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_transport == Transport::Https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

void NhsoStandin::setAnswer(const QString& personalId, const QString& serviceDate, const NhsoStandinAnswer& answer)
{
    QMutexLocker lock(&m_mutex);
    // A second answer for the same pair replaces the first.
    m_answers.insert({personalId, serviceDate}, answer);
}

void NhsoStandin::setDefaultAnswer(const NhsoStandinAnswer& answer)
{
    QMutexLocker lock(&m_mutex);
    m_default = answer;
}

void NhsoStandin::setDelay(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_delayMs = ms;
}

QList<NhsoStandinRequest> NhsoStandin::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

int NhsoStandin::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

qint64 NhsoStandin::streamedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_streamedBytes;
}

int NhsoStandin::streamsUnderWay() const
{
    QMutexLocker lock(&m_mutex);
    return m_streams;
}

void NhsoStandin::setRequestHook(std::function<void(const NhsoStandinRequest&)> hook)
{
    QMutexLocker lock(&m_mutex);
    m_hook = std::move(hook);
}

QString NhsoStandin::tlsFixture(const QString& fileName)
{
    // The source folder is fixed when the file is compiled.
    return QStringLiteral(PROJECT_SOURCE_DIR "/tests/fixture/tls/") + fileName;
}

// If a query item repeats, its last value counts, and a missing one becomes an empty string in the
// key. The delay adds the global and per-answer values, for example 100 + 50 = 150 ms.
NhsoStandinAnswer NhsoStandin::answerFor(const NhsoStandinRequest& request, int* delayMs)
{
    QString personalId;
    QString serviceDate;
    for (const auto& item : request.queryItems()) {
        if (item.first == QLatin1String("personalId"))
            personalId = item.second;
        else if (item.first == QLatin1String("serviceDate"))
            serviceDate = item.second;
    }
    QMutexLocker lock(&m_mutex);
    NhsoStandinAnswer answer = m_default;
    if (request.path() == CheckPath)
        answer = m_answers.value({personalId, serviceDate}, m_default);
    *delayMs = m_delayMs + answer.delayMs;
    return answer;
}

void NhsoStandin::record(const NhsoStandinRequest& request)
{
    // The hook is copied under the lock and called after it is released, so the hook can call
    // requests() or other locking methods without blocking on m_mutex.
    std::function<void(const NhsoStandinRequest&)> hook;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        hook = m_hook;
    }
    if (hook)
        hook(request);
}

int NhsoStandin::newConnection()
{
    QMutexLocker lock(&m_mutex);
    // Connections are numbered 1, 2, 3 and so on, in the order they are accepted.
    return ++m_connections;
}

void NhsoStandin::streamStarted()
{
    QMutexLocker lock(&m_mutex);
    ++m_streams;
}

void NhsoStandin::streamTook(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_streamedBytes += bytes;
}

void NhsoStandin::streamEnded()
{
    QMutexLocker lock(&m_mutex);
    --m_streams;
}

// Merges into the answers already set: "json" is stored compact, "body" as plain text,
// "contentType" overrides either, and status defaults to 200. A table without "delayMs" resets the
// global delay to 0.
bool NhsoStandin::loadTable(const QString& path, QString* error)
{
    using Json = nlohmann::ordered_json;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray text = file.readAll();
    const auto readAnswer = [](const Json& entry) {
        NhsoStandinAnswer answer;
        answer.status = entry.value("status", 200);
        if (entry.contains("json")) {
            answer.body = QByteArray::fromStdString(entry.at("json").dump());
        } else if (entry.contains("body")) {
            answer.body = QByteArray::fromStdString(entry.at("body").get<std::string>());
            answer.contentType = "text/plain; charset=utf-8";
        }
        if (entry.contains("contentType"))
            answer.contentType = QByteArray::fromStdString(entry.at("contentType").get<std::string>());
        answer.delayMs = entry.value("delayMs", 0);
        answer.drop = entry.value("drop", false);
        return answer;
    };
    try {
        // Malformed JSON, a wrong value type or an entry without personalId or serviceDate ends up
        // in the catch below; entries read before the failing one stay in the table.
        const Json table = Json::parse(text.begin(), text.end());
        QMutexLocker lock(&m_mutex);
        m_delayMs = table.value("delayMs", 0);
        if (table.contains("default"))
            m_default = readAnswer(table.at("default"));
        for (const Json& entry : table.value("answers", Json::array())) {
            const QString personalId = QString::fromStdString(entry.at("personalId").get<std::string>());
            const QString serviceDate = QString::fromStdString(entry.at("serviceDate").get<std::string>());
            m_answers.insert({personalId, serviceDate}, readAnswer(entry));
        }
    } catch (const Json::exception& e) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}
