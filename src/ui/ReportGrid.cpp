#include "ui/ReportGrid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/MainWindowRules.h"
#include "ui/QtUserInteraction.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {

constexpr const char* kGridSection = "ReportGrid";
using Model = models::ReportListModel;

QToolButton* navigatorButton(const char* icon, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

ReportGrid::ReportGrid(QWidget* parent)
    : QWidget(parent),
      model_(new Model(this)),
      proxy_(new models::ColumnFilterProxyModel(this)),
      view_(new QTreeView(this)),
      groupingArea_(new QWidget(this)),
      filterRow_(new QWidget(this))
{
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(Model::SortRole);
    view_->setModel(proxy_);
    view_->setObjectName(QStringLiteral("reportGrid"));
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSortingEnabled(true);
    view_->sortByColumn(Model::Changed, Qt::DescendingOrder);
    view_->header()->setSectionsMovable(true);
    view_->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    view_->setColumnHidden(Model::Detailing, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    buildGroupingArea();
    buildFilterRow();
    layout->addWidget(groupingArea_);
    layout->addWidget(filterRow_);
    layout->addWidget(view_, 1);
    buildNavigator();

    connect(view_->header(), &QHeaderView::sectionResized, this, &ReportGrid::placeFilters);
    connect(view_->header(), &QHeaderView::sectionMoved, this, &ReportGrid::placeFilters);
    connect(view_->header(), &QHeaderView::customContextMenuRequested, this, &ReportGrid::showColumnMenu);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        updateCounter();
        emitFocused();
    });
    updateHints();
}

void ReportGrid::buildFilterRow()
{
    auto* filterLayout = new QHBoxLayout(filterRow_);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(0);
    for (int column = 0; column < Model::ColumnCount; ++column) {
        auto* edit = new QLineEdit(filterRow_);
        edit->setClearButtonEnabled(true);
        edit->setPlaceholderText(model_->headerData(column, Qt::Horizontal).toString());
        connect(edit, &QLineEdit::textChanged, this, [this, column](const QString& text) {
            proxy_->setColumnFilter(column, text);
            if (model_->groupColumn() >= 0) view_->expandAll();
            updateCounter();
            emitFocused();
        });
        filters_.push_back(edit);
        filterLayout->addWidget(edit);
    }
    filterRow_->setVisible(false);
}

