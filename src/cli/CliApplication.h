#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace ovidat::cli {

// The command-line tool: parses arguments, runs the chosen subcommand and
// maps errors to exit codes. Testable in-process with string streams.
class CliApplication {
public:
    CliApplication();
    ~CliApplication();
    CliApplication(CliApplication&&) noexcept;
    CliApplication& operator=(CliApplication&&) noexcept;

    void add(std::unique_ptr<CliCommand> command);
    int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
    // Set by the tool's main: the process ends after run (see CliStreams::processEndsAfterRun).
    void setProcessEndsAfterRun(bool ends) { processEndsAfterRun_ = ends; }

    // The application with every built-in subcommand registered.
    static CliApplication withDefaultCommands();

private:
    std::vector<std::unique_ptr<CliCommand>> commands_;
    bool processEndsAfterRun_ = false;
};

}  // namespace ovidat::cli
