/*
 * Shows the units held by access::ESNList in a flat list with add, edit, delete and refresh
 * commands. The frame itself is handed to ESNList as its attribute dialog, which Execute answers.
 * Every change ends in showList, which reloads the model from the list's query, puts the cursor on
 * the query's focused code and then runs updateCommands. updateCommands sets what each command
 * allows from readOnly_, from whether the list is empty and from personal mode. The grid header's
 * state is read from ViewState at construction and written back in the destructor.
 * CreateESNListWindow wraps the frame in a TfrmCommon host.
 */
#include "ui/FrESNList.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "access/ESNList.h"
#include "app/DataBaseDataModule.h"
#include "platform/EventSubscriber.h"
#include "app/MainWindowRules.h"
#include "models/UnitListModel.h"
#include "ui/FrmESNAttr.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {

constexpr const char* kLayoutName = "TfrESNList";
constexpr const char* kGridSection = "ESNListGrid";

QAction* makeAction(QObject* owner, const char* caption, const char* hint)
{
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setToolTip(QString::fromUtf8(hint));
    action->setStatusTip(QString::fromUtf8(hint));
    return action;
}

}  // namespace

TfrESNList::TfrESNList(QWidget* parent, app::TDataBaseDataModule& dataModule)
    : QWidget(parent),
      dataModule_(dataModule),
      units_(std::make_unique<access::ESNList>(dataModule.accessContext(), dataModule.accessRights(),
                                               static_cast<access::IESNAttrDialog&>(*this)))
{
    setObjectName(QStringLiteral("frESNList"));
    model_ = new models::UnitListModel(this);
    grid_ = new QTreeView(this);
    grid_->setObjectName(QStringLiteral("grESNList"));
    grid_->setModel(model_);
    grid_->setRootIsDecorated(false);
    grid_->setUniformRowHeights(true);
    grid_->setAllColumnsShowFocus(true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->header()->setStretchLastSection(true);
    grid_->setColumnWidth(models::UnitListModel::CodeESN, 120);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateCommands(); });
    counter_ = new QLabel(this);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buildActions(*bar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(grid_, 1);
    layout->addWidget(counter_);
    setMinimumSize(480, 300);

    // An empty saved state leaves the widths set above.
    const QByteArray header = ViewState(kLayoutName).readBytes(kGridSection, "Header");
    if (!header.isEmpty()) grid_->header()->restoreState(header);
    // Double-click goes through the same enabled check as the Edit command, so it does nothing
    // when editing is not allowed.
    connect(grid_, &QTreeView::doubleClicked, this, [this] {
        if (edit_->isEnabled()) EditUnit();
    });
    // This must come before Refresh, because Refresh ends in updateCommands, which reads
    // readOnly_.
    readOnly_ = units_->IsReadOnly();
    Refresh();
}

TfrESNList::~TfrESNList()
{
    ViewState state(kLayoutName);
    state.writeBytes(kGridSection, "Header", grid_->header()->saveState());
}

void TfrESNList::buildActions(QToolBar& bar)
{
    add_ = makeAction(this, "Добавить", "Добавить новую организацию (подразделение) в справочник");
    edit_ = makeAction(this, "Редактировать", "Редактировать текущую организацию (подразделение)");
    delete_ = makeAction(this, "Удалить", "Удалить текущую организацию (подразделение)");
    refresh_ = makeAction(this, "Обновить", "Обновить справочник организаций (подразделений)");
    refresh_->setShortcut(QKeySequence(Qt::Key_F5));
    // With this context, F5 works while focus is anywhere inside the frame. Adding the action to
    // the frame gives the shortcut a widget to match.
    refresh_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    for (QAction* action : {add_, edit_, delete_, refresh_}) bar.addAction(action);
    addAction(refresh_);
    connect(add_, &QAction::triggered, this, &TfrESNList::AddUnit);
    connect(edit_, &QAction::triggered, this, &TfrESNList::EditUnit);
    connect(delete_, &QAction::triggered, this, &TfrESNList::DeleteUnit);
    connect(refresh_, &QAction::triggered, this, &TfrESNList::Refresh);
}

bool TfrESNList::Execute(access::ESNRecord& record)
{
    // When set, executeAttr replaces the modal attribute dialog.
    if (executeAttr) return executeAttr(record);
    TfrmESNAttr dialog(this);
    return dialog.Execute(record);
}

