/*
 * Shows a copy of a two-level rights tree, groups with nodes beneath them, in one column. Each
 * index encodes its place in internalId: kGroupNode for a group, or the group's position plus one
 * for a child. pathOf() and indexOf() use this to translate between QModelIndex and
 * access::RightsNodePath without storing pointers. data() resolves every index through
 * access::NodeAt on that path.
 */
#include "models/RightsTreeModel.h"

#include <cstddef>

namespace ovidat::models {

namespace {

// internalId of a group node; a function node carries its group's position + 1.
constexpr quintptr kGroupNode = 0;

}  // namespace

RightsTreeModel::RightsTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void RightsTreeModel::setTree(const std::vector<access::RightsNode>& tree)
{
    beginResetModel();
    // The whole tree is copied inside a reset, so indexes taken earlier are dropped by views.
    tree_ = tree;
    endResetModel();
}

QModelIndex RightsTreeModel::indexOf(access::RightsNodePath path) const
{
    // A path that NodeAt cannot resolve gives an invalid index.
    if (access::NodeAt(tree_, path) == nullptr) return {};
    // A negative child means the path names a group itself.
    if (path.child < 0) return createIndex(path.group, 0, kGroupNode);
    return createIndex(path.child, 0, static_cast<quintptr>(path.group) + 1);
}

access::RightsNodePath RightsTreeModel::pathOf(const QModelIndex& index) const
{
    // Invalid indexes and those of other models give the default path.
    if (!index.isValid() || index.model() != this) return {};
    // A group gives {row, -1} and a child gives {internalId - 1, row}, e.g. internalId 3 at row 2
    // gives group 2, child 2.
    if (index.internalId() == kGroupNode) return {index.row(), -1};
    return {static_cast<int>(index.internalId() - 1), index.row()};
}

QModelIndex RightsTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // There is only one column, and negative rows are rejected before they reach the vectors.
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) {
        return row < static_cast<int>(tree_.size()) ? createIndex(row, 0, kGroupNode) : QModelIndex();
    }
    // Children of groups have no children of their own, so the tree has only two levels.
    if (parent.internalId() != kGroupNode) return {};
    const auto& group = tree_[static_cast<std::size_t>(parent.row())];
    if (row >= static_cast<int>(group.children.size())) return {};
    return createIndex(row, 0, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex RightsTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kGroupNode) return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kGroupNode);
}

int RightsTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) return static_cast<int>(tree_.size());
    // Children exist only under column 0 of a group.
    if (parent.column() != 0 || parent.internalId() != kGroupNode) return 0;
    return static_cast<int>(tree_[static_cast<std::size_t>(parent.row())].children.size());
}

int RightsTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant RightsTreeModel::data(const QModelIndex& index, int role) const
{
    const access::RightsNode* node = access::NodeAt(tree_, pathOf(index));
    if (node == nullptr) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // The caption is converted as UTF-8 text.
            return QString::fromUtf8(node->caption.data(), static_cast<qsizetype>(node->caption.size()));
        case RoleIdRole:
            return QVariant::fromValue<qint64>(node->roleId);
        case FunctionIdRole:
            return QVariant::fromValue<qint64>(node->functionId);
        case RightIdRole:
            return QVariant::fromValue<qint64>(node->rightId);
        case GroupRole:
            // This comes from the node's own isGroup(), not from the level of the index.
            return node->isGroup();
        default:
            return {};
    }
}

QVariant RightsTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QStringLiteral("Права");
}

}  // namespace ovidat::models
