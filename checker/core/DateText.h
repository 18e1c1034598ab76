#pragma once

#include <QDateTime>
#include <QString>

// The Gregorian calendar date of a value as "yyyy-mm-dd", whatever the regional settings.
// A null or invalid value, or one before the year 1, gives "0000-00-00".
QString FormatDateText(const QString& pattern, const QDateTime& value);
QString FormatDateText(const QString& pattern, const QDate& value);

// Reads a service date-time text ("2025-09-30 08:15:00", "2025-09-30T08:15:00", "2025-09-30").
// Raises EConvertError naming the text when it does not read.
QDateTime ReadDateTimeText(const QString& text);
