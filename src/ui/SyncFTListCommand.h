#pragma once

#include "ui/MainWindowCommand.h"

namespace ovidat::ui {

// "Связь с ПЦ" of the main tool bar: the window "Информация принимающего центра",
// modal; afterwards the template list is read again (templates may have come,
// changed or gone).
class SyncFTListCommand : public MainWindowCommand {
    Q_OBJECT
public:
    SyncFTListCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule);
};

}  // namespace ovidat::ui
