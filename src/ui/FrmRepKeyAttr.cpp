/*
 * Builds the new-report attribute dialog: drop-down grids for the period, the unit and the
 * detailing position, a tree that takes the detailing box's place, and a load-from-file check box,
 * all mirroring a workflow::RepKeyAttrLogic. Execute calls prepare, which has the logic prepare
 * the request, fills the models from its lists, restores stored layouts and shows its current
 * choice while filling_ blocks the change handlers. The dialog then runs modally, and its view
 * state is saved whether or not OK was pressed. Each user change goes to the logic, the OK button
 * follows IsOkEnabled, and confirm closes only when Confirm agrees.
 */
#include "ui/FrmRepKeyAttr.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <map>

#include "access/AccessContext.h"
#include "platform/IniStorage.h"
#include "ui/PopupWidth.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {

// Role that holds each row's id next to the shown text; -1 marks a cell without an id.
constexpr int kIdRole = Qt::UserRole + 1;
constexpr const char* kViewStateName = "TfrmRepKeyAttr";
constexpr const char* kViewSection = "TfrmRepKeyAttr";
// Stored geometry and headers are used only when their stored version equals this one, so raising
// it discards older saved layouts.
constexpr int kLayoutVersion = 1;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

QStandardItem* cell(const std::string& text, qlonglong id = -1)
{
    auto* item = new QStandardItem(qs(text));
    item->setEditable(false);
    item->setData(id, kIdRole);
    return item;
}

// A combo box whose drop-down is a grid with a header.
QComboBox* gridBox(QStandardItemModel* model, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    // A tree view without root decoration shows every model column side by side under a header,
    // which turns the drop-down into a grid.
    auto* view = new QTreeView(box);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    view->header()->setStretchLastSection(true);
    view->setSortingEnabled(false);
    box->setModel(model);
    box->setView(view);
    // The closed box shows column 0, while the open grid shows all columns.
    box->setModelColumn(0);
    box->setMinimumContentsLength(20);
    return box;
}

int rowOfId(const QStandardItemModel& model, qlonglong id)
{
    // A linear search on column 0's id; it returns -1 when absent, and setCurrentIndex(-1) leaves
    // the box with no selection.
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.item(row, 0)->data(kIdRole).toLongLong() == id) return row;
    return -1;
}

}  // namespace

TfrmRepKeyAttr::TfrmRepKeyAttr(reports::ReportStore& store, workflow::IPeriodCache* cache, QWidget* parent)
    : QDialog(parent),
      store_(store),
      logic_(store, cache, [&store] { return platform::TIniStorage(&store.context().ui).CheckPeriodIsActive(); })
{
    setObjectName(kViewStateName);
    setWindowTitle(qs(workflow::kCaptionNewReport));
    buildLayout();
}

TfrmRepKeyAttr::~TfrmRepKeyAttr() = default;

