#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

// One column of a query's result as the server describes it.
struct FieldDef
{
    QString name;
    QMetaType type;
    int size = 0;
    // Text and binary large objects: never used to find a row again by its values.
    bool blob = false;
};

// The index of the field of that name, compared without regard to case; -1 when there is none.
int indexOfField(const QList<FieldDef>& fields, const QString& name);

// Equal values, a null equal only to another null whatever its type.
bool sameFieldValue(const QVariant& a, const QVariant& b);

// The whole result of one query: the field descriptions and every row. The values are kept in
// one row-major list, so a large result costs one allocation besides the values themselves.
// A default-constructed packet is the null packet of a statement that gives no result at all.
class DataPacket
{
public:
    DataPacket() = default;
    DataPacket(QList<FieldDef> fields, QList<QVariant> values);

    bool isNull() const { return m_null; }
    const QList<FieldDef>& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int rowCount() const;
    const QVariant& value(int row, int column) const { return m_values.at(qsizetype(row) * m_fields.size() + column); }
    const QList<QVariant>& values() const { return m_values; }

private:
    bool m_null = true;
    QList<FieldDef> m_fields;
    QList<QVariant> m_values;
};

// One logged change of a client dataset, with the values the row had when it was loaded and the
// values it has now.
struct RowChange
{
    enum class Kind { Modified, Inserted, Deleted };

    Kind kind = Kind::Modified;
    QList<QVariant> oldValues; // Modified and Deleted
    QList<QVariant> newValues; // Modified and Inserted
    // The columns to write: for an edit those whose value differs from the loaded one, for an
    // insert those that hold a value.
    QList<int> columns;
};

// A client dataset's change log: what a write-back needs to carry the changes to the server.
struct Delta
{
    QList<FieldDef> fields;
    QList<RowChange> changes;

    int count() const { return int(changes.size()); }
    bool isEmpty() const { return changes.isEmpty(); }
};

// The in-memory dataset: loads a data packet, walks its rows with a current-row cursor and logs
// edits, inserts and deletes for a later write-back. Field names compare without regard to case.
class ClientDataSet : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit ClientDataSet(QObject* parent = nullptr);

    // Loads the packet and opens the dataset on its first row, with an empty change log; the null
    // packet leaves it closed.
    void setData(const DataPacket& packet);
    // Drops the rows, the fields and the change log.
    void close();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    const QList<FieldDef>& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // -1 when there is no such field.
    int fieldIndex(const QString& name) const;
    int recordCount() const { return m_rowCount; }

    // The cursor: -1 on an empty or closed dataset. eof() turns true when next() runs off the
    // last row, and at once on an empty dataset.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    void first();
    void next();
    bool eof() const { return m_eof; }

    // The current row's value (the edit buffer while editing); a null value without a current
    // row. Raises EDatabaseError "Field '<name>' not found".
    QVariant fieldByName(const QString& name) const;
    // The empty text for a null; dates as "yyyy-MM-dd", times as "HH:mm:ss".
    QString fieldAsString(const QString& name) const;
    // 0 for a null; a text that is no integer raises EConvertError.
    qint32 fieldAsInteger(const QString& name) const;
    const QVariant& value(int row, int column) const { return m_values.at(qsizetype(row) * m_fields.size() + column); }

    // Changing rows: edit() or insert(), setFieldValue(), then post() or cancel(). Each raises
    // EDatabaseError on a closed or read-only dataset or in the wrong state.
    void edit();
    // A new row of nulls in front of the current one (at the end when there is none).
    void insert();
    void setFieldValue(const QString& name, const QVariant& value);
    void post();
    void cancel();
    void deleteRecord();

    // The number of rows in the change log.
    int changeCount() const;
    // A copy of the change log, oldest change first; the log itself stays as it is.
    Delta delta() const;

    static QString valueText(const QVariant& value);

signals:
    void aboutToReset();
    void reset();
    void rowChanged(int row);
    void currentChanged(int row);

private:
    enum class RowStatus : quint8 { Unchanged, Modified, Inserted };
    struct RowInfo
    {
        RowStatus status = RowStatus::Unchanged;
        int original = -1; // index into m_originals for a modified row
        quint32 sequence = 0;
    };
    struct DeletedRow
    {
        QList<QVariant> values;
        quint32 sequence = 0;
    };

    void requireActive() const;
    void requireWritable() const;
    int requireField(const QString& name) const;
    QList<QVariant> rowValues(int row) const;
    QList<QVariant> originalValues(int row) const;
    QList<int> changedColumns(const QList<QVariant>& before, const QList<QVariant>& after) const;
    void setCurrent(int row);

    State m_state = State::Inactive;
    bool m_readOnly = false;
    QList<FieldDef> m_fields;
    QList<QVariant> m_values;
    int m_rowCount = 0;
    int m_current = -1;
    bool m_eof = true;

    QList<QVariant> m_buffer;
    int m_insertAt = -1;

    QList<RowInfo> m_rowInfo;
    QList<QList<QVariant>> m_originals;
    QList<DeletedRow> m_deleted;
    quint32 m_sequence = 0;
};
