/*
 * Shows a list of reports::ComparisonLine as a read-only table with four columns: change, place,
 * old value and new value. setLines() moves the whole list in under a model reset, and data()
 * gives the same text for display and tooltip.
 */
#include "models/ReportComparisonModel.h"

#include "models/ModelText.h"

namespace ovidat::models {

ReportComparisonModel::ReportComparisonModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportComparisonModel::setLines(std::vector<reports::ComparisonLine> lines)
{
    beginResetModel();
    // The list is taken by value and moved, so callers can hand over a temporary without a copy.
    lines_ = std::move(lines);
    endResetModel();
}

int ReportComparisonModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int ReportComparisonModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ReportComparisonModel::data(const QModelIndex& index, int role) const
{
    // checkIndex bounds the row before lines_ is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    // Roles are filtered before the line lookup, so other roles cost nothing.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const auto& line = lines_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case What:
            return fromUtf8(line.what);
        case Where:
            return fromUtf8(line.where);
        case OldValue:
            return fromUtf8(line.oldValue);
        default:
            // NewValue, and any column past it, falls to this branch.
            return fromUtf8(line.newValue);
    }
}

QVariant ReportComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case What:
            return QStringLiteral("Изменение");
        case Where:
            return QStringLiteral("Место");
        case OldValue:
            return QStringLiteral("Было");
        case NewValue:
            return QStringLiteral("Стало");
        default:
            return {};
    }
}

}  // namespace ovidat::models
