/*
 * Runs the program's start-up sequence without windows for the start command. ConsoleStartupHost
 * implements the host the sequence calls back into: it opens the database through the injected
 * factory, prints a line per completed step, cancels the login dialog, and answers every question
 * negatively through ConsoleInteraction. run prints the folders, reads the password and routes
 * user identification to the host's database. It attaches the sequence and state to the host
 * before Run, because StepCompleted and OpenDatabase dereference them. The exit code is success
 * only when the main window closed, or when an update was applied and did install.
 */
#include "cli/StartCommand.h"

// GCC 12 sees a possible null string inside CLI11's inlined split helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <ostream>

#include "app/MainWindowRules.h"
#include "platform/Folders.h"
#include "platform/IniStorage.h"
#include "platform/SessionState.h"
#include "app/DataBaseDataModule.h"
#include "cli/StartDatabase.h"
#include "workflow/update/ApplicationUpdate.h"

namespace ovidat::cli {
namespace {

using app::StartupStep;

// Console texts use plain line ends.
std::string consoleText(std::string text)
{
    // Removes the carriage return of each CRLF pair and searches on from the same position, so
    // "a\r\nb" becomes "a\nb". Trailing spaces are then trimmed.
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Messages to stderr with their caption; every question answered the safe way.
class ConsoleInteraction : public platform::IUserInteraction {
public:
    explicit ConsoleInteraction(std::ostream& err) : err_(err) {}

    void showMessage(const std::string& text, const std::string& caption, platform::MessageIcon) override
    {
        err_ << caption << ": " << consoleText(text) << '\n';
    }

    platform::Answer ask(const std::string& text, const std::string& caption, platform::Buttons buttons,
                    platform::MessageIcon) override
    {
        // YesNo questions are answered No, and every other button set is answered Cancel. The
        // chosen answer is echoed after the question.
        const bool no = buttons == platform::Buttons::YesNo;
        err_ << caption << ": " << consoleText(text) << " -> " << (no ? "Нет" : "Отмена") << '\n';
        return no ? platform::Answer::No : platform::Answer::Cancel;
    }

    // File dialogs never return a choice.
    std::optional<std::string> chooseOpenFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const platform::FileDialogRequest&) override { return std::nullopt; }

private:
    std::ostream& err_;
};

// The start-up host of a run without windows: reports each step on stdout.
class ConsoleStartupHost : public app::IStartupHost {
public:
    ConsoleStartupHost(CliStreams& streams, const StartDatabaseFactory& factory, std::filesystem::path root)
        : streams_(streams), ui_(streams.err), factory_(factory), installationRoot_(std::move(root))
    {
    }

    // Must be called before the sequence runs: StepCompleted, OpenDatabase and reportWorkingFiles
    // dereference sequence_ and state_ without checks.
    void attach(const app::StartupSequence& sequence, platform::SessionState& state)
    {
        sequence_ = &sequence;
        state_ = &state;
    }

    bool identify(const std::string& userName, const std::string& password)
    {
        // Identification fails while no database is open, for example before OpenDatabase or after
        // DestroyDataModules.
        return database_ && database_->IsIdentifiedUser(userName, password);
    }

    platform::IUserInteraction& Interaction() override { return ui_; }
    void StepCompleted(StartupStep step, bool passed) override;
    bool OpenDatabase() override;

    // The backup of an installation replaced by an update goes, as at every start.
    bool IsSelfRunAsApplication() override
    {
        return workflow::IsSelfRunAsApplication(installationRoot_, ui_);
    }
    bool ExistsUpdateApplication() override
    {
        // Keeps the stored update's text for StepCompleted and updateFailed. An empty string, also
        // given when no database is open, means there is no update.
        storedUpdate_ = database_ ? database_->NewerStoredUpdate() : std::string();
        return !storedUpdate_.empty();
    }
    void ApplyUpdateApplication() override
    {
        std::string report;
        // The result decides updateFailed; the report text is printed whether or not the update
        // installed.
        updateInstalled_ = database_->ApplyUpdateApplication(report);
        streams_.out << "Application update: " << report << '\n';
    }
    // True only when an update was found but not installed. With no stored update it is false.
    bool updateFailed() const { return !storedUpdate_.empty() && !updateInstalled_; }

