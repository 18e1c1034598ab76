/*
 * Walks the loaded visit list once, reading the site token first, filling the window's
 * current-visit fields row by row and handing each qualifying visit to the caller's check. An
 * empty or closed list ends the walk before the token is read.
 */
#include "CheckLoop.h"

#include "DataSet.h"
#include "DateText.h"
#include "MessageSink.h"
#include "SiteValues.h"

QString missingTokenMessage()
{
    return QStringLiteral("invalid Token for Authen (Authen_Token) !");
}

CheckLoopEnd RunCheckLoop(ClientDataSet& ovst_cds, const CheckLoopFields& fields, const CheckVisitFunction& checkVisit)
{
    // Cleared first so an early return never leaves a previous run's visit or token in the fields.
    fields.fcid.clear();
    fields.fvn.clear();
    fields.fvstdate.clear();
    fields.ftoken_authen_kiosk.clear();

    if (!ovst_cds.active() || ovst_cds.recordCount() == 0)
        return CheckLoopEnd::EmptyList;

    fields.ftoken_authen_kiosk = GetSysVar(QStringLiteral("Authen_Token"));
    if (fields.ftoken_authen_kiosk.isEmpty()) {
        ShowMessage(missingTokenMessage());
        return CheckLoopEnd::MissingToken;
    }

    for (ovst_cds.first(); !ovst_cds.eof(); ovst_cds.next()) {
        fields.fcid = ovst_cds.fieldAsString(QStringLiteral("cid"));
        fields.fvn = ovst_cds.fieldAsString(QStringLiteral("vn"));
        fields.fvstdate =
            FormatDateText(QStringLiteral("yyyy-mm-dd"), ovst_cds.fieldByName(QStringLiteral("vstdate")).toDate());
        // A shorter or longer cid still sets the fields but is skipped.
        if (fields.fcid.size() == 13)
            checkVisit(fields.fcid, fields.fvn, fields.fvstdate);
    }
    return CheckLoopEnd::Walked;
}
