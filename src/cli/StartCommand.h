#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/StartupSequence.h"
#include "cli/CliCommand.h"
#include "cli/PasswordOptions.h"
#include "cli/TerminalInput.h"

namespace ovidat::platform {
struct SessionState;
}  // namespace ovidat::platform

namespace ovidat::cli {

// What the start command needs from the database layer for one run.
class IStartDatabase {
public:
    virtual ~IStartDatabase() = default;
    // Finds and opens the database of the settings (creating the default one),
    // showing its messages through ui; true when open.
    virtual bool OpenDatabase(platform::IUserInteraction& ui, platform::SessionState& state) = 0;
    // Structure version of the open database.
    virtual int GetVersionDB() = 0;
    // Checks credentials and sets the current user of the state.
    virtual bool IsIdentifiedUser(const std::string& userName, const std::string& password) = 0;
    // The version of a stored application update newer than the program; empty: none.
    virtual std::string NewerStoredUpdate() { return {}; }
    // Installs the stored update in place of the program's installation, without
    // starting a program; report says what was done. false: not installed (the
    // reason was shown through the interaction).
    virtual bool ApplyUpdateApplication(std::string& report)
    {
        (void)report;
        return false;
    }
    // Form templates the current user sees in the template list; -1 when unknown.
    virtual int TemplateCount() { return -1; }
};

using StartDatabaseFactory = std::function<std::unique_ptr<IStartDatabase>()>;

// "ovidat-cli start [-- arguments]": runs the program's start-up without
// windows and reports each step: the environment checks, the folders and the
// settings file, embedded or server mode, the working files, the database and
// its structure version, the login and the main window the program would show.
// Messages go to stderr with their caption; questions are answered "No" or
// "Отмена"; a login that needs the dialog fails the run (exit code 1).
// A stored application update newer than the program is installed as the
// desktop start installs it (its warning printed, no question), but no program
// is started: the run reports the installation and ends (exit code 0, or 1 when
// it could not be installed); the next start removes the previous installation.
// Credentials: "--login NAME" with one of the PasswordOptions, or the program's
// own first argument "login/password" after "--" (unsafe: the process list shows it).
class StartCommand : public CliCommand {
public:
    // databaseFactory: the database layer (none: the database of the settings file).
    explicit StartCommand(StartDatabaseFactory databaseFactory = {}, app::StartupOptions options = {});

    std::string name() const override { return "start"; }
    std::string description() const override;
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;
    void setInput(TerminalInput input) { input_ = input; }
    // The root of the program's installation (default: the one of the running executable).
    void setInstallationRoot(std::filesystem::path root) { installationRoot_ = std::move(root); }

private:
    StartDatabaseFactory databaseFactory_;
    app::StartupOptions options_;
    std::vector<std::string> arguments_;
    std::string login_;
    PasswordOptions password_;
    TerminalInput input_ = TerminalInput::standardInput();
    std::optional<std::filesystem::path> installationRoot_;
};

}  // namespace ovidat::cli
