#pragma once

#include <string>

#include "cli/CliCommand.h"
#include "cli/TerminalInput.h"
#include "cli/WorkstationSession.h"

namespace ovidat::cli {

// "ovidat-cli tickets [--document TAVRO_GUID]": fetches the receiving centre's tickets for
// the sent report versions that wait for one (or for the one document), stores them and
// sets the versions' states; then lists the versions that have a ticket now or still wait:
// "ID_RPTI<tab>TAVRO_GUID<tab>state" per line. Exit code 0 when the pass ran (whether or
// not tickets came), 1 when a version was locked or an error stopped it.
class TicketsCommand : public CliCommand {
public:
    std::string name() const override { return "tickets"; }
    std::string description() const override { return "Fetch the tickets of sent reports"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;
    void setInput(TerminalInput input) { input_ = input; }

private:
    std::string document_;
    WorkstationOptions options_;
    TerminalInput input_ = TerminalInput::standardInput();
};

}  // namespace ovidat::cli
