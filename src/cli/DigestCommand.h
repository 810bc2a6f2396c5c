#pragma once

#include <string>

#include "cli/CliCommand.h"

namespace ovidat::cli {

// "ovidat-cli digest FILE [--start-vector HEX]": the document digest (STB 1176.1-99) of
// the file's bytes as lowercase hexadecimal of the output octets, from the deployment
// start vector unless one is given. Exit code 0 with the digest on stdout, 2 on errors.
class DigestCommand : public CliCommand {
public:
    std::string name() const override { return "digest"; }
    std::string description() const override { return "Document digest (STB 1176.1-99) of a file"; }
    void declare(CLI::App& command) override;
    int run(CliStreams& streams) override;

private:
    std::string file_;
    std::string startVector_;
};

}  // namespace ovidat::cli
