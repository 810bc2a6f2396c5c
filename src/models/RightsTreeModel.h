/*
 * Declares a read-only Qt item model over a vector of access::RightsNode, held in tree_. setTree
 * replaces the whole vector, and tree() hands it back by reference. indexOf and pathOf convert
 * between an access::RightsNodePath and a model index, so callers can address a node without
 * walking rows themselves.
 */
#pragma once

#include <QAbstractItemModel>
#include <vector>

#include "access/RightsTree.h"

namespace ovidat::models {

// The rights of one user: role groups ("<Нет роли>" for the functions granted
// directly) with their functions, one column. Read-only.
class RightsTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The custom roles start just above Qt::UserRole, so they never collide with Qt's built-in
    // roles.
    enum Role { RoleIdRole = Qt::UserRole + 1, FunctionIdRole, RightIdRole, GroupRole };

    explicit RightsTreeModel(QObject* parent = nullptr);

    void setTree(const std::vector<access::RightsNode>& tree);
    const std::vector<access::RightsNode>& tree() const { return tree_; }
    QModelIndex indexOf(access::RightsNodePath path) const;
    access::RightsNodePath pathOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Held by value; the model is read-only, so only setTree changes what the index and data
    // methods read.
    std::vector<access::RightsNode> tree_;
};

}  // namespace ovidat::models
