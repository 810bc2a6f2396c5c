#include "ui/TemplateGrid.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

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
        if (index.data(models::TemplateListModel::GroupRole).toBool()) {
            option->font.setBold(true);
            return;
        }
        if (!index.data(models::TemplateListModel::WithdrawnRole).toBool()) return;
        const bool focusedRow = option->state.testFlag(QStyle::State_Selected);
        const bool focusedCell = focusedRow && option->state.testFlag(QStyle::State_HasFocus);
        const QColor background =
            focusedCell ? kWithdrawnFocusedCell : (focusedRow ? kWithdrawnFocusedRow : kWithdrawnBackground);
        option->backgroundBrush = background;
        option->palette.setColor(QPalette::Text, kWithdrawnText);
        option->palette.setColor(QPalette::HighlightedText, kWithdrawnText);
        option->palette.setColor(QPalette::Highlight, background);
        option->font.setBold(focusedRow);
    }
};

QToolButton* navigatorButton(const char* icon, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TemplateGrid::TemplateGrid(QWidget* parent)
    : QWidget(parent),
      model_(new models::TemplateListModel(this)),
      proxy_(new models::ColumnFilterProxyModel(this)),
      view_(new QTreeView(this)),
      filterRow_(new QWidget(this))
{
    proxy_->setSourceModel(model_);
    view_->setModel(proxy_);
    view_->setObjectName(QStringLiteral("templateGrid"));
    view_->setItemDelegate(new TemplateRowDelegate(view_));
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSortingEnabled(true);
    view_->sortByColumn(models::TemplateListModel::IndexTemplate, Qt::AscendingOrder);
    view_->header()->setSectionsMovable(true);
    view_->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->installEventFilter(this);

    auto* filterLayout = new QHBoxLayout(filterRow_);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->setSpacing(0);
    for (int column = 0; column < models::TemplateListModel::ColumnCount; ++column) {
        auto* edit = new QLineEdit(filterRow_);
        edit->setClearButtonEnabled(true);
        edit->setPlaceholderText(model_->headerData(column, Qt::Horizontal).toString());
        connect(edit, &QLineEdit::textChanged, this, [this, column](const QString& text) {
            proxy_->setColumnFilter(column, text);
            updateCounter();
            emitFocused();
        });
        filters_.push_back(edit);
        filterLayout->addWidget(edit);
    }
    filterRow_->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(filterRow_);
    layout->addWidget(view_, 1);
    buildNavigator();

    connect(view_->header(), &QHeaderView::sectionResized, this, &TemplateGrid::placeFilters);
    connect(view_->header(), &QHeaderView::sectionMoved, this, &TemplateGrid::placeFilters);
    connect(view_->header(), &QHeaderView::customContextMenuRequested, this, &TemplateGrid::showColumnMenu);
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        updateCounter();
        emitFocused();
    });
    updateHints();
}

void TemplateGrid::buildNavigator()
{
    auto* navigator = new QWidget(this);
    auto* row = new QHBoxLayout(navigator);
    row->setContentsMargins(0, 0, 0, 0);
    refresh_ = navigatorButton(":/icons/refresh.png", "gridRefresh", navigator);
    refresh_->setToolTip(QStringLiteral("Обновить"));
    grouping_ = navigatorButton(":/icons/group.png", "gridGrouping", navigator);
    filterToggle_ = navigatorButton(":/icons/filter.png", "gridFilter", navigator);
    counter_ = new QLabel(navigator);
    for (QWidget* widget : std::initializer_list<QWidget*>{refresh_, grouping_, filterToggle_, counter_}) {
        row->addWidget(widget);
    }
    row->addStretch();
    static_cast<QVBoxLayout*>(layout())->addWidget(navigator);
    connect(refresh_, &QToolButton::clicked, this, &TemplateGrid::refreshRequested);
    connect(grouping_, &QToolButton::clicked, this, [this] { setGrouped(!isGrouped()); });
    connect(filterToggle_, &QToolButton::clicked, this, [this] { setFilterRowVisible(!isFilterRowVisible()); });
}

void TemplateGrid::setTemplates(const std::vector<reports::TemplateListItem>& items,
                                const std::set<std::int64_t>& withdrawn)
{
    const QSignalBlocker blocker(view_->selectionModel());
    model_->setTemplates(items, withdrawn);
    if (isGrouped()) view_->expandAll();
    if (autoWidth_) fitColumnsToValues();
    updateCounter();
}

std::int64_t TemplateGrid::focusedId() const
{
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid() || current.data(models::TemplateListModel::GroupRole).toBool()) return -1;
    return current.data(models::TemplateListModel::IdRole).toLongLong();
}

bool TemplateGrid::focusTemplate(std::int64_t idFT)
{
    const QModelIndex index = proxy_->mapFromSource(model_->indexOfTemplate(idFT));
    if (!index.isValid()) return false;
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
    return true;
}

void TemplateGrid::focusFirst()
{
    QModelIndex first = proxy_->index(0, 0);
    if (first.isValid() && proxy_->hasChildren(first)) first = proxy_->index(0, 0, first);
    if (first.isValid()) {
        view_->setCurrentIndex(first);
    } else {
        emitFocused();
    }
    updateCounter();
}

