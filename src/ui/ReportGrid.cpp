/*
 * A report list grid built on ListGridBase: a ReportListModel behind the base's sort proxy, a
 * grouping area whose combo box picks the column to group by, and a detailing column shown only on
 * request. When grouped, the top rows are groups and the reports sit one level below. shownIndex,
 * shownRowOf and shownRowCount count only reports, which feeds the record counter and the base's
 * navigation. View state is stored under the "ReportGrid" section.
 */
#include "ui/ReportGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/MainWindowRules.h"
#include "ui/QtUserInteraction.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {

constexpr const char* kGridSection = "ReportGrid";
using Model = models::ReportListModel;

}  // namespace

ReportGrid::ReportGrid(QWidget* parent)
    : ListGridBase(Model::ColumnCount, parent), model_(new Model(this)), groupingArea_(new QWidget(this))
{
    proxy_->setSortRole(Model::SortRole);
    attachModel(model_, QStringLiteral("reportGrid"));
    // The grid starts sorted by change time, newest first.
    view_->sortByColumn(Model::Changed, Qt::DescendingOrder);
    // The viewport filter catches double clicks on reports; see eventFilter.
    view_->viewport()->installEventFilter(this);
    view_->setColumnHidden(Model::Detailing, true);

    buildGroupingArea();
    buildFilterRow();
    gridLayout()->addWidget(groupingArea_);
    finishGrid(QStringLiteral("reportGrid"));
}

// Grouped, the filtered groups stay open.
void ReportGrid::filterChanged()
{
    if (model_->groupColumn() >= 0) view_->expandAll();
}

// The grouping area: the column whose values group the reports.
void ReportGrid::buildGroupingArea()
{
    auto* row = new QHBoxLayout(groupingArea_);
    row->setContentsMargins(0, 0, 0, 0);
    groupColumn_ = new QComboBox(groupingArea_);
    groupColumn_->setObjectName(QStringLiteral("reportGroupColumn"));
    // The first item, whose data is -1, means no grouping; each other item carries its column
    // number.
    groupColumn_->addItem(QStringLiteral("(без группировки)"), -1);
    for (int column = 0; column < Model::ColumnCount; ++column) {
        groupColumn_->addItem(model_->headerData(column, Qt::Horizontal).toString(), column);
    }
    row->addWidget(new QLabel(QStringLiteral("Группировать по:"), groupingArea_));
    row->addWidget(groupColumn_);
    row->addStretch();
    groupingArea_->setVisible(false);
    connect(groupColumn_, &QComboBox::currentIndexChanged, this,
            [this] { setGroupColumn(groupColumn_->currentData().toInt()); });
}

void ReportGrid::setReports(std::vector<reports::ReportVersionRow> rows, reports::TemplateNames names,
                            bool personalMode)
{
    {
        // Blocking the selection model keeps the model reset from sending selection signals while
        // the rows are replaced.
        const QSignalBlocker blocker(view_->selectionModel());
        model_->setReports(std::move(rows), std::move(names), personalMode);
        if (model_->groupColumn() >= 0) view_->expandAll();
    }
    if (isAutoWidth()) fitColumnsToValues();
    updateCounter();
}

void ReportGrid::clear()
{
    // This leaves an empty list and announces -1 as the focused report.
    setReports({}, {}, false);
    emitFocused();
}

void ReportGrid::setDetailingVisible(bool visible)
{
    detailingVisible_ = visible;
    view_->setColumnHidden(Model::Detailing, !visible);
    placeFilters();
}

bool ReportGrid::isDetailingVisible() const
{
    return detailingVisible_;
}

const reports::ReportVersionRow* ReportGrid::focusedReport() const
{
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid()) return nullptr;
    return model_->reportAt(proxy_->mapToSource(current));
}

std::int64_t ReportGrid::focusedId() const
{
    const auto* report = focusedReport();
    return report ? report->ID_RPTI : -1;
}

bool ReportGrid::focusReport(std::int64_t idRpti)
{
    return focusProxyIndex(proxy_->mapFromSource(model_->indexOfReport(idRpti)));
}

