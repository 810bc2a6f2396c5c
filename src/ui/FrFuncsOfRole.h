/*
 * Declares the role and function panel over a RoleStore and AccessContext, with a RecordTableModel
 * and grid for each list and five actions. The public accessors hand out the grids and actions so
 * a host or test can inspect or trigger them, while the private methods form the redraw chain
 * showRoles, showFunctions, updateCommands.
 */
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "access/RoleStore.h"

class QAction;
class QTableView;
class QToolBar;

namespace ovidat::models {
class RecordTableModel;
}

namespace ovidat::ui {

// The roles ("Наименование", "Описание") above the functions of the focused
// role ("Функция", "Описание"), with their commands.
class TfrFuncsOfRole : public QWidget {
    Q_OBJECT
public:
    // store and context are held by reference, so both must outlive the widget.
    TfrFuncsOfRole(access::RoleStore& store, access::AccessContext& context, QWidget* parent = nullptr);

    // Reads the roles, focused on the role when given, and the focused role's functions.
    void refresh(std::int64_t roleId = -1);

    QTableView* roleView() const { return roles_; }
    QTableView* functionView() const { return functions_; }
    QAction* addRoleAction() const { return addRole_; }
    QAction* editRoleAction() const { return editRole_; }
    QAction* deleteRoleAction() const { return deleteRole_; }
    QAction* addFunctionAction() const { return addFunction_; }
    QAction* deleteFunctionAction() const { return deleteFunction_; }

private:
    void buildCommands(QToolBar* roleBar, QToolBar* functionBar);
    void showRoles();
    void showFunctions();
    void updateCommands();
    void roleFocusChanged(const QModelIndex& current);
    std::vector<std::int64_t> selectedIds(const QTableView& view) const;
    std::int64_t focusedRoleId() const;
    void editRole(std::int64_t roleId);
    void deleteRoles();
    void addFunctions();
    void deleteFunctions();

    access::RoleStore& store_;
    access::AccessContext& context_;
    // Both models are created with this widget as parent, which owns them.
    models::RecordTableModel* roleModel_ = nullptr;
    models::RecordTableModel* functionModel_ = nullptr;
    QTableView* roles_ = nullptr;
    QTableView* functions_ = nullptr;
    QAction* addRole_ = nullptr;
    QAction* editRole_ = nullptr;
    QAction* deleteRole_ = nullptr;
    QAction* addFunction_ = nullptr;
    QAction* deleteFunction_ = nullptr;
    // Raised during a redraw so the focus signals it triggers are ignored.
    bool showing_ = false;
};

}  // namespace ovidat::ui
