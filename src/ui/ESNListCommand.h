#pragma once

#include <QObject>

class QAction;

namespace ovidat::app {
class TDataBaseDataModule;
}

namespace ovidat::ui {

class TfrmTemplateList;

// "ОКПО" of the main tool bar: the reporting-unit list in its host window, read-only unless
// the user maintains the list (function 2). Owned by the main window, which shows and
// enables the action by its rule.
class ESNListCommand : public QObject {
    Q_OBJECT
public:
    ESNListCommand(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule);

    QAction* action() const { return action_; }

private:
    TfrmTemplateList& window_;
    app::TDataBaseDataModule& dataModule_;
    QAction* action_ = nullptr;
};

}  // namespace ovidat::ui
