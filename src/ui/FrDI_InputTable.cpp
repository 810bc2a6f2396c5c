/*
 * Shows one input table of a report for viewing and editing in two InputGridViews over one
 * InputTableModel that share one selection model: a frozen view for the stub columns up to fldUom
 * and the main grid for the rest, each with a banded header. BuildTable loads a table through the
 * model and then rebuilds header bands, widths, column visibility, merged spans, labels and row
 * heights before it places the focus. Keys from the views (through eventFilter) and from open
 * editors (through the delegates' key hook) reach handleKey, which maps them to navigation keys,
 * asks InputTableNavigation what to do through the NavigationGrid adapter, posts an open editor
 * when a move needs it and applies the result. Save and show requests come as user events; the
 * view switches are checkable actions kept in step with the frame's flags.
 */
#include "ui/FrDI_InputTable.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "platform/Folders.h"
#include "platform/UserInteraction.h"
#include "reports/input/ValueColumnWidth.h"
#include "ui/BandedHeaderView.h"
#include "ui/InputCellDelegate.h"

namespace ovidat::ui {

using reports::GridCell;
using reports::NavigationAction;
using reports::NavigationKey;

namespace {

// Columns 0 through this index form the stub; with a fixed stub they show only in the frozen view.
constexpr int kLastStubField = reports::fldUom;

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

std::vector<HeaderBand> graphBandsOf(const std::vector<reports::TGraphBand>& graphs)
{
    std::vector<HeaderBand> bands;
    for (const reports::TGraphBand& graph : graphs) {
        // Only a leaf band names a column; a band with children gets -1 and takes its extent from
        // its children, converted recursively.
        HeaderBand band{graph.Caption, graph.Children.empty() ? graph.Column : -1, graphBandsOf(graph.Children)};
        bands.push_back(std::move(band));
    }
    return bands;
}

// A nullopt result leaves the key to the view or editor. Page keys and Delete count here only with
// Control, because handleKey deals with their plain forms before it calls this.
std::optional<NavigationKey> navigationKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    switch (key) {
        case Qt::Key_Tab:
            if (control) return std::nullopt;  // Ctrl+Tab switches the editor's tabs
            return shift ? NavigationKey::BackTab : NavigationKey::Tab;
        case Qt::Key_Backtab:
            if (control) return std::nullopt;
            return NavigationKey::BackTab;
        case Qt::Key_Return:
        // Keypad Enter acts like Return; Shift selects ShiftEnter.
        case Qt::Key_Enter:
            return shift ? NavigationKey::ShiftEnter : NavigationKey::Enter;
        case Qt::Key_Up:
            return NavigationKey::Up;
        case Qt::Key_Down:
            return NavigationKey::Down;
        case Qt::Key_PageUp:
            return control ? std::optional(NavigationKey::CtrlPageUp) : std::nullopt;
        case Qt::Key_PageDown:
            return control ? std::optional(NavigationKey::CtrlPageDown) : std::nullopt;
        case Qt::Key_Home:
            return NavigationKey::Home;
        case Qt::Key_End:
            return NavigationKey::End;
        case Qt::Key_Left:
            return NavigationKey::Left;
        case Qt::Key_Right:
            return NavigationKey::Right;
        case Qt::Key_Delete:
            return control ? std::optional(NavigationKey::CtrlDelete) : std::nullopt;
        case Qt::Key_Insert:
            return NavigationKey::Insert;
        case Qt::Key_Escape:
            return NavigationKey::Escape;
        default:
            return std::nullopt;
    }
}

}  // namespace

// --- the grid as the keyboard movement sees it ---

class TfrDI_InputTable::NavigationGrid : public reports::INavigationGrid {
public:
    // Adapts the table to INavigationGrid. Navigation columns are positions in the visible list
    // built by refresh, not model columns, and logical and columnOf translate between the two. The
    // list is a snapshot, so it must be refreshed whenever column order or visibility may have
    // changed.
    NavigationGrid(reports::TInputTable& table, const TfrDI_InputTable& frame) : table_(table), frame_(frame) {}

    // Visible columns in the order the person sees them: the frozen stub first.
    void refresh()
    {
        columns_.clear();
        for (int visual = 0; visual < table_.ColumnCount(); ++visual) {
            // Header order makes moved sections count as seen on screen. Visibility is asked of
            // the table and not of the grid, so the stub columns stay in the list while the grid
            // hides them for a fixed stub. Example: six columns with column 2 hidden give
            // {0,1,3,4,5}, and navigation column 2 is model column 3.
            const int logical = frame_.header_->logicalIndex(visual);
            if (logical >= 0 && table_.IsColumnVisible(logical)) columns_.push_back(logical);
        }
    }
    int logical(int column) const
    {
        // A navigation column out of range yields -1.
        return column >= 0 && column < columnCount() ? columns_[static_cast<std::size_t>(column)] : -1;
    }
    int columnOf(int logicalColumn) const
    {
        const auto found = std::find(columns_.begin(), columns_.end(), logicalColumn);
        return found == columns_.end() ? -1 : static_cast<int>(found - columns_.begin());
    }

