#pragma once

#include <string>

#include "cli/CliCommand.h"

namespace ovidat::cli {

// "ovidat-cli control": runs the control of a report document against its template (the
// missing fixed rows added first) and writes the protocol (UTF-8) and, when asked, its
// HTML. Exit code 0 when the report passes, 1 when it fails, 2 on an error (the message
// goes to stderr).
class ControlCommand : public CliCommand {
public:
    std::string name() const override { return "control"; }
    std::string description() const override;
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

private:
    std::string templateFile_;
    std::string reportFile_;
    std::string levels_;
    bool stepByStep_ = false;
    std::string versionDate_;
    std::string protocolFile_;
    std::string htmlFile_;
};

}  // namespace ovidat::cli
