/*
 * Keeps the window and the data module for the derived commands. The window, as QObject parent,
 * deletes the command.
 */
#include "ui/MainWindowCommand.h"

#include "ui/FrmTemplateList.h"

namespace ovidat::ui {

MainWindowCommand::MainWindowCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule)
    : QObject(&window), window_(window), dataModule_(dataModule)
{
}

}  // namespace ovidat::ui
