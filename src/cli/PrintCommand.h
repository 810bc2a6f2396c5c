#pragma once

#include <string>

#include "cli/CliCommand.h"

namespace ovidat::cli {

// "ovidat-cli print": the printed copy of a report document (title sheet, one sheet per
// table, signature sheet) written as pdf, xlsx, doc (WordprocessingML), html or xls.
// With --blank the form is printed empty of the unit's code, the period and the contact
// data. Exit code 0 when the file was written, 2 on an error (the message on stderr).
class PrintCommand : public CliCommand {
public:
    std::string name() const override { return "print"; }
    std::string description() const override;
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

private:
    std::string templateFile_;
    std::string reportFile_;
    std::string format_;
    std::string outFile_;
    bool blank_ = false;
    std::string periodName_ = "________________";
};

}  // namespace ovidat::cli
