#pragma once

#include <QMainWindow>
#include <cstdint>
#include <functional>

#include "app/MainWindowRules.h"
#include "reports/TemplateList.h"

class QAction;
class QLabel;
class QToolBar;
class QToolButton;

namespace ovidat::app {
class IUserInteraction;
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::ui {

class TemplateGrid;

// The main window "Список форм ГСН": the templates of the local database with the
// main tool bar (refresh, settings, About), the closing rules and the stored view.
class TfrmTemplateList : public QMainWindow {
    Q_OBJECT
public:
    TfrmTemplateList(app::TDataBaseDataModule& dataModule, app::IUserInteraction& ui, QWidget* parent = nullptr);
    ~TfrmTemplateList() override;

    // Algorithm of refreshing: forget the selection, re-read the list (opening the
    // database when it is closed), keep the position or go to the first template.
    void RefreshTemplateList(bool keepPosition);
    std::int64_t FCurrentIdFT() const { return currentIdFT_; }

    // Commands and parts the tests look at.
    QAction* refreshAction() const { return refresh_; }
    QAction* settingsAction() const { return settings_; }
    QAction* aboutAction() const { return about_; }
    QToolBar* mainToolBar() const { return toolBar_; }
    TemplateGrid* templateGrid() const { return grid_; }
    QLabel* userPanel() const { return userPanel_; }
    // The settings dialog and the About box; replaceable by tests.
    std::function<void()> showSettings;
    std::function<void()> showAbout;

    void ApplyCaptionButtons();
    void updateCommands();
    QString aboutText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    void buildToolBar();
    void buildStatusBar();
    void buildGridMenu();
    void openSettings();
    void openAbout();
    void selectFocusedTemplate();
    void restoreViewState();
    void saveViewState();
    void showErrorOf(const std::exception& error);

    app::TDataBaseDataModule& dataModule_;
    app::IUserInteraction& ui_;
    reports::TemplateList templates_;
    std::int64_t currentIdFT_ = 0;
    app::DoubleEscapeRule escape_;
    bool shownOnce_ = false;
    TemplateGrid* grid_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QAction* refresh_ = nullptr;
    QAction* settings_ = nullptr;
    QAction* about_ = nullptr;
    QAction* autoWidth_ = nullptr;
    QLabel* userPanel_ = nullptr;
    QLabel* hintPanel_ = nullptr;
    QWidget* header_ = nullptr;
};

}  // namespace ovidat::ui