// Rows counted over the reports as the grid shows them (inside their groups when grouped).
QModelIndex ReportGrid::shownIndex(int row) const
{
    if (row < 0) return {};
    // For example, with groups of 3 and 2 reports, row 4 skips the first group (row becomes 1) and
    // returns the second report of the second group. A row past the end gives an invalid index.
    if (model_->groupColumn() < 0) return proxy_->index(row, 0);
    for (int group = 0; group < proxy_->rowCount(); ++group) {
        const QModelIndex top = proxy_->index(group, 0);
        const int children = proxy_->rowCount(top);
        if (row < children) return proxy_->index(row, 0, top);
        row -= children;
    }
    return {};
}

int ReportGrid::shownRowOf(const QModelIndex& index) const
{
    // Group rows have no report and give -1. Reversing the example above, the second report of the
    // second group gives 3 + 1 = 4.
    if (!index.isValid() || model_->reportAt(proxy_->mapToSource(index)) == nullptr) return -1;
    if (model_->groupColumn() < 0) return index.row();
    int before = 0;
    for (int group = 0; group < index.parent().row(); ++group) before += proxy_->rowCount(proxy_->index(group, 0));
    return before + index.row();
}

int ReportGrid::shownRowCount() const
{
    if (model_->groupColumn() < 0) return proxy_->rowCount();
    int count = 0;
    for (int group = 0; group < proxy_->rowCount(); ++group) count += proxy_->rowCount(proxy_->index(group, 0));
    return count;
}

bool ReportGrid::isGroupingAreaVisible() const
{
    return !groupingArea_->isHidden();
}

// Hiding the grouping area also ends the grouping.
void ReportGrid::setGroupingAreaVisible(bool visible)
{
    groupingArea_->setVisible(visible);
    // Index 0 carries -1, so through currentIndexChanged this also ungroups the grid.
    if (!visible) groupColumn_->setCurrentIndex(0);
    updateHints();
}

void ReportGrid::setGroupColumn(int column)
{
    // The focused report is read before regrouping so it can be focused again afterwards. When it
    // can no longer be found, the first row is focused instead.
    const std::int64_t focused = focusedId();
    model_->setGroupColumn(column);
    view_->setRootIsDecorated(column >= 0);
    if (column >= 0) view_->expandAll();
    const int item = groupColumn_->findData(column);
    // The combo box is set only when it differs, so the currentIndexChanged call it triggers comes
    // back here once and stops.
    if (item >= 0 && item != groupColumn_->currentIndex()) groupColumn_->setCurrentIndex(item);
    if (!focusReport(focused)) focusFirst();
    updateCounter();
}

QString ReportGrid::groupingHint() const
{
    return qs(app::ReportGroupingAreaHint(isGroupingAreaVisible()));
}

void ReportGrid::updateCounter()
{
    // The counter shows the 1-based shown row of the current index, and 0 when no report is
    // focused.
    setCounter(shownRowOf(view_->currentIndex()) + 1, shownRowCount());
}

// Only the unit code and the unit name may be hidden by the user.
std::vector<int> ReportGrid::hideableColumns() const
{
    return {Model::CodeEsn, Model::Name};
}

void ReportGrid::emitFocused()
{
    emit focusedReportChanged(static_cast<qint64>(focusedId()));
}

bool ReportGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a double click on an item of a report row is taken and consumed. Double clicks on
        // group rows or empty space go on to the base class.
        if (focusedReport() != nullptr && view_->indexAt(mouse->position().toPoint()).isValid()) {
            emit reportDoubleClicked(mouse->modifiers().testFlag(Qt::ControlModifier));
            return true;
        }
    }
    return ListGridBase::eventFilter(watched, event);
}

void ReportGrid::restoreState(const ViewState& state)
{
    restoreGridHeader(state, kGridSection);
    // The detailing column follows the template, whatever the stored layout says.
    view_->setColumnHidden(Model::Detailing, !detailingVisible_);
    // The header is restored first, then the detailing column is reset, then the flags, then the
    // grouping area. The group column is restored only when the area is visible.
    restoreGridFlags(state, kGridSection);
    setGroupingAreaVisible(state.readFlag(kGridSection, "GroupingArea", false));
    if (isGroupingAreaVisible()) setGroupColumn(state.readNumber(kGridSection, "GroupColumn", -1));
}

void ReportGrid::saveState(ViewState& state) const
{
    saveGridState(state, kGridSection);
    state.writeFlag(kGridSection, "GroupingArea", isGroupingAreaVisible());
    // The group column is written even when it is -1, which means no grouping.
    state.writeNumber(kGridSection, "GroupColumn", model_->groupColumn());
}

}  // namespace ovidat::ui