    int rowCount() const override { return table_.RecordCount(); }
    int columnCount() const override { return static_cast<int>(columns_.size()); }
    bool isRowNumberColumn(int column) const override { return logical(column) == reports::fldNumber; }
    bool isEditable(int row, int column) const override { return table_.IsCellEditable(row, logical(column)); }
    bool isInvalidRecord(int row) const override { return table_.Record(row).Invalid; }
    // Walks across consecutive records of the same position: if rows 4 to 6 share a position,
    // positionFirstRow(6) is 4 and positionLastRow(4) is 6.
    int positionFirstRow(int row) const override
    {
        while (row > 0 && samePosition(row - 1, row)) --row;
        return row;
    }
    int positionLastRow(int row) const override
    {
        while (row + 1 < rowCount() && samePosition(row, row + 1)) ++row;
        return row;
    }
    bool mergesWithPrevious(int row, int column) const override
    {
        // Row 0 never merges, since it has no previous record.
        return row > 0 && table_.RecordsMerge(row - 1, row, logical(column));
    }

private:
    bool samePosition(int first, int second) const
    {
        const reports::TInputRecord& a = table_.Record(first);
        const reports::TInputRecord& b = table_.Record(second);
        // Both records must be reference rows with the same non-negative IdRow and equal IdDRow
        // and Number; a negative IdRow never groups.
        return a.isReferenceRow() && b.isReferenceRow() && a.IdRow >= 0 && a.IdRow == b.IdRow && a.IdDRow == b.IdDRow &&
               a.Number == b.Number;
    }

    reports::TInputTable& table_;
    const TfrDI_InputTable& frame_;
    std::vector<int> columns_;
};

// --- TfrDI_InputTable ---

TfrDI_InputTable::TfrDI_InputTable(models::InputTableModel& model, platform::IUserInteraction& ui,
                                   platform::TEventSubscriber& events, QWidget* parent)
    : QWidget(parent), model_(model), table_(model.table()), ui_(ui), events_(events)
{
    // The labels and views must exist before the layouts use them, and the navigation objects read
    // header_ when they refresh.
    setObjectName(QStringLiteral("frDI_InputTable"));
    createLabels();
    createViews();
    connectViews();
    auto* labels = new QHBoxLayout;
    labels->addWidget(partLabel_);
    labels->addWidget(tableLabel_, 1);
    labels->addWidget(unitLabel_);
    auto* grids = new QHBoxLayout;
    grids->setSpacing(0);
    grids->addWidget(frozen_, 0);
    grids->addWidget(grid_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(labels);
    layout->addLayout(grids, 1);

    navigationGrid_ = std::make_unique<NavigationGrid>(table_, *this);
    // navigation_ works on *navigationGrid_, so the adapter is created first.
    navigation_ = std::make_unique<reports::InputTableNavigation>(*navigationGrid_);
    paste_ = std::make_unique<reports::TInputTablePaste>(table_);
    // Both handlers are removed again in the destructor.
    events_.RegisterEventHandler(platform::kEventSaveTable, this);
    events_.RegisterEventHandler(platform::kEventShowTable, this);
    // The table starts with the delegate's reference mode, so the two agree before any switch.
    table_.FReferenceMode = delegate_->referenceMode();
    makeViewActions();
}

void TfrDI_InputTable::createLabels()
{
    partLabel_ = new QLabel(this);
    tableLabel_ = new QLabel(this);
    unitLabel_ = new QLabel(this);
    unitLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only the part and table captions wrap; the unit label stays on one line and updateLabels
    // elides it.
    for (QLabel* label : {partLabel_, tableLabel_}) label->setWordWrap(true);
    QFont bold = tableLabel_->font();
    bold.setBold(true);
    tableLabel_->setFont(bold);
}

void TfrDI_InputTable::createViews()
{
    grid_ = new InputGridView(this);
    header_ = new BandedHeaderView(grid_);
    frozen_ = new InputGridView(this);
    frozenHeader_ = new BandedHeaderView(frozen_);
    // One delegate per view: a delegate's commit and close signals reach every view it
    // serves, and a view warns about an editor of another.
    delegate_ = new InputCellDelegate(table_, this);
    frozenDelegate_ = new InputCellDelegate(table_, this);
    // Each view gets the same model but its own header and delegate. The frame filters both the
    // view (key presses) and its viewport (mouse, wheel and resize).
    for (InputGridView* view : {grid_, frozen_}) {
        view->setHorizontalHeader(view == grid_ ? header_ : frozenHeader_);
        view->setModel(&model_);
        view->setItemDelegate(view == grid_ ? delegate_ : frozenDelegate_);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    // Sharing the grid's selection model gives both views one current index, so currentChanged is
    // connected to the grid's model only.
    frozen_->setSelectionModel(grid_->selectionModel());
    // The frozen view has no vertical scroll bar of its own; connectViews keeps the two vertical
    // positions equal.
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wide graph columns scroll by pixels, so the stub stays in view while a column fits.
    grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frozen stub gives way when the frame gets narrow; the frame then unfreezes it.
    frozen_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    // It stays hidden until setFixedStub shows it for a loaded table.
    frozen_->hide();
    // MergedSpans asks the table whether a record merges with the one before it in a column.
    spans_ = std::make_unique<MergedSpans>(std::vector<QTableView*>{grid_, frozen_}, [this](int record, int column) {
        return table_.RecordsMerge(record - 1, record, column);
    });
}

void TfrDI_InputTable::connectViews()
{
    for (InputGridView* view : {grid_, frozen_})
        connect(view, &QWidget::customContextMenuRequested, this, &TfrDI_InputTable::showContextMenu);
    // The vertical sync runs both ways without looping, because setValue on an unchanged value
    // emits no valueChanged.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    // A user action on the horizontal scroll bar ends the opening view, so later resizes no longer
    // pull the table back to its first column.
    connect(grid_->horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { openingView_ = false; });
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, grid_->verticalScrollBar(), &QScrollBar::setValue);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrDI_InputTable::currentChanged);
    for (QHeaderView* header : {static_cast<QHeaderView*>(header_), static_cast<QHeaderView*>(frozenHeader_)}) {
        // A resize in either header goes to columnResized, which mirrors the width and stores it
        // in the table.
        connect(header, &QHeaderView::sectionResized, this,
                [this](int column, int, int size) { columnResized(column, size); });
    }
    // Spans refer to records that a reset removes, so they are dropped first; refreshAfterChange
    // rebuilds them after the reset.
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { spans_->forget(); });
    connect(&model_, &QAbstractItemModel::modelReset, this, &TfrDI_InputTable::refreshAfterChange);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &TfrDI_InputTable::modelDataChanged);
    for (InputCellDelegate* delegate : {delegate_, frozenDelegate_}) {
        // The hook sees keys typed in an open editor; true consumes the key. No exception may
        // escape into Qt's event handling, so it is reported and the key counts as handled.
        delegate->setKeyHook([this](int key, Qt::KeyboardModifiers modifiers) {
            try {
                return handleKey(key, modifiers);
            } catch (...) {
                reportError();
                return true;
            }
        });
        connect(delegate, &InputCellDelegate::editorEdited, this, &TfrDI_InputTable::editorChanged);
    }
}

