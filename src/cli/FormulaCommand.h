#pragma once

#include <string>

#include "cli/CliCommand.h"

namespace ovidat::cli {

// "ovidat-cli formula compile": compiles formula texts (docs/formulas.md) over a template
// into FORMULA_ROOT; writes it to --output (or stdout) and, with --into, the template with
// its formulas replaced. Exit code 0 when compiled, 1 for a fault in the formula text (the
// message names line and column), 2 on other errors.
class FormulaCommand : public CliCommand {
public:
    std::string name() const override { return "formula"; }
    std::string description() const override { return "Compile control formulas into a template"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

private:
    std::string templateFile_;
    std::string sourceFile_;
    std::string outputFile_;
    std::string intoFile_;
};

}  // namespace ovidat::cli
