/*
 * Shows two stacked grids, the roles from a RoleStore above the functions of the focused role, and
 * turns toolbar actions into store calls. Data flows one way: refresh or an action asks the store
 * to change or reread, then showRoles redraws the role grid and chains into showFunctions, which
 * chains into updateCommands. The showing_ flag is raised while a grid's table and current index
 * are replaced, so the currentChanged signal this causes does not refocus the store or reread the
 * functions. Enabled states come from RoleCommandState, fed with the connection, whether a role is
 * focused and the counts of selected rows in each grid.
 */
#include "ui/FrFuncsOfRole.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <set>

#include "access/AccessWindowRules.h"
#include "models/RecordTableModel.h"

namespace ovidat::ui {

namespace {

// Builds a read-only grid that selects whole rows, several at once, so selectedIds can gather
// every row picked for deletion.
QTableView* listView(models::RecordTableModel* model, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// Stacks a toolbar above its grid inside a titled group, the unit that the splitter holds.
QGroupBox* box(const QString& title, QToolBar* bar, QTableView* view, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(bar);
    layout->addWidget(view);
    return group;
}

}  // namespace

// Models are made before the views, and the actions before the connections, because the lambdas
// below use editRole_ and updateCommands reads every action.
TfrFuncsOfRole::TfrFuncsOfRole(access::RoleStore& store, access::AccessContext& context, QWidget* parent)
    : QWidget(parent), store_(store), context_(context)
{
    setObjectName(QStringLiteral("TfrFuncsOfRole"));
    roleModel_ = new models::RecordTableModel(this);
    functionModel_ = new models::RecordTableModel(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    roles_ = listView(roleModel_, this);
    functions_ = listView(functionModel_, this);
    auto* roleBar = new QToolBar(this);
    auto* functionBar = new QToolBar(this);
    splitter->addWidget(box(QStringLiteral("Роли"), roleBar, roles_, splitter));
    splitter->addWidget(box(QStringLiteral("Функции роли"), functionBar, functions_, splitter));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    buildCommands(roleBar, functionBar);
    // Moving the current role refocuses the store and rereads its functions; selection changes in
    // either grid only re-evaluate which commands are enabled.
    connect(roles_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { roleFocusChanged(current); });
    connect(roles_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateCommands(); });
    connect(functions_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateCommands(); });
    // A double click edits only when the edit command is enabled, so it follows the same rules as
    // the toolbar.
    connect(roles_, &QTableView::doubleClicked, this, [this] {
        if (editRole_->isEnabled()) editRole_->trigger();
    });
    // Sets the first enabled states while both grids are still empty, with no role focused and no
    // rows selected.
    updateCommands();
}

void TfrFuncsOfRole::buildCommands(QToolBar* roleBar, QToolBar* functionBar)
{
    for (QToolBar* bar : {roleBar, functionBar}) bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addRole_ = roleBar->addAction(QStringLiteral("Добавить роль"));
    editRole_ = roleBar->addAction(QStringLiteral("Изменить роль"));
    deleteRole_ = roleBar->addAction(QStringLiteral("Удалить роль"));
    addFunction_ = functionBar->addAction(QStringLiteral("Добавить функцию"));
    deleteFunction_ = functionBar->addAction(QStringLiteral("Удалить функцию"));
    // Adding and editing share editRole; adding passes -1, the same value focusedRoleId gives when
    // no role is focused.
    connect(addRole_, &QAction::triggered, this, [this] { editRole(-1); });
    connect(editRole_, &QAction::triggered, this, [this] { editRole(focusedRoleId()); });
    connect(deleteRole_, &QAction::triggered, this, [this] { deleteRoles(); });
    connect(addFunction_, &QAction::triggered, this, [this] { addFunctions(); });
    connect(deleteFunction_, &QAction::triggered, this, [this] { deleteFunctions(); });
}

// A failed read shows the context's current error but still redraws, so the grids show whatever
// the store holds afterwards.
void TfrFuncsOfRole::refresh(std::int64_t roleId)
{
    try {
        store_.RefreshRoleList(false, roleId);
        store_.RefreshFuncOfRole();
    } catch (...) {
        context_.showCurrentError();
    }
    showRoles();
}

void TfrFuncsOfRole::showRoles()
{
    showing_ = true;
    const auto& list = store_.RoleListQuery();
    roleModel_->setTable(access::RoleListTable(list.rows()));
    // A negative focusedIndex, as on an empty list, leaves the grid without a current row.
    if (list.focusedIndex() >= 0) roles_->setCurrentIndex(roleModel_->index(list.focusedIndex(), 0));
    // The flag is dropped before showFunctions, which raises it again for the function grid.
    showing_ = false;
    showFunctions();
}

void TfrFuncsOfRole::showFunctions()
{
    showing_ = true;
    const auto& list = store_.FuncOfRoleQuery();
    functionModel_->setTable(access::FuncOfRoleTable(list.rows()));
    if (list.focusedIndex() >= 0) functions_->setCurrentIndex(functionModel_->index(list.focusedIndex(), 0));
    showing_ = false;
    updateCommands();
}

void TfrFuncsOfRole::updateCommands()
{
    // Counts are distinct selected rows; e.g. two roles and no functions selected give
    // RoleCommandState(connected, focused, 2, 0).
    const auto state = access::RoleCommandState(context_.connected(), store_.RoleListQuery().focused() != nullptr,
                                                static_cast<int>(selectedIds(*roles_).size()),
                                                static_cast<int>(selectedIds(*functions_).size()));
    addRole_->setEnabled(state.addRole);
    editRole_->setEnabled(state.editRole);
    deleteRole_->setEnabled(state.deleteRole);
    addFunction_->setEnabled(state.addFunction);
    deleteFunction_->setEnabled(state.deleteFunction);
}

void TfrFuncsOfRole::roleFocusChanged(const QModelIndex& current)
{
    // Skipped during a redraw, since the store already holds the focus being drawn.
    if (showing_) return;
    // The grid row is used as the store's list index, relying on showRoles filling the model from
    // the store's rows in the same order.
    store_.RoleListQuery().focus(current.row());
    try {
        store_.RefreshFuncOfRole();
    } catch (...) {
        context_.showCurrentError();
    }
    showFunctions();
}

std::vector<std::int64_t> TfrFuncsOfRole::selectedIds(const QTableView& view) const
{
    // The cast relies on both grids having been given a RecordTableModel by listView.
    const auto* model = static_cast<const models::RecordTableModel*>(view.model());
    // The set orders the rows and drops repeats, so ids come out in row order; e.g. rows 4 and 1
    // selected give the ids at row 1 then row 4.
    std::set<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows()) rows.insert(index.row());
    std::vector<std::int64_t> ids;
    for (const int row : rows) ids.push_back(model->idAt(row));
    return ids;
}