TfrDI_InputTable::~TfrDI_InputTable()
{
    // Closing the window later may still post an open editor: the model must not call back
    // into a frame whose members are gone.
    disconnect(&model_, nullptr, this, nullptr);
    // These match the two registrations in the constructor.
    events_.UnRegisterEventHandler(platform::kEventSaveTable, this);
    events_.UnRegisterEventHandler(platform::kEventShowTable, this);
}

void TfrDI_InputTable::HandleUserEvent(int eventId, const platform::TUserEvent& event, bool&)
{
    // Events this frame fired itself are ignored; errors are reported here and not passed back to
    // the event's source.
    if (event.Sender == this) return;
    try {
        handleTableEvent(eventId, event);
    } catch (...) {
        reportError();
    }
}

void TfrDI_InputTable::reportError() noexcept
{
    // Must run only while an exception is being handled: the bare throw rethrows it to be
    // classified. A set FOnError takes the error instead, and a std::exception otherwise shows its
    // message; every other exception, and any failure while showing, is swallowed to keep
    // noexcept.
    try {
        if (FOnError) {
            FOnError();
            return;
        }
        throw;
    } catch (const std::exception& error) {
        try {
            platform::showError(ui_, error.what());
        } catch (...) {
            // Nothing is left to tell the person with.
        }
    } catch (...) {
        // As above.
    }
}

void TfrDI_InputTable::handleTableEvent(int eventId, const platform::TUserEvent& event)
{
    if (eventId == platform::kEventSaveTable) {
        // A save does nothing for a read-only table or when no table is loaded (CurrentTable below
        // 0); an open editor is posted first so its text reaches the table.
        if (table_.ReadOnly() || table_.CurrentTable() < 0) return;
        if (grid_->editing() || frozen_->editing()) postOpenEditor();
        table_.SaveCurrentTable(true);
    } else if (eventId == platform::kEventShowTable) {
        // The id comes as low and high halves; a sender may also pass it whole.
        const auto low = static_cast<std::uint64_t>(static_cast<std::uint32_t>(event.FirstParam));
        const auto high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(event.SecondParam)) << 32;
        // With SecondParam 1 and FirstParam 7 the id is 1 << 32 | 7 = 4294967303; the low half
        // keeps only FirstParam's low 32 bits. A zero SecondParam takes FirstParam whole,
        // including a negative value.
        const std::int64_t id = event.SecondParam == 0 ? event.FirstParam : static_cast<std::int64_t>(high | low);
        BuildTable(id);
    }
}

// --- building ---

void TfrDI_InputTable::BuildTable(std::int64_t idDTable)
{
    // Open editors are dropped without posting. building_ makes currentChanged, refreshAfterChange
    // and columnResized return early, and modelDataChanged skip its row refitting. Updates stay
    // off so nothing repaints between the steps.
    grid_->cancelEditor();
    frozen_->cancelEditor();
    building_ = true;
    setUpdatesEnabled(false);
    // Column widths come from the table: the template's, or the stored layout of this
    // template version in the configuration folder.
    if (table_.FLayoutFolder.empty()) table_.FLayoutFolder = platform::GetConfigFolder();
    model_.buildTable(idDTable);
    buildHeader();
    applyWidths();
    // fitValueColumns may widen the widths applyWidths just set, and fitRows measures wrapped rows
    // only after the columns have their final widths and visibility.
    fitValueColumns();
    applyColumns();
    applySpans();
    updateLabels();
    fitRows();
    setUpdatesEnabled(true);
    building_ = false;
    // Runs after building_ is cleared and re-applies the stub for the new table; a frame too
    // narrow for it unfixes the stub with a warning.
    setFixedStub(fixedStub_);
    navigationGrid_->refresh();
    // focusLastOnBuild_ is true only while leaveTable moves to the previous table, so arriving
    // from the following table lands on the last editable cell.
    const GridCell focus = focusLastOnBuild_ ? navigation_->lastEditableCell() : navigation_->firstEditableCell();
    scrollToFirstColumn();
    if (focus.valid()) focusCell(focus.row, navigationGrid_->logical(focus.column));
    // Set last, so that later viewport resizes run followOpeningLayout until the person scrolls,
    // clicks or types.
    openingView_ = true;
}

