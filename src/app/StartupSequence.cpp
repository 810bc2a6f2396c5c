/*
 * Runs the program's start-up as a chain of phases, each reporting its outcome to the host through
 * step and returning a StartupResult only to end the run early. Run calls checkEnvironment,
 * enforceSingleInstance and prepare in turn while none returns a result, then openAndLogIn. Any
 * exception is shown through reportCurrentError and leaves the result Failed. shutdown runs at the
 * end of Run and again from the destructor; dataModulesCreated_ keeps the second call from tearing
 * the host down twice.
 */
#include "app/StartupSequence.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "app/ExceptionHandling.h"
#include "platform/FileDigest.h"
#include "platform/Folders.h"
#include "platform/IniStorage.h"
#include "platform/SessionState.h"
#include "db/EmbeddedMode.h"

namespace ovidat::app {

// commandLine_ is declared after options_, so it is parsed from the moved-in arguments.
StartupSequence::StartupSequence(IStartupHost& host, platform::SessionState& state, StartupOptions options)
    : host_(host), state_(state), options_(std::move(options)), commandLine_(platform::CommandLine::parse(options_.arguments))
{
    if (options_.executable.empty()) options_.executable = platform::RunningExecutable();
}

StartupSequence::~StartupSequence()
{
    // A sequence destroyed without Run still releases what it created.
    shutdown();
}

StartupResult StartupSequence::Run()
{
    StartupResult result = StartupResult::Failed;
    try {
        auto early = checkEnvironment();
        if (!early) early = enforceSingleInstance();
        if (!early) early = prepare();
        // A nullopt lets the next phase start; for example a missing client library returns
        // ClientLibraryMissing from checkEnvironment, and neither the lock nor the database is
        // touched.
        result = early ? *early : openAndLogIn();
    } catch (...) {
        reportCurrentError();
    }
    // Reached both after a normal return and after a caught exception.
    shutdown();
    return result;
}

std::optional<StartupResult> StartupSequence::checkEnvironment()
{
    auto& ui = host_.Interaction();
    // The operating system check is reported, but its result does not stop the run.
    step(StartupStep::OSVersion, CheckOSVersion(ui, true));
    if (!step(StartupStep::ClientLibrary, CheckGDSLibrary(ui, true, options_.clientLibrary))) {
        return StartupResult::ClientLibraryMissing;
    }
    if (!step(StartupStep::XmlServices, CheckMSXML6(ui, true))) return StartupResult::XmlServicesMissing;
    return std::nullopt;
}

std::optional<StartupResult> StartupSequence::enforceSingleInstance()
{
    // Only an embedded connection takes the instance lock; otherwise the step is reported as
    // passed.
    embedded_ = db::IsEmbeddedConnection(databaseName(), IsEmbeddedServer(options_.enginePluginFolders));
    if (!embedded_) {
        step(StartupStep::SingleInstance, true);
        return std::nullopt;
    }
    const auto folder = options_.instanceFolder.empty() ? platform::InstanceLock::DefaultFolder() : options_.instanceFolder;
    instanceLock_ = std::make_unique<platform::InstanceLock>(folder, options_.instanceWaits);
    // When another process holds the mutex, that instance is brought to the front and this run
    // ends.
    if (!step(StartupStep::SingleInstance, instanceLock_->AcquireInstanceMutex())) {
        instanceLock_->ActivateRunningInstance();
        return StartupResult::AnotherInstanceRunning;
    }
    // The lock is owned by this sequence and released in shutdown, which bounds the life of the
    // captured this.
    instanceLock_->ListenForActivation([this] { host_.ActivateMainWindow(); });
    return std::nullopt;
}

// The database the run will open; a settings file that cannot be read names the default.
std::string StartupSequence::databaseName() const
{
    // A databaseName callback in the options takes the place of the settings file.
    if (options_.databaseName) return options_.databaseName();
    try {
        return platform::TIniStorage(&host_.Interaction()).DBName();
    } catch (const std::exception&) {
        // The settings are opened without an interaction object just to get the default name.
        return platform::TIniStorage(nullptr).DefaultDBName();
    }
}

std::optional<StartupResult> StartupSequence::prepare()
{
    // A false self-run check means the updated executable runs instead, so this run ends with
    // UpdateStarted.
    if (!step(StartupStep::SelfRun, host_.IsSelfRunAsApplication())) return StartupResult::UpdateStarted;
    // The working-files result is reported but not checked.
    step(StartupStep::WorkingFiles,
         platform::LayOutWorkingFiles(host_.Interaction(), applicationFolder(), options_.workingFiles, options_.resourceLookup));
    state_.Initialize(commandLine_, options_.executable);
    // The flag is set before CreateDataModules so shutdown also tears down modules whose creation
    // threw partway.
    dataModulesCreated_ = true;
    host_.CreateDataModules(state_);
    step(StartupStep::DataModules, true);
    return std::nullopt;
}

StartupResult StartupSequence::openAndLogIn()
{
    if (!step(StartupStep::Database, host_.OpenDatabase())) return StartupResult::DatabaseNotOpened;
    // A stored update is applied before anyone logs in, and the run ends with UpdateApplied.
    if (step(StartupStep::ApplicationUpdate, host_.ExistsUpdateApplication())) {
        host_.ApplyUpdateApplication();
        return StartupResult::UpdateApplied;
    }
    if (!step(StartupStep::Login, Login())) return StartupResult::LoginCancelled;
    step(StartupStep::MainWindow, true);
    // RunMainWindow returns only when the main window closes.
    host_.RunMainWindow(mainWindowKind());
    return StartupResult::MainWindowClosed;
}

// Every part runs even when an earlier one fails; each failure is shown.
void StartupSequence::shutdown()
{
    // Each teardown action has its own try, so one failure does not skip the rest.
    auto guarded = [this](auto&& action) {
        try {
            action();
        } catch (...) {
            reportCurrentError();
        }
    };
    // The crypto session goes first, then the instance lock, then the data modules; the host parts
    // run only when prepare got that far.
    if (dataModulesCreated_) guarded([this] { host_.DestroyCryptoAPI(); });
    guarded([this] { instanceLock_.reset(); });
    if (dataModulesCreated_) guarded([this] { host_.DestroyDataModules(); });
    // Cleared so the second call, from the destructor after Run, does not destroy the modules
    // again.
    dataModulesCreated_ = false;
}

// Shows the error being handled through the program's error handler.
void StartupSequence::reportCurrentError() noexcept
{
    // The exception is taken before the inner tries, so it is the one active in the caller's catch
    // block.
    const auto error = std::current_exception();
    try {
        try {
            // The general handler over the interaction is used when the host has no error handler,
            // for example before the data modules exist.
            ExceptionHandler general(host_.Interaction());
            ExceptionHandler* handler = host_.ErrorHandler();
            std::string message;
            (handler != nullptr ? *handler : general).ExceptionHandling(error, message, true);
        } catch (const std::exception& raised) {
            // The handler turned it into an error for the general display.
            platform::showError(host_.Interaction(), raised.what());
        }
    } catch (...) {
        // Nothing more can be shown.
    }
}

bool StartupSequence::step(StartupStep done, bool passed)
{
    host_.StepCompleted(done, passed);
    return passed;
}

std::filesystem::path StartupSequence::applicationFolder() const
{
    return options_.applicationFolder.empty() ? std::filesystem::path(platform::GetApplicationFolder())
                                              : options_.applicationFolder;
}

MainWindowKind StartupSequence::mainWindowKind() const
{
    return state_.FRunAsUpdateService ? MainWindowKind::SyncFTList : MainWindowKind::TemplateList;
}

bool StartupSequence::Login()
{
    // A Login without a credential check throws instead of identifying anyone.
    if (!options_.isIdentifiedUser) throw std::logic_error("StartupSequence: no credential check given");
    // Each of login and password comes from the options when set, else from the command line, so
    // the two sources can be mixed.
    std::string login = options_.login.value_or(commandLine_.Login());
    common::SecretString password = options_.password.value_or(commandLine_.Password());
    readStoredCredentials(login, password);
    bool identified = false;
    // Personal mode and the update station are checked even with empty credentials; otherwise the
    // check runs only when both are known.
    if (state_.FIsPersonalMode || state_.FRunAsUpdateService || (!login.empty() && !password.empty())) {
        identified = options_.isIdentifiedUser(login, password);
    }
    if (!identified) {
        // A failed automatic check leaves update-service mode, so mainWindowKind gives
        // TemplateList and rememberLogin stores false.
        state_.FRunAsUpdateService = false;
        if (!identifyInDialog(login)) return false;
    }
    rememberLogin(login);
    return true;
}

void StartupSequence::readStoredCredentials(std::string& login, common::SecretString& password)
{
    if (!login.empty() && !password.empty()) return;
    platform::TIniStorage settings(&host_.Interaction());
    if (login.empty()) login = settings.ApplicationLoginUser();
    // A known password is never replaced by the stored one, while an empty login is still filled
    // from the settings.
    if (!password.empty()) return;
    try {
        password = settings.ApplicationDaVinci();
    } catch (const std::exception&) {
        // A stored password this computer cannot unprotect: the dialog asks for it.
        reportCurrentError();
        password.clear();
    }
}

// The dialog's result counts only after OnLogin accepted the credentials it gave.
bool StartupSequence::identifyInDialog(std::string& login)
{
    std::optional<std::string> accepted;
    LoginDialogData dialog{login, "", nullptr};
    dialog.OnLogin = [this, &accepted](const std::string& userName, const std::string& password) {
        const bool identified = options_.isIdentifiedUser(userName, password);
        if (identified) accepted = userName;
        return identified;
    };
    // accepted is set only inside OnLogin after a passed check, so a cancel or an Ok without it
    // means not identified.
    if (host_.ShowLoginDialog(dialog) != ModalResult::Ok || !accepted) return false;
    // The login becomes the name the dialog accepted, which may differ from the one first shown.
    login = *accepted;
    return true;
}

// The user is identified: a settings file that cannot be written is reported, not fatal.
void StartupSequence::rememberLogin(const std::string& login)
{
    try {
        platform::TIniStorage settings(&host_.Interaction());
        // The station flag is stored as it stands after Login, false when the dialog had to be
        // used.
        settings.setRunAsUpdateService(state_.FRunAsUpdateService);
        settings.setApplicationLoginUser(login);
    } catch (const std::exception&) {
        reportCurrentError();
    }
}

}  // namespace ovidat::app
