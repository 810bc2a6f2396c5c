/*
 * Implements the store's editor. Execute loads the current template, builds a ReportEditorSession
 * for the request, shows TfrmEditReport modally over it and answers whether the session changed
 * the report.
 */
#include "ui/ReportEditorWindow.h"

#include <QTimer>

#include "app/DataBaseDataModule.h"
#include "workflow/editor/ReportEditorSession.h"
#include "ui/FrmEditReport.h"

namespace ovidat::ui {

ReportEditorWindow::ReportEditorWindow(app::TDataBaseDataModule& dataModule, platform::TEventSubscriber& bus, QWidget* owner)
    : dataModule_(dataModule), bus_(bus), owner_(owner)
{
}

bool ReportEditorWindow::Execute(const reports::EditorRequest& request)
{
    auto& store = dataModule_.reportStore();
    std::unique_ptr<workflow::ReportEditorSession> session;
    try {
        auto templateDocument = workflow::LoadStoredTemplate(store, store.currentTemplateId());
        session = std::make_unique<workflow::ReportEditorSession>(store, std::move(templateDocument), bus_);
        session->setDatabaseVersion(dataModule_.GetVersionDB());
        session->BuildReport(request);
    } catch (...) {
        store.context().showCurrentError();
        return false;
    }
    TfrmEditReport window(*session, bus_, owner_);
    window.showFirstTable();
    // The zero timer fires inside exec's event loop, so onShown gets the window once it is open.
    if (onShown) QTimer::singleShot(0, &window, [this, &window] { onShown(window); });
    window.exec();
    return session->FChangedReport();
}

}  // namespace ovidat::ui