// A value column shows its header and the widest value its formats allow: a column
// without a template width gets that width, a template width too narrow for the values
// grows to it. A layout the person stored is kept (a value that does not fit then shows
// as "#" marks, never cut).
void TfrDI_InputTable::fitValueColumns()
{
    // With auto width the header stretches the columns instead. sizing_ makes columnResized ignore
    // the sectionResized signals these calls emit, so the table's widths are not overwritten.
    if (autoWidth_) return;
    sizing_ = true;
    for (int column = reports::kFirstValueField; column < table_.ColumnCount(); ++column) {
        const int width = valueColumnWidth(column, table_.columns()[static_cast<std::size_t>(column)].Width);
        grid_->setColumnWidth(column, width);
    }
    sizing_ = false;
}

int TfrDI_InputTable::valueColumnWidth(int column, int width)
{
    const reports::TInputColumn& field = table_.columns()[static_cast<std::size_t>(column)];
    // A layout the person stored is returned as it is.
    if (table_.LayoutRestored()) return width;
    // The margin is 2 * (focus-frame margin + 1) + 6, e.g. 12 for a margin of 2. With a template
    // width, 80 pixels against a widest value of 90 gives max(80, 102) = 102.
    const int margin = 2 * (grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid_) + 1) + 6;
    const QFontMetrics values(grid_->font());
    int needed = 0;
    for (const std::string& widest : reports::WidestColumnTexts(table_, column))
        needed = std::max(needed, values.horizontalAdvance(text(widest)) + margin);
    if (field.WidthGiven) return std::max(width, needed);
    // The caption wraps in the header: its longest word, and at most three lines.
    const QFontMetrics caption(header_->font());
    const QString band = text(field.BandCaption);
    int longestWord = 0;
    for (const QString& word : band.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, caption.horizontalAdvance(word));
    const int threeLines = caption.horizontalAdvance(band) / 3;
    // Without a template width, a 240-pixel caption whose longest word is 70 adds the candidates
    // 82 and 240 / 3 + 12 = 92.
    return std::max({width, needed, longestWord + margin, threeLines + margin});
}

// With "Перенос строк" the rows are as high as their wrapped texts.
void TfrDI_InputTable::fitRows()
{
    // Without wrapping, every row goes back to the default height, so rows grown while wrapping
    // shrink again.
    if (wordWrap_) {
        grid_->resizeRowsToContents();
    } else {
        for (int record = 0; record < table_.RecordCount(); ++record)
            grid_->setRowHeight(record, grid_->verticalHeader()->defaultSectionSize());
    }
    // The frozen view copies the grid's new row heights.
    updateFrozenGeometry();
}

// A table opens on its first column; the focused cell is then brought into view from there.
void TfrDI_InputTable::scrollToFirstColumn()
{
    // The frozen view's scroll bar is hidden but still holds a position, so both are reset.
    grid_->horizontalScrollBar()->setValue(0);
    frozen_->horizontalScrollBar()->setValue(0);
}

// The window's layout may still grow the grid after the table was built and shown (a
// window manager sizes the window after mapping it): the table then opens on its first
// column, with the focused cell brought into view from there.
void TfrDI_InputTable::followOpeningLayout()
{
    // Runs on each resize of the grid viewport while the opening view lasts. The scroll to the
    // current cell is deferred to the next event-loop pass, after the pending layout, and uses
    // whichever view shows that column.
    if (!openingView_) return;
    scrollToFirstColumn();
    QTimer::singleShot(0, this, [this] {
        const QModelIndex current = grid_->currentIndex();
        if (current.isValid()) (fixedStub_ && current.column() <= kLastStubField ? frozen_ : grid_)->scrollTo(current);
    });
}

void TfrDI_InputTable::setFonts(const QFont& content, const QFont& header)
{
    for (InputGridView* view : {grid_, frozen_}) {
        view->setFont(content);
        // The default row height is the font's line height plus 8, e.g. 24 for a 16-pixel font.
        view->verticalHeader()->setDefaultSectionSize(QFontMetrics(content).height() + 8);
    }
    header_->setFont(header);
    frozenHeader_->setFont(header);
    // Without a loaded table only the fonts change; otherwise widths, rows and the frozen width
    // are refitted.
    if (table_.CurrentTable() < 0) return;
    fitValueColumns();
    fitRows();
    updateFrozenWidth();
}

void TfrDI_InputTable::buildHeader()
{
    std::vector<HeaderBand> bands;
    // Each fixed field becomes a one-column band of its own; the graph bands follow, and both
    // headers get the same bands so their columns line up.
    for (int column = 0; column < reports::kFixedFieldCount && column < table_.ColumnCount(); ++column) {
        const reports::TInputColumn& field = table_.columns()[static_cast<std::size_t>(column)];
        bands.push_back({field.BandCaption, column, {}});
    }
    const std::vector<HeaderBand> graphs = graphBandsOf(table_.graphBands());
    bands.insert(bands.end(), graphs.begin(), graphs.end());
    for (BandedHeaderView* header : {header_, frozenHeader_}) {
        header->setBands(bands);
        header->setBandsHeight(table_.HeaderHeight());
        header->setAutoHeight(autoHeightHeader_);
    }
}

