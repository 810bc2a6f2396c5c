/*
 * Connects the start-up loading run to the data module and shows it through a load screen.
 * MakeStartupLoadActions fills the run's callbacks with lambdas that capture the module by
 * reference, so the actions must not outlive it. UpdateCerAndCrlOnStart reads the start-up
 * settings and builds a StartupLoad over them and the session's abort flag. It executes the run
 * with the start channel switched on, then resets the flag and refreshes the local template list
 * when connected.
 */
#include "app/StartupLoading.h"

#include <thread>

#include "app/DataBaseDataModule.h"
#include "platform/IniStorage.h"
#include "platform/UserInteraction.h"

namespace ovidat::app {
namespace {

// Ends the pause early when the user cancels.
void pauseOneSecond(const std::atomic<bool>& cancel)
{
    // Twenty waits of 50 ms make one second; the cancel flag is checked before each wait, so a
    // cancel ends the pause within about 50 ms.
    for (int i = 0; i < 20 && !cancel.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Restores the main channel when the run ends, on every path.
class StartChannelScope {
public:
    // The start channel is switched on in the constructor and off in the destructor; copying is
    // deleted so the switch back happens once.
    explicit StartChannelScope(exchange::CentreConnection& centre) : centre_(centre) { centre_.useStartChannel(true); }
    ~StartChannelScope() { centre_.useStartChannel(false); }
    StartChannelScope(const StartChannelScope&) = delete;
    StartChannelScope& operator=(const StartChannelScope&) = delete;

private:
    exchange::CentreConnection& centre_;
};

}  // namespace

workflow::StartupLoadActions MakeStartupLoadActions(TDataBaseDataModule& module,
                                                    workflow::INotificationDialog* notifications)
{
    workflow::StartupLoadActions actions;
    actions.checkApplication = [&module](std::string& message) {
        return module.objectCheck().CheckAndUpdateObjectFromRecivingCenter(workflow::coApplication, false, false, true,
                                                                         message);
    };
    actions.checkCertificates = [&module](std::string& message) {
        return module.objectCheck().CheckAndUpdateObjectFromRecivingCenter(workflow::coCertificates, false, false,
                                                                         true, message);
    };
    actions.syncTemplates = [&module](std::string& message, const std::function<bool()>& stop) {
        try {
            // The settings are read at each call, so the form flags are those current when the
            // step runs; any exception, including one from reading the settings, becomes the
            // handler's message and a false result.
            const platform::TIniStorage storage;
            return module.templateSync().SyncFTFromReceivingCenter(storage.LoadNewFormOnStart(),
                                                                   storage.LoadUpdateFormOnStart(), message, stop);
        } catch (...) {
            message = module.errorHandler().handleCurrent(false);
            return false;
        }
    };
    actions.loadPeriodsAndTickets = [&module] {
        try {
            return module.templateSync().LoadTicketsAndPeriodsFromReceivingCenter();
        } catch (...) {
            // The handler's text is dropped here; only the false result reaches the run.
            module.errorHandler().handleCurrent(false);
            return false;
        }
    };
    actions.checkNotifications = [&module, notifications] {
        // Without a dialog the step does nothing, including the disconnect below.
        if (notifications == nullptr) return;
        platform::TIniStorage storage;
        workflow::CheckServerNotifications(module.centre().ReceiveService(), storage, *notifications);
        module.DisconnectFromReceivingCenter(false);
    };
    // The downloaded update is installed and the program started again; this one ends.
    actions.applyUpdate = [&module] { module.ApplyUpdateApplication(); };
    actions.showError = [&module](const std::string& text) { platform::showError(module.accessContext().ui, text); };
    actions.pause = pauseOneSecond;
    return actions;
}

bool UpdateCerAndCrlOnStart(TDataBaseDataModule& module, ILoadScreen& screen,
                            workflow::INotificationDialog* notifications)
{
    const platform::TIniStorage storage;
    if (!storage.LoadOnStart()) return true;
    // The flag is cleared before the run so a cancel left from earlier work does not stop it at
    // once, and again afterwards so later work starts uncancelled.
    module.session().FAbortProcessNeed = false;
    workflow::StartupLoad run(storage.LoadCrlOnStart(), storage.LoadNewFormOnStart(), storage.LoadUpdateFormOnStart(),
                              module.session().FAbortProcessNeed, MakeStartupLoadActions(module, notifications));
    workflow::StartupLoad::Result result;
    {
        // The scope ends right after Execute, even when it throws, so the main channel is back
        // before the template list is refreshed.
        StartChannelScope startChannel(module.centre());
        result = screen.Execute(run);
    }
    module.session().FAbortProcessNeed = false;
    if (module.accessContext().connected())
        module.templateList().RefreshLocalFTList(module.accessContext().reader(), true);
    // Every result but Abort lets start-up go on.
    return result != workflow::StartupLoad::Result::Abort;
}

}  // namespace ovidat::app
