/*
 * Adds "Связь с ПЦ" to the main tool bar. On trigger it first installs an update already waiting
 * in the database and closes the main window if that succeeds. Otherwise it runs the
 * synchronisation dialog modally. If the dialog applied an update, the main window closes. In
 * every other case the template list is re-read.
 */
#include "ui/SyncFTListCommand.h"

#include <QAction>
#include <QIcon>
#include <QStyle>

#include "app/DataBaseDataModule.h"
#include "app/MainWindowRules.h"
#include "ui/FrmSyncFTList.h"
#include "ui/FrmTemplateList.h"

namespace ovidat::ui {

SyncFTListCommand::SyncFTListCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule)
    : MainWindowCommand(window, dataModule)
{
    action_ = new QAction(window.style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Связь с ПЦ"),
                          &window);
    action_->setStatusTip(QStringLiteral("Информация принимающего центра"));
    connect(action_, &QAction::triggered, this, [this] {
        if (!action_->isEnabled()) return;
        // An update already waiting in the database is installed first.
        if (dataModule_.ExistsUpdateApplication() && dataModule_.ApplyUpdateApplication()) {
            window_.close();
            return;
        }
        bool applied = false;
        {
            // The dialog sits in its own scope, so it is destroyed before the main window closes
            // or refreshes.
            TfrmSyncFTList dialog(dataModule_, &window_);
            dialog.exec();
            applied = dialog.updateApplied();
        }
        if (applied) {
            window_.close();
            return;
        }
        // The list is re-read with the same flag whether the dialog changed anything or not.
        window_.RefreshTemplateList(true);
    });
    window.addMainAction(app::MainCommand::Synchronise, action_);
}

}  // namespace ovidat::ui
