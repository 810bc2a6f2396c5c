/*
 * Builds the report grid either as a flat list or as a two-level tree grouped by the text of one
 * column. rows_ is the only store of reports. buildGroups() derives groups_, groupOfRow_ and
 * rowInGroup_ from it and must rerun whenever rows_, names_ or groupColumn_ change, which
 * setReports() and setGroupColumn() do inside a reset. An index's internalId gives its level:
 * kTopRowId for a top row (a report when ungrouped, a group when grouped), otherwise the group's
 * position plus one. data() sends group rows to groupData() and reports to cellText() or
 * sortValue().
 */
#include "models/ReportListModel.h"

#include <QDateTime>
#include <map>

#include "app/MainWindowRules.h"
#include "models/ModelText.h"

namespace ovidat::models {

namespace {

// Zero is reserved for top rows, which is why group positions are stored shifted by one.
constexpr quintptr kTopRowId = 0;

qint64 sortableStamp(const db::DbTimestamp& d)
{
    // Packs the time stamp into one integer whose numeric order matches time order. Each field
    // from month to minutes gets two decimal digits, and seconds and fractions share the last six,
    // e.g. seconds 5 with fractions 30 give 050030.
    return ((((static_cast<qint64>(d.year) * 100 + d.month) * 100 + d.day) * 100 + d.hours) * 100 + d.minutes) *
               1000000 +
           static_cast<qint64>(d.seconds) * 10000 + d.fractions;
}

}  // namespace

ReportListModel::ReportListModel(QObject* parent) : QAbstractItemModel(parent) {}

void ReportListModel::setReports(std::vector<reports::ReportVersionRow> rows, reports::TemplateNames names,
                                 bool personalMode)
{
    beginResetModel();
    rows_ = std::move(rows);
    names_ = std::move(names);
    personalMode_ = personalMode;
    buildGroups();
    endResetModel();
}

void ReportListModel::clear()
{
    // Empties rows and names but keeps personal mode. The grouping column also stays, so
    // buildGroups() just yields no groups.
    setReports({}, {}, personalMode_);
}

void ReportListModel::setGroupColumn(int column)
{
    // Columns out of range and the current column are ignored, so a repeated call costs no reset.
    if (column < -1 || column >= ColumnCount || column == groupColumn_) return;
    beginResetModel();
    groupColumn_ = column;
    buildGroups();
    endResetModel();
}

void ReportListModel::buildGroups()
{
    groups_.clear();
    groupOfRow_.clear();
    rowInGroup_.clear();
    // Ungrouped, the three vectors stay empty, and reportAt() and indexOfReport() never read them.
    if (groupColumn_ < 0) return;
    // Maps a label to its group position. Groups keep the order in which labels first appear in
    // rows_, e.g. labels A, B, A give A with members 0 and 2, then B with member 1, and
    // rowInGroup_ 0, 0, 1.
    std::map<QString, int> byLabel;
    groupOfRow_.resize(rows_.size());
    rowInGroup_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QString label = cellText(rows_[i], groupColumn_);
        auto [found, added] = byLabel.try_emplace(label, static_cast<int>(groups_.size()));
        if (added) groups_.push_back({label, {}});
        auto& group = groups_[static_cast<std::size_t>(found->second)];
        groupOfRow_[i] = found->second;
        rowInGroup_[i] = static_cast<int>(group.members.size());
        group.members.push_back(static_cast<int>(i));
    }
}

const reports::ReportVersionRow* ReportListModel::reportAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this) return nullptr;
    // Ungrouped, the view row is the position in rows_.
    if (groupColumn_ < 0) return &rows_[static_cast<std::size_t>(index.row())];
    // A group row carries no report.
    if (index.internalId() == kTopRowId) return nullptr;
    // internalId minus one selects the group, and the index's row selects its position among the
    // members.
    const auto& group = groups_[static_cast<std::size_t>(index.internalId() - 1)];
    return &rows_[static_cast<std::size_t>(group.members[static_cast<std::size_t>(index.row())])];
}

QModelIndex ReportListModel::indexOfReport(std::int64_t idRpti) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].ID_RPTI != idRpti) continue;
        if (groupColumn_ < 0) return createIndex(static_cast<int>(i), 0, kTopRowId);
        // Inside a group the row is the position within the group and the id is the group plus
        // one, matching what index() builds.
        return createIndex(rowInGroup_[i], 0, static_cast<quintptr>(groupOfRow_[i]) + 1);
    }
    return {};
}

