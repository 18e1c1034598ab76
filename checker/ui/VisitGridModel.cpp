/*
 * Presents the visit list as a fixed set of grid columns: a computed row number first, then list
 * fields found by their header names. visitGridColumns is the one table that both the model and
 * the window read for column order, headers, widths and the editable flag. setSourceModel wires up
 * the list's signals, and any change of shape calls reload. reload rebuilds m_sourceColumns, the
 * map from view column to source column, inside a model reset. data, headerData and flags answer
 * each view column through that map, and sourceDataChanged widens a change in the list to whole
 * view rows.
 */
#include "VisitGridModel.h"

const QList<VisitGridColumn>& visitGridColumns()
{
    // Static, so the table is built once and every caller gets the same reference. Only the first
    // entry has an empty field, which makes it the row-number column; it never maps to a list
    // column.
    static const QList<VisitGridColumn> columns{
        {QStringLiteral("cxGrid1DBTableView1Column1"), QString(), QString::fromUtf8("ลำดับ"), 33},
        {QStringLiteral("cxGrid1DBTableView1hn"), QStringLiteral("hn"), QString(), 0},
        {QStringLiteral("cxGrid1DBTableView1pname"), QStringLiteral("pname"), QString::fromUtf8("ชื่อ-สกุล"), 55},
        {QStringLiteral("cxGrid1DBTableView1dchdate"), QStringLiteral("vstdate"), QString(), 0},
        {QStringLiteral("cxGrid1DBTableView1dchtime"), QStringLiteral("vsttime"), QString(), 0},
        {QStringLiteral("cxGrid1DBTableView1ivstist"), QStringLiteral("did_check"), QString::fromUtf8("ยืนยัน IDP"), 57},
        {QStringLiteral("cxGrid1DBTableView1rw"), QStringLiteral("auth_code"), QString(), 112},
        {QStringLiteral("cxGrid1DBTableView1CID"), QStringLiteral("cid"), QStringLiteral("CID"), 106, true},
    };
    return columns;
}

QString visitRowNumberText(int recordIndex)
{
    // recordIndex counts from 0, so record 0 shows "1" and record 9 shows "10".
    return QString::number(recordIndex + 1);
}

VisitGridModel::VisitGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void VisitGridModel::setSourceModel(QAbstractItemModel* source)
{
    // The old connections go first, so a list that has been replaced no longer triggers reloads of
    // this view.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        // The list is loaded and closed as a whole, so any change of shape reloads the view.
        const auto structural = [this] { reload(); };
        // dataChanged is the only signal passed on as a change of cells. destroyed also reloads,
        // so the view drops the rows of a list that is going away.
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, structural)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, structural)
                      << connect(source, &QAbstractItemModel::rowsInserted, this, structural)
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, structural)
                      << connect(source, &QAbstractItemModel::rowsMoved, this, structural)
                      << connect(source, &QAbstractItemModel::columnsInserted, this, structural)
                      << connect(source, &QAbstractItemModel::columnsRemoved, this, structural)
                      << connect(source, &QAbstractItemModel::columnsMoved, this, structural)
                      << connect(source, &QAbstractItemModel::headerDataChanged, this, structural)
                      << connect(source, &QAbstractItemModel::dataChanged, this,
                                 &VisitGridModel::sourceDataChanged)
                      << connect(source, &QObject::destroyed, this, structural);
    }
    // Runs even for a null source, which leaves zero rows and every column unmapped.
    reload();
}

void VisitGridModel::reload()
{
    // This is a reset rather than a layout change, because the column map and the row count can
    // both change at once.
    beginResetModel();
    m_sourceColumns.clear();
    for (const VisitGridColumn& column : visitGridColumns()) {
        int found = -1;
        if (m_source && !column.field.isEmpty()) {
            // The match ignores case, so a list header "HN" maps to the hn view column. The first
            // match wins, and a field the list lacks stays at -1.
            for (int c = 0; c < m_source->columnCount(); ++c) {
                const QString name = m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                if (name.compare(column.field, Qt::CaseInsensitive) == 0) {
                    found = c;
                    break;
                }
            }
        }
        // One entry is appended per view column in order, so the map's size matches columnCount().
        m_sourceColumns.append(found);
    }
    endResetModel();
}

void VisitGridModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // With no rows, index() would give invalid indices for the emitted range.
    if (rowCount() == 0)
        return;
    // List columns sit at other positions in the view, so whole view rows are marked changed. For
    // example, a change in list rows 3 to 5 marks view rows 3 to 5, columns 0 to 7.
    emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
}

int VisitGridModel::rowCount(const QModelIndex& parent) const
{
    // Rows map one to one onto the list's rows, and a parent index has no children.
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

int VisitGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(visitGridColumns().size());
}

QVariant VisitGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_source || index.row() >= rowCount())
        return {};
    // Column 0 is computed from the row rather than read from the list. Its SortRole is an int, so
    // the proxy sorts 9 before 10, not "10" before "9".
    if (index.column() == 0) {
        if (role == Qt::DisplayRole)
            return visitRowNumberText(index.row());
        if (role == SortRole)
            return index.row();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // value() gives -1 for a column beyond the map, so such a column reads as unmapped.
    const int sourceColumn = m_sourceColumns.value(index.column(), -1);
    if (sourceColumn < 0)
        return {};
    const QModelIndex source = m_source->index(index.row(), sourceColumn);
    // SortRole asks the list for its display value, so the other columns sort the way they are
    // shown. Every other role passes straight through to the list.
    return m_source->data(source, role == SortRole ? int(Qt::DisplayRole) : role);
}

QVariant VisitGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const VisitGridColumn& column = visitGridColumns().at(section);
    // For example, the hn column has no header text and shows "hn".
    return column.header.isEmpty() ? column.field : column.header;
}

Qt::ItemFlags VisitGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The row-number cell is enabled but not selectable.
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the CID entry in the column table sets editable.
    if (visitGridColumns().at(index.column()).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

bool VisitGridModel::setData(const QModelIndex&, const QVariant&, int)
{
    // Refuses every index and role, so an editor opened on the editable column closes without
    // changing the list.
    return false;
}
