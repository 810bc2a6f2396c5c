#pragma once

#include "reports/ReportStore.h"

class QWidget;

namespace ovidat::platform {
class TEventSubscriber;
}  // namespace ovidat::platform

namespace ovidat::app {
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::ui {

// The report store's editor in the desktop program: loads the current template, builds
// the editor session for the request and shows TfrmEditReport modally.
class ReportEditorWindow : public reports::IReportEditor {
public:
    ReportEditorWindow(app::TDataBaseDataModule& dataModule, platform::TEventSubscriber& bus, QWidget* owner);

    bool Execute(const reports::EditorRequest& request) override;

    // Called with the window once it is built, before it is shown (tests drive it here).
    std::function<void(class TfrmEditReport&)> onShown;

private:
    app::TDataBaseDataModule& dataModule_;
    platform::TEventSubscriber& bus_;
    QWidget* owner_;
};

}  // namespace ovidat::ui
