#pragma once

#include <string>

#include "cli/CliCommand.h"

namespace ovidat::cli {

// "db create PATH": creates a new database at version 4 and brings it to the current version.
// "db open PATH": opens it, applies pending updates, prints version and mode.
// "db version PATH": prints the structure version.
class DbCommand : public CliCommand {
public:
    std::string name() const override { return "db"; }
    std::string description() const override { return "Create, open and inspect the local database"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

private:
    std::string action_;
    std::string path_;
    std::string password_;
    std::string updateFolder_;
};

}  // namespace ovidat::cli
