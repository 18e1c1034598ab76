#pragma once

#include "DataSet.h"

#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

// Makes GetDataBySQL exclusive process-wide; recursive, so a holder may call in again.
extern QRecursiveMutex StatementLock;

// Every statement runs on DSDM->DSDBConnection, which is opened first when it is closed. The SQL
// text gets the quote convention (FixSQLQuotes); params are the values of its positional "?"
// placeholders, bound as they are and never converted or spliced into the text. Errors of the
// connection or the server raise EDatabaseError with the server's text.

// A data-changing text (IsDataChangingSQL) is executed and gives the null packet; any other text
// gives all its rows with their field descriptions, or an empty packet when it yields no result.
// Lets pending events run first, then holds StatementLock to the end.
DataPacket GetDataBySQL(const QString& sql, const QVariantList& params = {});

// The first column of the first row; a null QVariant when there is no row or the value is NULL.
QVariant GetValueBySQL(const QString& sql, const QVariantList& params = {});

// Writes a change log into the table that selectSql reads (the table its FROM clause names) and
// gives the number of changes that failed in the last attempt. The first attempt finds each row
// by the table's key columns as the server reports them; a change fails when its statement
// raises or touches no row or more than one (its effect is then undone). When any failed, the
// SELECT runs again and only the failed changes are tried once more, each row found by the old
// values of all its columns but large objects. Each attempt is one transaction, committed
// whatever failed. Every value is bound. Takes no lock.
// When a change failed and failure is given, it gets why the first change that failed in the last
// attempt did: the server's text when the statement raised, otherwise the reason in our words.
qint32 ApplyDeltaBySQL(const Delta& delta, const QString& selectSql, const QVariantList& params = {},
                       QString* failure = nullptr);
