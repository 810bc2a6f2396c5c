#pragma once

#include <functional>

#include "ui/MainWindowCommand.h"

namespace ovidat::ui {

class TfrmOfficeOverview;

// "Сводка" of the main tool bar: the office overview of the current template; a report
// chosen there is focused in the report list and opened for viewing.
class OfficeOverviewCommand : public MainWindowCommand {
    Q_OBJECT
public:
    OfficeOverviewCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule);

    // How the window is shown (modal by default; tests look at it instead).
    std::function<void(TfrmOfficeOverview&)> runWindow;

private:
    void show();
};

}  // namespace ovidat::ui
