#pragma once

#include "workflow/sync/ServerNotification.h"
#include "workflow/sync/StartupLoad.h"

namespace ovidat::app {

class TDataBaseDataModule;

// The start-up loading window (TLoadScreen): shows the run modally, runs it on
// a background task and answers how it ended.
class ILoadScreen {
public:
    virtual ~ILoadScreen() = default;
    virtual workflow::StartupLoad::Result Execute(workflow::StartupLoad& run) = 0;
};

// The steps' work over the data module: the object checks, the template
// synchronisation with the start-up settings, periods and the notification.
workflow::StartupLoadActions MakeStartupLoadActions(TDataBaseDataModule& module,
                                                    workflow::INotificationDialog* notifications);

// Runs the start-up loading window when the setting LoadOnStart is on (the
// services use the start-up channel meanwhile). Answers false when the run
// ended with the abort result (an update was applied: the program ends).
bool UpdateCerAndCrlOnStart(TDataBaseDataModule& module, ILoadScreen& screen,
                            workflow::INotificationDialog* notifications);

}  // namespace ovidat::app