std::int64_t TfrFuncsOfRole::focusedRoleId() const
{
    const auto* role = store_.RoleListQuery().focused();
    // -1 stands for no focused role and is checked by addFunctions and deleteFunctions.
    return role != nullptr ? role->ID_ROLE : -1;
}

void TfrFuncsOfRole::editRole(std::int64_t roleId)
{
    // After the store's edit the role grid is redrawn from the store's focus and takes the
    // keyboard focus back.
    store_.EditRoleListById(roleId);
    showRoles();
    roles_->setFocus();
}

void TfrFuncsOfRole::deleteRoles()
{
    const auto ids = selectedIds(*roles_);
    // An empty selection does nothing and skips the redraw.
    if (ids.empty()) return;
    store_.DeleteRoleListById(ids);
    showRoles();
}

void TfrFuncsOfRole::addFunctions()
{
    const std::int64_t roleId = focusedRoleId();
    // Without a focused role nothing is added, but the function grid is still redrawn.
    if (roleId != -1) store_.AddFuncOfRoleById(roleId);
    showFunctions();
}

void TfrFuncsOfRole::deleteFunctions()
{
    const std::int64_t roleId = focusedRoleId();
    const auto ids = selectedIds(*functions_);
    // Deleting needs both a focused role and at least one selected function; the grid is redrawn
    // either way.
    if (roleId != -1 && !ids.empty()) store_.DeleteFuncOfRoleById(ids, roleId);
    showFunctions();
}

}  // namespace ovidat::ui
