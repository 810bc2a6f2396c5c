#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/AdminSession.h"
#include "cli/CliCommand.h"
#include "cli/TerminalInput.h"

namespace ovidat::cli {

// Administration of users and their rights (access function 1):
//   users list
//   users add LOGIN [--name ... --email ...] [--no-password]
//   users passwd LOGIN
//   users grant LOGIN (--function N | --role NAME) [--template ID_FT] [--unit CODE]
//   users revoke LOGIN (--function N | --role NAME) [--template ID_FT] [--unit CODE]
// New passwords are read from the terminal without echo, or as lines of
// standard input; never from the command line. In server mode the operator's
// own password is read first.
class UsersCommand : public CliCommand {
public:
    std::string name() const override { return "users"; }
    std::string description() const override { return "Administer users, their rights and the rights' scopes"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

    void setInput(TerminalInput input) { input_ = input; }

private:
    int list(AdminSession& session, CliStreams& streams);
    int add(AdminSession& session, CliStreams& streams);
    int passwd(AdminSession& session, CliStreams& streams);
    int changeRight(AdminSession& session, CliStreams& streams, bool grant);
    std::optional<std::int64_t> userId(AdminSession& session, CliStreams& streams);
    int usageError(CliStreams& streams) const;

    std::string action_;
    std::string login_;
    std::string userName_, department_, note_, phone_, email_;
    bool noPassword_ = false;
    std::optional<std::int64_t> function_;
    std::string role_;
    std::optional<std::int64_t> template_;
    std::string unit_;
    AdminOptions options_;
    TerminalInput input_ = TerminalInput::standardInput();
};

}  // namespace ovidat::cli
