/*
 * Adds the "ОКПО" action to the main window with the directory icon and the list caption as status
 * tip. It is registered under MainCommand::Units; when triggered, it opens the reporting-unit list
 * through ShowESNList with the window and data module.
 */
#include "ui/ESNListCommand.h"

#include <QAction>
#include <QIcon>
#include <QStyle>

#include "access/ESNList.h"
#include "app/MainWindowRules.h"
#include "ui/FrESNList.h"
#include "ui/FrmTemplateList.h"

namespace ovidat::ui {

ESNListCommand::ESNListCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule)
    : MainWindowCommand(window, dataModule)
{
    action_ = new QAction(window.style()->standardIcon(QStyle::SP_DirIcon), QStringLiteral("ОКПО"), &window);
    action_->setStatusTip(QString::fromUtf8(access::kCaptionESNList));
    connect(action_, &QAction::triggered, this, [this] {
        // The enabled state is checked again when the action fires, so a disabled action opens
        // nothing.
        if (action_->isEnabled()) ShowESNList(&window_, dataModule_);
    });
    window.addMainAction(app::MainCommand::Units, action_);
}

}  // namespace ovidat::ui
