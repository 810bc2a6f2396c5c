#pragma once

#include <string>

#include "cli/CliCommand.h"
#include "cli/PasswordOptions.h"
#include "cli/TerminalInput.h"

namespace ovidat::cli {

// "db create PATH": creates a new database at version 4 and brings it to the current version.
// "db open PATH": opens it, applies pending updates, prints version and mode.
// "db version PATH": prints the structure version.
// The password of the database user comes from one of the PasswordOptions
// (none: the installation password).
class DbCommand : public CliCommand {
public:
    std::string name() const override { return "db"; }
    std::string description() const override { return "Create, open and inspect the local database"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;
    void setInput(TerminalInput input) { input_ = input; }

private:
    std::string action_;
    std::string path_;
    PasswordOptions password_;
    std::string updateFolder_;
    TerminalInput input_ = TerminalInput::standardInput();
};

}  // namespace ovidat::cli
