/*
 * Shows the template list in a filterable tree view whose rows can be grouped by form index. The
 * model holds the rows, the base class's proxy filters and sorts them, and a delegate paints group
 * and withdrawn rows. Navigation in the base class works on a flat "shown" order made from the
 * proxy: top-level templates, or the children of each group in turn. Grouping, the header and the
 * flags are saved in and restored from the "TemplateGrid" section of the view state.
 */
#include "ui/TemplateGrid.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>

#include "app/MainWindowRules.h"
#include "ui/ListColours.h"
#include "ui/QtUserInteraction.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {

constexpr const char* kGridSection = "TemplateGrid";

// Withdrawn templates in their colours (the focused row and cell stronger and bold);
// group rows bold.
class TemplateRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Group rows only get bold text; they never take the withdrawn colours.
        if (index.data(models::TemplateListModel::GroupRole).toBool()) {
            option->font.setBold(true);
            return;
        }
        if (!index.data(models::TemplateListModel::WithdrawnRole).toBool()) return;
        const bool focusedRow = option->state.testFlag(QStyle::State_Selected);
        const bool focusedCell = focusedRow && option->state.testFlag(QStyle::State_HasFocus);
        // Selected with focus takes the strongest colour, selected alone the row colour, and
        // otherwise the plain withdrawn background.
        const QColor background =
            focusedCell ? kWithdrawnFocusedCell : (focusedRow ? kWithdrawnFocusedRow : kWithdrawnBackground);
        option->backgroundBrush = background;
        option->palette.setColor(QPalette::Text, kWithdrawnText);
        option->palette.setColor(QPalette::HighlightedText, kWithdrawnText);
        // The highlight is set to the same colour, so selection does not paint its own colour over
        // the withdrawn one.
        option->palette.setColor(QPalette::Highlight, background);
        option->font.setBold(focusedRow);
    }
};

}  // namespace

TemplateGrid::TemplateGrid(QWidget* parent)
    : ListGridBase(models::TemplateListModel::ColumnCount, parent), model_(new models::TemplateListModel(this))
{
    // The model is attached before the delegate, the sort and the filter row, which use the view
    // and proxy it sets up; finishGrid runs last.
    attachModel(model_, QStringLiteral("templateGrid"));
    view_->setItemDelegate(new TemplateRowDelegate(view_));
    view_->sortByColumn(models::TemplateListModel::IndexTemplate, Qt::AscendingOrder);
    buildFilterRow();
    finishGrid(QStringLiteral("grid"));
}

void TemplateGrid::setTemplates(const std::vector<reports::TemplateListItem>& items,
                                const std::set<std::int64_t>& withdrawn)
{
    // Selection signals are held back while the rows are replaced, so a reset does not report
    // focus changes in the middle of the update.
    const QSignalBlocker blocker(view_->selectionModel());
    model_->setTemplates(items, withdrawn);
    if (isGrouped()) view_->expandAll();
    if (isAutoWidth()) fitColumnsToValues();
    updateCounter();
}

std::int64_t TemplateGrid::focusedId() const
{
    const QModelIndex current = view_->currentIndex();
    // A group row has no template, so it reads as nothing focused.
    if (!current.isValid() || current.data(models::TemplateListModel::GroupRole).toBool()) return -1;
    return current.data(models::TemplateListModel::IdRole).toLongLong();
}

bool TemplateGrid::focusTemplate(std::int64_t idFT)
{
    // An id not in the model maps to an invalid index, which is what focusProxyIndex receives
    // then.
    return focusProxyIndex(proxy_->mapFromSource(model_->indexOfTemplate(idFT)));
}

// The first row, inside the first group when grouped.
QModelIndex TemplateGrid::firstFocusIndex() const
{
    QModelIndex first = proxy_->index(0, 0);
    // When grouped, index 0 is a group row, so focus goes to its first child.
    if (first.isValid() && proxy_->hasChildren(first)) first = proxy_->index(0, 0, first);
    return first;
}

