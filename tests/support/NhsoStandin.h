#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>
#include <functional>

// How the stand-in answers one check.
struct NhsoStandinAnswer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    int delayMs = 0;   // on top of the stand-in's fixed delay
    bool drop = false; // close the connection without answering
    bool chunked = false;       // Transfer-Encoding: chunked, no Content-Length
    QByteArray contentEncoding; // "deflate": the body goes out compressed
    qint64 stallAfter = -1;     // send only this many bytes of the (compressed) body, then nothing more
    QByteArray location;        // sent as the Location header, e.g. with a 302
    // In place of body: a chunked body of this many bytes, made and sent piece by piece only as
    // fast as the socket takes it, so that NhsoStandin::streamedBytes() tells what the client took.
    qint64 streamedSize = -1;

    static NhsoStandinAnswer json(int status, const QByteArray& body);
};

// One request as it came in.
struct NhsoStandinRequest
{
    QByteArray method;
    QByteArray target; // path and query, as on the wire
    QList<QPair<QByteArray, QByteArray>> headers;
    int connection = 0; // serial number of the connection that carried it

    QByteArray path() const;
    // The query's name/value pairs in order, values percent-decoded.
    QList<QPair<QString, QString>> queryItems() const;
    // Every value of a header, names compared without case.
    QList<QByteArray> headerValues(const QByteArray& name) const;
};

// A stand-in for the NHSO authentication-status service on 127.0.0.1, over HTTP or HTTPS with the
// test certificate in tests/fixture/tls. It answers on a thread of its own, keeps connections
// alive, and looks its answers up by (personalId, serviceDate).
class NhsoStandin
{
public:
    enum class Transport { Http, Https };

    explicit NhsoStandin(Transport transport = Transport::Http);
    ~NhsoStandin();
    NhsoStandin(const NhsoStandin&) = delete;
    NhsoStandin& operator=(const NhsoStandin&) = delete;

    // The PEM files of the HTTPS side; the fixture's server certificate unless set before start().
    void setCertificate(const QString& certificatePem, const QString& keyPem);
    // Listens on 127.0.0.1 (port 0: any free one). On failure returns false with errorString().
    bool start(quint16 port = 0);
    QString errorString() const;
    quint16 port() const;
    QString baseUrl() const;

    void setAnswer(const QString& personalId, const QString& serviceDate, const NhsoStandinAnswer& answer);
    // For checks the table does not hold; a 404 with a small JSON body unless set.
    void setDefaultAnswer(const NhsoStandinAnswer& answer);
    void setDelay(int ms);

    // Reads a table file (see tests/standin/example-table.json); false with *error on a fault.
    bool loadTable(const QString& path, QString* error);

    QList<NhsoStandinRequest> requests() const;
    int connectionCount() const;
    // Bytes of streamed answers (headers and chunk framing included) that the sockets took so far,
    // and how many streamed answers are still going out: one ends when it is sent whole or its
    // connection is closed.
    qint64 streamedBytes() const;
    int streamsUnderWay() const;
    // Called on the stand-in's thread for every request, before it is answered.
    void setRequestHook(std::function<void(const NhsoStandinRequest&)> hook);

    // A file of tests/fixture/tls: "ca.pem", "server.pem", "server.key".
    static QString tlsFixture(const QString& fileName);

private:
    friend class NhsoStandinServer;
    NhsoStandinAnswer answerFor(const NhsoStandinRequest& request, int* delayMs);
    void record(const NhsoStandinRequest& request);
    int newConnection();
    void streamStarted();
    void streamTook(qint64 bytes);
    void streamEnded();

    Transport m_transport;
    QString m_certificate;
    QString m_key;
    QThread m_thread;
    QObject* m_server = nullptr; // lives on m_thread
    quint16 m_port = 0;
    QString m_error;

    mutable QMutex m_mutex;
    QHash<QPair<QString, QString>, NhsoStandinAnswer> m_answers;
    NhsoStandinAnswer m_default;
    int m_delayMs = 0;
    QList<NhsoStandinRequest> m_requests;
    int m_connections = 0;
    qint64 m_streamedBytes = 0;
    int m_streams = 0;
    std::function<void(const NhsoStandinRequest&)> m_hook;
};
