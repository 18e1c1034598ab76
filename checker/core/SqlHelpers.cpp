#include "SqlHelpers.h"

#include "Application.h"
#include "DSDMu.h"
#include "Errors.h"
#include "SqlText.h"
#include "UniConnection.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <optional>

QRecursiveMutex StatementLock;

namespace {

// Column types the MySQL client reports for TEXT and BLOB columns of every size.
constexpr int mysqlTinyBlob = 249;
constexpr int mysqlLongBlob = 252;

QSqlDatabase workingDatabase()
{
    if (!DSDM)
        throw EDatabaseError(QStringLiteral("The data module does not exist"));
    DSDM->DSDBConnection->open();
    return DSDM->DSDBConnection->sqlDatabase();
}

// A value as a literal of the statement text; the driver escapes strings by the connection's
// character set. Empty for a value it cannot write exactly, which is then bound instead.
QString literalOf(const QSqlDriver* driver, const QVariant& value)
{
    const auto nullText = QStringLiteral("NULL");
    if (value.isNull())
        return nullText;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.isNull())
            return nullText;
        // As bytes, so the client library's own escaping writes quotes, backslashes and NUL.
        QSqlField field{QString(), QMetaType(QMetaType::QByteArray)};
        field.setValue(text.toUtf8());
        const QString written = driver->formatValue(field);
        if (written.size() < 2 || !written.startsWith(QLatin1Char('\'')) || !written.endsWith(QLatin1Char('\'')))
            return QString();
        return written;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: {
        // A space before a minus keeps "-?" from reading as the start of a comment.
        const QString number = value.toString();
        return number.startsWith(QLatin1Char('-')) ? QLatin1Char(' ') + number : number;
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (date.isNull())
            return nullText;
        return date.isValid() ? QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'')
                              : QString();
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (moment.isNull())
            return nullText;
        // Local wall-clock time with its milliseconds, as a bound value is sent.
        if (!moment.isValid())
            return QString();
        const QString format = moment.time().msec() == 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                         : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
        return QLatin1Char('\'') + moment.toString(format) + QLatin1Char('\'');
    }
    default:
        return QString();
    }
}

// The text with each "?" outside its quotes and comments replaced by its value's literal; empty
// when the text or a value is one that cannot be written with certainty. A backslash or an
// executable comment in the text could read differently by the server's mode, so such a text binds.
QString withValues(const QSqlDriver* driver, const QString& text, const QVariantList& params)
{
    if (text.contains(QLatin1Char('\\')) || text.contains(QLatin1String("/*!")))
        return QString();
    QString result;
    result.reserve(text.size() + 32 * params.size());
    qsizetype next = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    qsizetype copied = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const qsizetype end = text.indexOf(c, i + 1);
            if (end < 0)
                return QString();
            i = end + 1;
        } else if (c == QLatin1Char('#')
                   || (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')
                       && (i + 2 >= n || text.at(i + 2).unicode() <= ' '))) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return QString();
            i = end + 2;
        } else if (c == QLatin1Char('?')) {
            if (next >= params.size())
                return QString();
            const QString literal = literalOf(driver, params.at(next++));
            if (literal.isEmpty())
                return QString();
            result += QStringView(text).mid(copied, i - copied);
            result += literal;
            copied = ++i;
        } else {
            ++i;
        }
    }
    if (next != params.size())
        return QString();
    result += QStringView(text).mid(copied);
    return result;
}

QSqlQuery runStatement(const QSqlDatabase& db, const QString& text, const QVariantList& params)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok;
    // Values written into the text save the round trip of preparing a statement on the server.
    const QString written = params.isEmpty() ? QString() : withValues(db.driver(), text, params);
    if (params.isEmpty() || !written.isEmpty()) {
        ok = query.exec(params.isEmpty() ? text : written);
    } else {
        ok = query.prepare(text);
        if (ok) {
            for (const QVariant& value : params)
                query.addBindValue(value);
            ok = query.exec();
        }
    }
    if (!ok)
        throw EDatabaseError(UniConnection::errorText(query.lastError()));
    return query;
}

