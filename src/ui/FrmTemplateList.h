#pragma once

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/MainWindowRules.h"
#include "reports/TemplateNames.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::app {
class MainWindowCommands;
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::ui {

class ReportGrid;
class TemplateGrid;
class TfrmHistoryReport;

// The main window "Список форм ГСН": the templates of the local database, the reports of
// the selected template, the main and report tool bars with the grid menus, the closing
// rules and the stored view.
//
// Other subsystems add their commands through addMainAction, addReportAction and
// extendHistoryWindow: the window places each action where its command belongs and
// enables it by the command's rule (app/MainWindowRules); the action's triggered slot
// does the work, wrapped in runKeepingReportPosition when it changes the report list.
class TfrmTemplateList : public QMainWindow {
    Q_OBJECT
public:
    TfrmTemplateList(app::TDataBaseDataModule& dataModule, platform::IUserInteraction& ui, QWidget* parent = nullptr);
    ~TfrmTemplateList() override;

    // Forget the selection, re-read the list (opening the database when it is closed),
    // keep the position or go to the first template; then select the focused template.
    void RefreshTemplateList(bool keepPosition);
    std::int64_t FCurrentIdFT() const { return currentIdFT_; }
    // Re-reads the report list of the selected template, keeping the focused report.
    void RefreshReportList();
    // Runs a command that may change the report list; afterwards, in every case, re-reads the
    // list and restores the focused and the top row.
    void runKeepingReportPosition(const std::function<void()>& command);
    // Focuses the report with that ID_RPTI when the grid shows it; false when it does not.
    bool focusReport(std::int64_t idRpti);

    // Hook points: the action is shown in its command's place (tool bar, menus) and enabled
    // by the command's rule; "Связь с ПЦ" also heads the template menu, "Создать на
    // подобие" is the drop-down of "Создать".
    void addMainAction(app::MainCommand command, QAction* action);
    void addReportAction(app::ReportCommand command, QAction* action);
    // Called with every history window before it is shown (to add its own commands).
    void extendHistoryWindow(std::function<void(TfrmHistoryReport&)> extension);

    // Commands and parts the tests and the hooks look at.
    QAction* mainAction(app::MainCommand command) const;
    QAction* reportAction(app::ReportCommand command) const;
    QAction* refreshAction() const { return mainAction(app::MainCommand::Refresh); }
    QAction* settingsAction() const { return mainAction(app::MainCommand::Settings); }
    QAction* aboutAction() const { return mainAction(app::MainCommand::About); }
    QAction* templateDeleteAction() const { return templateDelete_; }
    QAction* templateExportAction() const { return templateExport_; }
    QAction* exportReportAction() const { return exportReport_; }
    QAction* exportTicketAction() const { return exportTicket_; }
    QToolBar* mainToolBar() const { return toolBar_; }
    QToolBar* reportToolBar() const { return reportToolBar_; }
    QMenu* reportMenu() const { return reportMenu_; }
    TemplateGrid* templateGrid() const { return grid_; }
    ReportGrid* reportGrid() const { return reportGrid_; }
    QLabel* userPanel() const { return userPanel_; }
    QLabel* hintPanel() const { return hintPanel_; }
    // Above the template grid while the list is empty: how templates arrive.
    QLabel* emptyTemplateListHint() const { return emptyHint_; }
    const reports::TemplateNames& templateNames() const { return names_; }
    app::MainWindowCommands& commands() { return *commands_; }
    // The settings dialog, the About box and the modal run of the history window;
    // replaceable by tests.
    std::function<void()> showSettings;
    std::function<void()> showAbout;
    std::function<void(TfrmHistoryReport&)> runHistory;

    void ApplyCaptionButtons();
    void updateCommands();
    QString aboutText() const;

    // The commands built here.
    void deleteTemplate();
    void exportTemplate();
    void deleteReport();
    void showHistory();
    void exportReport(bool ticket);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildReportGroup(QWidget* parent);
    void buildToolBar();
    void buildStatusBar();
    void buildTemplateMenu();
    void buildReportCommands();
    void rebuildMainToolBar();
    void rebuildReportToolBar();
    void rebuildReportMenu();
    void rebuildTemplateMenu();
    void applyCaptions(QToolBar* toolBar, bool captions);
    app::ReportCommandInputs reportInputs() const;
    void openSettings();
    void openAbout();
    void selectFocusedTemplate();
    void reportFocusChanged();
    void reloadReports(bool keepPosition);
    void restoreViewState();
    void saveViewState();
    void showErrorOf(const std::exception& error);

    app::TDataBaseDataModule& dataModule_;
    platform::IUserInteraction& ui_;
    std::unique_ptr<app::MainWindowCommands> commands_;
    reports::TemplateNames names_;
    std::int64_t currentIdFT_ = 0;
    bool refreshing_ = false;
    app::DoubleEscapeRule escape_;
    bool shownOnce_ = false;
    TemplateGrid* grid_ = nullptr;
    ReportGrid* reportGrid_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QToolBar* reportToolBar_ = nullptr;
    std::map<app::MainCommand, QAction*> mainActions_;
    std::map<app::ReportCommand, QAction*> reportActions_;
    std::vector<std::function<void(TfrmHistoryReport&)>> historyExtensions_;
    QMenu* reportMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QMenu* createMenu_ = nullptr;
    QAction* templateDelete_ = nullptr;
    QAction* templateExport_ = nullptr;
    QAction* exportReport_ = nullptr;
    QAction* exportTicket_ = nullptr;
    QAction* autoWidth_ = nullptr;
    QAction* fitWidth_ = nullptr;
    QAction* reportAutoWidth_ = nullptr;
    QAction* reportFitWidth_ = nullptr;
    QLabel* userPanel_ = nullptr;
    QLabel* hintPanel_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QWidget* header_ = nullptr;
};

}  // namespace ovidat::ui
