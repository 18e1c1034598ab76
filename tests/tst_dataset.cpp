/*
 * Checks ClientDataSet, an in-memory table loaded from a DataPacket of field definitions and
 * row-major values, together with DataSetModel, the item model that shows it. Tests load the
 * packet from sample(), move the cursor with first, next and setCurrentRow, and read fields by
 * name. They change rows through edit, insert or deleteRecord, each followed by post or cancel.
 * Each posted difference is logged, and delta() returns the log as RowChange entries holding old
 * values, new values and the changed columns. Failures are checked by the message text expected
 * from raisedBy.
 */
#include "DataSet.h"
#include "DataSetModel.h"
#include "Errors.h"
#include "Raised.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// vn (text), qty (int), note (text): three rows, the last with nulls.
DataPacket sample()
{
    const QMetaType text = QMetaType::fromType<QString>();
    const QMetaType number = QMetaType::fromType<int>();
    QList<FieldDef> fields{{QStringLiteral("vn"), text, 13, false},
                           {QStringLiteral("qty"), number, 11, false},
                           {QStringLiteral("note"), text, 65535, true}};
    // The values are row-major, three per row in field order. The third row's qty and note are
    // null QVariants of their field's type, built from the QMetaType.
    QList<QVariant> values{QStringLiteral("v1"), 1, QStringLiteral("one"),
                           QStringLiteral("v2"), 2, QStringLiteral("two"),
                           QStringLiteral("v3"), QVariant(number), QVariant(text)};
    return DataPacket(fields, values);
}

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT

private slots:
    void walksEveryRow()
    {
        ClientDataSet ds;
        ds.setData(sample());
        QVERIFY(ds.active());
        QCOMPARE(ds.recordCount(), 3);
        QStringList seen;
        // Field names match without regard to case, and a null text field reads as an empty
        // string.
        for (ds.first(); !ds.eof(); ds.next())
            seen << ds.fieldAsString(QStringLiteral("VN")) + ":" + ds.fieldAsString(QStringLiteral("note"));
        QCOMPARE(seen, (QStringList{"v1:one", "v2:two", "v3:"}));
        // After the walk, qty is expected to read 0 through fieldAsInteger and null through
        // fieldByName, matching the null qty of the last row.
        QCOMPARE(ds.fieldAsInteger(QStringLiteral("qty")), 0);
        QVERIFY(ds.fieldByName(QStringLiteral("qty")).isNull());
    }

    void emptyAndClosedDataSets()
    {
        ClientDataSet ds;
        // Fields with no values give an active dataset with no rows: it is at eof, currentRow is
        // -1, and reading a field gives an empty string rather than an error.
        ds.setData(DataPacket(sample().fields(), {}));
        QVERIFY(ds.active());
        QVERIFY(ds.eof());
        QCOMPARE(ds.currentRow(), -1);
        QCOMPARE(ds.fieldAsString(QStringLiteral("vn")), QString());

        ds.close();
        QVERIFY(!ds.active());
        QCOMPARE(ds.recordCount(), 0);
        // Once the dataset is closed it has no fields, so even a known name is reported as not
        // found, and editing is refused.
        QCOMPARE(raisedBy([&] { ds.fieldByName(QStringLiteral("vn")); }), QStringLiteral("Field 'vn' not found"));
        QCOMPARE(raisedBy([&] { ds.edit(); }), QStringLiteral("Cannot perform this operation on a closed dataset"));

        // A default packet does not reopen the dataset.
        ds.setData(DataPacket());
        QVERIFY(!ds.active());
    }

    void unknownFieldAndBadInteger()
    {
        ClientDataSet ds;
        ds.setData(sample());
        QCOMPARE(raisedBy([&] { ds.fieldByName(QStringLiteral("cc")); }), QStringLiteral("Field 'cc' not found"));
        // After setData the cursor is on the first row, so vn reads v1, which is not an integer.
        QCOMPARE(raisedBy([&] { ds.fieldAsInteger(QStringLiteral("vn")); }),
                 QStringLiteral("'v1' is not a valid integer value"));
        // Assigning a value without calling edit or insert first is refused.
        QCOMPARE(raisedBy([&] { ds.setFieldValue(QStringLiteral("vn"), 1); }),
                 QStringLiteral("Dataset not in edit or insert mode"));
    }

    void changeLogKeepsOldAndNewValues()
    {
        ClientDataSet ds;
        ds.setData(sample());
        // Row 1 is v2. Only note is logged as changed, because writing qty's current value 2 is
        // not a change.
        ds.setCurrentRow(1);
        ds.edit();
        ds.setFieldValue(QStringLiteral("note"), QStringLiteral("changed"));
        ds.setFieldValue(QStringLiteral("qty"), 2); // same value: not a change
        QCOMPARE(ds.fieldAsString(QStringLiteral("note")), QStringLiteral("changed"));
        ds.post();
        ds.first();
        // deleteRecord removes v1 and insert adds one row, so the row count is back to 3 with
        // three changes logged.
        ds.deleteRecord();
        ds.insert();
        ds.setFieldValue(QStringLiteral("vn"), QStringLiteral("v4"));
        ds.post();
        QCOMPARE(ds.changeCount(), 3);
        QCOMPARE(ds.recordCount(), 3);

        const Delta delta = ds.delta();
        QCOMPARE(delta.fields.size(), 3);
        QCOMPARE(delta.count(), 3);
        // Changes come out in the order they were posted. columns lists only the indexes that
        // differ: 2 for note, and 0 for the inserted vn.
        const RowChange& edit = delta.changes.at(0);
        QCOMPARE(edit.kind, RowChange::Kind::Modified);
        QCOMPARE(edit.oldValues.at(2).toString(), QStringLiteral("two"));
        QCOMPARE(edit.newValues.at(2).toString(), QStringLiteral("changed"));
        QCOMPARE(edit.columns, QList<int>{2});
        const RowChange& removed = delta.changes.at(1);
        QCOMPARE(removed.kind, RowChange::Kind::Deleted);
        QCOMPARE(removed.oldValues.at(0).toString(), QStringLiteral("v1"));
        const RowChange& added = delta.changes.at(2);
        QCOMPARE(added.kind, RowChange::Kind::Inserted);
        QCOMPARE(added.columns, QList<int>{0});
        QCOMPARE(added.newValues.at(0).toString(), QStringLiteral("v4"));
    }

    void editedBackOrCancelledLeavesNoChange()
    {
        ClientDataSet ds;
        ds.setData(sample());
        ds.edit();
        ds.setFieldValue(QStringLiteral("note"), QStringLiteral("x"));
        ds.post();
        QCOMPARE(ds.changeCount(), 1);
        ds.edit();
        // Editing note back to the loaded value one removes the logged change, so the count
        // returns to 0. The cancelled edit then restores one and logs nothing.
        ds.setFieldValue(QStringLiteral("note"), QStringLiteral("one"));
        ds.post();
        ds.edit();
        ds.setFieldValue(QStringLiteral("note"), QStringLiteral("y"));
        ds.cancel();
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(ds.fieldAsString(QStringLiteral("note")), QStringLiteral("one"));
        QVERIFY(ds.delta().isEmpty());
    }

    void deletingAChangedRowLogsItsLoadedValues()
    {
        ClientDataSet ds;
        ds.setData(sample());
        ds.edit();
        ds.setFieldValue(QStringLiteral("vn"), QStringLiteral("renamed"));
        ds.post();
        ds.deleteRecord();
        const Delta delta = ds.delta();
        // The earlier edit and the delete merge into one Deleted change. Its old values are the
        // loaded v1, not the edited renamed.
        QCOMPARE(delta.count(), 1);
        QCOMPARE(delta.changes.at(0).kind, RowChange::Kind::Deleted);
        QCOMPARE(delta.changes.at(0).oldValues.at(0).toString(), QStringLiteral("v1"));
    }

    void readOnlyRefusesChanges()
    {
        ClientDataSet ds;
        // Read-only is set before loading, and edit, insert and deleteRecord are each expected to
        // be refused.
        ds.setReadOnly(true);
        ds.setData(sample());
        QCOMPARE(raisedBy([&] { ds.edit(); }), QStringLiteral("Cannot modify a read-only dataset"));
        QCOMPARE(raisedBy([&] { ds.insert(); }), QStringLiteral("Cannot modify a read-only dataset"));
        QCOMPARE(raisedBy([&] { ds.deleteRecord(); }), QStringLiteral("Cannot modify a read-only dataset"));

        DataSetModel model(&ds);
        // The model follows the dataset's read-only state: no cell is editable, and setData
        // returns false without logging a change.
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("x")));
        QCOMPARE(ds.changeCount(), 0);
    }

    void modelShowsAndEditsTheDataSet()
    {
        ClientDataSet ds;
        DataSetModel model(&ds);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        ds.setData(sample());
        // Loading data resets the model once. A null value shows in the model as an invalid
        // QVariant.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("qty"));
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("two"));
        QVERIFY(!model.data(model.index(2, 1)).isValid());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.flags(model.index(1, 2)) & Qt::ItemIsEditable);
        // An edit through the model emits one dataChanged and is logged like an edit made through
        // the dataset.
        QVERIFY(model.setData(model.index(1, 2), QStringLiteral("edited")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("edited"));
        QCOMPARE(ds.changeCount(), 1);

        ds.close();
        // Closing the dataset empties the model.
        QCOMPARE(model.rowCount(), 0);
    }

    void largeResultLoadsWithoutCopyingValues()
    {
        // The visit search's size: 5,000 rows of 60 columns.
        QList<FieldDef> fields;
        for (int c = 0; c < 60; ++c)
            fields.append({QStringLiteral("c%1").arg(c), QMetaType::fromType<QString>(), 20, false});
        QList<QVariant> values;
        // Reserving space up front keeps the 300,000 appends from reallocating.
        values.reserve(5000 * 60);
        for (int i = 0; i < 5000 * 60; ++i)
            values.append(QStringLiteral("value"));
        const DataPacket packet(fields, values);
        ClientDataSet ds;
        ds.setData(packet);
        QCOMPARE(ds.recordCount(), 5000);
        // The dataset shares the packet's values until it changes one.
        QCOMPARE(&ds.value(4999, 59), &packet.value(4999, 59));
        // C59 finds c59 at index 59, the last of the sixty columns.
        QCOMPARE(ds.fieldIndex(QStringLiteral("C59")), 59);
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