DataPacket readPacket(QSqlQuery& query)
{
    if (!query.isSelect())
        return DataPacket({}, {});
    const QSqlRecord record = query.record();
    const int width = record.count();
    QList<FieldDef> fields;
    fields.reserve(width);
    for (int i = 0; i < width; ++i) {
        const QSqlField field = record.field(i);
        const int typeId = field.typeID();
        fields.append(FieldDef{field.name(), field.metaType(), int(field.length()),
                               field.metaType().id() == QMetaType::QByteArray
                                   || (typeId >= mysqlTinyBlob && typeId <= mysqlLongBlob)});
    }
    QList<QVariant> values;
    const int size = query.size();
    if (size > 0)
        values.reserve(qsizetype(size) * width);
    while (query.next()) {
        for (int i = 0; i < width; ++i)
            values.append(query.value(i));
    }
    if (query.lastError().isValid())
        throw EDatabaseError(UniConnection::errorText(query.lastError()));
    return DataPacket(std::move(fields), std::move(values));
}

DataPacket readAll(const QSqlDatabase& db, const QString& text, const QVariantList& params)
{
    QSqlQuery query = runStatement(db, text, params);
    return readPacket(query);
}

struct TableName
{
    QString schema;
    QString name;

    QString quoted() const
    {
        const QString table = UniConnection::quotedName(name);
        return schema.isEmpty() ? table : UniConnection::quotedName(schema) + QLatin1Char('.') + table;
    }
};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// One name at pos: `quoted` or bare; empty when there is none.
QString readName(const QString& text, qsizetype& pos)
{
    if (pos < text.size() && text.at(pos) == QLatin1Char('`')) {
        QString name;
        for (++pos; pos < text.size(); ++pos) {
            if (text.at(pos) == QLatin1Char('`')) {
                if (pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('`')) {
                    name += QLatin1Char('`');
                    ++pos;
                    continue;
                }
                ++pos;
                return name;
            }
            name += text.at(pos);
        }
        return QString();
    }
    const qsizetype start = pos;
    while (pos < text.size() && isNameChar(text.at(pos)))
        ++pos;
    return text.mid(start, pos - start);
}

