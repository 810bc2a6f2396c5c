#pragma once

#include <cstdint>
#include <string>

#include "cli/AdminSession.h"
#include "cli/CliCommand.h"
#include "cli/TerminalInput.h"

namespace ovidat::cli {

// "reports list --template ID_FT": the report list of a template as the main window shows
// it (the newest version of each report), one report per line: ID_RPTI, unit code, period,
// detailing position, version time, state, control status and unit name, separated by tabs.
class ReportsCommand : public CliCommand {
public:
    std::string name() const override { return "reports"; }
    std::string description() const override { return "List the reports of a template"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;
    // Where the operator's password is read in server mode (tests).
    void setInput(TerminalInput input) { input_ = input; }

private:
    std::string action_;
    std::int64_t templateId_ = -1;
    AdminOptions options_;
    TerminalInput input_ = TerminalInput::standardInput();
};

}  // namespace ovidat::cli
