#pragma once

#include <string>

#include "cli/AdminSession.h"
#include "cli/CliCommand.h"
#include "cli/TerminalInput.h"

namespace ovidat::cli {

// "units list": the reporting units, one per line (code, tab, name).
// "units add CODE [--name NAME]": a new unit (access function 2).
// "units remove CODE": deletes a unit that no report names (access function 2).
class UnitsCommand : public CliCommand {
public:
    std::string name() const override { return "units"; }
    std::string description() const override { return "List, add and remove reporting units"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

    // Where the operator's password is read in server mode (tests).
    void setInput(TerminalInput input) { input_ = input; }

private:
    std::string action_;
    std::string code_;
    std::string unitName_;
    AdminOptions options_;
    TerminalInput input_ = TerminalInput::standardInput();
};

}  // namespace ovidat::cli
