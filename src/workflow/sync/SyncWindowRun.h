#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/EventSubscriber.h"

namespace ovidat::platform {
struct SessionState;
}

namespace ovidat::workflow {

class ObjectCheck;
class TemplateSync;

// One of the three check rows of the interactive window.
struct CheckRow {
    std::string caption;
    std::optional<std::uint8_t> result;  // the check's result; empty: cleared
    std::string text;                    // the check's message, line breaks turned into spaces
    int percent = -1;                    // download progress of the application row; -1: none
};

// The options of the interactive window, kept between runs.
struct SyncWindowOptions {
    bool syncClock = false;        // "Синхронизировать дату и время"
    bool loadNew = false;          // "Автоматически загружать новые формы"
    bool loadUpdated = false;      // "Автоматически загружать обновленные формы"
    bool autoConnect = false;      // "Автоматическое соединение с принимающим центром каждые"
    int intervalMinutes = 60;      // minimum 10, step 5
};
inline constexpr int kMinIntervalMinutes = 10;
inline constexpr int kIntervalStep = 5;

// "Автоматически загружать обновленные формы" as the window shows it: forced on
// (and disabled) while automatic connection is on.
bool EffectiveLoadUpdated(const SyncWindowOptions& options);
// The automatic-connection group is shown for the update service and outside personal mode.
bool ShowAutoConnectGroup(bool runAsUpdateService, bool personalMode);

// A run of the interactive window "Информация принимающего центра": the three
// object checks, then the template comparison (a check) or loading (a load).
class SyncWindowRun : public platform::IUserEventHandler {
public:
    SyncWindowRun(TemplateSync& sync, ObjectCheck& checks, platform::SessionState& session);
    ~SyncWindowRun() override;
    SyncWindowRun(const SyncWindowRun&) = delete;
    SyncWindowRun& operator=(const SyncWindowRun&) = delete;

    // The notification check of a load (absent: none).
    void setNotifications(std::function<void()> check) { notifications_ = std::move(check); }
    // Progress of the run: 0 … 5 (one step per object check).
    void setProgress(std::function<void(int)> progress) { progress_ = std::move(progress); }
    // Applies a downloaded application update; true when the program must close.
    void setApplyUpdate(std::function<bool()> apply) { applyUpdate_ = std::move(apply); }

    // Refused (false) while a run is going.
    bool Run(bool load, bool force, const SyncWindowOptions& options);
    bool running() const { return running_; }
    // An application update is available at the centre.
    bool updatePending() const { return updatePending_; }
    // The last run downloaded the update and applied it: the window (and the program) closes.
    bool updateApplied() const { return updateApplied_; }
    const std::array<CheckRow, 3>& rows() const { return rows_; }
    // May the "Отметка" of that received row change now?
    bool canMark(std::size_t row) const;

    void HandleUserEvent(int eventId, const platform::TUserEvent& event, bool& finished) override;

private:
    bool runChecks(bool load, bool force, const SyncWindowOptions& options);
    void setRow(std::size_t row, std::uint8_t result, const std::string& text);

    TemplateSync& sync_;
    ObjectCheck& checks_;
    platform::SessionState& session_;
    std::function<void()> notifications_;
    std::function<void(int)> progress_;
    std::function<bool()> applyUpdate_;
    std::array<CheckRow, 3> rows_;
    bool running_ = false;
    bool updatePending_ = false;
    bool updateApplied_ = false;
};

inline constexpr const char* kSyncStatusText =
    "Идет сеанс связи с принимающим центром. Чтобы прекратить сеанс нажмите клавишу ESC.";
inline constexpr const char* kClockSyncOffText =
    "Синхронизация даты и времени не проводилась - отключена пользователем.";
inline constexpr const char* kUpdatePendingText =
    "Доступна новая версия ПО \"АРМ \"Ovidat\"\".\r\nДля продолжения нормального функционирования приложения "
    "загрузите новую версию программного обеспечения.";

}  // namespace ovidat::workflow