void TfrESNList::Refresh()
{
    try {
        // The focused code is passed in so the reload can keep the same unit focused. After an
        // error, the list is still shown from whatever the query holds.
        units_->RefreshESNList(focusedCode());
    } catch (...) {
        dataModule_.accessContext().showCurrentError();
    }
    showList();
}

void TfrESNList::AddUnit()
{
    if (!add_->isEnabled()) return;
    // An empty code asks for a new record.
    units_->EditESNListByCodeESN({});
    afterChange();
}

void TfrESNList::EditUnit()
{
    const std::string code = focusedCode();
    if (!edit_->isEnabled() || code.empty()) return;
    units_->EditESNListByCodeESN(code);
    afterChange();
}

void TfrESNList::DeleteUnit()
{
    const std::string code = focusedCode();
    if (!delete_->isEnabled() || code.empty()) return;
    // The row and the top visible row are read before the delete, because showList rebuilds the
    // model.
    const int row = grid_->currentIndex().row();
    const QModelIndex top = grid_->indexAt(QPoint(0, 0));
    units_->DeleteESNListById(code);
    showList();
    // The row index and the top row stay where they were.
    const int rows = model_->rowCount();
    // The cursor keeps its row number, clamped to the new size. For example, deleting row 4 of 5
    // leaves 4 rows, and the cursor moves to row 3.
    if (rows > 0) grid_->setCurrentIndex(model_->index(std::min(row, rows - 1), 0));
    if (top.isValid() && top.row() < rows)
        grid_->scrollTo(model_->index(top.row(), 0), QAbstractItemView::PositionAtTop);
    afterChange();
}

void TfrESNList::afterChange()
{
    showList();
    readOnly_ = units_->IsReadOnly();
    updateCommands();
    platform::TUserEvent event;
    event.Sender = this;
    // The read-only state may have changed during the edit, so listeners are told.
    platform::EventSubscriber().FireEvent(platform::kEventFrameReadOnlyChanged, event);
}

void TfrESNList::showList()
{
    const auto& list = units_->ESNListQuery();
    // The focus comes from the query, not the grid. focusCode falls back to the first row when
    // that code is missing.
    const std::string focused = list.focused() ? list.focused()->CODE_ESN : std::string();
    model_->setUnits(list.rows());
    focusCode(focused);
    updateCommands();
}

void TfrESNList::focusCode(const std::string& codeEsn)
{
    QModelIndex index = model_->indexOfCode(codeEsn);
    if (!index.isValid() && model_->rowCount() > 0) index = model_->index(0, 0);
    if (index.isValid()) grid_->setCurrentIndex(index);
}

std::string TfrESNList::focusedCode() const
{
    const QModelIndex index = grid_->currentIndex();
    return index.isValid() ? model_->codeAt(index.row()) : std::string();
}

void TfrESNList::updateCommands()
{
    const auto state =
        access::ESNListCommandState(readOnly_, model_->rowCount() == 0, dataModule_.session().FIsPersonalMode);
    add_->setEnabled(state.add);
    edit_->setEnabled(state.edit);
    delete_->setEnabled(state.remove);
    refresh_->setVisible(state.refreshVisible);
    // Shows the 1-based position, or 0 when there is no current row. For example, the third of 10
    // rows gives RecordCounterText(3, 10).
    const int index = grid_->currentIndex().isValid() ? grid_->currentIndex().row() + 1 : 0;
    counter_->setText(QString::fromStdString(app::RecordCounterText(index, model_->rowCount())));
}

void TfrESNList::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    updateCommands();
}

void TfrESNList::CloseDataSets()
{
    units_->CloseESNList();
    // The grid is emptied together with the list, so the commands see an empty list.
    model_->setUnits({});
    updateCommands();
}

std::unique_ptr<TfrmCommon> CreateESNListWindow(QWidget* parent, app::TDataBaseDataModule& dataModule)
{
    TfrmCommon::Options options;
    options.sizeable = true;
    options.AVisibleBar = false;
    options.AIsClosedDSBeforeCloseFrame = true;
    options.ACaption = QString::fromUtf8(access::kCaptionESNList);
    options.ANameForm = QStringLiteral("frmESNList");
    auto host = std::make_unique<TfrmCommon>(
        parent, options, [&dataModule](QWidget* frameParent) { return new TfrESNList(frameParent, dataModule); });
    return host;
}

void ShowESNList(QWidget* parent, app::TDataBaseDataModule& dataModule)
{
    // The host is a temporary; it is destroyed once exec returns and the statement ends.
    CreateESNListWindow(parent, dataModule)->exec();
}

}  // namespace ovidat::ui
