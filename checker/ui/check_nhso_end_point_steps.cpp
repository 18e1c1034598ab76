#include "check_nhso_end_point_u.h"

// The visit search and the check loop get their own file: they are the run's working steps,
// while check_nhso_end_point_u.cpp holds the window and the chain of timers around them.

void Tcheck_nhso_end_point_f::cxButton3Click()
{
    // Not built yet: the visit search will fill ovst_cds and switch on Timer_begin or
    // Timer_close. Until then a run stops after the status text, with the window open.
}

void Tcheck_nhso_end_point_f::Checkauthenstatus3Click()
{
    // Not built yet: the check loop will walk ovst_cds and switch on Timer_close at its end.
}
