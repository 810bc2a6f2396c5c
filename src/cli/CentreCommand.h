#pragma once

#include <string>

#include "cli/CliCommand.h"
#include "cli/TerminalInput.h"
#include "exchange/ConnectParams.h"

namespace ovidat::cli {

// "centre ping": the connection test of the settings dialog.
// "centre time": the centre's UTC and wall-clock time.
// "centre templates": the centre's template list as a table.
// The centre is the one of the settings file unless --host, --port or --login
// name another (with --login the password is read from the terminal).
class CentreCommand : public CliCommand {
public:
    std::string name() const override { return "centre"; }
    std::string description() const override { return "Talk to the receiving centre: ping, time, templates"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

    void setInput(TerminalInput input) { input_ = input; }

private:
    exchange::TConnectParams connectParams(CliStreams& streams);

    std::string action_;
    std::string host_;
    int port_ = 0;
    std::string login_;
    TerminalInput input_ = TerminalInput::standardInput();
};

}  // namespace ovidat::cli
