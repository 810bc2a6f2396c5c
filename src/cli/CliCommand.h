#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace CLI {
class App;
}

namespace ovidat::cli {

// Exit codes of ovidat-cli.
enum ExitCode : int {
    kExitSuccess = 0,  // the operation succeeded
    kExitFailed = 1,   // a negative verdict or a failed operation
    kExitUsage = 2,    // usage error or unexpected error
};

struct CliStreams {
    std::ostream& out;
    std::ostream& err;
};

// One subcommand of ovidat-cli: declares its options, then runs.
class CliCommand {
public:
    virtual ~CliCommand() = default;
    virtual std::string name() const = 0;
    virtual std::string description() const = 0;
    virtual void declare(CLI::App& command) = 0;
    virtual int run(CliStreams& streams) = 0;
};

}  // namespace ovidat::cli
