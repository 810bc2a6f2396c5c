/*
 * A base widget for list grids: a tree view over a column-filter proxy, an optional row of
 * per-column filter edits kept under their header sections, and a navigator bar with refresh,
 * grouping and filter buttons and a record counter. Construction runs in order: constructor,
 * attachModel, buildFilterRow, then finishGrid. buildFilterRow reads captions from the source
 * model, and finishGrid needs the view's selection model, which exists only once a model is set.
 * updateHints touches the buttons finishGrid creates, so setFilterRowVisible and restoreGridFlags
 * belong after it. Header layout, auto width and filter-row visibility are saved and restored
 * through ViewState sections.
 */
#include "ui/ListGridBase.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/MainWindowRules.h"
#include "ui/QtUserInteraction.h"
#include "ui/ViewState.h"
#include "ui/WrappingHeaderView.h"

namespace ovidat::ui {

namespace {

QToolButton* navigatorButton(const char* icon, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

ListGridBase::ListGridBase(int columnCount, QWidget* parent)
    : QWidget(parent),
      proxy_(new models::ColumnFilterProxyModel(this)),
      view_(new QTreeView(this)),
      columnCount_(columnCount),
      filterRow_(new QWidget(this))
{
    // A layout created with this as parent becomes the widget's layout; gridLayout casts it back,
    // which holds only while nothing replaces it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    view_->setHeader(new WrappingHeaderView(view_));
}

void ListGridBase::attachModel(QAbstractItemModel* model, const QString& viewName)
{
    // The view sees only proxy indices, so indices given to focusProxyIndex must come from the
    // proxy, not the source model.
    proxy_->setSourceModel(model);
    view_->setModel(proxy_);
    view_->setObjectName(viewName);
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSortingEnabled(true);
    view_->header()->setSectionsMovable(true);
    view_->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses reach eventFilter before the view, which is how Ctrl+Delete gets caught.
    view_->installEventFilter(this);
}

void ListGridBase::buildFilterRow()
{
    auto* filterLayout = new QHBoxLayout(filterRow_);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(0);
    // There is one edit per logical column, so filters_[c] always filters column c wherever the
    // column is dragged.
    for (int column = 0; column < columnCount_; ++column) {
        auto* edit = new QLineEdit(filterRow_);
        edit->setClearButtonEnabled(true);
        edit->setPlaceholderText(proxy_->sourceModel()->headerData(column, Qt::Horizontal).toString());
        // Filtering may remove the current row, so the counter and the focused-row signal are
        // refreshed after each change.
        connect(edit, &QLineEdit::textChanged, this, [this, column](const QString& text) {
            proxy_->setColumnFilter(column, text);
            filterChanged();
            updateCounter();
            emitFocused();
        });
        filters_.push_back(edit);
        filterLayout->addWidget(edit);
    }
    filterRow_->setVisible(false);
}

QVBoxLayout* ListGridBase::gridLayout() const
{
    return static_cast<QVBoxLayout*>(layout());
}

void ListGridBase::finishGrid(const QString& namePrefix)
{
    // The filter row sits above the view, and the view's stretch of 1 gives it all spare height;
    // the navigator goes below.
    gridLayout()->addWidget(filterRow_);
    gridLayout()->addWidget(view_, 1);

    auto* navigator = new QWidget(this);
    auto* row = new QHBoxLayout(navigator);
    row->setContentsMargins(0, 0, 0, 0);
    // Object names join the prefix and the role; for example, the prefix "tpl" gives "tplRefresh".
    refresh_ = navigatorButton(":/icons/refresh.png", namePrefix + QStringLiteral("Refresh"), navigator);
    refresh_->setToolTip(QStringLiteral("Обновить"));
    grouping_ = navigatorButton(":/icons/group.png", namePrefix + QStringLiteral("Grouping"), navigator);
    filterToggle_ = navigatorButton(":/icons/filter.png", namePrefix + QStringLiteral("Filter"), navigator);
    counter_ = new QLabel(navigator);
    for (QWidget* widget : std::initializer_list<QWidget*>{refresh_, grouping_, filterToggle_, counter_}) {
        row->addWidget(widget);
    }
    row->addStretch();
    gridLayout()->addWidget(navigator);
    connect(refresh_, &QToolButton::clicked, this, &ListGridBase::refreshRequested);
    connect(grouping_, &QToolButton::clicked, this, [this] { toggleGrouping(); });
    connect(filterToggle_, &QToolButton::clicked, this, [this] { setFilterRowVisible(!isFilterRowVisible()); });

    // Resizing or moving a section re-aligns the filter edits with their columns.
    connect(view_->header(), &QHeaderView::sectionResized, this, &ListGridBase::placeFilters);
    connect(view_->header(), &QHeaderView::sectionMoved, this, &ListGridBase::placeFilters);
    connect(view_->header(), &QHeaderView::customContextMenuRequested, this, &ListGridBase::showColumnMenu);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        updateCounter();
        emitFocused();
    });
    updateHints();
}

bool ListGridBase::focusProxyIndex(const QModelIndex& index)
{
    // An invalid index leaves the current row as it was and returns false.
    if (!index.isValid()) return false;
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
    return true;
}

void ListGridBase::focusFirst()
{
    const QModelIndex first = firstFocusIndex();
    if (first.isValid()) {
        view_->setCurrentIndex(first);
    } else {
        // With nothing to focus, listeners still hear that the focus changed.
        emitFocused();
    }
    updateCounter();
}

ListGridBase::Position ListGridBase::position() const
{
    // The focused row is the current index's shown row, and the top row is the one at viewport
    // point (1,1), the first visible line.
    return {shownRowOf(view_->currentIndex()), shownRowOf(view_->indexAt(QPoint(1, 1)))};
}

// The same row numbers after a re-read: the row that took a deleted one's place.
void ListGridBase::restorePosition(const Position& position)
{
    // For example, with focused 10, top 5 and only 8 rows after the re-read, the view scrolls row
    // 5 to the top and focuses clamp(10, 0, 7) = 7.
    const int count = shownRowCount();
    if (count == 0) {
        emitFocused();
        updateCounter();
        return;
    }
    if (position.topRow >= 0) {
        view_->scrollTo(shownIndex(std::min(position.topRow, count - 1)), QAbstractItemView::PositionAtTop);
    }
    const QModelIndex focused = shownIndex(std::clamp(position.focusedRow, 0, count - 1));
    // Setting an unchanged current index emits no currentRowChanged, so the signal is sent
    // directly.
    if (focused == view_->currentIndex()) {
        emitFocused();
    } else {
        view_->setCurrentIndex(focused);
    }
    updateCounter();
}

bool ListGridBase::isFilterRowVisible() const
{
    // isHidden reflects the explicit setting, while isVisible is false whenever a parent is not
    // shown.
    return !filterRow_->isHidden();
}

void ListGridBase::setFilterRowVisible(bool visible)
{
    filterRow_->setVisible(visible);
    placeFilters();
    updateHints();
}

// Fitted to the window, the name column takes the width the other columns leave: they
// are as wide as their values and captions. Without it the person sizes every column.
void ListGridBase::setAutoWidth(bool autoWidth)
{
    autoWidth_ = autoWidth;
    auto* header = view_->header();
    // With auto width the name column stretches, so the last section must not; without it the last
    // section fills the leftover width.
    header->setStretchLastSection(!autoWidth);
    for (int column = 0; column < columnCount_; ++column) {
        QHeaderView::ResizeMode mode = QHeaderView::Interactive;
        // With auto width, the name column gets Stretch and every other column ResizeToContents;
        // without it, every column is Interactive.
        if (autoWidth) mode = column == nameColumn() ? QHeaderView::Stretch : QHeaderView::ResizeToContents;
        header->setSectionResizeMode(column, mode);
    }
    placeFilters();
}

void ListGridBase::fitColumnsToValues()
{
    // This sizes each column once; unlike ResizeToContents mode, the width does not follow later
    // values.
    for (int column = 0; column < columnCount_; ++column) view_->resizeColumnToContents(column);
}

void ListGridBase::updateHints()
{
    grouping_->setToolTip(groupingHint());
    filterToggle_->setToolTip(qs(app::FilterRowHint(isFilterRowVisible())));
}

QString ListGridBase::counterText() const
{
    return counter_->text();
}

void ListGridBase::setCounter(int position, int count)
{
    counter_->setText(qs(app::RecordCounterText(position, count)));
}

void ListGridBase::placeFilters()
{
    // Before buildFilterRow has run, filters_ is empty, so header signals do nothing here.
    if (filters_.size() != static_cast<std::size_t>(columnCount_)) return;
    auto* header = view_->header();
    auto* layout = static_cast<QHBoxLayout*>(filterRow_->layout());
    // Re-inserting edits in visual order makes them follow moved columns: if column 2 is dragged
    // first, logicalIndex(0) is 2 and filters_[2] goes to place 0.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        QLineEdit* edit = filters_[static_cast<std::size_t>(column)];
        layout->removeWidget(edit);
        layout->insertWidget(visual, edit);
        edit->setVisible(!header->isSectionHidden(column));
        // An edit is never narrower than 20 pixels, even under a narrower section.
        edit->setFixedWidth(std::max(header->sectionSize(column), 20));
    }
}

