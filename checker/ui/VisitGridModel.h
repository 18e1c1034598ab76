#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

// One column of the visit grid's view.
struct VisitGridColumn
{
    QString name;   // the column's component name
    QString field;  // the visit-list field it shows; empty for the row number
    QString header; // empty: the field name
    int width = 0;  // 0: the grid's default width
    bool editable = false;
};

// The columns of the visit grid, left to right.
const QList<VisitGridColumn>& visitGridColumns();

// The row number shown for a visit: its position in the visit list as loaded, counted from 1.
QString visitRowNumberText(int recordIndex);

// The grid's view of the visit list: the row number and the listed fields, in the view's order.
// The list itself stays read-only: an editable cell takes no edit back.
class VisitGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The value the view sorts by: the row number as a number, other cells as the list gives them.
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit VisitGridModel(QObject* parent = nullptr);

    // The visit list: a table whose horizontal header names its fields.
    void setSourceModel(QAbstractItemModel* source);
    QAbstractItemModel* sourceModel() const { return m_source; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void reload();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QPointer<QAbstractItemModel> m_source;
    QList<int> m_sourceColumns; // per view column; -1 where the list has no such field
    QList<QMetaObject::Connection> m_connections;
};