void TfrDI_InputTable::applyWidths()
{
    // The frozen view shows only stub columns but gets every width, so its stub keeps the grid's
    // widths.
    for (int column = 0; column < table_.ColumnCount(); ++column) {
        const int width = table_.columns()[static_cast<std::size_t>(column)].Width;
        grid_->setColumnWidth(column, width);
        frozen_->setColumnWidth(column, width);
    }
}

void TfrDI_InputTable::applyColumns()
{
    for (int column = 0; column < table_.ColumnCount(); ++column) {
        const bool visible = table_.IsColumnVisible(column);
        // With a fixed stub each visible column shows in exactly one view: stub columns in the
        // frozen one, the rest in the grid. Without it the grid shows all visible columns. A
        // column the table hides is hidden in both.
        grid_->setColumnHidden(column, !visible || (fixedStub_ && column <= kLastStubField));
        frozen_->setColumnHidden(column, !visible || column > kLastStubField);
    }
}

bool TfrDI_InputTable::mergesColumn(int column) const
{
    // A column merges only if it is in range, visible, not the unmerged focused column, and either
    // a stub or a value column; fixed columns between fldUom and kFirstValueField never merge.
    if (column < 0 || column >= table_.ColumnCount() || column == unmergedColumn_) return false;
    if (column > kLastStubField && column < reports::kFirstValueField) return false;
    return table_.IsColumnVisible(column);
}

// Every span of the table, computed once per build or reset.
void TfrDI_InputTable::applySpans()
{
    std::vector<int> columns;
    for (int column = 0; column < table_.ColumnCount(); ++column)
        if (mergesColumn(column)) columns.push_back(column);
    spans_->rebuild(table_.RecordCount(), columns);
}

// Only the groups whose extent changed are redone. A posted value that changes no structure
// (a new position or number resets the model) leaves the other records as they were: only
// the edited record and its neighbours are checked then.
void TfrDI_InputTable::modelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // A record count that no longer matches the spans, or an invalid range, forces a full rebuild.
    if (spans_->records() != table_.RecordCount() || !topLeft.isValid() || !bottomRight.isValid()) {
        applySpans();
        return;
    }
    // If the edited record lies in the changed range only that record is updated, otherwise the
    // whole range.
    const int edited = std::max({postingRecord_, grid_->committingRecord(), frozen_->committingRecord()});
    if (edited >= topLeft.row() && edited <= bottomRight.row())
        spans_->update(edited, edited);
    else
        spans_->update(topLeft.row(), bottomRight.row());
    if (!wordWrap_ || building_) return;
    // A longer name or value may need another line.
    for (int record = topLeft.row(); record <= bottomRight.row(); ++record) grid_->resizeRowToContents(record);
    updateFrozenGeometry();
}

// The focused column shows its records unmerged; the column left behind merges again.
void TfrDI_InputTable::unmergeFocusedColumn(int column)
{
    // Moving from column 7 to 9 makes column 7 merge again if mergesColumn(7) allows, and unmerges
    // column 9. A stale record count rebuilds everything instead, and mergesColumn then already
    // excludes the new column.
    const int left = unmergedColumn_;
    unmergedColumn_ = column;
    if (spans_->records() != table_.RecordCount()) {
        applySpans();
        return;
    }
    spans_->setColumnMerged(left, mergesColumn(left));
    spans_->setColumnMerged(column, false);
}

void TfrDI_InputTable::updateLabels()
{
    tableLabel_->setText(text(table_.TableCaption()));
    const QString unit = text(table_.UnitLabel());
    unitLabel_->setVisible(table_.UnitLabelVisible());
    const QFontMetrics metrics(unitLabel_->font());
    // On a 900-pixel frame, a unit up to 300 pixels, or up to the label's current width if wider,
    // shows whole; longer text is elided to 300 and its tooltip gives the full unit after a
    // prefix.
    const bool fits = metrics.horizontalAdvance(unit) <= std::max(unitLabel_->width(), width() / 3);
    unitLabel_->setText(fits ? unit : metrics.elidedText(unit, Qt::ElideRight, width() / 3));
    unitLabel_->setToolTip(fits ? text(reports::kTableUnitHint) : text(reports::kTableUnitLong) + unit);
}

void TfrDI_InputTable::SetPartCaption(const QString& caption)
{
    partLabel_->setText(caption);
}

void TfrDI_InputTable::refreshAfterChange()
{
    // Runs after model resets outside a build and re-applies what a reset invalidates; the focus
    // comes back from the table's FocusedCell, with a negative column clamped to 0.
    if (building_) return;
    applyColumns();
    applySpans();
    fitRows();
    navigationGrid_->refresh();
    // A reset loses the view's focus: the table knows which record had it.
    const auto [record, column] = table_.FocusedCell();
    if (record >= 0 && record < table_.RecordCount()) focusCell(record, std::max(0, column));
}

// --- focus and keys ---

GridCell TfrDI_InputTable::currentCell() const
{
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) return {};
    // The row stays as it is; the model column is turned into a navigation column, -1 if it is not
    // in the visible list.
    return {current.row(), navigationGrid_->columnOf(current.column())};
}

void TfrDI_InputTable::focusCell(int record, int column)
{
    // Takes a model column. The current index is set through the shared selection model; the view
    // that scrolls and takes focus is the one showing the column. The table records the cell so a
    // reset can restore it.
    if (record < 0 || column < 0) return;
    const QModelIndex index = model_.index(record, column);
    const bool inStub = fixedStub_ && column <= kLastStubField;
    InputGridView* view = inStub ? frozen_ : grid_;
    grid_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view->scrollTo(index);
    if (hasFocus() || grid_->hasFocus() || frozen_->hasFocus() || isVisible()) view->setFocus();
    table_.SetFocusedCell(record, column);
}