// The table that the first FROM at the outer level of a SELECT names.
std::optional<TableName> tableOfSelect(const QString& sql)
{
    const qsizetype n = sql.size();
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            for (++i; i < n && sql.at(i) != c; ++i) {
                if (sql.at(i) == QLatin1Char('\\') && c != QLatin1Char('`'))
                    ++i;
            }
            ++i;
        } else if (c == QLatin1Char('#') || (c == QLatin1Char('-') && sql.mid(i, 3) == QLatin1String("-- "))) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --depth;
            ++i;
        } else if (isNameChar(c)) {
            const qsizetype start = i;
            while (i < n && isNameChar(sql.at(i)))
                ++i;
            if (depth != 0
                || QStringView(sql).mid(start, i - start).compare(QLatin1String("from"), Qt::CaseInsensitive) != 0)
                continue;
            while (i < n && sql.at(i).isSpace())
                ++i;
            TableName table;
            table.name = readName(sql, i);
            if (i < n && sql.at(i) == QLatin1Char('.')) {
                ++i;
                table.schema = table.name;
                table.name = readName(sql, i);
            }
            if (table.name.isEmpty())
                return std::nullopt;
            return table;
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

// The primary key's columns in key order. SHOW KEYS asks the table alone, one round trip, where
// information_schema would be a prepared statement over the whole schema's columns; the answer is
// kept for the session, as every visit's write-back asks about the same table.
QStringList keyColumns(const QSqlDatabase& db, const TableName& table)
{
    QHash<QString, QStringList>& cache = DSDM->DSDBConnection->keyColumnCache();
    const QString quoted = table.quoted();
    const auto known = cache.constFind(quoted);
    if (known != cache.constEnd())
        return *known;
    QSqlQuery query = runStatement(
        db, QStringLiteral("SHOW KEYS FROM ") + quoted + QStringLiteral(" WHERE Key_name = 'PRIMARY'"), {});
    const int column = query.record().indexOf(QStringLiteral("Column_name"));
    QStringList keys;
    while (query.next())
        keys.append(query.value(column).toString());
    if (!query.lastError().isValid())
        cache.insert(quoted, keys);
    return keys;
}

void appendCondition(QString& where, QVariantList& params, const QString& column, const QVariant& oldValue)
{
    where += where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    if (oldValue.isNull()) {
        where += UniConnection::quotedName(column) + QStringLiteral(" IS NULL");
    } else {
        where += UniConnection::quotedName(column) + QStringLiteral(" = ?");
        params.append(oldValue);
    }
}

// The number of rows the change's statement touched; 1 without a statement for an edit that
// changes no column. An edited or deleted row is found by the old values of whereColumns: the
// key columns, or every column that is no large object.
qsizetype writeChange(const QSqlDatabase& db, const TableName& table, const QList<FieldDef>& fields,
                      const RowChange& change, const QList<int>& whereColumns)
{
    QVariantList params;
    QString where;
    if (change.kind != RowChange::Kind::Inserted) {
        for (const int column : whereColumns)
            appendCondition(where, params, fields.at(column).name, change.oldValues.at(column));
    }

    QString sql;
    switch (change.kind) {
    case RowChange::Kind::Modified: {
        if (change.columns.isEmpty())
            return 1;
        QVariantList setParams;
        QStringList assignments;
        for (const int column : change.columns) {
            assignments.append(UniConnection::quotedName(fields.at(column).name) + QStringLiteral(" = ?"));
            setParams.append(change.newValues.at(column));
        }
        sql = QStringLiteral("UPDATE ") + table.quoted() + QStringLiteral(" SET ")
              + assignments.join(QStringLiteral(", ")) + where;
        params = setParams + params;
        break;
    }
    case RowChange::Kind::Inserted: {
        QStringList names;
        QStringList marks;
        for (const int column : change.columns) {
            names.append(UniConnection::quotedName(fields.at(column).name));
            marks.append(QStringLiteral("?"));
            params.append(change.newValues.at(column));
        }
        sql = QStringLiteral("INSERT INTO ") + table.quoted() + QStringLiteral(" (") + names.join(QStringLiteral(", "))
              + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        break;
    }
    case RowChange::Kind::Deleted:
        sql = QStringLiteral("DELETE FROM ") + table.quoted() + where;
        break;
    }
    QSqlQuery query = runStatement(db, sql, params);
    return query.numRowsAffected();
}

// Why a change whose statement touched that many rows failed; empty for one row, a success.
QString touchedRowsFailure(qsizetype rows)
{
    if (rows == 1)
        return QString();
    if (rows < 1)
        return QStringLiteral("no row matched");
    return QStringLiteral("%1 rows matched").arg(rows);
}

// Writes one change: empty when it was written, otherwise why not (a raising statement in the
// server's words).
template <typename Write>
QString tryWrite(Write& write, int index)
{
    try {
        return write(index);
    } catch (const EDatabaseError& e) {
        return e.message().isEmpty() ? QStringLiteral("the statement failed") : e.message();
    }
}

// One attempt over the changes named by `which`, in one transaction committed whatever failed.
// Each change runs inside a savepoint, so a statement that touched several rows can be undone;
// a lone change needs none, as undoing it is undoing the transaction. A lone change found by its
// key touches one row at most and its statement is atomic alone, so it runs without a transaction.
// write gives an empty text for a written change, otherwise why it failed. Gives the changes that
// failed, and in failure why the first of them did.
template <typename Write>
QList<int> attempt(QSqlDatabase db, const QList<int>& which, bool byKey, QString& failure, Write&& write)
{
    failure.clear();
    if (byKey && which.size() == 1) {
        failure = tryWrite(write, which.first());
        return failure.isEmpty() ? QList<int>() : which;
    }
    static const QString savepoint = QStringLiteral("pelarin_change");
    const bool savepoints = which.size() > 1;
    if (!db.transaction())
        throw EDatabaseError(UniConnection::errorText(db.lastError()));
    QList<int> failed;
    try {
        for (const int index : which) {
            if (savepoints)
                runStatement(db, QStringLiteral("SAVEPOINT ") + savepoint, {});
            const QString reason = tryWrite(write, index);
            if (reason.isEmpty()) {
                if (savepoints)
                    runStatement(db, QStringLiteral("RELEASE SAVEPOINT ") + savepoint, {});
            } else {
                if (savepoints)
                    runStatement(db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint, {});
                if (failed.isEmpty())
                    failure = reason;
                failed.append(index);
            }
        }
        const bool done = savepoints || failed.isEmpty() ? db.commit() : db.rollback();
        if (!done)
            throw EDatabaseError(UniConnection::errorText(db.lastError()));
    } catch (...) {
        db.rollback();
        throw;
    }
    return failed;
}

} // namespace

