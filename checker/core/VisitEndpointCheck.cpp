#include "VisitEndpointCheck.h"

#include "Application.h"
#include "DataSet.h"
#include "DateText.h"
#include "SqlHelpers.h"

#include <QDateTime>

namespace {

const QString TwentyDots = QStringLiteral("....................");
const QString EndPointLine = QStringLiteral("for nhso end point --> ");

} // namespace

VisitEndpointCheck::VisitEndpointCheck(StatusLogSink log)
    : m_log(std::move(log))
    , m_visitPttype(std::make_unique<ClientDataSet>())
{
    m_visitPttype->setObjectName(QStringLiteral("visit_pttype_cds"));
}

VisitEndpointCheck::~VisitEndpointCheck() = default;

QStringList VisitEndpointCheck::failedRequestLines(const QString& cid, const QString& vstdate, int statusCode,
                                                   const QString& reasonPhrase, const QString& bodyText)
{
    return {TwentyDots + QString::number(statusCode),
            TwentyDots + QStringLiteral("/authencodestatus/api/check-authen-status?personalId=") + cid
                + QStringLiteral("&serviceDate=") + vstdate + QStringLiteral("&serviceCode=PG0060001"),
            TwentyDots + reasonPhrase, TwentyDots + bodyText};
}

void VisitEndpointCheck::run(const QString& cid, const QString& vn, const QString& vstdate, const QString& token,
                             const QString& hospitalCode)
{
    m_answer.close();

    const NhsoResponse response = m_client.checkAuthenStatus(cid, vstdate, token);
    // Every answer refills the record; a failed request leaves it closed, so no earlier visit's
    // answer can stand in for this one.
    if (!response.transportError)
        m_answer.load(response.bodyText.toUtf8());
    for (int pass = 0; pass < 7; ++pass)
        ProcessMessages();

    if (response.transportError || response.statusCode != 200) {
        // A request that failed on the way, or brought an answer over the client's size bound, is
        // logged as this visit's own failure: status 0 and the reason in the error text.
        const QString reason = response.transportError ? response.errorText : response.reasonPhrase;
        for (const QString& line : failedRequestLines(cid, vstdate, response.statusCode, reason, response.bodyText))
            log(line);
    } else if (m_answer.isOpen()) {
        handleAnswer(cid, vn, hospitalCode, response.bodyText);
    }

    m_answer.close();
    ProcessMessages();
}

void VisitEndpointCheck::handleAnswer(const QString& cid, const QString& vn, const QString& hospitalCode,
                                      const QString& bodyText)
{
    log(QStringLiteral("200") + TwentyDots + cid);
    log(QStringLiteral("..") + m_answer.fieldByName(QStringLiteral("statusMessage")));
    log(QStringLiteral("JSONText----->"));
    // Indented, unless that would make it far larger than the answer: then as it came.
    log(QStringLiteral("..") + m_answer.loggedText(bodyText));
    log(QStringLiteral("<-----JSONText"));
    if (m_answer.fieldByName(QStringLiteral("statusAuthen")) != QLatin1String("T"))
        return;

    // Read from the parsed answer, not from its 255-character field text, so a long first entry
    // is read whole and the hospital code is the first member of the entry's opening object.
    const ServiceHistoryEntry entry = readFirstServiceHistory(m_answer);
    if (!entry.found)
        return;
    // The date-time is read before the claim code is looked up: an entry whose date-time does not
    // read fails on that, whether it has a claim code or not. With several entries its line is
    // logged before the claim code is looked up, so an entry without one fails after that line.
    const QDateTime serviceDateTime = ReadDateTimeText(entry.serviceDateTime);
    if (entry.severalEntries)
        log(QStringLiteral("serviceDateTime....") + entry.serviceDateTime);
    const QString claimCode = GetJSONText(entry.entryText, QStringLiteral("claimCode"));
    if (entry.severalEntries)
        log(QStringLiteral("claimCode..........") + claimCode);

    if (!claimCode.startsWith(QLatin1String("EP")) || entry.hospitalCode != hospitalCode)
        return;
    writeBack(vn, entry.hospitalCode, claimCode, serviceDateTime);
}

void VisitEndpointCheck::writeBack(const QString& vn, const QString& hospitalCode, const QString& claimCode,
                                   const QDateTime& serviceDateTime)
{
    log(QStringLiteral("hospcode = ") + hospitalCode);
    log(EndPointLine + claimCode);

    // The visit number and the date are bound: a quote in them cannot break the statements.
    ClientDataSet& rows = *m_visitPttype;
    rows.setData(GetDataBySQL(QStringLiteral("select * from visit_pttype where vn=? "), {vn}));
    if (rows.recordCount() > 0) {
        const QVariant count = GetValueBySQL(QStringLiteral("select count(*)as cc from ovst where vn=?  and vstdate=?  "),
                                             {vn, FormatDateText(QStringLiteral("yyyy-mm-dd"), serviceDateTime)});
        if (count.toLongLong() > 0) {
            rows.first();
            rows.edit();
            rows.setFieldValue(QStringLiteral("auth_code"), claimCode);
            rows.setFieldValue(QStringLiteral("pttype_note"), claimCode);
            rows.setFieldValue(QStringLiteral("auth_datetime"), serviceDateTime);
            // The workstation's local time to the whole second: MySQL rounds a fraction into a
            // DATETIME column, which could put the stored time ahead of the clock.
            rows.setFieldValue(QStringLiteral("update_datetime"),
                               QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch()));
            rows.post();
        }
    }
    if (rows.changeCount() > 0) {
        // A row left unwritten says so and why, in place of the success line.
        QString failure;
        const QString updateLine = QStringLiteral("update.. visit_pttype = ") + vn;
        if (ApplyDeltaBySQL(rows.delta(), QStringLiteral("select * from visit_pttype where vn=?"), {vn}, &failure) == 0)
            log(updateLine + QStringLiteral(" ..success.."));
        else
            log(updateLine + QStringLiteral(" ..failed.. ") + failure);
    }

    log(EndPointLine + claimCode);
    log(TwentyDots);
}
