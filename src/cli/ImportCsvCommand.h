#pragma once

#include <cstdint>
#include <string>

#include "cli/CliCommand.h"

namespace ovidat::cli {

// "ovidat-cli import-csv": imports a CSV report file for a template the way
// report creation does, and writes the report document and the load protocol
// (UTF-8, line breaks as the protocol has them). Exit code 0 when the import
// succeeded (rejected lines included), 1 when it failed as a whole (the
// protocol file then holds the error text and no report is written), 2 on a
// usage error.
class ImportCsvCommand : public CliCommand {
public:
    std::string name() const override { return "import-csv"; }
    std::string description() const override;
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

private:
    std::string templateFile_;
    std::string csvFile_;
    std::string okpo_;
    std::int64_t period_ = -1;
    std::int64_t detail_ = -1;
    std::string appVersion_;
    std::string reportFile_;
    std::string protocolFile_;
};

}  // namespace ovidat::cli