void ListGridBase::showColumnMenu(const QPoint& position)
{
    // The menu runs modally on the stack; each toggled action hides or shows its column and
    // re-aligns the filters.
    QMenu menu(this);
    for (int column : hideableColumns()) {
        auto* action = menu.addAction(proxy_->sourceModel()->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!view_->isColumnHidden(column));
        connect(action, &QAction::toggled, this, [this, column](bool shown) {
            view_->setColumnHidden(column, !shown);
            placeFilters();
        });
    }
    menu.exec(view_->header()->mapToGlobal(position));
}

bool ListGridBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl alone counts, so Ctrl+Shift+Delete reaches the view; returning true keeps the
        // view from handling the key.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            emit deleteKeyPressed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ListGridBase::restoreGridHeader(const ViewState& state, const char* section)
{
    const QByteArray header = state.readBytes(section, "Header");
    // When nothing is saved, the empty bytes leave the header as it is.
    if (!header.isEmpty()) view_->header()->restoreState(header);
}

void ListGridBase::restoreGridFlags(const ViewState& state, const char* section)
{
    setAutoWidth(state.readFlag(section, "AutoWidth", true));
    setFilterRowVisible(state.readFlag(section, "FilterRow", false));
}

void ListGridBase::saveGridState(ViewState& state, const char* section) const
{
    // The keys written here, Header, AutoWidth and FilterRow, are the ones restoreGridHeader and
    // restoreGridFlags read back.
    state.writeBytes(section, "Header", view_->header()->saveState());
    state.writeFlag(section, "AutoWidth", autoWidth_);
    state.writeFlag(section, "FilterRow", isFilterRowVisible());
}

}  // namespace ovidat::ui
