#pragma once

#include <QDialog>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/StartupLoading.h"

class QLabel;
class QPushButton;
class QTimer;

namespace ovidat::ui {

// TLoadScreen, "Загрузка": the four steps of the start-up run with their state
// labels while the run works on a background thread. "Отмена" (or Esc) sets
// the cancel flag; the window closes as soon as the run has stopped at its next
// check and at the latest 3000 ms after the cancel. The run itself is always
// waited for before Execute returns, so nothing of it goes on behind the
// program's back.
class TLoadScreen : public QDialog, public app::ILoadScreen {
public:
    static constexpr std::chrono::milliseconds kCancelLimit{3000};

    explicit TLoadScreen(QWidget* parent = nullptr);
    ~TLoadScreen() override;

    workflow::StartupLoad::Result Execute(workflow::StartupLoad& run) override;

    QPushButton* cancelButton() const { return cancel_; }
    // The name and state labels of each step (tests).
    QLabel* stepName(std::size_t step) const { return names_.at(step); }
    QLabel* stepState(std::size_t step) const { return states_.at(step); }

protected:
    void reject() override;

private:
    void poll();
    void showStates();

    workflow::StartupLoad* run_ = nullptr;
    std::thread task_;
    std::atomic<bool> finished_{false};
    workflow::StartupLoad::Result result_ = workflow::StartupLoad::Result::None;
    std::chrono::steady_clock::time_point cancelledAt_{};
    bool cancelling_ = false;
    std::vector<QLabel*> names_;
    std::vector<QLabel*> states_;
    QPushButton* cancel_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace ovidat::ui
