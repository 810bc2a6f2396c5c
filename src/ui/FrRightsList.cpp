/*
 * Shows a user's rights as a tree read from a RightStore beside a table of the objects that belong
 * to the focused node. setUser reads the rights into the store and showStore draws the tree,
 * chaining into showScopes and updateCommands; every command runs a store operation through run,
 * which redraws either the tree or only the objects table. The showing_ flag is raised while
 * models and current indexes are replaced, so the currentChanged signals this causes do not move
 * the store's focus. Whether the object group appears and which of its columns show come from
 * ScopeViewFor the focused node, and enabled states from RightsCommandState.
 */
#include "ui/FrRightsList.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "access/AccessWindowRules.h"
#include "models/RecordTableModel.h"
#include "models/RightsTreeModel.h"
#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

namespace {

// A row of flat command buttons that never folds a command away.
class CommandRow : public QWidget {
public:
    // The stretch is added first and each button is inserted before it, so buttons line up on the
    // left in the order added.
    explicit CommandRow(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this))
    {
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->addStretch();
    }
    // The row owns the action and sets it as the button's default action, so enabling or
    // triggering the action drives the button.
    QAction* addAction(const QString& text)
    {
        auto* action = new QAction(text, this);
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // A fixed size keeps every button at its text width instead of letting the layout squeeze
        // one out.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout_->insertWidget(layout_->count() - 1, button);
        return action;
    }

private:
    QHBoxLayout* layout_;
};

CommandRow* commandBar(QWidget* parent)
{
    return new CommandRow(parent);
}

}  // namespace

TfrRightsList::TfrRightsList(access::RightStore& store, access::AccessContext& context, QWidget* parent)
    : QWidget(parent), store_(store), context_(context)
{
    setObjectName(QStringLiteral("TfrRightsList"));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(buildRightsGroup());
    splitter->addWidget(buildScopeGroup());
    // Stretch factors 3 and 2 give the tree three fifths of any extra width; disabling collapse
    // keeps either side from being dragged shut.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    // No user is read yet, so the first enabled states come from the store as it stands.
    updateCommands();
}

QWidget* TfrRightsList::buildRightsGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Права"), this);
    auto* bar = commandBar(group);
    addFunction_ = bar->addAction(QStringLiteral("Добавить функцию к группе <Нет роли>"));
    addRole_ = bar->addAction(QStringLiteral("Добавить роль"));
    deleteNode_ = bar->addAction(QStringLiteral("Удалить выбранный объект"));
    treeModel_ = new models::RightsTreeModel(this);
    tree_ = new QTreeView(group);
    tree_->setObjectName(QStringLiteral("rightsTree"));
    tree_->setModel(treeModel_);
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* box = new QVBoxLayout(group);
    box->addWidget(bar);
    box->addWidget(tree_);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { treeFocusChanged(current); });
    // Tree-changing operations pass true so the whole tree is redrawn and the tree takes the
    // focus.
    connect(addFunction_, &QAction::triggered, this, [this] { run([this] { store_.AddFunctionsToUser(); }, true); });
    connect(addRole_, &QAction::triggered, this, [this] { run([this] { store_.AddRolesToUser(); }, true); });
    connect(deleteNode_, &QAction::triggered, this, [this] { run([this] { store_.DeleteFocusedRight(); }, true); });
    return group;
}

QWidget* TfrRightsList::buildScopeGroup()
{
    scopeGroup_ = new QGroupBox(QStringLiteral("Объекты"), this);
    auto* bar = commandBar(scopeGroup_);
    addScope_ = bar->addAction(QStringLiteral("Добавить запись"));
    editScope_ = bar->addAction(QStringLiteral("Редактировать запись"));
    deleteScope_ = bar->addAction(QStringLiteral("Удалить запись"));
    scopeModel_ = new models::RecordTableModel(this);
    scopes_ = new QTableView(scopeGroup_);
    scopes_->setObjectName(QStringLiteral("scopeView"));
    scopes_->setModel(scopeModel_);
    scopes_->setSelectionBehavior(QAbstractItemView::SelectRows);
    scopes_->setSelectionMode(QAbstractItemView::SingleSelection);
    scopes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    scopes_->verticalHeader()->hide();
    scopes_->horizontalHeader()->setStretchLastSection(true);
    scopes_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* box = new QVBoxLayout(scopeGroup_);
    box->addWidget(bar);
    box->addWidget(scopes_);
    connect(scopes_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { scopeFocusChanged(current); });
    connect(scopes_, &QTableView::doubleClicked, this, [this] {
        if (editScope_->isEnabled()) editScope_->trigger();
    });
    // Object-row operations pass false, so only the objects table is redrawn.
    connect(addScope_, &QAction::triggered, this, [this] { run([this] { store_.AddScopeRow(); }, false); });
    connect(editScope_, &QAction::triggered, this, [this] { run([this] { store_.EditScopeRow(); }, false); });
    connect(deleteScope_, &QAction::triggered, this, [this] { run([this] { store_.DeleteScopeRow(); }, false); });
    return scopeGroup_;
}