void TfrDI_InputTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Changes during a build are ignored. Moving to a later record of a merged group refocuses the
    // group's first record; that focusCell fires this again with the first row, which is then
    // recorded.
    if (!current.isValid() || building_) return;
    // A record of a merged group hands the focus to the group's first record.
    const int first = table_.MergedGroup(current.row(), current.column()).first;
    if (first >= 0 && first != current.row()) {
        focusCell(first, current.column());
        return;
    }
    table_.SetFocusedCell(current.row(), current.column());
    // Columns are unmerged only when the column changed or none is unmerged yet.
    if (current.column() != previous.column() || unmergedColumn_ < 0) unmergeFocusedColumn(current.column());
}

bool TfrDI_InputTable::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Clipboard keys go first, then plain PageUp or PageDown page between tables (the keypad
    // modifier ignored), then Delete or Backspace without an open editor clear the cell. false
    // lets the view or editor handle the key.
    if (handleClipboardKey(key, modifiers)) return true;
    const Qt::KeyboardModifiers plain = modifiers & ~Qt::KeypadModifier;
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && plain == Qt::NoModifier) {
        pageTable(key == Qt::Key_PageUp ? platform::kMovePreviousTable : platform::kMoveNextTable);
        return true;
    }
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && plain == Qt::NoModifier && !grid_->editing() &&
        !frozen_->editing())
        return clearFocusedCell();
    const std::optional<NavigationKey> mapped = navigationKey(key, modifiers);
    if (!mapped) return false;
    // Columns may have changed since the last key, so the adapter is refreshed. Missing
    // table-position callbacks count as not being at the first or last table.
    navigationGrid_->refresh();
    QWidget* editor = grid_->editing() ? grid_->openEditor() : frozen_->openEditor();
    reports::NavigationState state;
    state.current = currentCell();
    state.editorOpen = editor != nullptr;
    state.editorModified = InputCellDelegate::editorModified(editor);
    state.readOnly = table_.ReadOnly();
    state.atFirstTable = FIsFirstTable && FIsFirstTable();
    state.atLastTable = FIsLastTable && FIsLastTable();
    reports::NavigationResult result = navigation_->handleKey(*mapped, state);
    if (result.action == NavigationAction::NotHandled) return false;
    // Tab or Enter in the last cell of the last table moves nowhere but still posts.
    const bool moves = result.action == NavigationAction::MoveTo || result.action == NavigationAction::LeaveTable ||
                       (result.action == NavigationAction::Consume && result.postEditor);
    if (moves && state.editorOpen) {
        // Posting may add or remove records: the move is asked again from where the focus is then.
        if (!postOpenEditor()) return true;
        navigationGrid_->refresh();
        state.current = currentCell();
        state.editorOpen = false;
        state.editorModified = false;
        result = navigation_->handleKey(*mapped, state);
    }
    applyNavigation(result);
    return true;
}

void TfrDI_InputTable::applyNavigation(const reports::NavigationResult& result)
{
    switch (result.action) {
        // A MoveTo target is in navigation columns and is turned into a model column; actions not
        // listed need nothing here.
        case NavigationAction::MoveTo:
            focusCell(result.target.row, navigationGrid_->logical(result.target.column));
            break;
        case NavigationAction::LeaveTable:
            leaveTable(result.moveKey);
            break;
        case NavigationAction::DeleteRow:
            DeleteRowFromTable(-1, true);
            break;
        case NavigationAction::CancelEditor:
            grid_->cancelEditor();
            frozen_->cancelEditor();
            break;
        default:
            break;
    }
}

void TfrDI_InputTable::FocusCell(int record, int column)
{
    // Out-of-range cells are ignored; open editors are dropped without posting, and the view
    // showing the column takes the keyboard focus.
    if (record < 0 || record >= table_.RecordCount() || column < 0 || column >= table_.ColumnCount()) return;
    grid_->cancelEditor();
    frozen_->cancelEditor();
    focusCell(record, column);
    (fixedStub_ && column <= kLastStubField ? frozen_ : grid_)->setFocus();
}

void TfrDI_InputTable::focusGrid()
{
    navigationGrid_->refresh();
    // Without a current cell, the first editable cell is focused; an open editor takes the focus
    // in preference to its view.
    if (!grid_->currentIndex().isValid()) {
        const GridCell first = navigation_->firstEditableCell();
        if (first.valid()) focusCell(first.row, navigationGrid_->logical(first.column));
    }
    if (QWidget* editor = grid_->editing() ? grid_->openEditor() : frozen_->openEditor()) {
        editor->setFocus();
        return;
    }
    const QModelIndex current = grid_->currentIndex();
    const bool inStub = fixedStub_ && current.isValid() && current.column() <= kLastStubField;
    (inStub ? frozen_ : grid_)->setFocus();
}

void TfrDI_InputTable::leaveTable(std::int64_t moveKey)
{
    // Nothing happens unless the table may be left. The flag is true only during FireEvent, so a
    // table built from inside that event starts at its last editable cell.
    if (!CanChangeCurrentTable(true)) return;
    focusLastOnBuild_ = moveKey == platform::kMovePreviousTable;
    platform::TUserEvent event;
    event.FirstParam = moveKey;
    // Marking the frame as sender makes its own HandleUserEvent skip this event.
    event.Sender = this;
    events_.FireEvent(platform::kEventMoveTable, event);
    focusLastOnBuild_ = false;
}

