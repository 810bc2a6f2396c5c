/*
 * Turns the program's arguments into credentials and two boolean switches. Every argument is
 * checked against the switches, wherever it sits. Only the first argument can hold credentials,
 * and then only when it is not itself a switch.
 */
#include "platform/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace ovidat::platform {
namespace {

constexpr const char* kSwitchUpdateService = "-au";
constexpr const char* kSwitchClearAppUpdate = "-cu";

bool equalsIgnoringCase(const std::string& text, const std::string& other)
{
    // std::ranges::equal also requires equal lengths. The unsigned char parameters keep
    // std::tolower defined for bytes above 127.
    return std::ranges::equal(text, other,
                              [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments)
{
    CommandLine result;
    for (const auto& argument : arguments) {
        if (equalsIgnoringCase(argument, kSwitchUpdateService)) result.runAsUpdateService_ = true;
        if (equalsIgnoringCase(argument, kSwitchClearAppUpdate)) result.needClearAppUpdate_ = true;
    }
    // A switch in the first place is a switch, not a password.
    if (arguments.empty() || isSwitch(arguments.front())) return result;
    const std::string& credentials = arguments.front();
    const auto slash = credentials.find('/');
    // Only the first "/" splits, so "user/pa/ss" gives login "user" and password "pa/ss".
    if (slash == std::string::npos) {
        result.password_ = credentials;
    } else {
        result.login_ = credentials.substr(0, slash);
        result.password_ = credentials.substr(slash + 1);
    }
    return result;
}

CommandLine CommandLine::parse(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program name in argv[0].
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return parse(arguments);
}

bool CommandLine::isSwitch(const std::string& argument)
{
    return equalsIgnoringCase(argument, kSwitchUpdateService) || equalsIgnoringCase(argument, kSwitchClearAppUpdate);
}

}  // namespace ovidat::platform
