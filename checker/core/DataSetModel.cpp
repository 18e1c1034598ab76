/*
 * Presents a ClientDataSet to Qt views as a flat table, with one row per record, one column per
 * field, and field names as horizontal headers. Cells are read directly from the dataset's stored
 * values. The dataset's aboutToReset and reset signals bracket the model reset, and rowChanged
 * repaints the whole row. An edit from a view runs the dataset's full edit cycle and posts at
 * once. Because m_dataSet is a QPointer, every query answers empty once the dataset is destroyed.
 */
#include "DataSetModel.h"

#include "DataSet.h"
#include "Errors.h"

DataSetModel::DataSetModel(ClientDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
{
    // Views must not read cells between these two signals, because the dataset's rows and fields
    // may change there.
    connect(dataSet, &ClientDataSet::aboutToReset, this, &DataSetModel::beginResetModel);
    connect(dataSet, &ClientDataSet::reset, this, &DataSetModel::endResetModel);
    // The dataset reports only a row, so the change spans column 0 to the last column.
    connect(dataSet, &ClientDataSet::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children, so any valid parent has zero rows.
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_dataSet || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // This reads the stored row directly, so a row being edited shows its posted values until
    // post().
    const QVariant& value = m_dataSet->value(index.row(), index.column());
    // A typed null would show as "0" or an invalid date; the grid shows an empty cell.
    return value.isNull() ? QVariant() : value;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataSet)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Vertical headers and out-of-range sections fall back to the base class's numbering.
    if (orientation == Qt::Horizontal && section >= 0 && section < m_dataSet->fieldCount())
        return m_dataSet->fields().at(section).name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && m_dataSet && !m_dataSet->readOnly())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_dataSet || m_dataSet->readOnly()
        || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // Any AppException from these steps rolls the edit back; cancel() is skipped on a closed
    // dataset because it would raise there too.
    try {
        // edit() acts on the current row, so the cursor must move first.
        m_dataSet->setCurrentRow(index.row());
        m_dataSet->edit();
        m_dataSet->setFieldValue(m_dataSet->fields().at(index.column()).name, value);
        m_dataSet->post();
    } catch (const AppException&) {
        // The view cannot take an exception; the cell keeps its value.
        if (m_dataSet->state() != ClientDataSet::State::Inactive)
            m_dataSet->cancel();
        return false;
    }
    return true;
}
