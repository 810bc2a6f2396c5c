#pragma once

#include <QDialog>
#include <memory>

#include "workflow/sync/SyncWindowRun.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace ovidat::app {
class TDataBaseDataModule;
}

namespace ovidat::ui {

class NotificationDialog;

// TfrmSyncFTList, "Информация принимающего центра": the options (kept between
// runs), the three check rows, the centre's template list with "Отметка",
// "Обновить" (a check) and "Загрузить" (a load; Shift held forces the object
// checks), Esc to abort a run or close the window, and the automatic timer.
class TfrmSyncFTList : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSyncFTList(app::TDataBaseDataModule& module, QWidget* parent = nullptr);
    ~TfrmSyncFTList() override;

    // Runs a check (load false) or a load; false when refused (a run is going).
    bool runExchange(bool load);
    // A run downloaded an application update and installed it: the program closes.
    bool updateApplied() const { return updateApplied_; }
    // Toggles the mark of a list row when the rules allow it.
    bool toggleMark(int row);
    void refreshList();

    QPushButton* refreshButton() const { return refresh_; }
    QPushButton* loadButton() const { return load_; }
    QTableWidget* list() const { return list_; }
    QTableWidget* checks() const { return checks_; }
    QGroupBox* autoGroup() const { return autoGroup_; }
    QCheckBox* loadUpdatedBox() const { return loadUpdated_; }
    QCheckBox* autoConnectBox() const { return autoConnect_; }
    workflow::SyncWindowRun& run() { return *run_; }
    NotificationDialog& notifications() { return *notifications_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildOptions(QWidget* parent);
    void buildChecks();
    void buildList();
    void restoreOptions();
    void saveOptions();
    workflow::SyncWindowOptions options() const;
    void applyAutoConnect();
    void showChecks();
    void setExchanging(bool exchanging);
    void showUpdatePending();
    void finish();

    app::TDataBaseDataModule& module_;
    std::unique_ptr<workflow::SyncWindowRun> run_;
    std::unique_ptr<NotificationDialog> notifications_;
    QCheckBox* syncClock_ = nullptr;
    QCheckBox* loadNew_ = nullptr;
    QCheckBox* loadUpdated_ = nullptr;
    QCheckBox* autoConnect_ = nullptr;
    QSpinBox* interval_ = nullptr;
    QGroupBox* autoGroup_ = nullptr;
    QTableWidget* checks_ = nullptr;
    QTableWidget* list_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* load_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* updateText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer* timer_ = nullptr;
    bool userLoadUpdated_ = false;
    bool finished_ = false;
    bool updateApplied_ = false;
};

inline constexpr const char* kSyncWindowStateName = "frmSyncFTList";

}  // namespace ovidat::ui
