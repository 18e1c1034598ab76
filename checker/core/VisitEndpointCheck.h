#pragma once

#include "NhsoAnswer.h"
#include "NhsoClient.h"

#include <QString>
#include <functional>
#include <memory>

class ClientDataSet;

// Appends one entry to the status log; an entry may hold line breaks of its own.
using StatusLogSink = std::function<void(const QString& line)>;

// One visit against the NHSO authentication-status service: the request, the status and answer
// lines of the status log, the first service-history entry and, for an accepted EP claim code of
// this hospital on a date HOSxP holds the visit, the write-back into the visit's first
// visit_pttype row. Runs on the user-interface thread and lets pending events run in between.
class VisitEndpointCheck
{
public:
    explicit VisitEndpointCheck(StatusLogSink log);
    ~VisitEndpointCheck();
    VisitEndpointCheck(const VisitEndpointCheck&) = delete;
    VisitEndpointCheck& operator=(const VisitEndpointCheck&) = delete;

    // Errors the step does not catch (an answer without statusMessage or statusAuthen, an entry
    // without claimCode or serviceDateTime, a date-time that does not read, database errors)
    // pass on to the caller. A failed request is logged as this visit's own and ends the step.
    void run(const QString& cid, const QString& vn, const QString& vstdate, const QString& token,
             const QString& hospitalCode);

    NhsoClient& client() { return m_client; }
    // The answer record of the visit in hand; closed before and after every step.
    const NhsoAnswer& check_authen_status() const { return m_answer; }
    // The visit_pttype rows of the last visit that reached the write-back.
    ClientDataSet* visit_pttype_cds() const { return m_visitPttype.get(); }

    // The four lines of a request that brought no 200 answer.
    static QStringList failedRequestLines(const QString& cid, const QString& vstdate, int statusCode,
                                          const QString& reasonPhrase, const QString& bodyText);

private:
    void log(const QString& line) const { m_log(line); }
    void handleAnswer(const QString& cid, const QString& vn, const QString& hospitalCode, const QString& bodyText);
    void writeBack(const QString& vn, const QString& hospitalCode, const QString& claimCode,
                   const QDateTime& serviceDateTime);

    StatusLogSink m_log;
    NhsoClient m_client;
    NhsoAnswer m_answer;
    std::unique_ptr<ClientDataSet> m_visitPttype;
};
