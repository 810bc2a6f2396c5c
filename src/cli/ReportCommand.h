#pragma once

#include <string>
#include <vector>

#include "cli/CliCommand.h"

namespace ovidat::cli {

// "ovidat-cli report check --template T.xml --report R.xml": validates a stored
// report document against the built-in report schema and checks it against the
// template's references (detailing position, positions and units of the
// reference-block rows). Prints every finding; exit code 0 when the report
// passes, 1 when it does not (or cannot be read), 2 on a usage error.
//
// "ovidat-cli report normalize --template T.xml --report R.xml [--output O.xml]":
// reads the report into the report datasets and writes it back as the
// workstation saves it (rows in the template's order, cells in row order, the
// description's values and persons kept). Writes to the output file, or to
// standard output without one.
//
// "ovidat-cli report diff OLD.xml NEW.xml [--template T.xml] [--json]": what changed
// from the older version of a report to the newer one: the report's keys, comment,
// persons, rows added, removed or retitled, and cells with their old and new values
// (places named from the template when one is given). Exit code 0 when the versions
// hold the same, 1 when they differ or cannot be read, 2 on a usage error.
class ReportCommand : public CliCommand {
public:
    std::string name() const override { return "report"; }
    std::string description() const override;
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

private:
    int check(CliStreams& streams);
    int normalize(CliStreams& streams);
    int diff(CliStreams& streams);
    // The message of options that do not fit the action, empty when they fit.
    std::string usageError() const;

    std::string action_;
    std::string templateFile_;
    std::string reportFile_;
    std::string outputFile_;
    std::vector<std::string> documents_;
    bool json_ = false;
};

}  // namespace ovidat::cli
