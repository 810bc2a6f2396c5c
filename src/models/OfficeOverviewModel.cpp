/*
 * Presents a workflow::OfficeOverview as a read-only grid of units by periods. setOverview() takes
 * the overview by value and keeps it in an optional. Before the first call the model has no rows
 * or columns, and every accessor returns nothing. Cell text, tooltip and both custom roles all
 * come from the overview's cell(row, column).
 */
#include "models/OfficeOverviewModel.h"

#include "models/ModelText.h"

namespace ovidat::models {

OfficeOverviewModel::OfficeOverviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void OfficeOverviewModel::setOverview(workflow::OfficeOverview overview)
{
    beginResetModel();
    // emplace replaces any earlier overview inside the reset bracket, so views never see a
    // half-swapped one.
    overview_.emplace(std::move(overview));
    endResetModel();
}

const reports::ReportVersionRow* OfficeOverviewModel::reportAt(const QModelIndex& index) const
{
    // IndexIsValid also checks that row and column are within rowCount and columnCount, so cell()
    // is asked only for existing cells.
    if (!overview_ || !checkIndex(index, CheckIndexOption::IndexIsValid)) return nullptr;
    return overview_->cell(static_cast<std::size_t>(index.row()), static_cast<std::size_t>(index.column())).latest;
}

int OfficeOverviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !overview_ ? 0 : static_cast<int>(overview_->units().size());
}

int OfficeOverviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !overview_ ? 0 : static_cast<int>(overview_->periods().size());
}

QVariant OfficeOverviewModel::data(const QModelIndex& index, int role) const
{
    if (!overview_ || !checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto& cell = overview_->cell(static_cast<std::size_t>(index.row()), static_cast<std::size_t>(index.column()));
    switch (role) {
        case Qt::DisplayRole: {
            QString text = fromUtf8(workflow::OverviewStateText(cell.state));
            // The count is added only past one, e.g. 3 reports give "<state> (3)".
            if (cell.reports > 1) text += QStringLiteral(" (%1)").arg(cell.reports);
            return text;
        }
        case Qt::ToolTipRole:
            // An empty cell has no tooltip.
            if (cell.latest == nullptr) return {};
            return QStringLiteral("Отчетов: %1").arg(cell.reports);
        case StateRole:
            return cell.state;
        case ReportIdRole:
            // This is -1 when the cell has no latest version.
            return QVariant::fromValue<qlonglong>(cell.latest ? cell.latest->ID_RPTI : -1);
        default:
            return {};
    }
}

QVariant OfficeOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Negative sections are rejected before the size_t cast, which would otherwise wrap them to
    // huge positions.
    if (!overview_ || role != Qt::DisplayRole || section < 0) return {};
    const auto at = static_cast<std::size_t>(section);
    if (orientation == Qt::Horizontal) {
        return at < overview_->periods().size() ? fromUtf8(overview_->periods()[at].NAME_P) : QVariant();
    }
    if (at >= overview_->units().size()) return {};
    const auto& unit = overview_->units()[at];
    // Two spaces separate the code from the name.
    return fromUtf8(unit.CODE_ESN) + QStringLiteral("  ") + fromUtf8(unit.NAME);
}

}  // namespace ovidat::models
