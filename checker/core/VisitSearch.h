#pragma once

#include <QString>

// The visit search's statement over HOSxP's tables: every ovst column and 33 more of the visits
// from d1 to d2 (both "yyyy-mm-dd") whose patient has nationality "99" and a citizen id, in visit
// date and time order; with epFilter, only the visits whose visit_pttype row carries no auth_code
// beginning with "EP". String literals are in double quotes (GetDataBySQL turns them into single
// quotes). The dates are spliced into the text, so each must be a date text of ten digits and
// hyphens as FormatDateText gives it; anything else raises EConvertError.
QString VisitSearchSQL(const QString& d1, const QString& d2, bool epFilter);
