/*
 * A combo box editor for reference positions. setChoices fills a standard item model either as a
 * flat list or, in tree mode, as a tree shown through a QTreeView, with each item carrying its
 * ID_REF under kIdRole. The id of the chosen item is kept in chosen_, so currentPosition can tell
 * apart positions that share a label, while typed text is matched against the labels. "+" opens
 * and closes the list, and the wheel is left to the widget underneath.
 */
#include "ui/ReferencePicker.h"

#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <QWheelEvent>

#include "ui/PopupWidth.h"

namespace ovidat::ui {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

QStandardItem* makeItem(const QString& label, const reports::TReferenceChoice& choice)
{
    auto* item = new QStandardItem(label);
    item->setData(QVariant::fromValue<qlonglong>(choice.IdRef), kIdRole);
    item->setToolTip(QString::fromStdString(choice.Code + " " + choice.Name));
    item->setEditable(false);
    // Positions that may not be chosen are disabled, which greys them out and makes chooseTreeItem
    // skip them.
    if (!choice.Selectable) item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    return item;
}

}  // namespace

ReferencePicker::ReferencePicker(Mode mode, bool byCode, QWidget* parent)
    : QComboBox(parent), mode_(mode), byCode_(byCode), items_(new QStandardItemModel(this))
{
    setEditable(true);
    // Typed text never becomes a new item.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(20);
    setModel(items_);
    if (mode_ == Mode::Tree) {
        tree_ = new QTreeView(this);
        tree_->setHeaderHidden(true);
        tree_->setItemsExpandable(true);
        setView(tree_);
        connect(tree_, &QTreeView::activated, this, &ReferencePicker::chooseTreeItem);
        connect(tree_, &QTreeView::doubleClicked, this, &ReferencePicker::chooseTreeItem);
    }
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
}

QString ReferencePicker::labelOf(const reports::TReferenceChoice& choice) const
{
    return QString::fromStdString(byCode_ ? choice.Code : choice.Name);
}

void ReferencePicker::setChoices(const std::vector<reports::TReferenceChoice>& choices)
{
    items_->clear();
    if (mode_ == Mode::Tree) {
        fillTree(choices);
    } else {
        fillFlat(choices);
    }
    setCurrentIndex(-1);
    chosen_ = -1;
}

void ReferencePicker::fillFlat(const std::vector<reports::TReferenceChoice>& choices)
{
    for (const reports::TReferenceChoice& choice : choices) items_->appendRow(makeItem(labelOf(choice), choice));
}

void ReferencePicker::fillTree(const std::vector<reports::TReferenceChoice>& choices)
{
    std::vector<QStandardItem*> made;
    made.reserve(choices.size());
    for (const reports::TReferenceChoice& choice : choices) {
        QStandardItem* item = makeItem(labelOf(choice), choice);
        // Parent is the index of an earlier choice in the same vector. A parent that is out of
        // range or not yet made puts the item at the top level. For [A (-1), B (0), C (5)], B goes
        // under A and C sits beside A.
        const bool hasParent = choice.Parent >= 0 && static_cast<std::size_t>(choice.Parent) < made.size();
        if (hasParent) {
            made[static_cast<std::size_t>(choice.Parent)]->appendRow(item);
        } else {
            items_->appendRow(item);
        }
        made.push_back(item);
    }
    tree_->expandAll();
}

void ReferencePicker::setCurrentPosition(std::int64_t idRef)
{
    chosen_ = -1;
    const QModelIndexList found = items_->match(items_->index(0, 0), kIdRole, QVariant::fromValue<qlonglong>(idRef), 1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
    if (idRef < 0 || found.isEmpty()) {
        setEditText({});
        return;
    }
    chosen_ = idRef;
    // The combo box's current index counts only top-level rows, so a nested position sets just the
    // edit text.
    if (!found.first().parent().isValid()) setCurrentIndex(found.first().row());
    setEditText(found.first().data().toString());
}

std::int64_t ReferencePicker::currentPosition() const
{
    const QString text = currentText();
    // MatchFixedString compares whole labels without regard to case. If two positions share a
    // label, with ids 5 and 9, and chosen_ is 9, then 9 is answered. Otherwise the first match is
    // answered, or -1 when no label matches.
    const QModelIndexList found =
        items_->match(items_->index(0, 0), Qt::DisplayRole, text, -1, Qt::MatchFixedString | Qt::MatchRecursive);
    for (const QModelIndex& index : found) {
        if (index.data(kIdRole).toLongLong() == chosen_) return chosen_;
    }
    return found.isEmpty() ? -1 : found.first().data(kIdRole).toLongLong();
}

void ReferencePicker::chooseTreeItem(const QModelIndex& index)
{
    // An invalid index or a disabled, greyed position leaves the choice unchanged and the list
    // open.
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled)) return;
    chosen_ = index.data(kIdRole).toLongLong();
    setEditText(index.data().toString());
    hidePopup();
}

void ReferencePicker::showPopup()
{
    // The tree is expanded in full before the width is fitted, and again once the list has been
    // shown.
    if (tree_ != nullptr) tree_->expandAll();
    // A long name is read whole in the list, whatever the width of its column.
    FitPopupToContents(*this);
    QComboBox::showPopup();
    if (tree_ != nullptr) tree_->expandAll();
}

void ReferencePicker::keyPressEvent(QKeyEvent* event)
{
    if (event->text() == QStringLiteral("+")) {
        if (view()->isVisible()) {
            hidePopup();
        } else {
            showPopup();
        }
        event->accept();
        return;
    }
    // The key whose text is character 127 is swallowed, so it never reaches the edit.
    if (event->text() == QString(QChar(127))) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void ReferencePicker::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls the grid, it never changes the chosen position.
    event->ignore();
}

}  // namespace ovidat::ui
