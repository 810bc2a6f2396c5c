#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <vector>

#include "app/MainWindowRules.h"
#include "models/ReportHistoryModel.h"

class QAction;
class QToolBar;
class QTreeView;

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::app {
class MainWindowCommands;
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::ui {

class TfrmCompareVersions;

// "История версий отчета": every version of the report current in the main report list,
// newest first, with the commands on the focused version. Commands that need windows of
// other subsystems ("Просмотр", "Квитанция", "Результаты") are added through addAction.
class TfrmHistoryReport : public QDialog {
    Q_OBJECT
public:
    TfrmHistoryReport(app::TDataBaseDataModule& dataModule, platform::IUserInteraction& ui,
                      app::MainWindowCommands& commands, reports::TemplateNames names, QWidget* parent = nullptr);
    ~TfrmHistoryReport() override;

    // Re-reads the versions (RefreshHistoryReport), keeping the focused row number.
    void RefreshHistory();
    // Adds a command on the focused version; its enabling follows the history rules.
    void addAction(app::HistoryCommand command, QAction* action);
    QAction* action(app::HistoryCommand command) const;
    const reports::ReportVersionRow* focusedVersion() const;
    void updateCommands();

    QTreeView* view() const { return view_; }
    models::ReportHistoryModel* model() const { return model_; }

    void deleteVersion();
    void exportVersion(bool ticket);
    // "Сравнить": the two selected versions in the comparison window.
    void compareVersions();
    // The selected versions in list order (newest first).
    std::vector<reports::ReportVersionRow> selectedVersions() const;
    // How the comparison window is shown (modal by default; tests look at it instead).
    std::function<void(TfrmCompareVersions&)> runComparison;

private:
    void rebuildToolBar();

    app::TDataBaseDataModule& dataModule_;
    platform::IUserInteraction& ui_;
    app::MainWindowCommands& commands_;
    reports::TemplateNames names_;
    models::ReportHistoryModel* model_;
    QTreeView* view_;
    QToolBar* toolBar_;
    std::map<app::HistoryCommand, QAction*> actions_;
};

}  // namespace ovidat::ui
