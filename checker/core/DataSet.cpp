/*
 * Keeps a table in memory as one flat list of values, fields.size() per row, with a current row
 * and a state of Inactive, Browse, Edit or Insert. Changes go to a buffer and reach the rows only
 * on post. Each posted or deleted row is logged with a rising sequence number, and delta gives the
 * changes back in that order. The signals aboutToReset, reset, currentChanged and rowChanged let
 * views follow row insertions, removals and moves.
 */
#include "DataSet.h"

#include "Errors.h"
#include "StrToInt.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>

// Case-insensitive; the first match wins and -1 means no such field.
int indexOfField(const QList<FieldDef>& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Two nulls are equal, but a null never equals a value, so a null int and 0 count as changed.
bool sameFieldValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

DataPacket::DataPacket(QList<FieldDef> fields, QList<QVariant> values)
    : m_null(false)
    , m_fields(std::move(fields))
    , m_values(std::move(values))
{
}

int DataPacket::rowCount() const
{
    // With 3 fields and 12 values there are 4 rows; with no fields there are none.
    return m_fields.isEmpty() ? 0 : int(m_values.size() / m_fields.size());
}

ClientDataSet::ClientDataSet(QObject* parent)
    : QObject(parent)
{
}

void ClientDataSet::setData(const DataPacket& packet)
{
    // Replaces everything, dropping every pending change; a null packet leaves the dataset
    // Inactive.
    emit aboutToReset();
    m_fields = packet.fields();
    m_values = packet.values();
    m_rowCount = packet.rowCount();
    m_buffer.clear();
    m_rowInfo.clear();
    m_originals.clear();
    m_deleted.clear();
    m_state = packet.isNull() ? State::Inactive : State::Browse;
    m_current = m_rowCount > 0 ? 0 : -1;
    m_eof = m_rowCount == 0;
    emit reset();
    emit currentChanged(m_current);
}

void ClientDataSet::close()
{
    // Closing is loading the null packet.
    setData(DataPacket());
}

int ClientDataSet::fieldIndex(const QString& name) const
{
    return indexOfField(m_fields, name);
}

void ClientDataSet::requireActive() const
{
    if (m_state == State::Inactive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void ClientDataSet::requireWritable() const
{
    requireActive();
    if (m_readOnly)
        throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

int ClientDataSet::requireField(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

// currentChanged fires only when the row really changes.
void ClientDataSet::setCurrent(int row)
{
    const bool moved = row != m_current;
    m_current = row;
    if (moved)
        emit currentChanged(row);
}

// A pending edit is posted first. A row out of range is ignored, keeping the current row.
void ClientDataSet::setCurrentRow(int row)
{
    requireActive();
    if (m_state != State::Browse)
        post();
    if (row < 0 || row >= m_rowCount)
        return;
    m_eof = false;
    setCurrent(row);
}

void ClientDataSet::first()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    // On an empty dataset eof is set at once, so a first()/eof()/next() loop runs no rows.
    m_eof = m_rowCount == 0;
    setCurrent(m_rowCount > 0 ? 0 : -1);
}

void ClientDataSet::next()
{
    requireActive();
    if (m_state != State::Browse)
        post();
    // At the last row next() only sets eof: with 3 rows a loop sees rows 0, 1 and 2, then stops.
    if (m_current + 1 < m_rowCount)
        setCurrent(m_current + 1);
    else
        m_eof = true;
}

QVariant ClientDataSet::fieldByName(const QString& name) const
{
    const int column = requireField(name);
    // While editing, reads give the unposted buffer; with no current row they give a typed null.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.at(column);
    if (m_current < 0)
        return QVariant(m_fields.at(column).type);
    return value(m_current, column);
}

// Dates and times are formatted with fixed patterns, so text does not depend on locale.
QString ClientDataSet::valueText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

QString ClientDataSet::fieldAsString(const QString& name) const
{
    return valueText(fieldByName(name));
}

// Null gives 0, floating values are rounded (2.5 gives 3), and anything else goes through StrToInt
// on its text.
qint32 ClientDataSet::fieldAsInteger(const QString& name) const
{
    const QVariant value = fieldByName(name);
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toInt();
    case QMetaType::Double:
    case QMetaType::Float:
        return qint32(qRound64(value.toDouble()));
    default:
        return StrToInt(valueText(value));
    }
}

QList<QVariant> ClientDataSet::rowValues(int row) const
{
    const qsizetype width = m_fields.size();
    // Row r occupies values r*width to r*width+width-1.
    return m_values.mid(qsizetype(row) * width, width);
}

QList<QVariant> ClientDataSet::originalValues(int row) const
{
    // m_rowInfo grows only in post and deleteRecord, so rows beyond its end are unchanged rows.
    if (row < m_rowInfo.size() && m_rowInfo.at(row).status == RowStatus::Modified)
        return m_originals.at(m_rowInfo.at(row).original);
    return rowValues(row);
}

void ClientDataSet::edit()
{
    requireWritable();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_current < 0) {
        // Editing an empty dataset starts a new row, as the workstations' datasets do.
        insert();
        return;
    }
    m_buffer = rowValues(m_current);
    m_state = State::Edit;
}

void ClientDataSet::insert()
{
    requireWritable();
    if (m_state != State::Browse)
        post();
    m_buffer.clear();
    m_buffer.reserve(m_fields.size());
    for (const FieldDef& field : std::as_const(m_fields))
        m_buffer.append(QVariant(field.type));
    // The new row goes before the current one, or at the end of an empty dataset.
    m_insertAt = m_current < 0 ? m_rowCount : m_current;
    m_state = State::Insert;
}

void ClientDataSet::setFieldValue(const QString& name, const QVariant& value)
{
    const int column = requireField(name);
    requireWritable();
    if (m_state != State::Edit && m_state != State::Insert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    m_buffer[column] = value;
}

QList<int> ClientDataSet::changedColumns(const QList<QVariant>& before, const QList<QVariant>& after) const
{
    QList<int> columns;
    for (int i = 0; i < after.size(); ++i) {
        if (!sameFieldValue(before.at(i), after.at(i)))
            columns.append(i);
    }
    return columns;
}

void ClientDataSet::post()
{
    requireActive();
    if (m_state != State::Edit && m_state != State::Insert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    const qsizetype width = m_fields.size();
    // Brings the lazily grown row log up to one entry per row before it is indexed.
    if (m_rowInfo.size() < m_rowCount)
        m_rowInfo.resize(m_rowCount);

    if (m_state == State::Insert) {
        const int row = m_insertAt;
        emit aboutToReset();
        // Opens width nulls at the row's offset: width 3 at row 2 opens values 6 to 8.
        m_values.insert(qsizetype(row) * width, width, QVariant());
        std::copy(m_buffer.cbegin(), m_buffer.cend(), m_values.begin() + qsizetype(row) * width);
        m_rowInfo.insert(row, RowInfo{RowStatus::Inserted, -1, ++m_sequence});
        ++m_rowCount;
        m_state = State::Browse;
        m_buffer.clear();
        emit reset();
        m_eof = false;
        // Forced to -1 so setCurrent emits even when the new row has the old row's number.
        m_current = -1;
        setCurrent(row);
        return;
    }

    const int row = m_current;
    RowInfo& info = m_rowInfo[row];
    // Originals are saved only on the first real change, and that change's sequence stays the
    // row's place in the delta.
    if (info.status == RowStatus::Unchanged) {
        const QList<QVariant> before = rowValues(row);
        if (!changedColumns(before, m_buffer).isEmpty()) {
            m_originals.append(before);
            info = RowInfo{RowStatus::Modified, int(m_originals.size() - 1), ++m_sequence};
        }
    } else if (info.status == RowStatus::Modified
               && changedColumns(m_originals.at(info.original), m_buffer).isEmpty()) {
        // Edited back to what was loaded: nothing left to write.
        info.status = RowStatus::Unchanged;
    }
    std::copy(m_buffer.cbegin(), m_buffer.cend(), m_values.begin() + qsizetype(row) * width);
    m_state = State::Browse;
    m_buffer.clear();
    emit rowChanged(row);
}

void ClientDataSet::cancel()
{
    requireActive();
    m_buffer.clear();
    m_state = State::Browse;
}

void ClientDataSet::deleteRecord()
{
    requireWritable();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // Any pending edit is dropped, not posted.
    m_state = State::Browse;
    m_buffer.clear();
    if (m_current < 0)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int row = m_current;
    if (m_rowInfo.size() < m_rowCount)
        m_rowInfo.resize(m_rowCount);
    // A row inserted since loading leaves no trace when deleted; any other row is logged with its
    // values as loaded.
    if (m_rowInfo.at(row).status != RowStatus::Inserted)
        m_deleted.append(DeletedRow{originalValues(row), ++m_sequence});
    emit aboutToReset();
    m_values.remove(qsizetype(row) * m_fields.size(), m_fields.size());
    m_rowInfo.remove(row);
    --m_rowCount;
    emit reset();
    // Same forced move as in post, so the view always hears of the new current row.
    m_current = -1;
    m_eof = m_rowCount == 0;
    // Deleting row 2 of 3 makes row 1 current; deleting the only row leaves none.
    setCurrent(m_rowCount == 0 ? -1 : std::min(row, m_rowCount - 1));
}

// Counts inserted and modified rows plus deletions.
int ClientDataSet::changeCount() const
{
    int count = int(m_deleted.size());
    for (const RowInfo& info : m_rowInfo) {
        if (info.status != RowStatus::Unchanged)
            ++count;
    }
    return count;
}

Delta ClientDataSet::delta() const
{
    struct Logged
    {
        quint32 sequence;
        RowChange change;
    };
    QList<Logged> logged;
    for (int row = 0; row < m_rowInfo.size(); ++row) {
        const RowInfo& info = m_rowInfo.at(row);
        if (info.status == RowStatus::Modified) {
            RowChange change;
            change.kind = RowChange::Kind::Modified;
            change.oldValues = m_originals.at(info.original);
            change.newValues = rowValues(row);
            change.columns = changedColumns(change.oldValues, change.newValues);
            logged.append({info.sequence, change});
        } else if (info.status == RowStatus::Inserted) {
            RowChange change;
            change.kind = RowChange::Kind::Inserted;
            change.newValues = rowValues(row);
            for (int i = 0; i < change.newValues.size(); ++i) {
                // An inserted row's columns are those that are not null.
                if (!change.newValues.at(i).isNull())
                    change.columns.append(i);
            }
            logged.append({info.sequence, change});
        }
    }
    for (const DeletedRow& deleted : m_deleted) {
        RowChange change;
        change.kind = RowChange::Kind::Deleted;
        change.oldValues = deleted.values;
        logged.append({deleted.sequence, change});
    }
    // Sorting by sequence replays changes in the order they were first posted or deleted.
    std::sort(logged.begin(), logged.end(), [](const Logged& a, const Logged& b) { return a.sequence < b.sequence; });

    Delta delta;
    delta.fields = m_fields;
    for (Logged& entry : logged)
        delta.changes.append(std::move(entry.change));
    return delta;
}
