/*
 * Runs a session of the interactive window. The three object checks fill the rows, and unless a
 * check stopped the run, the template comparison or load follows. While the checks run, download
 * and update-found events update the application row and the updatePending_ flag. A pending update
 * after the application check ends the run before the templates.
 */
#include "workflow/sync/SyncWindowRun.h"

#include <variant>

#include "platform/SessionState.h"
#include "workflow/sync/ObjectCheck.h"
#include "workflow/sync/TemplateSync.h"

namespace ovidat::workflow {
namespace {

std::string oneLine(std::string text)
{
    // Each CRLF becomes one space before lone CR or LF characters are replaced, so "a\r\nb" turns
    // into "a b" rather than a double space.
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.replace(at, 2, " ");
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

bool EffectiveLoadUpdated(const SyncWindowOptions& options)
{
    return options.autoConnect || options.loadUpdated;
}

bool ShowAutoConnectGroup(bool runAsUpdateService, bool personalMode)
{
    return runAsUpdateService || !personalMode;
}

SyncWindowRun::SyncWindowRun(TemplateSync& sync, ObjectCheck& checks, platform::SessionState& session)
    : sync_(sync), checks_(checks), session_(session)
{
    rows_[0].caption = "Даты и времени";
    rows_[1].caption = "Обновления списка действующих СОК и СОС";
    rows_[2].caption = "Обновления ПО";
    // Both handlers are registered here and unregistered in the destructor, so the subscriber
    // holds this object only while it lives.
    platform::EventSubscriber().RegisterEventHandler(platform::kEventApplicationUpdateFound, this);
    platform::EventSubscriber().RegisterEventHandler(platform::kEventDownloadProgress, this);
}

SyncWindowRun::~SyncWindowRun()
{
    platform::EventSubscriber().UnRegisterEventHandler(platform::kEventApplicationUpdateFound, this);
    platform::EventSubscriber().UnRegisterEventHandler(platform::kEventDownloadProgress, this);
}

void SyncWindowRun::HandleUserEvent(int eventId, const platform::TUserEvent& event, bool&)
{
    if (eventId == platform::kEventDownloadProgress && running_) {
        // Only the application download carries a text at its start; the centre's own
        // transfers (template bodies) have none.
        if (event.ThirdParam == platform::kDownloadStart && std::holds_alternative<std::string>(event.DopParam)) {
            updatePending_ = true;
            rows_[coApplication].text = oneLine(std::get<std::string>(event.DopParam));
            rows_[coApplication].percent = 0;
        } else if (event.ThirdParam == platform::kDownloadProgress && rows_[coApplication].percent >= 0 &&
                   event.SecondParam > 0) {
            // Progress counts only after a start has set percent to 0, and only with a positive
            // total; for example, 300 of 1200 gives 25. setRow resets percent to -1, which ends
            // these updates.
            rows_[coApplication].percent = static_cast<int>(event.FirstParam * 100 / event.SecondParam);
        }
        return;
    }
    // This event is handled even outside a run; checkApplication sends it with FirstParam
    // coApplication and SecondParam 1.
    if (eventId == platform::kEventApplicationUpdateFound && event.FirstParam == coApplication &&
        (event.SecondParam == 1 || event.SecondParam == 2))
        updatePending_ = true;
}

bool SyncWindowRun::canMark(std::size_t row) const
{
    const auto& list = sync_.receivedList();
    // A row beyond the received list cannot be marked.
    return row < list.size() && CanMarkTemplate(list[row].State, running_, updatePending_);
}

void SyncWindowRun::setRow(std::size_t row, std::uint8_t result, const std::string& text)
{
    rows_[row].result = result;
    rows_[row].text = oneLine(text);
    rows_[row].percent = -1;
}

bool SyncWindowRun::runChecks(bool load, bool force, const SyncWindowOptions& options)
{
    for (int object = coClock; object <= coApplication; ++object) {
        if (session_.FAbortProcessNeed) return false;
        std::string message;
        std::uint8_t result = kCheckAvailable;
        // On a load with clock sync off, the clock is not checked; its row shows the off text with
        // kCheckAvailable.
        if (object == coClock && load && !options.syncClock) {
            message = kClockSyncOffText;
        } else {
            result = checks_.CheckAndUpdateObjectFromRecivingCenter(object, force, false, load, message);
        }
        setRow(static_cast<std::size_t>(object), result, message);
        if (progress_) progress_(object + 1);
        // kCheckFailedStop ends the checks, and the template step is then skipped.
        if (result == kCheckFailedStop) return false;
        // updatePending_ is set by the update-found event fired inside the application check, so
        // it is current here; the template list is cleared and the templates are not processed.
        if (object == coApplication && updatePending_) {
            sync_.ClearFTListOnRecivingCenter();
            if (result == kCheckDownloaded && applyUpdate_) updateApplied_ = applyUpdate_();
            return false;
        }
    }
    return !session_.FAbortProcessNeed;
}

bool SyncWindowRun::Run(bool load, bool force, const SyncWindowOptions& options)
{
    // A second call during a run returns false and leaves the rows untouched.
    if (running_) return false;
    running_ = true;
    session_.FAbortProcessNeed = false;
    updateApplied_ = false;
    for (auto& row : rows_) {
        row.result.reset();
        row.text.clear();
        row.percent = -1;
    }
    if (progress_) progress_(0);
    if (runChecks(load, force, options)) {
        if (load && notifications_) notifications_();
        sync_.CheckAndUpdateFTFromReceivingCenter(options.loadNew, EffectiveLoadUpdated(options), load);
    }
    // The final progress is 5 even when the checks stopped early, and Run still returns true.
    if (progress_) progress_(5);
    running_ = false;
    return true;
}

}  // namespace ovidat::workflow