bool TfrDI_InputTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->viewport() || watched == frozen_->viewport()) {
        const QEvent::Type type = event->type();
        // A click or wheel ends the opening view; a resize of the grid viewport reruns
        // followOpeningLayout. Viewport events always pass on.
        if (type == QEvent::MouseButtonPress || type == QEvent::Wheel) openingView_ = false;
        if (type == QEvent::Resize && watched == grid_->viewport()) followOpeningLayout();
        return QWidget::eventFilter(watched, event);
    }
    if ((watched == grid_ || watched == frozen_) && event->type() == QEvent::KeyPress) openingView_ = false;
    // A key that handleKey consumes never reaches the view; an exception is reported and the key
    // is consumed.
    if ((watched == grid_ || watched == frozen_) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        try {
            if (handleKey(key->key(), key->modifiers())) return true;
        } catch (...) {
            reportError();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- view switches ---

int TfrDI_InputTable::stubWidth() const
{
    int width = 0;
    for (int column = 0; column <= kLastStubField && column < table_.ColumnCount(); ++column) {
        if (table_.IsColumnVisible(column))
            width += grid_->columnWidth(column) > 0 ? grid_->columnWidth(column) : frozen_->columnWidth(column);
    }
    return width;
}

bool TfrDI_InputTable::roomBesideStub() const
{
    constexpr int kLeastValueRoom = 60;
    // Needs at least 60 pixels for values after the stub, the frozen view's two frames and the
    // grid's scroll bar: a 500-pixel frame with a 380-pixel stub, frames of 1 and a 16-pixel bar
    // leaves 102.
    return width() - stubWidth() - 2 * frozen_->frameWidth() - grid_->verticalScrollBar()->sizeHint().width() >=
           kLeastValueRoom;
}

void TfrDI_InputTable::setFixedStub(bool fixed)
{
    // A visible frame without room warns and unfixes the stub. The action is updated with its
    // signals blocked, so this is not re-entered.
    if (fixed && isVisible() && !roomBesideStub()) {
        platform::showWarning(ui_, reports::kStubTooWide, reports::kStubTooWideCaption);
        fixed = false;
    }
    fixedStub_ = fixed;
    showChecked(actions_.fixedStub, fixed);
    applyColumns();
    // The frozen view shows only with a loaded table; it is shown before updateFrozenGeometry,
    // which does nothing while it is hidden.
    frozen_->setVisible(fixed && table_.CurrentTable() >= 0);
    updateFrozenWidth();
    updateFrozenGeometry();
}

void TfrDI_InputTable::updateFrozenWidth()
{
    const int width = stubWidth() + 2 * frozen_->frameWidth();
    frozen_->setPreferredWidth(width);
    frozen_->setMaximumWidth(width);
}

void TfrDI_InputTable::updateFrozenGeometry()
{
    if (!frozen_->isVisible()) return;
    // Both headers get the taller height so the first records line up, and row heights are copied
    // record by record.
    const int height = std::max(header_->sizeHint().height(), frozenHeader_->sizeHint().height());
    header_->setMinimumHeight(height);
    frozenHeader_->setMinimumHeight(height);
    for (int record = 0; record < table_.RecordCount(); ++record)
        frozen_->setRowHeight(record, grid_->rowHeight(record));
}

void TfrDI_InputTable::setAutoHeightHeader(bool on)
{
    autoHeightHeader_ = on;
    showChecked(actions_.autoHeightHeader, on);
    header_->setAutoHeight(on);
    frozenHeader_->setAutoHeight(on);
    updateFrozenGeometry();
}

void TfrDI_InputTable::setAutoWidthTable(bool on)
{
    autoWidth_ = on;
    showChecked(actions_.autoWidthTable, on);
    // Stretch makes the columns fill the window. Turning it off brings back the table's widths and
    // refits the value columns; rows are refitted only for a loaded table.
    header_->setSectionResizeMode(on ? QHeaderView::Stretch : QHeaderView::Interactive);
    if (!on) {
        applyWidths();
        fitValueColumns();
    }
    if (table_.CurrentTable() >= 0) fitRows();
}

void TfrDI_InputTable::setWordWrap(bool on)
{
    wordWrap_ = on;
    showChecked(actions_.wordWrap, on);
    grid_->setWordWrap(on);
    frozen_->setWordWrap(on);
    fitRows();
}

void TfrDI_InputTable::setReferenceMode(int mode)
{
    // Every value other than 2 becomes 1. The frozen delegate and the table follow the grid's
    // delegate.
    delegate_->setReferenceMode(mode == 2 ? 2 : 1);
    frozenDelegate_->setReferenceMode(delegate_->referenceMode());
    table_.FReferenceMode = delegate_->referenceMode();
    showChecked(actions_.referenceTree, mode == 2);
}

int TfrDI_InputTable::referenceMode() const
{
    return delegate_->referenceMode();
}

// A table built before the window was laid out (the editor builds its first table before
// it is shown) may have scrolled towards its first editable cell in a tiny viewport: it
// opens on its first column, the focused cell brought into view from there.
void TfrDI_InputTable::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scrollToFirstColumn();
    const QModelIndex current = grid_->currentIndex();
    if (current.isValid()) (fixedStub_ && current.column() <= kLastStubField ? frozen_ : grid_)->scrollTo(current);
}

void TfrDI_InputTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A fixed stub in a frame that shrank too far goes through setFixedStub again, which warns and
    // unfixes it.
    if (fixedStub_ && !roomBesideStub()) setFixedStub(true);
}