// The template rows in the order the grid shows them (inside their groups when grouped).
std::vector<QModelIndex> TemplateGrid::shownTemplates() const
{
    std::vector<QModelIndex> shown;
    for (int row = 0; row < proxy_->rowCount(); ++row) {
        const QModelIndex top = proxy_->index(row, 0);
        const int children = proxy_->rowCount(top);
        if (children == 0 && !top.data(models::TemplateListModel::GroupRole).toBool()) shown.push_back(top);
        for (int child = 0; child < children; ++child) shown.push_back(proxy_->index(child, 0, top));
    }
    return shown;
}

int TemplateGrid::shownRowOf(const QModelIndex& index) const
{
    if (!index.isValid()) return -1;
    const QModelIndex first = index.siblingAtColumn(0);
    const auto shown = shownTemplates();
    const auto found = std::find(shown.begin(), shown.end(), first);
    return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
}

TemplateGrid::Position TemplateGrid::position() const
{
    return {shownRowOf(view_->currentIndex()), shownRowOf(view_->indexAt(QPoint(1, 1)))};
}

// The same row numbers after a re-read: the template that took a deleted one's place.
void TemplateGrid::restorePosition(const Position& position)
{
    const auto shown = shownTemplates();
    if (shown.empty()) {
        emitFocused();
        updateCounter();
        return;
    }
    const int last = static_cast<int>(shown.size()) - 1;
    if (position.topRow >= 0) {
        view_->scrollTo(shown[static_cast<std::size_t>(std::min(position.topRow, last))],
                        QAbstractItemView::PositionAtTop);
    }
    const QModelIndex focused = shown[static_cast<std::size_t>(std::clamp(position.focusedRow, 0, last))];
    if (focused == view_->currentIndex()) {
        emitFocused();
    } else {
        view_->setCurrentIndex(focused);
    }
    updateCounter();
}

// Grouping by form index hides the column it groups by.
void TemplateGrid::setGrouped(bool grouped)
{
    const std::int64_t focused = focusedId();
    model_->setGrouped(grouped);
    view_->setRootIsDecorated(grouped);
    view_->setColumnHidden(models::TemplateListModel::IndexTemplate, grouped);
    if (grouped) view_->expandAll();
    if (!focusTemplate(focused)) focusFirst();
    placeFilters();
    updateHints();
}

bool TemplateGrid::isFilterRowVisible() const
{
    return !filterRow_->isHidden();
}

void TemplateGrid::setFilterRowVisible(bool visible)
{
    filterRow_->setVisible(visible);
    placeFilters();
    updateHints();
}

void TemplateGrid::setAutoWidth(bool autoWidth)
{
    autoWidth_ = autoWidth;
    auto* header = view_->header();
    header->setStretchLastSection(true);
    for (int column = 0; column < models::TemplateListModel::ColumnCount; ++column) {
        header->setSectionResizeMode(column, autoWidth ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
}

void TemplateGrid::fitColumnsToValues()
{
    for (int column = 0; column < models::TemplateListModel::ColumnCount; ++column) {
        view_->resizeColumnToContents(column);
    }
}

void TemplateGrid::updateHints()
{
    grouping_->setToolTip(qs(app::TemplateGroupingHint(isGrouped())));
    filterToggle_->setToolTip(qs(app::FilterRowHint(isFilterRowVisible())));
}

QString TemplateGrid::counterText() const
{
    return counter_->text();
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
        for (int child = 0; child < std::max(children, 1); ++child) {
            const QModelIndex item = children > 0 ? proxy_->index(child, 0, top) : top;
            ++count;
            if (focused > 0 && item.row() == current.row() && item.parent() == current.parent()) position = count;
        }
    }
    counter_->setText(qs(app::RecordCounterText(position, count)));
}

void TemplateGrid::placeFilters()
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

void TemplateGrid::showColumnMenu(const QPoint& position)
{
    QMenu menu(this);
    for (int column = 0; column < models::TemplateListModel::ColumnCount; ++column) {
        if (isGrouped() && column == models::TemplateListModel::IndexTemplate) continue;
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

void TemplateGrid::emitFocused()
{
    emit focusedTemplateChanged(static_cast<qint64>(focusedId()));
}

bool TemplateGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            emit deleteKeyPressed();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TemplateGrid::restoreState(const ViewState& state)
{
    const QByteArray header = state.readBytes(kGridSection, "Header");
    if (!header.isEmpty()) view_->header()->restoreState(header);
    setAutoWidth(state.readFlag(kGridSection, "AutoWidth", false));
    setFilterRowVisible(state.readFlag(kGridSection, "FilterRow", false));
    setGrouped(state.readFlag(kGridSection, "Grouped", false));
}

void TemplateGrid::saveState(ViewState& state) const
{
    state.writeBytes(kGridSection, "Header", view_->header()->saveState());
    state.writeFlag(kGridSection, "AutoWidth", autoWidth_);
    state.writeFlag(kGridSection, "FilterRow", isFilterRowVisible());
    state.writeFlag(kGridSection, "Grouped", isGrouped());
}

}  // namespace ovidat::ui
