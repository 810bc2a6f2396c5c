/*
 * Adds the "Состояние", "Согласовать" and "Результаты" actions to the main window and a
 * "Результаты" action to each history window. The free Run functions do the work on the store's
 * current report. They change its state through a dialog and ReportStates, set a coordination
 * result through a dialog handed to the coordination object for one call, and show coordination
 * results.
 */
#include "ui/ReportStateCommands.h"

#include <QAction>
#include <QStyle>

#include "app/DataBaseDataModule.h"
#include "app/MainWindowRules.h"
#include "workflow/CoordinationView.h"
#include "workflow/ReportStates.h"
#include "workflow/editor/ReportChecksFactory.h"
#include "ui/FrChangeStateCoordinate.h"
#include "ui/FrChangeStateReport.h"
#include "ui/FrCoordinationResult.h"
#include "ui/FrmHistoryReport.h"
#include "ui/FrmTemplateList.h"

namespace ovidat::ui {

ReportStateCommands::ReportStateCommands(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule)
    : QObject(&window), window_(window), dataModule_(dataModule)
{
    QStyle* style = window.style();
    // The actions are parented to the window rather than to this object.
    state_ = new QAction(style->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Состояние"), &window);
    coordinate_ =
        new QAction(style->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Согласовать"), &window);
    results_ = new QAction(style->standardIcon(QStyle::SP_FileDialogInfoView), QStringLiteral("Результаты"), &window);
    state_->setStatusTip(QStringLiteral("Состояние версии отчета"));
    coordinate_->setStatusTip(QStringLiteral("Установка результата согласования"));
    results_->setStatusTip(QStringLiteral("Результаты согласования версии отчета"));
    // Each handler does nothing while its action is disabled. State and coordination changes keep
    // the report grid's position around the run; showing results does not.
    connect(state_, &QAction::triggered, this, [this] {
        if (state_->isEnabled())
            window_.runKeepingReportPosition([this] { RunChangeStateCommand(&window_, dataModule_); });
    });
    connect(coordinate_, &QAction::triggered, this, [this] {
        if (coordinate_->isEnabled())
            window_.runKeepingReportPosition([this] { RunCoordinateCommand(&window_, dataModule_); });
    });
    connect(results_, &QAction::triggered, this, [this] {
        if (results_->isEnabled()) RunCoordinationResultsCommand(&window_, dataModule_);
    });
    window.addReportAction(app::ReportCommand::State, state_);
    window.addReportAction(app::ReportCommand::Coordinate, coordinate_);
    window.addReportAction(app::ReportCommand::Results, results_);
    window.extendHistoryWindow([this](TfrmHistoryReport& history) { extendHistory(history); });
}

// The history window's "Результаты": the version focused there, without a further rights check.
void ReportStateCommands::extendHistory(TfrmHistoryReport& history)
{
    auto* action = new QAction(QStringLiteral("Результаты"), &history);
    action->setStatusTip(QStringLiteral("Результаты согласования версии отчета"));
    connect(action, &QAction::triggered, &history, [this, &history, action] {
        const reports::ReportVersionRow* version = history.focusedVersion();
        if (!action->isEnabled() || version == nullptr) return;
        // The focused version is copied first, so the lookup works on a value of its own.
        const reports::ReportVersionRow chosen = *version;
        const auto results =
            workflow::CoordinationResultsOfVersion(dataModule_.reportStore(), dataModule_.coordination(), chosen);
        // Nothing is shown when the lookup gives no results.
        if (results) ShowCoordinatingResult(&history, *results);
    });
    history.addAction(app::HistoryCommand::Results, action);
}

bool RunChangeStateCommand(QWidget* parent, app::TDataBaseDataModule& dataModule)
{
    auto& store = dataModule.reportStore();
    const reports::ReportVersionRow* current = store.currentReport();
    // This returns false when there is no current report or the state dialog is closed without a
    // state. Otherwise it returns the answer of ChangeStateCurrentReport, run with the report
    // checks made for the store.
    if (current == nullptr) return false;
    const auto state = ExecuteStateReportDialog(parent, current->STATE);
    if (!state) return false;
    workflow::ReportStates states(store, dataModule.coordination(), workflow::MakeReportChecks(store));
    return states.ChangeStateCurrentReport(*state);
}

bool RunCoordinateCommand(QWidget* parent, app::TDataBaseDataModule& dataModule)
{
    QtCoordinateResultDialog dialog(parent);
    auto& coordination = dataModule.coordination();
    // The dialog lives on this stack frame, so it is attached only for this call and detached
    // straight after it.
    coordination.setDialog(&dialog);
    const bool stored = coordination.ChangeCoordinateResult();
    coordination.setDialog(nullptr);
    return stored;
}

void RunCoordinationResultsCommand(QWidget* parent, app::TDataBaseDataModule& dataModule)
{
    const auto results =
        workflow::CoordinationResultsOfCurrentReport(dataModule.reportStore(), dataModule.coordination());
    // Results are shown only when the current report has some.
    if (results) ShowCoordinatingResult(parent, *results);
}

}  // namespace ovidat::ui
