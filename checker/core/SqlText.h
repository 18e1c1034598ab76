#pragma once

#include <QString>

// Replaces every occurrence of search, left to right, without overlap; an empty search text is
// never found.
QString ReplaceAllText(const QString& text, const QString& search, const QString& replacement);

// The statements' quote convention: every double quote becomes a single quote, then every "^^"
// becomes a double quote.
QString FixSQLQuotes(const QString& text);

// True when the statement changes data (UPDATE, DROP, CREATE, ALTER, DELETE or INSERT at the start).
bool IsDataChangingSQL(const QString& text);