void TfrmRepKeyAttr::buildLayout()
{
    periodModel_ = new QStandardItemModel(this);
    unitModel_ = new QStandardItemModel(this);
    detailingModel_ = new QStandardItemModel(this);
    treeModel_ = new QStandardItemModel(this);
    cbPeriod_ = gridBox(periodModel_, this);
    cbUnit_ = gridBox(unitModel_, this);
    cbDetailing_ = gridBox(detailingModel_, this);
    cbPeriod_->setObjectName(QStringLiteral("cbPeriod"));
    cbUnit_->setObjectName(QStringLiteral("cbUnit"));
    cbDetailing_->setObjectName(QStringLiteral("cbDetailing"));

    tvDetailing_ = new QTreeView(this);
    tvDetailing_->setObjectName(QStringLiteral("tvDetailing"));
    tvDetailing_->setModel(treeModel_);
    tvDetailing_->setMinimumHeight(160);
    edtDetailingName_ = new QLineEdit(this);
    edtDetailingName_->setReadOnly(true);
    actDetailingView_ = new QAction(qs(workflow::DetailingViewCaption(false)), this);
    actDetailingView_->setCheckable(true);
    actDetailingView_->setToolTip(qs(workflow::kDetailingViewHint));
    btnDetailingView_ = new QToolButton(this);
    btnDetailingView_->setDefaultAction(actDetailingView_);
    btnDetailingView_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The box's context menu offers the same view toggle as the button beside it.
    cbDetailing_->setContextMenuPolicy(Qt::ActionsContextMenu);
    cbDetailing_->addAction(actDetailingView_);

    // The code box and the tree take turns in one place; the box keeps the height of a field.
    gbDetailing_ = new QGroupBox(QStringLiteral("Детализация"), this);
    auto* detailingRow = new QHBoxLayout;
    detailingRow->addWidget(cbDetailing_, 1, Qt::AlignTop);
    detailingRow->addWidget(tvDetailing_, 1);
    detailingRow->addWidget(btnDetailingView_, 0, Qt::AlignTop);
    auto* detailingLayout = new QVBoxLayout(gbDetailing_);
    detailingLayout->addLayout(detailingRow);
    detailingLayout->addWidget(edtDetailingName_);

    cbLoadFromFile_ = new QCheckBox(qs(workflow::kLoadFromFileCaption), this);
    cbLoadFromFile_->setToolTip(qs(workflow::kLoadFromFileHint));

    auto* buttons = new QDialogButtonBox(this);
    btnOk_ = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // The default button answers Enter.
    btnOk_->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Период"), cbPeriod_);
    form->addRow(QStringLiteral("Код ОКПО"), cbUnit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(gbDetailing_);
    layout->addWidget(cbLoadFromFile_);
    layout->addStretch(1);
    layout->addWidget(buttons);

    // accepted goes to confirm rather than accept, so the logic can keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmRepKeyAttr::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // currentIndexChanged also fires while the models are cleared and refilled; the handlers
    // ignore it while filling_ is set.
    connect(cbPeriod_, &QComboBox::currentIndexChanged, this, &TfrmRepKeyAttr::periodChosen);
    connect(cbUnit_, &QComboBox::currentIndexChanged, this, &TfrmRepKeyAttr::unitChosen);
    connect(cbDetailing_, &QComboBox::currentIndexChanged, this, &TfrmRepKeyAttr::detailingCodeChosen);
    // Both clicked and activated end up in detailingTreeChosen, which reads the view's current
    // index rather than the signal's.
    connect(tvDetailing_, &QTreeView::clicked, this, &TfrmRepKeyAttr::detailingTreeChosen);
    connect(tvDetailing_, &QTreeView::activated, this, &TfrmRepKeyAttr::detailingTreeChosen);
    connect(actDetailingView_, &QAction::toggled, this, &TfrmRepKeyAttr::detailingViewToggled);
    // Not guarded by filling_, so when the box was checked, the reset to unchecked in prepare
    // reaches the logic too.
    connect(cbLoadFromFile_, &QCheckBox::toggled, this, [this](bool on) { logic_.setLoadFromFile(on); });
}

bool TfrmRepKeyAttr::prepare(const reports::NewReportRequest& request)
{
    try {
        // Any exception from Prepare shows the context's current error and leaves the widgets as
        // they were.
        logic_.Prepare(request);
    } catch (...) {
        store_.context().showCurrentError();
        return false;
    }
    // Kept set through filling, restoring and showing the choice, so none of the index changes
    // they cause is written back into the logic.
    filling_ = true;
    setWindowTitle(qs(logic_.caption()));
    fillPeriods();
    fillUnits();
    fillDetailing();
    fitToTitle();
    // When only the detailing is being edited, the period and the unit stay visible but locked.
    cbPeriod_->setEnabled(!logic_.EditingDetailingOnly());
    cbUnit_->setEnabled(!logic_.EditingDetailingOnly());
    cbLoadFromFile_->setVisible(logic_.loadAvailable());
    cbLoadFromFile_->setChecked(false);
    const ViewState state(kViewStateName);
    // With nothing stored the version reads as 0, so a first run keeps the default geometry and
    // headers.
    if (state.readNumber(kViewSection, "LayoutVersion", 0) == kLayoutVersion) {
        state.restoreGeometry(*this);
        restoreGridLayouts();
    }
    // Each popup is fitted after the headers were restored, so it uses the restored column widths.
    for (QComboBox* box : {cbPeriod_, cbUnit_, cbDetailing_}) FitPopupToContents(*box);
    actDetailingView_->setChecked(state.readFlag(kViewSection, "DetailingHierarchical", false));
    // Called directly because setChecked emits toggled only on a change, and the box and tree
    // visibility must be set either way.
    detailingViewToggled(actDetailingView_->isChecked());
    // The choice is shown still under filling_, so setting the three indexes does not feed back
    // into the logic.
    showChoice();
    filling_ = false;
    // OK is evaluated once, after all fields show the logic's state.
    updateOk();
    return true;
}

std::optional<reports::NewReportChoice> TfrmRepKeyAttr::Execute(const reports::NewReportRequest& request)
{
    if (!prepare(request)) return std::nullopt;
    const bool accepted = exec() == QDialog::Accepted;
    // The view state is saved on both OK and cancel.
    saveViewState();
    if (!accepted) return std::nullopt;
    return logic_.choice();
}

void TfrmRepKeyAttr::fillPeriods()
{
    // clear also drops the header items, so the labels are set again on every fill.
    periodModel_->clear();
    periodModel_->setHorizontalHeaderLabels({QStringLiteral("Период"), QStringLiteral("Состояние")});
    for (const auto& period : logic_.periods()) {
        // The period's id goes on the name cell; the state cell keeps -1.
        QList<QStandardItem*> row{cell(period.NAME_P, period.ID_P), cell(workflow::PeriodStateText(period.state))};
        // States with no colour keep the default background.
        if (const auto colour = workflow::PeriodStateColour(period.state))
            for (auto* item : row) item->setBackground(QColor::fromRgb(static_cast<QRgb>(*colour)));
        periodModel_->appendRow(row);
    }
}

void TfrmRepKeyAttr::fillUnits()
{
    unitModel_->clear();
    unitModel_->setHorizontalHeaderLabels({QStringLiteral("Код ОКПО"), QStringLiteral("Наименование")});
    for (const auto& unit : logic_.units()) {
        auto* code = cell(unit.CODE_ESN);
        // Units have no numeric id, so the code string goes into the id role; unitChosen and
        // showChoice match on the cell text instead.
        code->setData(qs(unit.CODE_ESN), kIdRole);
        unitModel_->appendRow({code, cell(unit.NAME)});
    }
}

void TfrmRepKeyAttr::fillDetailing()
{
    detailingModel_->clear();
    treeModel_->clear();
    // The whole group is hidden when the logic has no detailing.
    gbDetailing_->setVisible(logic_.hasDetailing());
    const QStringList header{QStringLiteral("Код"), QStringLiteral("Наименование")};
    detailingModel_->setHorizontalHeaderLabels(header);
    treeModel_->setHorizontalHeaderLabels(header);
    for (const auto& position : logic_.detailingTable())
        detailingModel_->appendRow(
            {cell(position.CODE_REF, position.ID_REF), cell(position.NAME_REF, position.ID_REF)});
    // Maps each added position's id to its first cell, so later rows can hang under it.
    std::map<std::int64_t, QStandardItem*> items;
    for (const auto& position : logic_.detailingTree()) {
        QList<QStandardItem*> row{cell(position.CODE_REF, position.ID_REF), cell(position.NAME_REF, position.ID_REF)};
        // Positions marked isFullResult cannot be selected, and detailingTreeChosen ignores them.
        if (position.isFullResult)
            for (auto* item : row) item->setSelectable(false);
        // Only rows already added can be parents, so a position whose parent comes later or is
        // missing becomes a top-level row; the list must list parents first.
        const auto parent = items.find(position.ID_PARENT_REF);
        if (parent == items.end()) {
            treeModel_->appendRow(row);
        } else {
            parent->second->appendRow(row);
        }
        // With duplicate ids, the later row replaces the earlier one as a parent.
        items[position.ID_REF] = row.front();
    }
    tvDetailing_->expandAll();
}

void TfrmRepKeyAttr::showChoice()
{
    cbPeriod_->setCurrentIndex(rowOfId(*periodModel_, logic_.IdPeriod()));
    int unitRow = -1;
    // Matches by text; the last matching row wins, and no match leaves -1 and an empty box.
    for (int row = 0; row < unitModel_->rowCount(); ++row)
        if (unitModel_->item(row, 0)->text() == qs(logic_.CodeESN())) unitRow = row;
    cbUnit_->setCurrentIndex(unitRow);
    cbDetailing_->setCurrentIndex(rowOfId(*detailingModel_, logic_.IdRefDetailing()));
    showDetailingName();
}

void TfrmRepKeyAttr::showDetailingName()
{
    const workflow::DetailingItem* position = logic_.findDetailing(logic_.IdRefDetailing());
    const QString name = position ? qs(position->NAME_REF) : QString();
    edtDetailingName_->setText(name);
    edtDetailingName_->setToolTip(name);
}

void TfrmRepKeyAttr::periodChosen(int row)
{
    if (filling_) return;
    // No row gives the id -1.
    logic_.setIdPeriod(row < 0 ? -1 : periodModel_->item(row, 0)->data(kIdRole).toLongLong());
    updateOk();
}

void TfrmRepKeyAttr::unitChosen(int row)
{
    if (filling_) return;
    // No row gives an empty code.
    logic_.setCodeESN(row < 0 ? std::string() : unitModel_->item(row, 0)->text().toStdString());
    updateOk();
}

void TfrmRepKeyAttr::detailingCodeChosen(int row)
{
    if (filling_) return;
    logic_.setIdRefDetailing(row < 0 ? -1 : detailingModel_->item(row, 0)->data(kIdRole).toLongLong());
    showDetailingName();
    updateOk();
}

void TfrmRepKeyAttr::detailingTreeChosen()
{
    const QModelIndex index = tvDetailing_->currentIndex();
    // An invalid index or a full-result position changes nothing.
    if (!index.isValid() || !(index.flags() & Qt::ItemIsSelectable)) return;
    const qlonglong idRef = index.data(kIdRole).toLongLong();
    logic_.setIdRefDetailing(idRef);
    // filling_ keeps detailingCodeChosen from running again for this index change; if the id is
    // not in the table, the box goes empty while the logic keeps the id.
    filling_ = true;
    cbDetailing_->setCurrentIndex(rowOfId(*detailingModel_, idRef));
    filling_ = false;
    showDetailingName();
    updateOk();
}

void TfrmRepKeyAttr::detailingViewToggled(bool checked)
{
    actDetailingView_->setText(qs(workflow::DetailingViewCaption(checked)));
    // The box and the tree swap visibility; only one of them shows at a time.
    cbDetailing_->setVisible(!checked);
    tvDetailing_->setVisible(checked);
    if (!checked) return;
    // The tree opens on the chosen position, or on the root when there is none.
    std::int64_t focus = logic_.IdRefDetailing();
    // A chosen id the logic does not know falls back to the detailing root.
    if (!logic_.findDetailing(focus)) focus = logic_.detailingRoot();
    const auto found =
        treeModel_->match(treeModel_->index(0, 0), kIdRole, qlonglong(focus), 1, Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty()) tvDetailing_->setCurrentIndex(found.front());
}

void TfrmRepKeyAttr::updateOk()
{
    btnOk_->setEnabled(logic_.IsOkEnabled());
}

void TfrmRepKeyAttr::confirm()
{
    // When Confirm refuses, the dialog stays open.
    if (logic_.Confirm()) accept();
}

void TfrmRepKeyAttr::saveViewState()
{
    ViewState state(kViewStateName);
    // Writing the current version lets the next prepare restore what is saved here.
    state.writeNumber(kViewSection, "LayoutVersion", kLayoutVersion);
    state.writeFlag(kViewSection, "DetailingHierarchical", actDetailingView_->isChecked());
    state.saveGeometry(*this);
    for (const QTreeView* grid : gridViews())
        ViewState(gridStateName(*grid)).writeBytes(kViewSection, "Header", grid->header()->saveState());
}

// The drop-down grids and the tree keep their column layouts, each under its own name.
std::vector<QTreeView*> TfrmRepKeyAttr::gridViews() const
{
    std::vector<QTreeView*> grids{tvDetailing_};
    // The static_cast holds because gridBox gave each box a QTreeView as its view.
    for (QComboBox* box : {cbPeriod_, cbUnit_, cbDetailing_}) grids.push_back(static_cast<QTreeView*>(box->view()));
    return grids;
}

std::string TfrmRepKeyAttr::gridStateName(const QTreeView& grid) const
{
    // A named grid uses its own name; for example, the tree gives "TfrmRepKeyAttr_tvDetailing". An
    // unnamed view takes its nearest named ancestor's name, and "grid" when none has one.
    const QObject* named = grid.objectName().isEmpty() ? grid.parent() : &grid;
    while (named != nullptr && named->objectName().isEmpty()) named = named->parent();
    return std::string(kViewStateName) + "_" + (named ? named->objectName().toStdString() : std::string("grid"));
}

void TfrmRepKeyAttr::restoreGridLayouts()
{
    for (QTreeView* grid : gridViews()) {
        const QByteArray header = ViewState(gridStateName(*grid)).readBytes(kViewSection, "Header");
        // An empty value means nothing was stored, and the header keeps its layout.
        if (!header.isEmpty()) grid->header()->restoreState(header);
    }
}

// The window is wide enough for its whole title beside the window buttons.
void TfrmRepKeyAttr::fitToTitle()
{
    QFont title = font();
    title.setBold(true);
    // Estimates the title-bar font as a bold font 1.2 times the dialog's size. Example: a title
    // 300 px wide gives 300+160=460, above the 420 floor.
    title.setPointSizeF(title.pointSizeF() * 1.2);
    constexpr int kWindowButtons = 160;
    setMinimumWidth(std::max(420, QFontMetrics(title).horizontalAdvance(windowTitle()) + kWindowButtons));
}

}  // namespace ovidat::ui
