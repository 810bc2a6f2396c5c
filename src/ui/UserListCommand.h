#pragma once

#include <QObject>

class QAction;

namespace ovidat::app {
class TDataBaseDataModule;
}

namespace ovidat::ui {

class TfrmTemplateList;

// "Права" of the main tool bar (server mode only): the access-management window
// for a holder of function 1. Owned by the main window, which shows and enables the
// action by its rule.
class UserListCommand : public QObject {
    Q_OBJECT
public:
    UserListCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule);

    QAction* action() const { return action_; }

private:
    TfrmTemplateList& window_;
    app::TDataBaseDataModule& dataModule_;
    QAction* action_ = nullptr;
};

}  // namespace ovidat::ui
