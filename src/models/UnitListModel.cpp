/*
 * Backs a two-column table of reporting units: each code with its name, read-only. setUnits
 * replaces the whole list within a model reset. indexOfCode and codeAt let callers move between a
 * unit code and its row.
 */
#include "models/UnitListModel.h"

#include "models/ModelText.h"

namespace ovidat::models {

UnitListModel::UnitListModel(QObject* parent) : QAbstractTableModel(parent) {}

void UnitListModel::setUnits(const std::vector<access::ESNRecord>& units)
{
    beginResetModel();
    units_ = units;
    endResetModel();
}

QModelIndex UnitListModel::indexOfCode(const std::string& codeEsn) const
{
    for (std::size_t i = 0; i < units_.size(); ++i) {
        // Linear scan; with duplicate codes the first row wins.
        if (units_[i].CODE_ESN == codeEsn) return index(static_cast<int>(i), CodeESN);
    }
    return {};
}

std::string UnitListModel::codeAt(int row) const
{
    // An out-of-range row yields an empty code rather than failing.
    if (row < 0 || row >= rowCount()) return {};
    return units_[static_cast<std::size_t>(row)].CODE_ESN;
}

int UnitListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(units_.size());
}

int UnitListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UnitListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto& unit = units_[static_cast<std::size_t>(index.row())];
    // CodeRole gives the code from any column, so a selected name cell still identifies its unit.
    if (role == CodeRole) return fromUtf8(unit.CODE_ESN);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // Every column other than CodeESN shows the name.
    return fromUtf8(index.column() == CodeESN ? unit.CODE_ESN : unit.NAME);
}

QVariant UnitListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case CodeESN:
            return QStringLiteral("Код ОКПО");
        case Name:
            return QStringLiteral("Наименование организации (подразделения)");
        default:
            return {};
    }
}

}  // namespace ovidat::models
