/*
 * Reads site settings from HOSxP tables through the data module's shared scratch dataset fcds,
 * which each function closes before loading a query and again when done. GetHospitalCode also
 * keeps its result in HospitalCode; GetSysVar reads a sys_var row by name or adds a row holding
 * only the name.
 */
#include "SiteValues.h"

#include "Application.h"
#include "DSDMu.h"
#include "DataSet.h"
#include "Errors.h"
#include "MessageSink.h"
#include "SqlHelpers.h"

QString HospitalCode;

namespace {

ClientDataSet& scratchDataSet()
{
    // Raises EDatabaseError before any query when the data module is missing.
    if (!DSDM)
        throw EDatabaseError(QStringLiteral("The data module does not exist"));
    return *DSDM->fcds;
}

} // namespace

QString GetHospitalCode()
{
    ClientDataSet& fcds = scratchDataSet();
    fcds.close();
    fcds.setData(GetDataBySQL(QStringLiteral("select hospitalcode as hn from opdconfig")));
    // With no rows, the global is cleared rather than keeping an earlier call's value.
    HospitalCode = fcds.recordCount() > 0 ? fcds.fieldAsString(QStringLiteral("hn")) : QString();
    fcds.close();
    return HospitalCode;
}

QString GetSysVar(const QString& name)
{
    QString result;
    try {
        ProcessMessages();
        ClientDataSet& fcds = scratchDataSet();
        fcds.close();
        // The name is bound, never spliced: a quote in it cannot break the statements.
        const QVariantList byName{name};
        fcds.setData(GetDataBySQL(QStringLiteral("select count(*) as cc from sys_var where sys_name=?"), byName));
        // A count(*) gives exactly one row, so cc is read without checking recordCount.
        if (fcds.fieldAsInteger(QStringLiteral("cc")) > 0) {
            fcds.close();
            fcds.setData(GetDataBySQL(QStringLiteral("select sys_value from sys_var where sys_name=?"), byName));
            result = fcds.fieldAsString(QStringLiteral("sys_value"));
            fcds.close();
        } else {
            fcds.close();
            const QString rowSql = QStringLiteral("select * from sys_var where sys_name=?");
            // The empty result gives insert the table's columns; ApplyDeltaBySQL takes the table
            // to write to from this same select.
            fcds.setData(GetDataBySQL(rowSql, byName));
            ProcessMessages();
            fcds.insert();
            fcds.setFieldValue(QStringLiteral("sys_name"), name);
            fcds.post();
            if (fcds.changeCount() > 0)
                ApplyDeltaBySQL(fcds.delta(), rowSql, byName);
        }
        fcds.close();
    } catch (const std::exception& error) {
        ShowMessage(QStringLiteral("Error : Get Variable ") + name + QLatin1Char('\r') + exceptionText(error));
        result.clear();
    }
    return result;
}
