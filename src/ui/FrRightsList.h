#pragma once

#include <QWidget>
#include <cstdint>

#include "access/RightStore.h"

class QAction;
class QGroupBox;
class QTableView;
class QTreeView;

namespace ovidat::models {
class RecordTableModel;
class RightsTreeModel;
}  // namespace ovidat::models

namespace ovidat::ui {

// The rights of one user: the tree of role groups and functions ("Права") and,
// beside it, the scope rows of the focused right ("Объекты").
class TfrRightsList : public QWidget {
    Q_OBJECT
public:
    TfrRightsList(access::RightStore& store, access::AccessContext& context, QWidget* parent = nullptr);

    // Shows the rights of the user (-1: none), keeping the focus where it can.
    void setUser(std::int64_t userId);
    // Re-reads the rights of the shown user.
    void rebuild();
    void clear();

    QTreeView* treeView() const { return tree_; }
    QTableView* scopeView() const { return scopes_; }
    QGroupBox* scopeGroup() const { return scopeGroup_; }
    models::RightsTreeModel* treeModel() const { return treeModel_; }
    QAction* addFunctionAction() const { return addFunction_; }
    QAction* addRoleAction() const { return addRole_; }
    QAction* deleteNodeAction() const { return deleteNode_; }
    QAction* addScopeAction() const { return addScope_; }
    QAction* editScopeAction() const { return editScope_; }
    QAction* deleteScopeAction() const { return deleteScope_; }

private:
    QWidget* buildRightsGroup();
    QWidget* buildScopeGroup();
    void showStore();
    void showScopes();
    void updateCommands();
    void treeFocusChanged(const QModelIndex& current);
    void scopeFocusChanged(const QModelIndex& current);
    template <class Operation>
    void run(Operation operation, bool treeChanges);

    access::RightStore& store_;
    access::AccessContext& context_;
    models::RightsTreeModel* treeModel_ = nullptr;
    models::RecordTableModel* scopeModel_ = nullptr;
    QTreeView* tree_ = nullptr;
    QTableView* scopes_ = nullptr;
    QGroupBox* scopeGroup_ = nullptr;
    QAction* addFunction_ = nullptr;
    QAction* addRole_ = nullptr;
    QAction* deleteNode_ = nullptr;
    QAction* addScope_ = nullptr;
    QAction* editScope_ = nullptr;
    QAction* deleteScope_ = nullptr;
    std::int64_t shownUser_ = -1;
    bool showing_ = false;
};

}  // namespace ovidat::ui
