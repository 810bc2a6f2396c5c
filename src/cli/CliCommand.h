#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>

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
    // True when the process ends right after the command (ovidat-cli itself, never an
    // in-process caller): what the command built may then be left to the end of the
    // process (leaveToProcessEnd) rather than freed block by block.
    bool processEndsAfterRun = false;
};

// Keeps the object to the end of the process, unreleased: the system takes back a
// process's memory at once, while freeing a big tree or index costs time.
void keepToProcessEnd(std::shared_ptr<void> object);

// Leaves a command's big structures to the end of the process when it ends right after
// the command (the pointer is emptied); otherwise the caller frees them as usual.
template <class T>
void leaveToProcessEnd(const CliStreams& streams, std::unique_ptr<T>& object)
{
    if (streams.processEndsAfterRun) keepToProcessEnd(std::shared_ptr<T>(std::move(object)));
}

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
