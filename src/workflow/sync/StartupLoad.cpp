/*
 * Drives the start-up loading window through four steps in fixed order, each running only while it
 * is still Waiting and no cancel is set. Step states live in a mutex-guarded vector: the
 * background run writes them and snapshot copies them out for the window. showResult turns
 * object-check results into states. A downloaded update ends the run with Abort, and a failed
 * application or certificate check stops the later steps. The run then checks notifications,
 * pauses and reports whether it was cancelled.
 */
#include "workflow/sync/StartupLoad.h"

#include <array>

#include "workflow/sync/ObjectCheck.h"

namespace ovidat::workflow {

std::string LoadStepStateText(LoadStepState state)
{
    static const std::array<const char*, 6> texts = {"Отключено в настройках", "Ожидание", "Загрузка",
                                                     "Загружено",              "Не требуется", "Ошибка"};
    // States start at 1, so Failed (6) reads texts[5]; a value outside 1 to 6 falls outside the
    // table and gives an empty text.
    const auto index = static_cast<std::size_t>(state) - 1;
    return index < texts.size() ? texts[index] : "";
}

std::string TemplateStepName(bool loadNew, bool loadUpdated)
{
    if (loadNew && loadUpdated) return "Синхронизация макетов";
    if (loadNew) return "Загрузка новых форм";
    if (loadUpdated) return "Обновление имеющихся макетов";
    return "Проверка имеющихся форм";
}

StartupLoad::StartupLoad(bool loadCrlOnStart, bool loadNewOnStart, bool loadUpdatedOnStart,
                         std::atomic<bool>& cancel, StartupLoadActions actions)
    : cancel_(cancel), actions_(std::move(actions))
{
    // Only the certificate step can start Disabled; runnable then skips it and the run goes on.
    steps_ = {{"Проверка обновления ПО", LoadStepState::Waiting, {}},
              {"Обновление сертификатов", loadCrlOnStart ? LoadStepState::Waiting : LoadStepState::Disabled, {}},
              {TemplateStepName(loadNewOnStart, loadUpdatedOnStart), LoadStepState::Waiting, {}},
              {"Загрузка периодов сбора", LoadStepState::Waiting, {}}};
}

std::vector<LoadStep> StartupLoad::snapshot() const
{
    std::lock_guard lock(mutex_);
    return steps_;
}

void StartupLoad::set(std::size_t step, LoadStepState state, const std::string& hint)
{
    std::lock_guard lock(mutex_);
    steps_[step].state = state;
    steps_[step].hint = hint;
}

bool StartupLoad::runnable(std::size_t step) const
{
    std::lock_guard lock(mutex_);
    return steps_[step].state == LoadStepState::Waiting && !cancel_.load();
}

bool StartupLoad::showResult(std::size_t step, std::uint8_t result, const std::string& message, bool messageBox)
{
    switch (result) {
    case kCheckNothingToDo: set(step, LoadStepState::NotNeeded); return true;
    case kCheckAvailable:
    case kCheckDownloaded: set(step, LoadStepState::Loaded); return true;
    // A missing prerequisite marks the step as failed but still lets the later steps run.
    case kCheckPrerequisiteMissing: set(step, LoadStepState::Failed, message); return true;
    // Any other code, including kCheckFailedStop, stops the run; the message box appears only when
    // the caller asks for it, which only the certificate step does.
    default:
        set(step, LoadStepState::Failed, message);
        if (messageBox && actions_.showError)
            actions_.showError("Произошла неожиданная ошибка:\r\n" + message + "\r\nСвязь с ПЦ будет прервана.");
        return false;
    }
}

bool StartupLoad::runApplication(Result& result)
{
    if (!runnable(lsApplication)) return true;
    set(lsApplication, LoadStepState::Loading);
    std::string message;
    const std::uint8_t checked = actions_.checkApplication(message);
    // Without an applyUpdate callback, a downloaded update is only shown as Loaded and the run
    // goes on.
    if (checked == kCheckDownloaded && actions_.applyUpdate) {
        set(lsApplication, LoadStepState::Loaded);
        actions_.applyUpdate();
        result = Result::Abort;
        return false;
    }
    return showResult(lsApplication, checked, message, false);
}

bool StartupLoad::runCertificates()
{
    if (!runnable(lsCertificates)) return true;
    set(lsCertificates, LoadStepState::Loading);
    std::string message;
    return showResult(lsCertificates, actions_.checkCertificates(message), message, true);
}

void StartupLoad::runTemplates()
{
    if (!runnable(lsTemplates)) return;
    set(lsTemplates, LoadStepState::Loading);
    std::string message;
    // The stop predicate lets the template sync check the cancel flag between templates.
    const bool done = actions_.syncTemplates(message, [this] { return cancel_.load(); });
    set(lsTemplates, done ? LoadStepState::Loaded : LoadStepState::Failed, message);
}

void StartupLoad::runPeriods()
{
    if (!runnable(lsPeriods)) return;
    set(lsPeriods, LoadStepState::Loading);
    // The step is marked Loaded whatever the action returns; only an exception marks it as failed.
    actions_.loadPeriodsAndTickets();
    set(lsPeriods, LoadStepState::Loaded);
}

StartupLoad::Result StartupLoad::run()
{
    Result result = Result::None;
    // The step running when an error escapes gets it as its state.
    std::size_t current = lsApplication;
    // Only std::exception is caught here; other exceptions leave run.
    try {
        current = lsApplication;
        if (runApplication(result)) {
            current = lsCertificates;
            if (runCertificates()) {
                current = lsTemplates;
                runTemplates();
                current = lsPeriods;
                runPeriods();
            }
        }
    } catch (const std::exception& error) {
        set(current, LoadStepState::Failed, error.what());
    }
    // An applied update skips the notification check and the pause.
    if (result == Result::Abort) return result;
    try {
        if (actions_.checkNotifications) actions_.checkNotifications();
    } catch (const std::exception&) {
        // A notification that cannot be fetched is not worth a message at start.
    }
    // The pause is skipped once cancel is set, and a cancel that comes during the pause still
    // makes the result Cancel.
    if (!cancel_.load() && actions_.pause) actions_.pause(cancel_);
    return cancel_.load() ? Result::Cancel : Result::None;
}

}  // namespace ovidat::workflow
