/*
 * Adds the "Изменить" and "Просмотр" actions to the main window and a "Просмотр" action to each
 * history window. It routes them to the report store with editor_ set as the store's editor.
 * editReport and viewReport act on the store's current report, and viewVersion acts on the version
 * focused in a history window.
 */
#include "ui/ReportEditCommands.h"

#include <QAction>
#include <QStyle>

#include "app/DataBaseDataModule.h"
#include "platform/EventSubscriber.h"
#include "app/MainWindowRules.h"
#include "ui/FrmHistoryReport.h"
#include "ui/FrmTemplateList.h"

namespace ovidat::ui {

// editor_ is built before the actions are made, with the main window as the owner of its dialogs.
ReportEditCommands::ReportEditCommands(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule)
    : QObject(&window), window_(window), dataModule_(dataModule), editor_(dataModule, platform::EventSubscriber(), &window)
{
    edit_ =
        new QAction(window.style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Изменить"), this);
    edit_->setToolTip(QStringLiteral("Изменить текущий отчет"));
    view_ = new QAction(window.style()->standardIcon(QStyle::SP_FileDialogInfoView), QStringLiteral("Просмотр"), this);
    view_->setToolTip(QStringLiteral("Просмотр текущего отчета"));
    connect(edit_, &QAction::triggered, this, &ReportEditCommands::editReport);
    connect(view_, &QAction::triggered, this, &ReportEditCommands::viewReport);
    window.addReportAction(app::ReportCommand::Edit, edit_);
    window.addReportAction(app::ReportCommand::View, view_);
    // This runs for each history window that is made. Its action is parented to that window, so
    // the action lives and dies with it.
    window.extendHistoryWindow([this](TfrmHistoryReport& history) {
        auto* view = new QAction(QStringLiteral("Просмотр"), &history);
        connect(view, &QAction::triggered, &history, [this, &history] { viewVersion(history); });
        history.addAction(app::HistoryCommand::View, view);
    });
}

void ReportEditCommands::editReport()
{
    // Editing passes the report's key fields, while viewing passes the whole row.
    openCurrentReport(*edit_, [](reports::ReportStore& store, const reports::ReportVersionRow& report) {
        store.EditReport(report.CODE_ESN, report.ID_REF, report.ID_P, report.DATE_RPTI, report.ID_RPTI);
    });
}

void ReportEditCommands::viewReport()
{
    openCurrentReport(
        *view_, [](reports::ReportStore& store, const reports::ReportVersionRow& report) { store.ViewReport(report); });
}

// Opens the store's current report (a copy: the list may be re-read meanwhile) in the editor
// while the action is enabled, keeping the report grid's position.
void ReportEditCommands::openCurrentReport(const QAction& action, const OpenReport& open)
{
    // A disabled action does nothing, even when editReport or viewReport is called directly.
    if (!action.isEnabled()) return;
    auto& store = dataModule_.reportStore();
    window_.runKeepingReportPosition([&] {
        const reports::ReportVersionRow* row = store.currentReport();
        if (!row) return;
        const reports::ReportVersionRow report = *row;
        // The editor is set on the store right before each open, as viewVersion also does.
        store.setEditor(&editor_);
        open(store, report);
    });
}

void ReportEditCommands::viewVersion(TfrmHistoryReport& history)
{
    const reports::ReportVersionRow* version = history.focusedVersion();
    // Unlike the main window's commands, this makes no enabled check and does not keep the grid
    // position.
    if (!version) return;
    const reports::ReportVersionRow report = *version;
    auto& store = dataModule_.reportStore();
    store.setEditor(&editor_);
    store.ViewReport(report);
}

}  // namespace ovidat::ui
