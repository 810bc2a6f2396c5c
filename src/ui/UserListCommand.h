#pragma once

#include "ui/MainWindowCommand.h"

namespace ovidat::ui {

// "Права" of the main tool bar (server mode only): the access-management window
// for a holder of function 1.
class UserListCommand : public MainWindowCommand {
    Q_OBJECT
public:
    UserListCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule);
};

}  // namespace ovidat::ui
