/*
 * Shows the version history of a report in a tree view and runs commands on its versions. The
 * constructor builds the view and four commands, loads the history through RefreshHistory, and
 * connects selection changes to updateCommands. updateCommands asks HistoryCommandState for each
 * registered action's visibility and enabling. addAction stores actions in actions_ and rebuilds
 * the tool bar and context menu from that map. deleteVersion, exportVersion and compareVersions
 * act on the focused row or the selected rows, copying them out of the model first.
 */
#include "ui/FrmHistoryReport.h"

#include <QAction>
#include <algorithm>
#include <QItemSelectionModel>
#include <QHeaderView>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/DataBaseDataModule.h"
#include "app/MainWindowCommands.h"
#include "models/ReportListModel.h"
#include "ui/FrmCompareVersions.h"
#include "ui/ViewState.h"

namespace ovidat::ui {

namespace {
constexpr const char* kWindowName = "TfrmHistoryReport";
}

TfrmHistoryReport::TfrmHistoryReport(app::TDataBaseDataModule& dataModule, platform::IUserInteraction& ui,
                                     app::MainWindowCommands& commands, reports::TemplateNames names, QWidget* parent)
    : QDialog(parent),
      dataModule_(dataModule),
      ui_(ui),
      commands_(commands),
      names_(std::move(names)),
      model_(new models::ReportHistoryModel(this)),
      view_(new QTreeView(this)),
      toolBar_(new QToolBar(this))
{
    setObjectName(QString::fromLatin1(kWindowName));
    setWindowTitle(QStringLiteral("История версий отчета"));
    // By default the comparison window is shown modally; the member can be replaced so the window
    // is handled some other way instead of executed.
    runComparison = [](TfrmCompareVersions& window) { window.exec(); };
    setSizeGripEnabled(true);
    view_->setObjectName(QStringLiteral("historyGrid"));
    view_->setModel(model_);
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);
    view_->setAlternatingRowColors(true);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Two versions are selected together to compare them; every other command acts on one.
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's own actions become its context menu, which rebuildToolBar fills with the same
    // actions as the tool bar.
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar_);
    layout->addWidget(view_, 1);

    auto* remove = new QAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить"), this);
    auto* exportReport = new QAction(QStringLiteral("Экспорт отчета..."), this);
    auto* exportTicket = new QAction(QStringLiteral("Экспорт квитанции..."), this);
    connect(remove, &QAction::triggered, this, &TfrmHistoryReport::deleteVersion);
    connect(exportReport, &QAction::triggered, this, [this] { exportVersion(false); });
    connect(exportTicket, &QAction::triggered, this, [this] { exportVersion(true); });
    auto* compare = new QAction(QStringLiteral("Сравнить"), this);
    compare->setToolTip(QStringLiteral("Сравнить две выбранные версии"));
    connect(compare, &QAction::triggered, this, &TfrmHistoryReport::compareVersions);
    addAction(app::HistoryCommand::Delete, remove);
    addAction(app::HistoryCommand::ExportReport, exportReport);
    addAction(app::HistoryCommand::ExportTicket, exportTicket);
    addAction(app::HistoryCommand::Compare, compare);

    RefreshHistory();
    // At opening the first version is focused, so the commands have a row to act on.
    if (model_->rowCount() > 0) view_->setCurrentIndex(model_->index(0, 0));
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmHistoryReport::updateCommands);
    // Both signals are needed: the focused row drives most rules, but only the selection count
    // changes for Compare.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmHistoryReport::updateCommands);
    ViewState(kWindowName).restoreGeometry(*this);
    // When the restored header is under 100 pixels wide in total, the columns are fitted to their
    // contents instead.
    if (view_->header()->length() < 100) view_->header()->resizeSections(QHeaderView::ResizeToContents);
    updateCommands();
}

// Closing forgets the history.
TfrmHistoryReport::~TfrmHistoryReport()
{
    ViewState state(kWindowName);
    state.saveGeometry(*this);
    // The model is emptied: no versions, no names, personal mode off.
    model_->setVersions({}, {}, false);
}

