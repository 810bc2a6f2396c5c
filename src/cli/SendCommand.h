#pragma once

#include <cstdint>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/TerminalInput.h"
#include "cli/WorkstationSession.h"

namespace ovidat::cli {

// "ovidat-cli send --report ID_RPTI [--report ...] --key KEY.p12 [--password-fd N]": sends the
// newest version of each report to the receiving centre as "Отправить" does (the settings
// file's database and centre). The key password is asked once for reports of one reporting
// unit in a row. Prints "ID_RPTI<tab>TAVRO_GUID" per sent report; exit code 0 when every
// report was sent, 1 when one was not (its reason on the error stream), 2 on usage errors.
class SendCommand : public CliCommand {
public:
    std::string name() const override { return "send"; }
    std::string description() const override { return "Send reports to the receiving centre"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;
    void setInput(TerminalInput input) { input_ = input; }

private:
    std::vector<std::int64_t> reports_;
    WorkstationOptions options_;
    TerminalInput input_ = TerminalInput::standardInput();
};

}  // namespace ovidat::cli
