#pragma once

#include "ui/MainWindowCommand.h"

namespace ovidat::ui {

// "ОКПО" of the main tool bar: the reporting-unit list in its host window, read-only unless
// the user maintains the list (function 2).
class ESNListCommand : public MainWindowCommand {
    Q_OBJECT
public:
    ESNListCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule);
};

}  // namespace ovidat::ui