// The template rows in the order the grid shows them (inside their groups when grouped).
std::vector<QModelIndex> TemplateGrid::shownTemplates() const
{
    std::vector<QModelIndex> shown;
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        const QModelIndex top = proxy_->index(row, 0);
        const int children = proxy_->rowCount(top);
        // A top row without children is shown only when it is a template, so empty group rows are
        // skipped.
        if (children == 0 && !top.data(models::TemplateListModel::GroupRole).toBool()) shown.push_back(top);
        // For example, groups A with 2 templates and B with 1 give [A0, A1, B0].
        for (int child = 0; child < children; ++child) shown.push_back(proxy_->index(child, 0, top));
    }
    return shown;
}

int TemplateGrid::shownRowCount() const
{
    // The list is rebuilt on each call, so this and the lookups below walk every proxy row.
    return static_cast<int>(shownTemplates().size());
}

QModelIndex TemplateGrid::shownIndex(int row) const
{
    const auto shown = shownTemplates();
    return row >= 0 && row < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(row)] : QModelIndex();
}

int TemplateGrid::shownRowOf(const QModelIndex& index) const
{
    if (!index.isValid()) return -1;
    // The shown list holds column-0 indexes, so the cell is mapped to its row's first column
    // before searching.
    const QModelIndex first = index.siblingAtColumn(0);
    const auto shown = shownTemplates();
    const auto found = std::find(shown.begin(), shown.end(), first);
    return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
}

// Grouping by form index hides the column it groups by.
void TemplateGrid::setGrouped(bool grouped)
{
    // The focused id is kept across the regrouping, which rebuilds the rows; if it cannot be found
    // again, the first row takes focus.
    const std::int64_t focused = focusedId();
    model_->setGrouped(grouped);
    view_->setRootIsDecorated(grouped);
    view_->setColumnHidden(models::TemplateListModel::IndexTemplate, grouped);
    if (grouped) view_->expandAll();
    if (!focusTemplate(focused)) focusFirst();
    placeFilters();
    updateHints();
}

QString TemplateGrid::groupingHint() const
{
    return qs(app::TemplateGroupingHint(isGrouped()));
}

void TemplateGrid::updateCounter()
{
    int count = 0;
    int position = 0;
    const QModelIndex current = view_->currentIndex();
    const std::int64_t focused = focusedId();
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        const QModelIndex top = proxy_->index(row, 0);
        const int children = proxy_->rowCount(top);
        // A top row with no children counts as one item, and this includes an empty group row.
        for (int child = 0; child < std::max(children, 1); ++child) {
            const QModelIndex item = children > 0 ? proxy_->index(child, 0, top) : top;
            ++count;
            // For example, with groups of 2 and 3 rows and focus on the second row of the second
            // group, the counter reads 4 of 5; without a focused template the position is 0.
            if (focused > 0 && item.row() == current.row() && item.parent() == current.parent()) position = count;
        }
    }
    setCounter(position, count);
}

// Grouped, the form index column is not offered: it groups the rows.
std::vector<int> TemplateGrid::hideableColumns() const
{
    std::vector<int> columns;
    for (int column = 0; column < models::TemplateListModel::ColumnCount; ++column) {
        if (!(isGrouped() && column == models::TemplateListModel::IndexTemplate)) columns.push_back(column);
    }
    return columns;
}

void TemplateGrid::emitFocused()
{
    emit focusedTemplateChanged(static_cast<qint64>(focusedId()));
}

void TemplateGrid::restoreState(const ViewState& state)
{
    restoreGridHeader(state, kGridSection);
    restoreGridFlags(state, kGridSection);
    // Grouping is applied after the header, so its hiding of the form index column wins over the
    // saved hidden columns.
    setGrouped(state.readFlag(kGridSection, "Grouped", false));
}

void TemplateGrid::saveState(ViewState& state) const
{
    saveGridState(state, kGridSection);
    state.writeFlag(kGridSection, "Grouped", isGrouped());
}

}  // namespace ovidat::ui
