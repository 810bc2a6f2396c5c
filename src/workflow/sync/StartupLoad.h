#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ovidat::workflow {

// State of one step of the start-up loading window.
enum class LoadStepState : int {
    Disabled = 1,   // "Отключено в настройках"
    Waiting = 2,    // "Ожидание"
    Loading = 3,    // "Загрузка"
    Loaded = 4,     // "Загружено"
    NotNeeded = 5,  // "Не требуется"
    Failed = 6,     // "Ошибка" (the message is the label's hint)
};
std::string LoadStepStateText(LoadStepState state);

struct LoadStep {
    std::string name;
    LoadStepState state = LoadStepState::Waiting;
    std::string hint;
};

enum LoadStepIndex : std::size_t { lsApplication = 0, lsCertificates = 1, lsTemplates = 2, lsPeriods = 3 };

// The name of the template step after the two template settings.
std::string TemplateStepName(bool loadNew, bool loadUpdated);

// The work of the steps, supplied by the application.
struct StartupLoadActions {
    std::function<std::uint8_t(std::string& message)> checkApplication;   // object check 2, applying
    std::function<std::uint8_t(std::string& message)> checkCertificates;  // object check 1, applying
    // Synchronises the templates; false with the message when a load failed.
    std::function<bool(std::string& message, const std::function<bool()>& stop)> syncTemplates;
    std::function<bool()> loadPeriodsAndTickets;
    std::function<void()> checkNotifications;
    // "Произошла неожиданная ошибка: …" for a failed certificate step.
    std::function<void(const std::string& text)> showError;
    // Applies a downloaded application update.
    std::function<void()> applyUpdate;
    // The pause at the end so that the states can be read.
    std::function<void(const std::atomic<bool>& cancel)> pause;
};

// The run of the start-up loading window: four steps with their states, run
// in order in a background task; the user's cancel is honoured between steps
// and between templates. The window polls snapshot() to draw the states.
class StartupLoad {
public:
    enum class Result { None, Abort, Cancel };

    StartupLoad(bool loadCrlOnStart, bool loadNewOnStart, bool loadUpdatedOnStart, std::atomic<bool>& cancel,
                StartupLoadActions actions);

    // Runs the steps (on the background task); every error of a step is caught
    // and shown in its state.
    Result run();
    std::vector<LoadStep> snapshot() const;
    // Sets the cancel flag ("Отмена").
    void cancel() { cancel_ = true; }
    bool cancelled() const { return cancel_.load(); }

private:
    bool runnable(std::size_t step) const;
    void set(std::size_t step, LoadStepState state, const std::string& hint = {});
    // Shows an object check's result; false when the run stops.
    bool showResult(std::size_t step, std::uint8_t result, const std::string& message, bool messageBox);
    bool runApplication(Result& result);
    bool runCertificates();
    void runTemplates();
    void runPeriods();

    std::atomic<bool>& cancel_;
    StartupLoadActions actions_;
    mutable std::mutex mutex_;
    std::vector<LoadStep> steps_;
};

inline constexpr const char* kLoadScreenCaption = "Загрузка";
inline constexpr const char* kLoadScreenHeader = "Загрузка информации с Принимающего центра";
inline constexpr const char* kLoadScreenGroup = "Операции";
inline constexpr const char* kLoadScreenNote =
    "Изменить действия при запуске можно во вкладке \"Принимающий центр\" настроек приложения";

}  // namespace ovidat::workflow
