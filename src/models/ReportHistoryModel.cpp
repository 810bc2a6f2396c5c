/*
 * Lists the versions of a report as a five-column read-only table. setVersions() stores the rows,
 * the template's names and the personal-mode flag together in one reset, because cellText() needs
 * all three: the names resolve the detailing, and the flag decides how the state reads. Time
 * stamps use ReportListModel's formatting, so both grids show them alike.
 */
#include "models/ReportHistoryModel.h"

#include "app/MainWindowRules.h"
#include "models/ModelText.h"
#include "models/ReportListModel.h"

namespace ovidat::models {

ReportHistoryModel::ReportHistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportHistoryModel::setVersions(std::vector<reports::ReportVersionRow> rows, reports::TemplateNames names,
                                     bool personalMode)
{
    beginResetModel();
    rows_ = std::move(rows);
    names_ = std::move(names);
    personalMode_ = personalMode;
    endResetModel();
}

const reports::ReportVersionRow* ReportHistoryModel::versionAt(int row) const
{
    // A row out of range gives null. The pointer is invalidated by the next setVersions().
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)] : nullptr;
}

int ReportHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReportHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ReportHistoryModel::cellText(const reports::ReportVersionRow& row, int column) const
{
    switch (column) {
        case State:
            // The same STATE can read differently in personal mode, through
            // app::ReportStateDisplayText.
            return fromUtf8(app::ReportStateDisplayText(row.STATE, personalMode_));
        case Version:
            return ReportListModel::timestampText(row.DATE_RPTI);
        case Detailing:
            return fromUtf8(names_.detailingName(row.ID_REF));
        case Comment:
            return fromUtf8(row.COMMENT_RPTI);
        case Sent:
            // An unsent version has no DATE_SEND and shows an empty cell.
            return row.DATE_SEND ? ReportListModel::timestampText(*row.DATE_SEND) : QString();
        default:
            return {};
    }
}

QVariant ReportHistoryModel::data(const QModelIndex& index, int role) const
{
    // versionAt() bounds the row. A column out of range reaches cellText's default and gives an
    // empty string.
    const auto* row = index.isValid() ? versionAt(index.row()) : nullptr;
    if (row == nullptr) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return cellText(*row, index.column());
        case IdRole:
            // IdRole and StateRole give the raw row values whatever the column.
            return qint64{row->ID_RPTI};
        case StateRole:
            return row->STATE;
        default:
            return {};
    }
}

QVariant ReportHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kHeaders[ColumnCount] = {"Состояние", "Версия от", "Детализация", "Комментарий",
                                                      "Отправлен"};
    // The section is bounded before it indexes kHeaders, whose size is tied to ColumnCount.
    if (section < 0 || section >= ColumnCount) return {};
    return QString::fromUtf8(kHeaders[section]);
}

}  // namespace ovidat::models
