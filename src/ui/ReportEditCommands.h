#pragma once

#include <QObject>
#include <functional>

#include "ui/ReportEditorWindow.h"

class QAction;

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::app {
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::ui {

class TfrmHistoryReport;
class TfrmTemplateList;

// "Изменить" (also a double click on a report) and "Просмотр" (Ctrl + double click) of
// the main window, and "Просмотр" of the history window: the report store opens the
// report editor for the focused report or version. Owned by the main window, which
// enables the actions by their rules.
class ReportEditCommands : public QObject {
    Q_OBJECT
public:
    ReportEditCommands(TfrmTemplateList& window, app::TDataBaseDataModule& dataModule);

    QAction* editAction() const { return edit_; }
    QAction* viewAction() const { return view_; }
    ReportEditorWindow& editor() { return editor_; }

    void editReport();
    void viewReport();
    void viewVersion(TfrmHistoryReport& history);

private:
    using OpenReport = std::function<void(reports::ReportStore&, const reports::ReportVersionRow&)>;
    void openCurrentReport(const QAction& action, const OpenReport& open);

    TfrmTemplateList& window_;
    app::TDataBaseDataModule& dataModule_;
    ReportEditorWindow editor_;
    QAction* edit_ = nullptr;
    QAction* view_ = nullptr;
};

}  // namespace ovidat::ui
