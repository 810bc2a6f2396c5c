#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cli/CliCommand.h"

namespace CLI {
class App;
}

namespace ovidat::access {
struct AccessContext;
class AccessRights;
}  // namespace ovidat::access

namespace ovidat::platform {
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::app {
class ExceptionHandler;
}  // namespace ovidat::app

namespace ovidat::cli {

class TerminalInput;

// Where an administration command works and as whom.
struct AdminOptions {
    std::string database;  // a file or a connection string; empty: the settings file's database
    std::string login;     // the operator's login in server mode; empty: the settings file's login

    // Declares "--database" and "--operator" on a subcommand.
    void declare(CLI::App& command);
};

// An administration run: the database opened as the program opens it (built-in
// structure updates applied, mode recognised), the operator logged in with a
// password read from the terminal in server mode, and the access context over
// them. Messages go to the error stream; questions are answered "yes", as the
// command itself was the confirmation.
class AdminSession {
public:
    AdminSession(CliStreams& streams, TerminalInput& input);
    ~AdminSession();
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;

    // False, with the reason printed, when the database cannot be opened or
    // the operator is not identified.
    bool open(const AdminOptions& options);

    // Whether the operator holds the access function; a refusal is printed.
    bool require(std::int64_t function);

    access::AccessContext& context();
    access::AccessRights& rights();
    platform::IUserInteraction& ui();
    // The error handler of the run (commands add the branches they need).
    app::ExceptionHandler& errorHandler();
    TerminalInput& input() { return input_; }
    bool personalMode() const;
    // Prints the error being caught, as the program would show it.
    void showCurrentError();

private:
    struct State;
    bool login(const AdminOptions& options);

    CliStreams& streams_;
    TerminalInput& input_;
    std::unique_ptr<State> state_;
};

}  // namespace ovidat::cli
