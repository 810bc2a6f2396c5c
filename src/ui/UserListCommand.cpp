/*
 * Adds "Права" to the main tool bar; triggering it opens the access-management window with the
 * main window as parent.
 */
#include "ui/UserListCommand.h"

#include <QAction>
#include <QIcon>
#include <QStyle>

#include "app/MainWindowRules.h"
#include "ui/FrUserList.h"
#include "ui/FrmTemplateList.h"

namespace ovidat::ui {

UserListCommand::UserListCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule)
    : MainWindowCommand(window, dataModule)
{
    // The theme icon is used when the theme has one, and a standard style icon otherwise.
    const QIcon icon = QIcon::fromTheme(QStringLiteral("system-users"),
                                        window.style()->standardIcon(QStyle::SP_FileDialogContentsView));
    action_ = new QAction(icon, QStringLiteral("Права"), &window);
    action_->setStatusTip(QStringLiteral("Управление правами доступа"));
    // The action's enabled state is not checked here.
    connect(action_, &QAction::triggered, this, [this] { ShowUserListWindow(dataModule_, &window_); });
    window.addMainAction(app::MainCommand::Rights, action_);
}

}  // namespace ovidat::ui
