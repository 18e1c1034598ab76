#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QString>
#include <QThread>
#include <future>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// What one request to the NHSO service brought back. A transport failure (no connection, TLS
// failure, time-out, a request that could not be sent, an answer larger than
// NhsoClient::MaxAnswerBytes, a redirect that is not followed) is this request's own result:
// status 0, no body, the error in errorText.
struct NhsoResponse
{
    int statusCode = 0;
    QString reasonPhrase;
    QByteArray body;
    QString bodyText;
    bool transportError = false;
    QString errorText;
};

// The NHSO authentication-status service. Requests run on the client's own network thread while
// the caller waits, so the caller's event loop does not run during a request.
class NhsoClient
{
public:
    static constexpr int DefaultTimeoutMs = 30000;
    // The largest answer body a check takes (1 MiB), counted as it is held, after any
    // decompression. A larger one is left unread: the status log writes an answer whole, and an
    // answer of many megabytes would hold the run and its memory for minutes.
    static constexpr qint64 MaxAnswerBytes = 1024 * 1024;
    static QString defaultBaseUrl();
    // "/authencodestatus/api/check-authen-status?personalId=...&serviceDate=...", values
    // percent-encoded (digits and hyphens stay as they are).
    static QString resource(const QString& personalId, const QString& serviceDate);

    // Base URL from PELARIN_NHSO_URL when set, else the fixed one; the PEM file named by
    // PELARIN_NHSO_CA adds CA certificates to the system's.
    NhsoClient();
    ~NhsoClient();
    NhsoClient(const NhsoClient&) = delete;
    NhsoClient& operator=(const NhsoClient&) = delete;

    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString& baseUrl) { m_baseUrl = baseUrl; }
    // Both the connect and the read time-out.
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The full address of one check, base URL and resource joined by exactly one "/".
    QString requestUrl(const QString& personalId, const QString& serviceDate) const;

    // One GET with "Authorization: Bearer <token>"; returns when the answer or the failure is in.
    NhsoResponse checkAuthenStatus(const QString& personalId, const QString& serviceDate, const QString& token);

private:
    // Sends one request on the network thread and settles done with its result, following up to
    // redirectsLeft redirects.
    void send(QNetworkRequest request, int redirectsLeft, std::shared_ptr<std::promise<NhsoResponse>> done);
    // The result of a finished reply; body: what was taken as it came in.
    NhsoResponse readReply(QNetworkReply* reply, QByteArray body) const;

    QString m_baseUrl;
    int m_timeoutMs = DefaultTimeoutMs;
    QSslConfiguration m_ssl;
    QString m_setupError;
    QThread m_thread;
    QObject* m_context = nullptr;          // lives on m_thread
    QNetworkAccessManager* m_network = nullptr; // made and used on m_thread only
};