    app::ModalResult ShowLoginDialog(app::LoginDialogData& dialog) override
    {
        // Always cancels, because a run without a terminal dialog cannot ask for credentials.
        streams_.err << "Login: user \"" << dialog.UserName
                     << "\" is not identified; the login dialog cannot be shown in a non-interactive run\n";
        return app::ModalResult::Cancel;
    }

    void RunMainWindow(app::MainWindowKind kind) override
    {
        const bool station = kind == app::MainWindowKind::SyncFTList;
        streams_.out << "Main window: " << (station ? "TfrmSyncFTList \"" : "TfrmTemplateList \"")
                     << (station ? app::kSyncFTListCaption : app::kTemplateListCaption) << "\"\n";
        // -1 means no open database, and then no count is printed. Zero templates in the template
        // list window also prints the console hint.
        const int templates = database_ ? database_->TemplateCount() : -1;
        if (templates >= 0) streams_.out << "Form templates: " << templates << '\n';
        if (templates == 0 && !station) streams_.out << app::kEmptyTemplateListConsoleHint << '\n';
    }

    // After the reset, identify and ExistsUpdateApplication see no database.
    void DestroyDataModules() override { database_.reset(); }

private:
    void reportWorkingFiles();
    void reportLogin(bool passed);

    CliStreams& streams_;
    ConsoleInteraction ui_;
    const StartDatabaseFactory& factory_;
    const app::StartupSequence* sequence_ = nullptr;
    platform::SessionState* state_ = nullptr;
    // Owned by the host; created in OpenDatabase and released in DestroyDataModules.
    std::unique_ptr<IStartDatabase> database_;
    std::filesystem::path installationRoot_;
    std::string storedUpdate_;
    bool updateInstalled_ = false;
};

void ConsoleStartupHost::StepCompleted(StartupStep step, bool passed)
{
    auto& out = streams_.out;
    const char* verdict = passed ? "ok" : "failed";
    switch (step) {
        case StartupStep::OSVersion:
            out << "Operating system: " << verdict << '\n';
            break;
        case StartupStep::ClientLibrary:
            out << "Firebird client library: " << verdict << '\n';
            break;
        case StartupStep::XmlServices:
            out << "XML services: " << verdict << '\n';
            break;
        case StartupStep::SingleInstance:
            // The mode line is always printed. The single-instance result is printed only in
            // embedded mode, and passed is ignored otherwise.
            out << "Mode: " << (sequence_->isEmbedded() ? "embedded engine" : "server (no embedded engine)") << '\n';
            if (sequence_->isEmbedded()) {
                out << "Single instance: " << (passed ? "lock acquired" : "another instance is running") << '\n';
            }
            break;
        // SelfRun and MainWindow print nothing here; RunMainWindow prints the window itself.
        case StartupStep::SelfRun:
            break;
        case StartupStep::WorkingFiles:
            reportWorkingFiles();
            break;
        case StartupStep::DataModules:
            out << "Program version: " << state_->FVersionSoftware << ", digest " << state_->FHashSoftware << '\n';
            break;
        case StartupStep::Database:
            out << "Database: " << (passed ? "open" : "not opened") << '\n';
            // GetVersionDB is read only after a successful open, when database_ is set.
            if (passed) {
                out << "Database structure version: " << database_->GetVersionDB() << '\n'
                    << "Personal mode: " << (state_->FIsPersonalMode ? "yes" : "no") << '\n';
            }
            break;
        case StartupStep::ApplicationUpdate:
            // passed means an update will be installed; the text uses the storedUpdate_ kept by
            // ExistsUpdateApplication.
            if (passed) {
                out << "Application update: the stored update " << storedUpdate_ << " is newer than the program ("
                    << state_->FVersionSoftware << "); installing it\n";
            }
            break;
        case StartupStep::Login:
            reportLogin(passed);
            break;
        case StartupStep::MainWindow:
            break;
    }
}

void ConsoleStartupHost::reportWorkingFiles()
{
    const auto folder = sequence_->applicationFolder();
    const auto files = platform::WorkingFiles();
    streams_.out << "Working files: " << files.size() << " in " << folder.string() << '\n';
    for (const auto& file : files) {
        // Each file is folder/directoryName/fileName with its extension replaced by the listed
        // one. Missing files are still listed, marked as missing.
        auto target = folder / file.directoryName / file.fileName;
        target.replace_extension(std::string(".") + std::string(file.extension));
        streams_.out << "  " << target.string() << (std::filesystem::exists(target) ? "" : " (missing)") << '\n';
    }
}

void ConsoleStartupHost::reportLogin(bool passed)
{
    streams_.out << "Login: ";
    if (!passed) {
        streams_.out << "failed\n";
        return;
    }
    // The login part is printed only when the user's login is known.
    streams_.out << "ID_USER " << state_->FCurrentUserId;
    if (!state_->FCurrentUserLogin.empty()) streams_.out << ", login " << state_->FCurrentUserLogin;
    streams_.out << '\n';
}

bool ConsoleStartupHost::OpenDatabase()
{
    database_ = factory_();
    // A fresh database from the factory replaces any earlier one. The open reports through ui_ and
    // fills the shared state.
    return database_->OpenDatabase(ui_, *state_);
}

void reportFolders(CliStreams& streams, platform::IUserInteraction& ui)
{
    // The configuration, documents and settings lookups receive the console interaction.
    streams.out << "Application folder: " << platform::GetApplicationFolder() << '\n'
                << "Transformation folder: " << platform::GetTransformationFolder() << '\n'
                << "Schema folder: " << platform::GetSchemaFolder() << '\n'
                << "Configuration folder: " << platform::GetConfigFolder(&ui) << '\n'
                << "Documents folder: " << platform::GetDocumentsFolder(&ui) << '\n'
                << "Settings file: " << platform::GetConfigFileName(platform::TIniStorage::kSettingsName, "ini", &ui) << '\n';
}

}  // namespace

StartCommand::StartCommand(StartDatabaseFactory databaseFactory, app::StartupOptions options)
    : databaseFactory_(databaseFactory ? std::move(databaseFactory) : DefaultStartDatabase()),
      options_(std::move(options))
{
}

std::string StartCommand::description() const
{
    return "Run the program's start-up without windows and report each step";
}

void StartCommand::declare(CLI::App& command)
{
    command.add_option("arguments", arguments_,
                       "The program's own arguments after \"--\": login/password (unsafe: the process list shows "
                       "it; prefer --login with a password option), -au, -cu");
    command.add_option("--login", login_, "Login of the user (instead of the login/password argument)");
    password_.declare(command, "Password of the user");
}

int StartCommand::run(CliStreams& streams)
{
    // An installation root set on the command takes the place of the module's own root.
    ConsoleStartupHost host(streams, databaseFactory_,
                            installationRoot_ ? *installationRoot_ : app::TDataBaseDataModule::installationRoot());
    reportFolders(streams, host.Interaction());
    platform::SessionState state;
    // options_ is copied, so every run starts from the constructor's options, with arguments and
    // credentials set per run.
    app::StartupOptions options = options_;
    options.arguments = arguments_;
    try {
        // A password read error ends the run before any start-up step.
        options.password = password_.read(input_, streams.err, "Password: ");
    } catch (const std::exception& error) {
        streams.err << error.what() << '\n';
        return kExitFailed;
    }
    // An empty --login leaves options.login as it was.
    if (!login_.empty()) options.login = login_;
    // The sequence checks credentials through the host, which asks whatever database is open at
    // that moment. host is captured by reference and outlives sequence within run.
    options.isIdentifiedUser = [&host](const std::string& userName, const std::string& password) {
        return host.identify(userName, password);
    };
    app::StartupSequence sequence(host, state, std::move(options));
    host.attach(sequence, state);
    const auto result = sequence.Run();
    // UpdateApplied counts as success only when updateFailed is false; every other result is a
    // failure.
    const bool done = result == app::StartupResult::MainWindowClosed ||
                      (result == app::StartupResult::UpdateApplied && !host.updateFailed());
    return done ? kExitSuccess : kExitFailed;
}

}  // namespace ovidat::cli