// --- stored layout ---

void TfrDI_InputTable::columnResized(int column, int size)
{
    // Ignored during building or fitting, for non-positive sizes, which hidden sections report,
    // and with auto width.
    if (building_ || sizing_ || size <= 0 || autoWidth_) return;
    // Both views show the stub columns at the same width; the table keeps the layout.
    if (grid_->columnWidth(column) != size && !grid_->isColumnHidden(column)) grid_->setColumnWidth(column, size);
    if (column <= kLastStubField && frozen_->columnWidth(column) != size) frozen_->setColumnWidth(column, size);
    if (table_.columns()[static_cast<std::size_t>(column)].Width != size) table_.SetColumnWidth(column, size);
    if (column <= kLastStubField) updateFrozenWidth();
    if (wordWrap_) fitRows();
}

// --- context menu ---

void TfrDI_InputTable::populateMenu(QMenu& menu)
{
    const int record = grid_->currentIndex().row();
    // Deleting a row is offered for an editable table with a current record that CanDeleteRow
    // allows; the invalid-rows item calls FOnDeleteInvalidRecords only if it is set.
    if (!table_.ReadOnly() && record >= 0 && table_.CanDeleteRow(record)) {
        menu.addAction(text(reports::kMenuDeleteRow), this, [this] { DeleteRowFromTable(-1, true); });
    }
    if (!table_.ReadOnly() && table_.ExistInvalidRecord()) {
        menu.addAction(text(reports::kMenuDeleteInvalidRows), this, [this] {
            if (FOnDeleteInvalidRecords) FOnDeleteInvalidRecords();
        });
    }
    menu.addSeparator();
    menu.addActions({actions_.fixedStub, actions_.autoHeightHeader, actions_.autoWidthTable, actions_.wordWrap,
                     actions_.referenceTree});
}

// --- view switches as actions ---

void TfrDI_InputTable::showChecked(QAction* action, bool checked)
{
    // Null or unchanged actions are skipped; blocking signals keeps toggled from calling the
    // setter back, so setters can call this without recursion.
    if (action == nullptr || action->isChecked() == checked) return;
    const QSignalBlocker blocker(action);
    action->setChecked(checked);
}

void TfrDI_InputTable::makeViewActions()
{
    // Creates checkable actions owned by the frame, used until setViewActions gets others.
    const auto make = [this](const char* caption, const char* hint) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setToolTip(QString::fromUtf8(hint));
        action->setCheckable(true);
        return action;
    };
    ViewActions own;
    own.fixedStub = make("Боковик", "Включение (отключение) режима фиксации боковика таблицы");
    own.autoHeightHeader = make("Высота заголовка таблицы",
                                "Установка минимальной/заданной по умолчанию высоты заголовка таблицы");
    own.autoWidthTable = make("Автоподбор по ширине окна", "Автоподбор ширины колонок по ширине окна");
    own.wordWrap = make("Перенос строк", "Включение/отключение режима переноса строк в ячейках");
    own.referenceTree = make("Справочник", "Вид отображения справочника (табличный / иерархический)");
    setViewActions(own);
}

void TfrDI_InputTable::setViewActions(const ViewActions& actions)
{
    for (QAction* action : {actions_.fixedStub, actions_.autoHeightHeader, actions_.autoWidthTable, actions_.wordWrap,
                            actions_.referenceTree}) {
        // Old actions lose their connections to the frame; only those it owns are deleted, later,
        // so a deletion never lands inside a signal being delivered.
        if (action == nullptr) continue;
        disconnect(action, nullptr, this, nullptr);
        if (action->parent() == this) action->deleteLater();
    }
    actions_ = actions;
    connect(actions_.fixedStub, &QAction::toggled, this, &TfrDI_InputTable::setFixedStub);
    connect(actions_.autoHeightHeader, &QAction::toggled, this, &TfrDI_InputTable::setAutoHeightHeader);
    connect(actions_.autoWidthTable, &QAction::toggled, this, &TfrDI_InputTable::setAutoWidthTable);
    connect(actions_.wordWrap, &QAction::toggled, this, &TfrDI_InputTable::setWordWrap);
    connect(actions_.referenceTree, &QAction::toggled, this, [this](bool tree) { setReferenceMode(tree ? 2 : 1); });
    // The actions show the state the frame has.
    showChecked(actions_.fixedStub, fixedStub_);
    showChecked(actions_.autoHeightHeader, autoHeightHeader_);
    showChecked(actions_.autoWidthTable, autoWidth_);
    showChecked(actions_.wordWrap, wordWrap_);
    showChecked(actions_.referenceTree, referenceMode() == 2);
}

QMenu* TfrDI_InputTable::contextMenu()
{
    // Each request rebuilds the menu, so its items match the current record and table state.
    delete menu_;
    menu_ = new QMenu(this);
    populateMenu(*menu_);
    return menu_;
}

void TfrDI_InputTable::showContextMenu(const QPoint& position)
{
    auto* view = qobject_cast<QAbstractItemView*>(sender());
    QMenu* menu = contextMenu();
    // The requested position is in the view's viewport coordinates; without a view sender it is
    // mapped from the frame.
    menu->popup(view != nullptr ? view->viewport()->mapToGlobal(position) : mapToGlobal(position));
}

}  // namespace ovidat::ui