void TfrmHistoryReport::RefreshHistory()
{
    // The focused row number, or 0 when nothing is focused, is kept so the same position is
    // refocused after the reload.
    const int focused = view_->currentIndex().isValid() ? view_->currentIndex().row() : 0;
    auto& store = dataModule_.reportStore();
    try {
        store.RefreshHistoryReport(true);
    } catch (const std::exception& error) {
        std::string text;
        // A failed read is reported through the error handler; the model is still filled from
        // whatever history the store holds afterwards.
        dataModule_.errorHandler().ExceptionHandling(error, text, true);
    }
    model_->setVersions(store.history(), names_, dataModule_.session().FIsPersonalMode);
    // The row is clamped to the new list: focused row 5 with 3 versions left gives row 2.
    if (model_->rowCount() > 0) view_->setCurrentIndex(model_->index(std::min(focused, model_->rowCount() - 1), 0));
    updateCommands();
}

// The order of the commands in the tool bar and the menu.
void TfrmHistoryReport::rebuildToolBar()
{
    toolBar_->clear();
    // Old entries are removed from the view too, since every call re-adds all actions and would
    // otherwise duplicate the menu.
    for (QAction* existing : view_->actions()) view_->removeAction(existing);
    // actions_ is a std::map, so the order follows the HistoryCommand values, not the order of the
    // addAction calls.
    for (const auto& [command, action] : actions_) {
        toolBar_->addAction(action);
        view_->addAction(action);
    }
}

void TfrmHistoryReport::addAction(app::HistoryCommand command, QAction* action)
{
    // A second action for the same command replaces the first in the map, and so in the rebuilt
    // tool bar.
    actions_[command] = action;
    rebuildToolBar();
    updateCommands();
}

QAction* TfrmHistoryReport::action(app::HistoryCommand command) const
{
    const auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

const reports::ReportVersionRow* TfrmHistoryReport::focusedVersion() const
{
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? model_->versionAt(current.row()) : nullptr;
}

void TfrmHistoryReport::updateCommands()
{
    const auto* version = focusedVersion();
    app::HistoryCommandInputs inputs;
    inputs.personalMode = dataModule_.session().FIsPersonalMode;
    inputs.versionCount = model_->rowCount();
    // With no focused row the state is -1 and the version counts as having no ticket.
    inputs.versionState = version ? version->STATE : -1;
    inputs.versionHasTicket = version && version->hasTicket;
    // An empty selection counts as one, so with nothing selected the rules see a single version.
    inputs.selectedVersions = std::max<int>(1, static_cast<int>(selectedVersions().size()));
    for (const auto& [command, action] : actions_) {
        const auto state = app::HistoryCommandState(command, inputs);
        action->setVisible(state.visible);
        action->setEnabled(state.enabled);
    }
}

void TfrmHistoryReport::deleteVersion()
{
    const auto* version = focusedVersion();
    // The enabled check repeats the rules, so a direct call does nothing while the action is
    // disabled.
    if (version == nullptr || !action(app::HistoryCommand::Delete)->isEnabled()) return;
    // The row is copied so the arguments do not point into the model while the store deletes and
    // RefreshHistory refills it.
    const reports::ReportVersionRow chosen = *version;
    dataModule_.reportStore().DeleteReport(chosen.DATE_RPTI, chosen.ID_RPTI);
    RefreshHistory();
}

void TfrmHistoryReport::exportVersion(bool ticket)
{
    const auto* version = focusedVersion();
    if (version == nullptr) return;
    const reports::ReportVersionRow chosen = *version;
    commands_.ExportReportVersion(chosen, ticket ? reports::ExportKind::Ticket : reports::ExportKind::Report);
}

std::vector<reports::ReportVersionRow> TfrmHistoryReport::selectedVersions() const
{
    std::vector<reports::ReportVersionRow> versions;
    if (view_->selectionModel() == nullptr) return versions;
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    // selectedRows comes in selection order; sorting by row puts the versions in list order, so
    // versions[0] is the upper, newer one.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        if (const auto* version = model_->versionAt(index.row())) versions.push_back(*version);
    }
    return versions;
}

void TfrmHistoryReport::compareVersions()
{
    const auto versions = selectedVersions();
    // Exactly two selected versions are needed; one, or three or more, do nothing.
    if (versions.size() != 2 || !action(app::HistoryCommand::Compare)->isEnabled()) return;
    auto lines = commands_.CompareReportVersions(versions[0], versions[1]);
    // When no lines value comes back, no window is opened.
    if (!lines) return;
    // The list is newest first.
    TfrmCompareVersions window(models::ReportListModel::timestampText(versions[1].DATE_RPTI),
                               models::ReportListModel::timestampText(versions[0].DATE_RPTI), std::move(*lines), this);
    // runComparison decides how the window is shown; the window lives on the stack, so it is gone
    // when this method returns.
    runComparison(window);
}

}  // namespace ovidat::ui