// Runs a store operation (which reports its own errors) and shows the result.
template <class Operation>
void TfrRightsList::run(Operation operation, bool treeChanges)
{
    // The redraw reads back whatever state the operation left in the store.
    operation();
    if (treeChanges) {
        showStore();
        tree_->setFocus();
    } else {
        showScopes();
    }
    updateCommands();
}

void TfrRightsList::setUser(std::int64_t userId)
{
    // A negative id clears the panel instead of reading.
    if (userId < 0) {
        clear();
        return;
    }
    try {
        store_.RefreshUserRights(userId);
    } catch (...) {
        // Nothing of another user's rights may stay on screen or under the commands.
        clear();
        context_.showCurrentError();
        return;
    }
    // shownUser_ is set only after a successful read, so rebuild rereads the last user that
    // loaded.
    shownUser_ = userId;
    showStore();
}

void TfrRightsList::rebuild()
{
    // With no user shown, shownUser_ is -1 and this only clears.
    setUser(shownUser_);
}

void TfrRightsList::clear()
{
    shownUser_ = -1;
    // An empty path resets the store's focus before both models are emptied.
    store_.focusNode({});
    showing_ = true;
    treeModel_->setTree({});
    scopeModel_->setTable({});
    showing_ = false;
    updateCommands();
}

// Draws the store's tree and focus (a rebuild keeps the focused node where it can).
void TfrRightsList::showStore()
{
    showing_ = true;
    treeModel_->setTree(store_.tree());
    // The tree is expanded fully before the focused index is looked up, so scrollTo can reach a
    // node at any depth.
    tree_->expandAll();
    const QModelIndex focused = treeModel_->indexOf(store_.focusedPath());
    // When the focused path no longer exists after the rebuild, no current index is set.
    if (focused.isValid()) {
        tree_->setCurrentIndex(focused);
        tree_->scrollTo(focused);
    }
    showing_ = false;
    showScopes();
    updateCommands();
}

void TfrRightsList::showScopes()
{
    showing_ = true;
    const auto& query = store_.FTESNQuery();
    scopeModel_->setTable(access::ScopeTable(query.rows()));
    const auto* node = store_.focusedNode();
    // Without a focused node the default ScopeView decides the group's visibility and columns.
    const auto view = node != nullptr ? access::ScopeViewFor(*node) : access::ScopeView{};
    scopeGroup_->setVisible(view.visible);
    // The code and unit-name columns share one flag, and the template index and name columns share
    // another.
    scopes_->setColumnHidden(access::kScopeCode, !view.unitColumns);
    scopes_->setColumnHidden(access::kScopeUnitName, !view.unitColumns);
    scopes_->setColumnHidden(access::kScopeTemplateIndex, !view.templateColumns);
    scopes_->setColumnHidden(access::kScopeTemplateName, !view.templateColumns);
    if (query.focusedIndex() >= 0) scopes_->setCurrentIndex(scopeModel_->index(query.focusedIndex(), 0));
    showing_ = false;
    updateCommands();
}

void TfrRightsList::updateCommands()
{
    const auto state =
        access::RightsCommandState(store_.userId(), store_.focusedNode(), store_.FTESNQuery().focused() != nullptr);
    addFunction_->setEnabled(state.addFunction);
    addRole_->setEnabled(state.addRole);
    deleteNode_->setEnabled(state.deleteNode);
    addScope_->setEnabled(state.addScope);
    editScope_->setEnabled(state.editScope);
    deleteScope_->setEnabled(state.deleteScope);
}

void TfrRightsList::treeFocusChanged(const QModelIndex& current)
{
    // A failed focus change shows the error and still redraws the objects table from the store's
    // state.
    if (showing_) return;
    try {
        store_.focusNode(treeModel_->pathOf(current));
    } catch (...) {
        context_.showCurrentError();
    }
    showScopes();
}

void TfrRightsList::scopeFocusChanged(const QModelIndex& current)
{
    if (showing_) return;
    // Only the store's focused object row changes; the tree is untouched, so only the commands are
    // re-evaluated.
    store_.FTESNQuery().focus(current.row());
    updateCommands();
}

}  // namespace ovidat::ui
