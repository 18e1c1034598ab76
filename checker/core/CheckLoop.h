#pragma once

#include <QString>
#include <functional>

class ClientDataSet;

// The main window's fields that the check loop sets: the current visit and the site's token.
struct CheckLoopFields
{
    QString& fcid;
    QString& fvn;
    QString& fvstdate;
    QString& ftoken_authen_kiosk;
};

// One visit handed to the visit endpoint check: citizen id, visit number, "yyyy-mm-dd" date.
using CheckVisitFunction = std::function<void(const QString& cid, const QString& vn, const QString& vstdate)>;

enum class CheckLoopEnd {
    EmptyList,    // nothing to check: the run may close
    MissingToken, // the message is shown; the window stays open
    Walked,       // every visit was handled: the run may close
};

// Walks the visit list and hands every visit whose citizen id has exactly 13 characters to
// checkVisit, the token reaching it through fields.ftoken_authen_kiosk (read from sys_var
// "Authen_Token"). An exception from a visit ends the walk and passes on, the fields holding
// that visit.
CheckLoopEnd RunCheckLoop(ClientDataSet& ovst_cds, const CheckLoopFields& fields, const CheckVisitFunction& checkVisit);

// The message of a run without a token.
QString missingTokenMessage();
