/*
 * Presents a template list either flat or as a two-level tree grouped by form index, switchable
 * without reloading the data. setTemplates converts the incoming items into Row values and calls
 * buildGroups to precompute the grouping. setGrouped then only flips grouped_ inside a model
 * reset. Every index encodes its level in internalId: kGroupRowId (0) marks a top-level row, and
 * group position + 1 marks a template row under that group. index, parent, rowCount, rowAt and
 * data all decode that value.
 */
#include "models/TemplateListModel.h"

#include <map>

#include "models/ModelText.h"

namespace ovidat::models {

namespace {

// internalId of a group row; template rows carry their group's position + 1.
constexpr quintptr kGroupRowId = 0;

}  // namespace

TemplateListModel::TemplateListModel(QObject* parent) : QAbstractItemModel(parent) {}

void TemplateListModel::setTemplates(const std::vector<reports::TemplateListItem>& items,
                                     const std::set<std::int64_t>& withdrawn)
{
    // The reset brackets both the row rebuild and buildGroups, so views never see items_ and the
    // group tables out of step.
    beginResetModel();
    items_.clear();
    items_.reserve(items.size());
    for (const auto& item : items) {
        Row row;
        row.id = item.ID_FT;
        row.cells[IndexTemplate] = fromUtf8(item.INDEX_TEMPLATE);
        row.cells[IndexFT] = fromUtf8(item.INDEX_FT);
        row.cells[NameFT] = fromUtf8(item.NAME_FT);
        row.cells[PeriodName] = fromUtf8(item.PERIOD_NAME);
        // Ids absent from the withdrawn set give false; a template with no match is simply not
        // flagged.
        row.withdrawn = withdrawn.count(item.ID_FT) != 0;
        items_.push_back(std::move(row));
    }
    // The groups are rebuilt on every load whether or not grouping is on, which is why setGrouped
    // can switch modes without touching the data.
    buildGroups();
    endResetModel();
}

void TemplateListModel::setGrouped(bool grouped)
{
    // Skipping an unchanged flag avoids a needless reset, which would collapse the view's
    // expansion and selection.
    if (grouped == grouped_) return;
    beginResetModel();
    grouped_ = grouped;
    endResetModel();
}

void TemplateListModel::buildGroups()
{
    std::map<QString, int> byIndex;
    groups_.clear();
    groupOfItem_.assign(items_.size(), 0);
    rowInGroup_.assign(items_.size(), 0);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const QString& key = items_[i].cells[IndexTemplate];
        // Groups come in order of first appearance. For form indexes A, B, A, group A is 0 with
        // members {0, 2} and B is 1 with {1}, so item 2 gets group 0 and row 1.
        auto [found, added] = byIndex.try_emplace(key, static_cast<int>(groups_.size()));
        if (added) groups_.push_back({key, {}});
        auto& group = groups_[static_cast<std::size_t>(found->second)];
        groupOfItem_[i] = found->second;
        rowInGroup_[i] = static_cast<int>(group.members.size());
        group.members.push_back(static_cast<int>(i));
    }
}

QModelIndex TemplateListModel::indexOfTemplate(std::int64_t idFT) const
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].id != idFT) continue;
        if (!grouped_) return createIndex(static_cast<int>(i), 0, kGroupRowId);
        // In the example above, item 2 becomes row 1 with internalId 1, meaning under group 0.
        return createIndex(rowInGroup_[i], 0, static_cast<quintptr>(groupOfItem_[i]) + 1);
    }
    return {};
}

QModelIndex TemplateListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent)) return {};
    // Top-level rows, whether groups or flat templates, carry kGroupRowId.
    if (!parent.isValid()) return createIndex(row, column, kGroupRowId);
    // Only group rows have children, so the parent's row is its group position, stored shifted by
    // one to stay clear of kGroupRowId.
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex TemplateListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !grouped_ || child.internalId() == kGroupRowId) return {};
    // Undoes the +1 shift to recover the group row; for internalId 1 that is group row 0.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kGroupRowId);
}

int TemplateListModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 carries children, as Qt's tree views expect.
    if (parent.column() > 0) return 0;
    if (!parent.isValid()) return static_cast<int>(grouped_ ? groups_.size() : items_.size());
    // Flat mode has no children, and template rows under a group are leaves.
    if (!grouped_ || parent.internalId() != kGroupRowId) return 0;
    return static_cast<int>(groups_[static_cast<std::size_t>(parent.row())].members.size());
}

int TemplateListModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

const TemplateListModel::Row* TemplateListModel::rowAt(const QModelIndex& index) const
{
    if (!index.isValid()) return nullptr;
    // In flat mode the row is the position in items_.
    if (!grouped_) return &items_[static_cast<std::size_t>(index.row())];
    if (index.internalId() == kGroupRowId) return nullptr;
    const auto& group = groups_[static_cast<std::size_t>(index.internalId() - 1)];
    // Two steps: internalId - 1 picks the group, then the row picks the member, giving the
    // position in items_.
    return &items_[static_cast<std::size_t>(group.members[static_cast<std::size_t>(index.row())])];
}

QVariant TemplateListModel::groupData(const Group& group, int column, int role) const
{
    // Group rows answer the custom roles too, so a delegate can tell them apart from templates
    // (IdRole 0).
    if (role == GroupRole) return true;
    if (role == IdRole) return qint64{0};
    // The grid hides the form index column while grouping: the label shows in the next one too.
    if (column != IndexTemplate && column != IndexFT) return {};
    if (role == Qt::DisplayRole) {
        // Shows the form index and its member count, for example "A (2)".
        return QStringLiteral("%1 (%2)").arg(group.indexTemplate).arg(group.members.size());
    }
    return {};
}

QVariant TemplateListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const Row* row = rowAt(index);
    // A null row means a group row, which is top-level, so its row is the group position.
    if (row == nullptr) return groupData(groups_[static_cast<std::size_t>(index.row())], index.column(), role);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return row->cells[index.column()];
        case IdRole:
            return qint64{row->id};
        case WithdrawnRole:
            return row->withdrawn;
        case GroupRole:
            return false;
        default:
            return {};
    }
}

QVariant TemplateListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case IndexTemplate:
            return QStringLiteral("Индекс формы");
        case IndexFT:
            return QStringLiteral("Индекс макета");
        case NameFT:
            return QStringLiteral("Наименование");
        case PeriodName:
            return QStringLiteral("Тип периода");
        default:
            return {};
    }
}

Qt::ItemFlags TemplateListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Template rows are marked as leaves so a view need not ask for their children.
    if (rowAt(index) != nullptr) flags |= Qt::ItemNeverHasChildren;
    return flags;
}

}  // namespace ovidat::models
