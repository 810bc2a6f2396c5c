#pragma once

#include <QObject>

class QAction;

namespace ovidat::app {
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::ui {

class TfrmTemplateList;

// A command of the main tool bar with one action: owned by the main window, which shows
// and enables the action by its rule. The derived command creates the action and places it.
class MainWindowCommand : public QObject {
public:
    QAction* action() const { return action_; }

protected:
    MainWindowCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule);

    TfrmTemplateList& window_;
    app::TDataBaseDataModule& dataModule_;
    QAction* action_ = nullptr;
};

}  // namespace ovidat::ui
