#pragma once

#include <string>
#include <vector>

#include "common/SecretString.h"

namespace ovidat::platform {

// The program's command line: optional credentials for the automatic login as
// the first argument ("login/password"), and the switches "-au" (unattended
// update and synchronisation station) and "-cu" (clear the stored application
// update) anywhere, compared case-insensitively. A password in the arguments is
// readable by every user of the computer (the process list); the login dialog,
// the protected setting and, in ovidat-cli, the password options are the safe ways.
class CommandLine {
public:
    // arguments: the program's arguments without the program name.
    static CommandLine parse(const std::vector<std::string>& arguments);
    static CommandLine parse(int argc, const char* const* argv);

    // Text before the first "/" of the first argument; empty without a "/".
    const std::string& Login() const { return login_; }
    // Text after the first "/"; the whole first argument when it has no "/".
    const std::string& Password() const { return password_.str(); }
    bool RunAsUpdateService() const { return runAsUpdateService_; }
    bool NeedClearAppUpdate() const { return needClearAppUpdate_; }

    static bool isSwitch(const std::string& argument);

private:
    std::string login_;
    common::SecretString password_;  // wiped when the command line is released
    bool runAsUpdateService_ = false;
    bool needClearAppUpdate_ = false;
};

}  // namespace ovidat::platform