DataPacket GetDataBySQL(const QString& sql, const QVariantList& params)
{
    ProcessMessages();
    QMutexLocker locker(&StatementLock);
    const bool changing = IsDataChangingSQL(sql);
    const QSqlDatabase db = workingDatabase();
    // Any statement but a query could change a table's key or the default database.
    const QString head = sql.trimmed();
    if (!head.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
        && !head.startsWith(QLatin1String("show"), Qt::CaseInsensitive))
        DSDM->DSDBConnection->keyColumnCache().clear();
    QSqlQuery query = runStatement(db, FixSQLQuotes(sql), params);
    if (changing)
        return DataPacket();
    return readPacket(query);
}

QVariant GetValueBySQL(const QString& sql, const QVariantList& params)
{
    ClientDataSet dataSet;
    dataSet.setData(GetDataBySQL(sql, params));
    if (dataSet.recordCount() == 0 || dataSet.fieldCount() == 0)
        return QVariant();
    const QVariant& value = dataSet.value(0, 0);
    return value.isNull() ? QVariant() : value;
}

qint32 ApplyDeltaBySQL(const Delta& delta, const QString& selectSql, const QVariantList& params, QString* failure)
{
    if (failure)
        failure->clear();
    if (!DSDM)
        throw EDatabaseError(QStringLiteral("The data module does not exist"));
    ProcessMessages();
    const QString select = FixSQLQuotes(selectSql);
    const std::optional<TableName> table = tableOfSelect(select);
    const QSqlDatabase db = workingDatabase();

    QList<int> byKey;
    if (table) {
        for (const QString& key : keyColumns(db, *table)) {
            const int column = indexOfField(delta.fields, key);
            if (column < 0) {
                // A key column the SELECT does not read cannot find a row.
                byKey.clear();
                break;
            }
            byKey.append(column);
        }
    }
    const bool keyKnown = table && !byKey.isEmpty();

    QList<int> all;
    for (int i = 0; i < delta.count(); ++i)
        all.append(i);

    const QString noTable = QStringLiteral("the SELECT names no table to write to");
    QString reason;
    ProcessMessages();
    QList<int> failed = attempt(db, all, true, reason, [&](int index) {
        const RowChange& change = delta.changes.at(index);
        if (!table)
            return noTable;
        if (!keyKnown && change.kind != RowChange::Kind::Inserted)
            return QStringLiteral("the table's key is not known");
        return touchedRowsFailure(writeChange(db, *table, delta.fields, change, byKey));
    });
    if (failed.isEmpty())
        return 0;

    // Second attempt: only what failed, each row found again among the rows as they are now.
    const DataPacket current = readAll(db, select, params);
    QList<int> byValues;
    for (int i = 0; i < delta.fields.size(); ++i) {
        if (!delta.fields.at(i).blob)
            byValues.append(i);
    }
    const auto rowIsThere = [&](const RowChange& change) {
        if (current.fieldCount() != delta.fields.size())
            return false;
        for (int row = 0; row < current.rowCount(); ++row) {
            bool match = true;
            for (const int column : std::as_const(byValues)) {
                if (!sameFieldValue(current.value(row, column), change.oldValues.at(column))) {
                    match = false;
                    break;
                }
            }
            if (match)
                return true;
        }
        return false;
    };
    failed = attempt(db, failed, false, reason, [&](int index) {
        const RowChange& change = delta.changes.at(index);
        if (!table)
            return noTable;
        if (change.kind != RowChange::Kind::Inserted && !rowIsThere(change))
            return QStringLiteral("the row was changed or deleted meanwhile");
        return touchedRowsFailure(writeChange(db, *table, delta.fields, change, byValues));
    });
    if (failure)
        *failure = reason;
    return qint32(failed.size());
}
