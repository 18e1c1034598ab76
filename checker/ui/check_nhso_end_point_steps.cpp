#include "check_nhso_end_point_u.h"

#include "CheckLoop.h"
#include "VisitEndpointCheck.h"

#include <QTimer>

// The visit search and the check loop get their own file: they are the run's working steps,
// while check_nhso_end_point_u.cpp holds the window and the chain of timers around them.

void Tcheck_nhso_end_point_f::cxButton3Click()
{
    // Not built yet: the visit search will fill ovst_cds and switch on Timer_begin or
    // Timer_close. Until then a run stops after the status text, with the window open.
}

void Tcheck_nhso_end_point_f::Checkauthenstatus3Click()
{
    if (checkLoopRefused())
        return;
    m_checkLoopRunning = true;
    struct Release
    {
        bool& flag;
        ~Release() { flag = false; }
    } release{m_checkLoopRunning};
    const CheckLoopEnd end = RunCheckLoop(*ovst_cds, CheckLoopFields{fcid, fvn, fvstdate, ftoken_authen_kiosk},
                                          [this](const QString& cid, const QString& vn, const QString& vstdate) {
                                              CheckVisitDovuduze(cid, vn, vstdate);
                                          });
    if (end != CheckLoopEnd::MissingToken)
        switchOn(Timer_close);
}

void Tcheck_nhso_end_point_f::CheckVisitDovuduze(const QString& cid, const QString& vn, const QString& vstdate)
{
    m_visitCheck->run(cid, vn, vstdate, ftoken_authen_kiosk, fhospitalcode);
}
