#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "common/SecretString.h"

namespace CLI {
class App;
}

namespace ovidat::cli {

class TerminalInput;

// Where a command takes a password from, one of:
//   --password TEXT     on the command line itself: unsafe, every user of the
//                       computer can read it in the process list, and shells keep
//                       it in their history; for throw-away test databases only;
//   --password-prompt   typed at the terminal without echo (or one line of
//                       standard input when that is no terminal);
//   --password-fd N     the first line read from the open file descriptor N
//                       (closed after reading), e.g. `--password-fd 3 3<file`;
//   --password-env NAME the environment variable NAME, removed from the
//                       environment once read.
class PasswordOptions {
public:
    // Declares the four options, mutually exclusive; `what` names the password in the help.
    void declare(CLI::App& command, const std::string& what);
    // The password given, nullopt when none of the options was used. Raises
    // ovidat::Error when the chosen source cannot be read.
    std::optional<common::SecretString> read(TerminalInput& input, std::ostream& err, const std::string& prompt);

private:
    std::string argument_;
    bool prompt_ = false;
    int fd_ = -1;
    std::string variable_;
};

// The first line of the descriptor (without its line end), which is closed afterwards.
common::SecretString readPasswordFromDescriptor(int fd);

}  // namespace ovidat::cli
