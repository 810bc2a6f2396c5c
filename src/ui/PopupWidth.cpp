/*
 * Widens a combo box's popup list to fit its content, capped at the available width of the box's
 * screen. A tree view with a visible header is measured over all its shown columns. Any other view
 * is measured by the box's model column alone.
 */
#include "ui/PopupWidth.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <algorithm>

namespace ovidat::ui {

void FitPopupToContents(QComboBox& box)
{
    QAbstractItemView* view = box.view();
    if (view == nullptr) return;
    int content = 0;
    auto* tree = qobject_cast<QTreeView*>(view);
    if (tree != nullptr && !tree->isHeaderHidden()) {
        for (int column = 0; column < tree->model()->columnCount(); ++column) {
            if (tree->isColumnHidden(column)) continue;
            // A column grows to its values and caption; one the person made wider stays so.
            const int needed = std::max(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column),
                                        tree->header()->sectionSizeHint(column));
            // Sections only grow, never shrink, and the sum below uses the size each section ends
            // up with.
            if (tree->header()->sectionSize(column) < needed) tree->header()->resizeSection(column, needed);
            content += tree->header()->sectionSize(column);
        }
    } else {
        content = view->sizeHintForColumn(box.modelColumn());
    }
    const int scrollBar = view->verticalScrollBar()->sizeHint().width();
    // Adds the vertical scroll bar, both frame edges and 4 pixels of margin. For example, content
    // 300, a scroll bar of 17 and a frame of 1 give 323.
    int width = content + scrollBar + 2 * view->frameWidth() + 4;
    if (const QScreen* screen = box.screen()) width = std::min(width, screen->availableGeometry().width());
    // Only a minimum is set, so the popup may still open wider than this.
    view->setMinimumWidth(width);
}

}  // namespace ovidat::ui
