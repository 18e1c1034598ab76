#pragma once

#include <QString>

// The hospital code that GetHospitalCode read last; empty when opdconfig had no row.
extern QString HospitalCode;

// The hospital's code from HOSxP's opdconfig (the first row the server gives). Errors pass on.
QString GetHospitalCode();

// The value of the sys_var row of that name; a missing row is added with the name alone and
// gives the empty text. Every error is shown as "Error : Get Variable <name>" and gives the
// empty text.
QString GetSysVar(const QString& name);
