#pragma once

#include <iosfwd>
#include <string>

#include "common/SecretString.h"

namespace ovidat::cli {

// Where the command-line tool reads passwords: the terminal with its echo
// switched off, or lines of standard input when that is no terminal (scripts,
// tests). The text read is wiped from memory when released.
class TerminalInput {
public:
    TerminalInput(std::istream& in, bool terminal) : in_(&in), terminal_(terminal) {}
    // Standard input; a terminal when file descriptor 0 is one.
    static TerminalInput standardInput();

    // Reads one line without echo, prompting on err when reading from a
    // terminal. Raises ovidat::Error when the input has ended.
    common::SecretString secret(const std::string& prompt, std::ostream& err);

private:
    std::istream* in_;
    bool terminal_;
};

}  // namespace ovidat::cli
