#pragma once

#include <functional>
#include <string>

#include "common/SecretString.h"
#include "platform/UserInteraction.h"

// What the start-up sequence needs from the program around it: the desktop
// application implements it with its windows and data modules, the command-line
// tool with the console, tests with scripts.
namespace ovidat::platform {
struct SessionState;
}  // namespace ovidat::platform

namespace ovidat::app {

class ExceptionHandler;

// Checks a login and a password; on success the current user is set.
using TLoginEvent = std::function<bool(const std::string& userName, const std::string& password)>;

enum class ModalResult { Ok, Cancel };

// The login dialog TfrmLoginDialog: shown with UserName preset and Password
// empty. On "ОК" it calls OnLogin with both fields; false keeps it open with
// kLoginFailedText in its status line (hidden again by any change of a field).
// "Отмена" and closing the window never call OnLogin.
struct LoginDialogData {
    std::string UserName;
    common::SecretString Password;
    TLoginEvent OnLogin;
};

inline constexpr const char* kLoginDialogHeader = "Аутентификация пользователя";
inline constexpr const char* kLoginFailedText = "Имя пользователя или пароль указаны неверно";
inline constexpr int kLoginFieldMaxLength = 250;

// The main window of a run.
enum class MainWindowKind {
    TemplateList,  // TfrmTemplateList, "Список форм ГСН"
    SyncFTList,    // TfrmSyncFTList, "Информация принимающего центра": the "-au" station
};

inline constexpr const char* kTemplateListCaption = "Список форм ГСН";
inline constexpr const char* kSyncFTListCaption = "Информация принимающего центра";

// Steps of the start-up sequence, reported to the host as they complete.
enum class StartupStep {
    OSVersion,
    ClientLibrary,
    XmlServices,
    SingleInstance,  // passed: this process may run (or several instances are allowed)
    SelfRun,
    WorkingFiles,
    DataModules,
    Database,
    ApplicationUpdate,  // passed: an update was found and applied
    Login,
    MainWindow,
};

class IStartupHost {
public:
    virtual ~IStartupHost() = default;

    virtual platform::IUserInteraction& Interaction() = 0;

    // The program's error handler with its subsystem branches; none: the general texts.
    virtual ExceptionHandler* ErrorHandler() { return nullptr; }

    // A step has completed with the given outcome (a splash screen or a console may show it).
    virtual void StepCompleted(StartupStep step, bool passed)
    {
        (void)step;
        (void)passed;
    }

    // The application update: the running file is the real executable (false: the
    // update step has started it and this process ends), an update is stored, apply it.
    virtual bool IsSelfRunAsApplication() { return true; }
    virtual bool ExistsUpdateApplication() { return false; }
    virtual void ApplyUpdateApplication() {}

    // Creates the data modules over the state (initialised just before).
    virtual void CreateDataModules(platform::SessionState& state) { (void)state; }
    // Finds and opens the local database, showing its own messages; true when open.
    virtual bool OpenDatabase() = 0;

    // Shows the login dialog modally.
    virtual ModalResult ShowLoginDialog(LoginDialogData& dialog) = 0;

    // Another instance asked this one to come to the front. Called on a
    // listener thread: a window system passes it on to its own thread.
    virtual void ActivateMainWindow() {}

    // Creates the main window of the kind and runs the message loop until it closes.
    virtual void RunMainWindow(MainWindowKind kind) = 0;

    // Shutdown: releases the crypto session, if any; then the data modules.
    virtual void DestroyCryptoAPI() {}
    virtual void DestroyDataModules() {}
};

}  // namespace ovidat::app
