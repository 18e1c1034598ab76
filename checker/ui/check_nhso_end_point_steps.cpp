#include "check_nhso_end_point_u.h"

#include "DataSet.h"
#include "DateText.h"
#include "NullableDateEdit.h"
#include "SiteValues.h"
#include "SqlHelpers.h"
#include "VisitSearch.h"

#include <QCheckBox>
#include <QTimer>

// The visit search and the check loop get their own file: they are the run's working steps,
// while check_nhso_end_point_u.cpp holds the window and the chain of timers around them.

void Tcheck_nhso_end_point_f::cxButton3Click()
{
    fhospitalcode = GetHospitalCode();
    const bool epFilter = cxCheckBox1->isChecked();
    ovst_cds->close();
    const QString d1 = FormatDateText(QStringLiteral("yyyy-mm-dd"), dchdate1->date());
    const QString d2 = FormatDateText(QStringLiteral("yyyy-mm-dd"), dchdate2->date());
    // A failed statement leaves the list closed and no timer on, so the run stops with the window open.
    ovst_cds->setData(GetDataBySQL(VisitSearchSQL(d1, d2, epFilter)));
    switchOn(ovst_cds->recordCount() == 0 ? Timer_close : Timer_begin);
}

void Tcheck_nhso_end_point_f::Checkauthenstatus3Click()
{
    // Not built yet: the check loop will walk ovst_cds and switch on Timer_close at its end.
}
