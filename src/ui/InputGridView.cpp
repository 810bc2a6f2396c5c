/*
 * A cell grid that edits one cell at a time and lets its owner post or discard the open editor by
 * program. While a post runs, it also reports which record is being committed.
 */
#include "ui/InputGridView.h"

#include <QHeaderView>

namespace ovidat::ui {

InputGridView::InputGridView(QWidget* parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Tab leaves the view for the next widget instead of stepping between cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

QWidget* InputGridView::openEditor() const
{
    // Only in editing state is the current index's widget the editor; otherwise the result is
    // null.
    return editing() ? indexWidget(currentIndex()) : nullptr;
}

void InputGridView::postEditor()
{
    if (QWidget* editor = openEditor()) {
        // The commit comes before the close, because closing first would drop the typed value.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void InputGridView::commitData(QWidget* editor)
{
    // Code reached from the model's setData during the base commit can read the row being posted;
    // afterwards the value goes back to -1.
    committingRecord_ = currentIndex().row();
    QTableView::commitData(editor);
    committingRecord_ = -1;
}

void InputGridView::setPreferredWidth(int width)
{
    preferredWidth_ = width;
    updateGeometry();
}

QSize InputGridView::sizeHint() const
{
    QSize size = QTableView::sizeHint();
    if (preferredWidth_ > 0) size.setWidth(preferredWidth_);
    return size;
}

void InputGridView::cancelEditor()
{
    // The RevertModelCache hint closes the editor without any commit.
    if (QWidget* editor = openEditor()) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

}  // namespace ovidat::ui
