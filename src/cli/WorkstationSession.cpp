/*
 * Builds a non-interactive counterpart of the desktop's data module: stream-based message,
 * database-configuration and key-prompt objects are created together in State, wired into
 * TDataBaseDataModule, and live as long as the session. open lays out the working files, opens the
 * database and identifies the user: in personal mode without login or password, in server mode
 * with a login and a password read from the terminal. The key prompt counts its calls, and
 * keyRequests reports that count. State is created only in open, so module() is usable only after
 * open has been called.
 */
#include "cli/WorkstationSession.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>

#include "app/DataBaseDataModule.h"
#include "cli/PasswordOptions.h"
#include "platform/Folders.h"
#include "platform/IniStorage.h"
#include "platform/ResourceFiles.h"
#include "platform/UserInteraction.h"

namespace ovidat::cli {
namespace {

std::string withoutTrailingSpaces(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

class StreamInteraction : public platform::IUserInteraction {
public:
    explicit StreamInteraction(CliStreams& streams) : streams_(streams) {}
    void showMessage(const std::string& text, const std::string& caption, platform::MessageIcon icon) override
    {
        if (icon == platform::MessageIcon::Information) {
            // Information goes to standard output; every other icon goes to the error stream with
            // its caption in front.
            streams_.out << withoutTrailingSpaces(text) << "\n";
        } else {
            streams_.err << caption << ": " << withoutTrailingSpaces(text) << "\n";
        }
    }
    platform::Answer ask(const std::string& text, const std::string&, platform::Buttons, platform::MessageIcon) override
    {
        // Each question is echoed with " no" and answered No, so no operation waits for a reply.
        streams_.err << withoutTrailingSpaces(text) << " no\n";
        return platform::Answer::No;
    }
    // File dialogs choose nothing, so any step that needs a file picked by the user is declined.
    std::optional<std::string> chooseOpenFile(const platform::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> chooseSaveFile(const platform::FileDialogRequest&) override { return std::nullopt; }

private:
    CliStreams& streams_;
};

class RefusingDialog : public db::IDatabaseConfigDialog {
public:
    explicit RefusingDialog(std::ostream& err) : err_(err) {}
    // Prints the path and message and returns false, so the database configuration dialog is
    // always declined.
    bool Execute(const std::string& path, const std::string& message) override
    {
        err_ << path << ": " << withoutTrailingSpaces(message) << "\n";
        return false;
    }
    std::string databaseName() const override { return {}; }
    std::string password() const override { return {}; }

private:
    std::ostream& err_;
};

// The personal key: the file of the options, its password from the descriptor (read once,
// kept for the run) or the terminal. Called from the provider's callback: never raises.
class TerminalKeyPrompt : public crypto::IKeyPrompt {
public:
    TerminalKeyPrompt(const WorkstationOptions& options, TerminalInput& input, std::ostream& err)
        : options_(options), input_(input), err_(err)
    {
    }
    bool askKey(std::string& keyFile, std::string& password) override
    {
        // Counted before any check, so refused and failed requests are included in keyRequests.
        ++requests;
        if (options_.keyFile.empty()) {
            err_ << "The personal key file is not given (--key)\n";
            return false;
        }
        try {
            if (options_.passwordFd >= 0) {
                // The descriptor is read only on the first request and the secret is kept, so
                // later requests reuse it instead of reading the descriptor again.
                if (!fromDescriptor_) fromDescriptor_ = readPasswordFromDescriptor(options_.passwordFd);
                password = fromDescriptor_->str();
            } else {
                password = input_.secret("Пароль личного ключа: ", err_).str();
            }
        } catch (const std::exception& error) {
            err_ << error.what() << "\n";
            return false;
        }
        keyFile = options_.keyFile;
        return true;
    }
    int requests = 0;

private:
    const WorkstationOptions& options_;
    TerminalInput& input_;
    std::ostream& err_;
    std::optional<common::SecretString> fromDescriptor_;
};

}  // namespace

void WorkstationOptions::declare(CLI::App& command, bool withKey)
{
    command.add_option("--operator", login, "your login in server mode (default: from the settings)");
    if (!withKey) return;
    command.add_option("--key", keyFile, "personal key file (PKCS#12)");
    command.add_option("--password-fd", passwordFd, "read the key password from this file descriptor");
}

struct WorkstationSession::State {
    State(CliStreams& streams, const WorkstationOptions& options, TerminalInput& input)
        : ui(streams), dialog(streams.err), key(options, input, streams.err), module(ui, dialog)
    {
        // Members are built in declaration order, so ui and dialog exist before module is
        // constructed from them; the key prompt is registered only once the module is built.
        module.crypto().setKeyPrompt(&key);
    }
    StreamInteraction ui;
    RefusingDialog dialog;
    TerminalKeyPrompt key;
    app::TDataBaseDataModule module;
};

WorkstationSession::WorkstationSession(CliStreams& streams, TerminalInput input) : streams_(streams), input_(input) {}

WorkstationSession::~WorkstationSession() = default;

bool WorkstationSession::open(const WorkstationOptions& options)
{
    // Each call to open builds a fresh State, replacing any earlier one together with its data
    // module.
    state_ = std::make_unique<State>(streams_, options, input_);
    auto& module = state_->module;
    // As the desktop's start-up: the stylesheets and schemas (the report schema) in place.
    if (!platform::LayOutWorkingFiles(state_->ui, platform::GetApplicationFolder())) return false;
    if (!module.OpenDatabase()) return false;
    // In personal mode the user is identified with an empty login and password, and no password is
    // read.
    if (module.session().FIsPersonalMode) return module.IsIdentifiedUser({}, {});
    const std::string login =
        options.login.empty() ? platform::TIniStorage(&state_->ui).ApplicationLoginUser() : options.login;
    const common::SecretString password = input_.secret("Password of " + login + ": ", streams_.err);
    if (module.IsIdentifiedUser(login, password.str())) return true;
    streams_.err << "Имя пользователя или пароль указаны неверно\n";
    return false;
}

app::TDataBaseDataModule& WorkstationSession::module()
{
    return state_->module;
}

int WorkstationSession::keyRequests() const
{
    // Zero before open, since no key prompt exists yet.
    return state_ ? state_->key.requests : 0;
}

}  // namespace ovidat::cli
