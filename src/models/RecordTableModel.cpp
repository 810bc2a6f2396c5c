/*
 * Holds an access::TextTable converted to QString. The headers name the columns, and each row
 * keeps its record id beside its cell texts. setTable() replaces everything in one reset. idAt()
 * and rowOf() translate between view rows and record ids.
 */
#include "models/RecordTableModel.h"

#include <cstddef>

#include "models/ModelText.h"

namespace ovidat::models {

RecordTableModel::RecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordTableModel::setTable(const access::TextTable& table)
{
    // Headers are converted before beginResetModel, so the reset bracket only swaps in ready data.
    QStringList headers;
    for (const auto& text : table.headers) headers << fromUtf8(text);
    beginResetModel();
    headers_ = headers;
    rows_.clear();
    rows_.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        Row stored{row.id, {}};
        for (const auto& cell : row.cells) stored.cells << fromUtf8(cell);
        rows_.push_back(std::move(stored));
    }
    endResetModel();
}

std::int64_t RecordTableModel::idAt(int row) const
{
    // Rows out of range give -1, the same value Row::id defaults to.
    if (row < 0 || row >= rowCount()) return -1;
    return rows_[static_cast<std::size_t>(row)].id;
}

int RecordTableModel::rowOf(std::int64_t id) const
{
    // This is a linear scan, so with duplicate ids the first row wins.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

QString RecordTableModel::header(int column) const
{
    return column >= 0 && column < headers_.size() ? headers_[column] : QString();
}

int RecordTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    // ParentIsInvalid rejects indexes that have a parent, since the list is flat.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == IdRole) return QVariant::fromValue<qint64>(row.id);
    // QStringList::value returns an empty string when a row has fewer cells than there are
    // headers, so a short row shows blanks instead of reading past its end.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return row.cells.value(index.column());
    return {};
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return header(section);
}

}  // namespace ovidat::models