QModelIndex ReportListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent)) return {};
    if (!parent.isValid()) return createIndex(row, column, kTopRowId);
    // A child takes its parent's row as its group, shifted by one.
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex ReportListModel::parent(const QModelIndex& child) const
{
    // Ungrouped there are no children, so every index is top-level.
    if (!child.isValid() || groupColumn_ < 0 || child.internalId() == kTopRowId) return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kTopRowId);
}

int ReportListModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, following the Qt tree convention.
    if (parent.column() > 0) return 0;
    if (!parent.isValid()) return static_cast<int>(groupColumn_ < 0 ? rows_.size() : groups_.size());
    // Reports inside groups have no children.
    if (groupColumn_ < 0 || parent.internalId() != kTopRowId) return 0;
    return static_cast<int>(groups_[static_cast<std::size_t>(parent.row())].members.size());
}

int ReportListModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QString ReportListModel::timestampText(const db::DbTimestamp& d)
{
    // Gives day.month.year hours:minutes:seconds with every field zero-padded, e.g. day 5 and
    // month 3 start "05.03.".
    return QStringLiteral("%1.%2.%3 %4:%5:%6")
        .arg(d.day, 2, 10, QLatin1Char('0'))
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.year, 4, 10, QLatin1Char('0'))
        .arg(d.hours, 2, 10, QLatin1Char('0'))
        .arg(d.minutes, 2, 10, QLatin1Char('0'))
        .arg(d.seconds, 2, 10, QLatin1Char('0'));
}

QString ReportListModel::cellText(const reports::ReportVersionRow& row, int column) const
{
    switch (column) {
        case CodeEsn:
            return fromUtf8(row.CODE_ESN);
        case Name:
            return fromUtf8(row.NAME);
        case Period:
            return fromUtf8(names_.periodName(row.ID_P));
        case Detailing:
            return fromUtf8(names_.detailingName(row.ID_REF));
        case Changed:
            return timestampText(row.DATE_RPTI);
        case Sent:
            return row.DATE_SEND ? timestampText(*row.DATE_SEND) : QString();
        case State:
            return fromUtf8(app::ReportStateDisplayText(row.STATE, personalMode_));
        default:
            return {};
    }
}

QVariant ReportListModel::sortValue(const reports::ReportVersionRow& row, int column) const
{
    if (column == Changed) return sortableStamp(row.DATE_RPTI);
    // Unsent reports sort as 0, before any sent one.
    if (column == Sent) return row.DATE_SEND ? sortableStamp(*row.DATE_SEND) : qint64{0};
    // The state sorts by its number, not by its text.
    if (column == State) return row.STATE;
    return cellText(row, column);
}

QVariant ReportListModel::groupData(const Group& group, int column, int role) const
{
    // Group rows answer IdRole with 0 and StateRole and RowRole with -1, so code reading these
    // roles can tell them from reports.
    if (role == GroupRole) return true;
    if (role == IdRole) return qint64{0};
    if (role == StateRole || role == RowRole) return -1;
    if (role == SortRole) return group.label;
    // The first two columns may be hidden: the label shows in every column up to the period.
    if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && column <= Period) {
        // For example, a label X with 4 members shows as "X (4)".
        return QStringLiteral("%1 (%2)").arg(group.label).arg(group.members.size());
    }
    return {};
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const reports::ReportVersionRow* row = reportAt(index);
    // With a valid index, reportAt() gives null only for a group row, whose row is the group's
    // position.
    if (row == nullptr) return groupData(groups_[static_cast<std::size_t>(index.row())], index.column(), role);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return cellText(*row, index.column());
        case IdRole:
            return qint64{row->ID_RPTI};
        case StateRole:
            return row->STATE;
        case GroupRole:
            return false;
        case SortRole:
            return sortValue(*row, index.column());
        case RowRole:
            // The pointer difference from rows_.data() gives the report's position in reports(),
            // whatever the grouping.
            return static_cast<int>(row - rows_.data());
        default:
            return {};
    }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kHeaders[ColumnCount] = {
        "Код ОКПО", "Наименование организации (подразделения)", "Период", "Детализация", "Изменен", "Отправлен",
        "Состояние"};
    if (section < 0 || section >= ColumnCount) return {};
    return QString::fromUtf8(kHeaders[section]);
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Reports never have children. Group rows lack this flag, so a view may expand them.
    if (reportAt(index) != nullptr) flags |= Qt::ItemNeverHasChildren;
    return flags;
}

}  // namespace ovidat::models