// The grouping area: the column whose values group the reports.
void ReportGrid::buildGroupingArea()
{
    auto* row = new QHBoxLayout(groupingArea_);
    row->setContentsMargins(0, 0, 0, 0);
    groupColumn_ = new QComboBox(groupingArea_);
    groupColumn_->setObjectName(QStringLiteral("reportGroupColumn"));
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

void ReportGrid::buildNavigator()
{
    auto* navigator = new QWidget(this);
    auto* row = new QHBoxLayout(navigator);
    row->setContentsMargins(0, 0, 0, 0);
    refresh_ = navigatorButton(":/icons/refresh.png", "reportGridRefresh", navigator);
    refresh_->setToolTip(QStringLiteral("Обновить"));
    grouping_ = navigatorButton(":/icons/group.png", "reportGridGrouping", navigator);
    filterToggle_ = navigatorButton(":/icons/filter.png", "reportGridFilter", navigator);
    counter_ = new QLabel(navigator);
    for (QWidget* widget : std::initializer_list<QWidget*>{refresh_, grouping_, filterToggle_, counter_}) {
        row->addWidget(widget);
    }
    row->addStretch();
    static_cast<QVBoxLayout*>(layout())->addWidget(navigator);
    connect(refresh_, &QToolButton::clicked, this, &ReportGrid::refreshRequested);
    connect(grouping_, &QToolButton::clicked, this, [this] { setGroupingAreaVisible(!isGroupingAreaVisible()); });
    connect(filterToggle_, &QToolButton::clicked, this, [this] { setFilterRowVisible(!isFilterRowVisible()); });
}

void ReportGrid::setReports(std::vector<reports::ReportVersionRow> rows, reports::TemplateNames names,
                            bool personalMode)
{
    {
        const QSignalBlocker blocker(view_->selectionModel());
        model_->setReports(std::move(rows), std::move(names), personalMode);
        if (model_->groupColumn() >= 0) view_->expandAll();
    }
    if (autoWidth_) fitColumnsToValues();
    updateCounter();
}

void ReportGrid::clear()
{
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
    const QModelIndex index = proxy_->mapFromSource(model_->indexOfReport(idRpti));
    if (!index.isValid()) return false;
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
    return true;
}

QModelIndex ReportGrid::firstReportIndex() const
{
    return flatIndex(0);
}

void ReportGrid::focusFirst()
{
    const QModelIndex first = firstReportIndex();
    if (first.isValid()) {
        view_->setCurrentIndex(first);
    } else {
        emitFocused();
    }
    updateCounter();
}

// Rows counted over the reports as the grid shows them (inside their groups when grouped).
QModelIndex ReportGrid::flatIndex(int row) const
{
    if (row < 0) return {};
    if (model_->groupColumn() < 0) return proxy_->index(row, 0);
    for (int group = 0; group < proxy_->rowCount(); ++group) {
        const QModelIndex top = proxy_->index(group, 0);
        const int children = proxy_->rowCount(top);
        if (row < children) return proxy_->index(row, 0, top);
        row -= children;
    }
    return {};
}

int ReportGrid::flatRowOf(const QModelIndex& index) const
{
    if (!index.isValid() || model_->reportAt(proxy_->mapToSource(index)) == nullptr) return -1;
    if (model_->groupColumn() < 0) return index.row();
    int before = 0;
    for (int group = 0; group < index.parent().row(); ++group) before += proxy_->rowCount(proxy_->index(group, 0));
    return before + index.row();
}

int ReportGrid::flatRowCount() const
{
    if (model_->groupColumn() < 0) return proxy_->rowCount();
    int count = 0;
    for (int group = 0; group < proxy_->rowCount(); ++group) count += proxy_->rowCount(proxy_->index(group, 0));
    return count;
}

ReportGrid::Position ReportGrid::position() const
{
    return {flatRowOf(view_->currentIndex()), flatRowOf(view_->indexAt(QPoint(1, 1)))};
}

// The same row numbers after a re-read: the report that took a deleted one's place.
void ReportGrid::restorePosition(const Position& position)
{
    const int count = flatRowCount();
    if (count == 0) {
        emitFocused();
        updateCounter();
        return;
    }
    if (position.topRow >= 0) {
        view_->scrollTo(flatIndex(std::min(position.topRow, count - 1)), QAbstractItemView::PositionAtTop);
    }
    const QModelIndex focused = flatIndex(std::clamp(position.focusedRow, 0, count - 1));
    if (focused == view_->currentIndex()) {
        emitFocused();
    } else {
        view_->setCurrentIndex(focused);
    }
    updateCounter();
}

bool ReportGrid::isGroupingAreaVisible() const
{
    return !groupingArea_->isHidden();
}

// Hiding the grouping area also ends the grouping.
void ReportGrid::setGroupingAreaVisible(bool visible)
{
    groupingArea_->setVisible(visible);
    if (!visible) groupColumn_->setCurrentIndex(0);
    updateHints();
}

void ReportGrid::setGroupColumn(int column)
{
    const std::int64_t focused = focusedId();
    model_->setGroupColumn(column);
    view_->setRootIsDecorated(column >= 0);
    if (column >= 0) view_->expandAll();
    const int item = groupColumn_->findData(column);
    if (item >= 0 && item != groupColumn_->currentIndex()) groupColumn_->setCurrentIndex(item);
    if (!focusReport(focused)) focusFirst();
    updateCounter();
}

bool ReportGrid::isFilterRowVisible() const
{
    return !filterRow_->isHidden();
}

void ReportGrid::setFilterRowVisible(bool visible)
{
    filterRow_->setVisible(visible);
    placeFilters();
    updateHints();
}

void ReportGrid::setAutoWidth(bool autoWidth)
{
    autoWidth_ = autoWidth;
    auto* header = view_->header();
    header->setStretchLastSection(true);
    for (int column = 0; column < Model::ColumnCount; ++column) {
        header->setSectionResizeMode(column, autoWidth ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
}

void ReportGrid::fitColumnsToValues()
{
    for (int column = 0; column < Model::ColumnCount; ++column) view_->resizeColumnToContents(column);
}

void ReportGrid::updateHints()
{
    grouping_->setToolTip(qs(app::ReportGroupingAreaHint(isGroupingAreaVisible())));
    filterToggle_->setToolTip(qs(app::FilterRowHint(isFilterRowVisible())));
}

QString ReportGrid::counterText() const
{
    return counter_->text();
}

void ReportGrid::updateCounter()
{
    counter_->setText(qs(app::RecordCounterText(flatRowOf(view_->currentIndex()) + 1, flatRowCount())));
}

void ReportGrid::placeFilters()
{
    auto* header = view_->header();
    auto* layout = static_cast<QHBoxLayout*>(filterRow_->layout());
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        QLineEdit* edit = filters_[static_cast<std::size_t>(column)];
        layout->removeWidget(edit);
        layout->insertWidget(visual, edit);
        edit->setVisible(!header->isSectionHidden(column));
        edit->setFixedWidth(std::max(header->sectionSize(column), 20));
    }
}

// Only the unit code and the unit name may be hidden by the user.
void ReportGrid::showColumnMenu(const QPoint& position)
{
    QMenu menu(this);
    for (int column : {Model::CodeEsn, Model::Name}) {
        auto* action = menu.addAction(model_->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!view_->isColumnHidden(column));
        connect(action, &QAction::toggled, this, [this, column](bool shown) {
            view_->setColumnHidden(column, !shown);
            placeFilters();
        });
    }
    menu.exec(view_->header()->mapToGlobal(position));
}

void ReportGrid::emitFocused()
{
    emit focusedReportChanged(static_cast<qint64>(focusedId()));
}

bool ReportGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            emit deleteKeyPressed();
            return true;
        }
    }
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (focusedReport() != nullptr && view_->indexAt(mouse->position().toPoint()).isValid()) {
            emit reportDoubleClicked(mouse->modifiers().testFlag(Qt::ControlModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReportGrid::restoreState(const ViewState& state)
{
    const QByteArray header = state.readBytes(kGridSection, "Header");
    if (!header.isEmpty()) view_->header()->restoreState(header);
    // The detailing column follows the template, whatever the stored layout says.
    view_->setColumnHidden(Model::Detailing, !detailingVisible_);
    setAutoWidth(state.readFlag(kGridSection, "AutoWidth", false));
    setFilterRowVisible(state.readFlag(kGridSection, "FilterRow", false));
    setGroupingAreaVisible(state.readFlag(kGridSection, "GroupingArea", false));
    if (isGroupingAreaVisible()) setGroupColumn(state.readNumber(kGridSection, "GroupColumn", -1));
}

void ReportGrid::saveState(ViewState& state) const
{
    state.writeBytes(kGridSection, "Header", view_->header()->saveState());
    state.writeFlag(kGridSection, "AutoWidth", autoWidth_);
    state.writeFlag(kGridSection, "FilterRow", isFilterRowVisible());
    state.writeFlag(kGridSection, "GroupingArea", isGroupingAreaVisible());
    state.writeNumber(kGridSection, "GroupColumn", model_->groupColumn());
}

}  // namespace ovidat::ui
