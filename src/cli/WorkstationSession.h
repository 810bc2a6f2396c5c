#pragma once

#include <memory>
#include <string>

#include "cli/CliCommand.h"
#include "cli/TerminalInput.h"

namespace CLI {
class App;
}

namespace ovidat::app {
class TDataBaseDataModule;
}  // namespace ovidat::app

namespace ovidat::cli {

// Options of the commands that work with the receiving centre as the workstation does.
struct WorkstationOptions {
    std::string login;     // the user's login in server mode (default: the settings file's)
    std::string keyFile;   // the personal key (PKCS#12) for signing
    int passwordFd = -1;   // where the key password is read (default: the terminal)
    void declare(CLI::App& command, bool withKey);
};

// The central data module as the desktop program has it, over the settings file's
// database and receiving centre, the user identified (password from the terminal in
// server mode) and the personal key asked for on the terminal. Messages go to the error
// stream, information to the output stream; questions are answered "no".
class WorkstationSession {
public:
    WorkstationSession(CliStreams& streams, TerminalInput input);
    ~WorkstationSession();
    WorkstationSession(const WorkstationSession&) = delete;
    WorkstationSession& operator=(const WorkstationSession&) = delete;

    // False, with the reason printed, when the database cannot be opened or the user is
    // not identified.
    bool open(const WorkstationOptions& options);
    app::TDataBaseDataModule& module();
    // How many times the personal key was asked for.
    int keyRequests() const;

private:
    struct State;
    CliStreams& streams_;
    TerminalInput input_;
    std::unique_ptr<State> state_;
};

}  // namespace ovidat::cli
