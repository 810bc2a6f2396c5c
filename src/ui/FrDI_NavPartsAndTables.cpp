/*
 * Mirrors the navigator's parts and tables in a two-level tree and keeps the tree's cursor and the
 * navigator's focus in step in both directions. When the person moves the cursor, FocusPart or
 * FocusTable is called. When the navigator changes focus, its callback runs followNavigator to
 * move the cursor. The constructor registers that callback and the destructor replaces it with an
 * empty function. While the code itself sets the cursor or rebuilds the model, following_ is
 * raised, so onCurrentChanged ignores those moves instead of sending them back to the navigator.
 */
#include "ui/FrDI_NavPartsAndTables.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QMenu>
#include <QStandardItemModel>

#include "ui/QtUserInteraction.h"

namespace ovidat::ui {

TfrDI_NavPartsAndTables::TfrDI_NavPartsAndTables(workflow::PartsAndTablesNavigator& navigator, QWidget* parent)
    : QTreeView(parent), navigator_(navigator), model_(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("tvPartsAndTables"));
    setModel(model_);
    setHeaderHidden(true);
    // A caption is never elided: the column is as wide as its longest caption, and a
    // narrow list scrolls sideways (each caption is also its item's tool tip).
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { onCurrentChanged(current); });
    connect(this, &QWidget::customContextMenuRequested, this, &TfrDI_NavPartsAndTables::showContextMenu);
    // The navigator calls this on each focus change; the destructor hands it an empty function
    // before the tree is gone.
    navigator_.setFocusChanged([this](const workflow::NavigatorPosition& position) { followNavigator(position); });
}

TfrDI_NavPartsAndTables::~TfrDI_NavPartsAndTables()
{
    navigator_.setFocusChanged({});
}

void TfrDI_NavPartsAndTables::Rebuild()
{
    // The flag is restored rather than reset to false, so a Rebuild run while already following
    // leaves it raised for that caller. Clearing and refilling the model moves the current index,
    // and without the flag that move would reach onCurrentChanged as a choice by the person.
    const bool wasFollowing = following_;
    following_ = true;
    model_->clear();
    for (const auto& part : navigator_.parts()) {
        auto* partItem = new QStandardItem(qs(part.caption));
        partItem->setToolTip(partItem->text());
        QFont bold = partItem->font();
        bold.setBold(true);
        partItem->setFont(bold);
        for (const auto& table : part.tables) {
            auto* tableItem = new QStandardItem(qs(table.caption));
            tableItem->setToolTip(tableItem->text());
            partItem->appendRow(tableItem);
        }
        model_->appendRow(partItem);
    }
    expandAll();
    following_ = wasFollowing;
    // After the rebuild, the cursor goes back onto the navigator's focused table, if there is one.
    if (navigator_.focused()) followNavigator(*navigator_.focused());
}

int TfrDI_NavPartsAndTables::contentWidth() const
{
    // The widest caption, plus the frame on both sides, plus a vertical scroll bar, so captions
    // stay whole even when the bar shows. For example, a 180 px caption with a 1 px frame and a 16
    // px bar gives 198.
    return sizeHintForColumn(0) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

void TfrDI_NavPartsAndTables::onCurrentChanged(const QModelIndex& current)
{
    if (following_ || !current.isValid()) return;
    bool moved = false;
    // A top-level index is a part, which is expanded and focused by its row. A child index is a
    // table, addressed as (part row, table row).
    if (!current.parent().isValid()) {
        expand(current);
        moved = navigator_.FocusPart(static_cast<std::size_t>(current.row()));
    } else {
        moved = navigator_.FocusTable(
            {static_cast<std::size_t>(current.parent().row()), static_cast<std::size_t>(current.row())});
    }
    // A refused or impossible move puts the cursor back on the table shown.
    if (!moved && navigator_.focused()) followNavigator(*navigator_.focused());
}

void TfrDI_NavPartsAndTables::followNavigator(const workflow::NavigatorPosition& position)
{
    // A table number that is out of range gives an invalid table index. In that case only
    // onTableChanged runs, and the cursor stays where it is.
    const QModelIndex part = model_->index(static_cast<int>(position.part), 0);
    const QModelIndex table = model_->index(static_cast<int>(position.table), 0, part);
    // This runs before the validity check, so it fires for every focus change the navigator
    // reports.
    if (onTableChanged) onTableChanged();
    if (!table.isValid()) return;
    const bool wasFollowing = following_;
    following_ = true;
    expand(part);
    selectionModel()->setCurrentIndex(table, QItemSelectionModel::ClearAndSelect);
    scrollTo(table);
    following_ = wasFollowing;
}

void TfrDI_NavPartsAndTables::keyPressEvent(QKeyEvent* event)
{
    // Left and Right also accept the keypad flag. Up and Down need no modifier at all.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    const QModelIndex current = currentIndex();
    const QModelIndex part = current.parent().isValid() ? current.parent() : current;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (event->modifiers() != Qt::NoModifier) break;
            // The tree's own cursor step is skipped here; the navigator is asked to move instead.
            navigator_.FireMove(event->key() == Qt::Key_Up ? platform::kMovePreviousTable : platform::kMoveNextTable);
            return;
        case Qt::Key_Left:
            if (plain) {
                // This acts on the current row's part, so Left on a table row collapses its
                // parent.
                collapse(part);
                return;
            }
            break;
        case Qt::Key_Right:
            if (plain) {
                expand(part);
                return;
            }
            break;
        case Qt::Key_Plus:
            if (event->modifiers() & Qt::KeypadModifier) {
                expandAll();
                return;
            }
            break;
        case Qt::Key_Minus:
            if (event->modifiers() & Qt::KeypadModifier) {
                collapseAll();
                return;
            }
            break;
        default:
            break;
    }
    // Other keys, and arrows with other modifiers, get the tree's default handling.
    QTreeView::keyPressEvent(event);
}

void TfrDI_NavPartsAndTables::showContextMenu(const QPoint& point)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Развернуть все"), this, &QTreeView::expandAll);
    menu.addAction(QStringLiteral("Свернуть все"), this, &QTreeView::collapseAll);
    menu.exec(viewport()->mapToGlobal(point));
}

}  // namespace ovidat::ui
