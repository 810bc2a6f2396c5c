#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "app/EnvironmentChecks.h"
#include "app/IStartupHost.h"
#include "platform/InstanceLock.h"
#include "platform/ResourceFiles.h"
#include "common/SecretString.h"

namespace ovidat::app {

struct SessionState;

// Checks credentials; on success sets FCurrentUserId and FCurrentUserLogin.
using IdentifyUser = std::function<bool(const std::string& userName, const std::string& password)>;

// Where the start-up sequence finds the outside world. The defaults are the
// running program's; tests replace them.
struct StartupOptions {
    std::vector<std::string> arguments;       // without the program name
    std::filesystem::path executable;         // empty: the running executable
    std::filesystem::path applicationFolder;  // empty: platform::GetApplicationFolder()
    std::filesystem::path instanceFolder;     // empty: platform::InstanceLock::DefaultFolder()
    platform::InstanceLockWaits instanceWaits;
    std::vector<std::filesystem::path> enginePluginFolders = EnginePluginFolders();
    std::string clientLibrary = kFirebirdClientLibrary;
    std::span<const platform::WorkingFile> workingFiles = platform::WorkingFiles();
    platform::ResourceLookup resourceLookup;  // empty: the program's resources
    IdentifyUser isIdentifiedUser;  // required for Login
    // Credentials given by a safer way than the first argument (a prompt, a file
    // descriptor, the environment); when set they take its place.
    std::optional<std::string> login;
    std::optional<common::SecretString> password;
    // The database the settings name (empty: read from the settings file); with the
    // engine installed, a local one makes the run embedded (db::IsEmbeddedConnection).
    std::function<std::string()> databaseName;
};

// How a run of the sequence ended.
enum class StartupResult {
    ClientLibraryMissing,
    XmlServicesMissing,
    AnotherInstanceRunning,  // it was asked to come to the front
    UpdateStarted,           // the updated executable runs instead
    DatabaseNotOpened,
    UpdateApplied,
    LoginCancelled,
    MainWindowClosed,  // the normal end of a run
    Failed,            // an unexpected error, shown to the user
};

// The ordered start-up of the program, from the environment checks to the main
// window's message loop and the shutdown:
//  - the environment checks (the operating system's result is ignored; a missing
//    client library or XML services end the run);
//  - in embedded mode (the engine installed and the database of the settings a local
//    path) the single-instance lock; when another instance keeps it,
//    that instance is activated and the run ends;
//  - the self-run check of the application update, the working files;
//  - the session state and data modules; the database; a stored application
//    update or the login; the main window: the synchronisation window with "-au",
//    otherwise the template list;
//  - at the end, whatever happened: the crypto session, the instance lock, the
//    data modules are released in this order.
class StartupSequence {
public:
    StartupSequence(IStartupHost& host, platform::SessionState& state, StartupOptions options);
    ~StartupSequence();
    StartupSequence(const StartupSequence&) = delete;
    StartupSequence& operator=(const StartupSequence&) = delete;

    StartupResult Run();

    // Identifies the user: credentials of the command line, completed from the
    // settings; checked at once in personal mode and for the "-au" station,
    // otherwise only when both are known; when not identified the "-au" flag is
    // cleared and the login dialog decides. On success the settings remember the
    // station flag and the login. False when the dialog was cancelled.
    bool Login();

    const platform::CommandLine& commandLine() const { return commandLine_; }
    bool isEmbedded() const { return embedded_; }
    std::filesystem::path applicationFolder() const;
    // The main window a logged-in run gets.
    MainWindowKind mainWindowKind() const;

private:
    std::optional<StartupResult> checkEnvironment();
    std::optional<StartupResult> enforceSingleInstance();
    std::string databaseName() const;
    std::optional<StartupResult> prepare();
    StartupResult openAndLogIn();
    void shutdown();
    bool step(StartupStep step, bool passed);
    void readStoredCredentials(std::string& login, common::SecretString& password);
    bool identifyInDialog(std::string& login);
    void rememberLogin(const std::string& login);
    void reportCurrentError() noexcept;

    IStartupHost& host_;
    platform::SessionState& state_;
    StartupOptions options_;
    platform::CommandLine commandLine_;
    bool embedded_ = false;
    std::unique_ptr<platform::InstanceLock> instanceLock_;
    bool dataModulesCreated_ = false;
};

}  // namespace ovidat::app
