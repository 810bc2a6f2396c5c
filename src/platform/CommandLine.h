#pragma once

#include <string>
#include <vector>

namespace ovidat::platform {

// The program's command line: optional credentials for the automatic login as
// the first argument ("login/password"), and the switches "-au" (unattended
// update and synchronisation station) and "-cu" (clear the stored application
// update) anywhere, compared case-insensitively.
class CommandLine {
public:
    // arguments: the program's arguments without the program name.
    static CommandLine parse(const std::vector<std::string>& arguments);
    static CommandLine parse(int argc, const char* const* argv);

    // Text before the first "/" of the first argument; empty without a "/".
    const std::string& Login() const { return login_; }
    // Text after the first "/"; the whole first argument when it has no "/".
    const std::string& Password() const { return password_; }
    bool RunAsUpdateService() const { return runAsUpdateService_; }
    bool NeedClearAppUpdate() const { return needClearAppUpdate_; }

    static bool isSwitch(const std::string& argument);

private:
    std::string login_;
    std::string password_;
    bool runAsUpdateService_ = false;
    bool needClearAppUpdate_ = false;
};

}  // namespace ovidat::platform
