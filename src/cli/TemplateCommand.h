#pragma once

#include <string>

#include "cli/CliCommand.h"

namespace ovidat::cli {

// "ovidat-cli template info T.xml": a readable summary of a form template (parts, tables,
// leaf graphs with their numbers, rows, reference lists, periods, formula count); with
// --dataset NAME one metadata dataset as tab-separated rows under a header line.
// Exit code 0 on success, 1 for a damaged template (the message goes to stderr), 2 for
// usage errors such as a missing file or an unknown dataset name.
class TemplateCommand : public CliCommand {
public:
    std::string name() const override { return "template"; }
    std::string description() const override { return "Inspect a form template document"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

private:
    std::string templateFile_;
    std::string dataset_;
};

}  // namespace ovidat::cli
