/*
 * Holds a copy of the coordination results and serves them to views as a flat, read-only table.
 * setResults replaces the whole list inside a model reset, so views rebuild everything rather than
 * tracking single-row changes. Display text is converted from UTF-8 for each column. The user id
 * and the annotation are read through custom roles rather than columns.
 */
#include "models/CoordinationResultModel.h"

#include "models/ModelText.h"

namespace ovidat::models {

CoordinationResultModel::CoordinationResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void CoordinationResultModel::setResults(const std::vector<workflow::CoordinationResult>& results)
{
    beginResetModel();
    results_ = results;
    endResetModel();
}

int CoordinationResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(results_.size());
}

int CoordinationResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CoordinationResultModel::data(const QModelIndex& index, int role) const
{
    // The custom roles answer for any column of the row. Only DisplayRole goes on to the
    // per-column text, and every other role yields an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto& row = results_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case IdUserRole:
            return QVariant::fromValue<qlonglong>(row.ID_USER);
        case AnnotationRole:
            return fromUtf8(row.ANNOTATION);
        case Qt::DisplayRole:
            break;
        default:
            return {};
    }
    switch (index.column()) {
        case Login:
            return fromUtf8(row.LOGIN);
        case UserName:
            return fromUtf8(row.NAME);
        // This branch covers the Coordinated column and any column beyond it.
        default:
            return fromUtf8(row.COORDINATED);
    }
}

QVariant CoordinationResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case Login:
            return QStringLiteral("Логин");
        case UserName:
            return QStringLiteral("Пользователь");
        case Coordinated:
            return QStringLiteral("Результат согласования");
        default:
            return {};
    }
}

// These are widths in characters for sizing the columns; Coordinated and any unknown column fall
// to the default of 17.
int CoordinationResultModel::columnCharacters(int column)
{
    switch (column) {
        case Login:
            return 15;
        case UserName:
            return 250;
        default:
            return 17;
    }
}

}  // namespace ovidat::models
