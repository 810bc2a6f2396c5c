/*
 * Adds "Сводка" to the main tool bar and opens the office overview of the current template through
 * runWindow. The overview's openReport callback focuses the template and the report in the main
 * window, triggers the view action and then reloads the overview.
 */
#include "ui/OfficeOverviewCommand.h"

#include <QAction>
#include <QStyle>

#include "app/MainWindowRules.h"
#include "ui/FrmOfficeOverview.h"
#include "ui/FrmTemplateList.h"
#include "ui/TemplateGrid.h"

namespace ovidat::ui {

OfficeOverviewCommand::OfficeOverviewCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule)
    : MainWindowCommand(window, dataModule), runWindow([](TfrmOfficeOverview& overview) { overview.exec(); })
{
    action_ = new QAction(window.style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Сводка"),
                          &window);
    action_->setObjectName(QStringLiteral("actOfficeOverview"));
    action_->setStatusTip(QStringLiteral("Сводка по отчетам: состояние отчетов всех ОКПО по периодам"));
    connect(action_, &QAction::triggered, this, [this] {
        // A disabled action opens nothing, even when triggered.
        if (action_->isEnabled()) show();
    });
    window.addMainAction(app::MainCommand::Overview, action_);
}

void OfficeOverviewCommand::show()
{
    TfrmOfficeOverview overview(dataModule_, window_.FCurrentIdFT(), &window_);
    overview.openReport = [this, &overview](std::int64_t idFt, const reports::ReportVersionRow& report) {
        // The template is switched only for a report of another template. If either the template
        // or the report cannot be focused, the call ends without opening anything.
        if (idFt != window_.FCurrentIdFT() && !window_.templateGrid()->focusTemplate(idFt)) return;
        if (!window_.focusReport(report.ID_RPTI)) return;
        // The view runs only when the window has that action and it is enabled for the newly
        // focused report.
        if (QAction* view = window_.reportAction(app::ReportCommand::View); view && view->isEnabled()) view->trigger();
        overview.reload();  // the report may have changed state meanwhile
    };
    runWindow(overview);
}

}  // namespace ovidat::ui
