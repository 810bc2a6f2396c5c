/*
 * Checks how CommandLine::parse turns program arguments into a login, a password and two switches,
 * driven by a table of argument lists and expected results. Only the first argument is read as
 * credentials, and only when it is not a switch. -au and -cu are recognised regardless of case. A
 * second test confirms that the argc/argv overload drops argv[0].
 */
#include <gtest/gtest.h>

#include "platform/CommandLine.h"

namespace ovidat::platform {
namespace {

struct Case {
    std::vector<std::string> arguments;
    std::string login;
    std::string password;
    bool runAsUpdateService;
    bool needClearAppUpdate;
};

TEST(CommandLineTest, CredentialsAndSwitches)
{
    // The last case shows that recognition is exact apart from case: -aux and cu without a dash
    // are not switches.
    const Case cases[] = {
        {{}, "", "", false, false},
        {{"ivanov/secret"}, "ivanov", "secret", false, false},
        {{"ivanov/se/cret"}, "ivanov", "se/cret", false, false},  // split at the first "/"
        {{"secret"}, "", "secret", false, false},                 // no "/": the whole is the password
        {{"ivanov/"}, "ivanov", "", false, false},
        {{"/secret"}, "", "secret", false, false},
        {{"ivanov/pw", "-cu", "-au"}, "ivanov", "pw", true, true},
        {{"ivanov/pw", "-AU", "-Cu"}, "ivanov", "pw", true, true},
        {{"-au", "-cu"}, "", "", true, true},  // a switch in the first place is no password
        {{"-CU"}, "", "", false, true},
        {{"-au", "ivanov/pw"}, "", "", true, false},  // credentials count only in the first place
        {{"pw", "-aux", "cu"}, "", "pw", false, false},
    };
    for (const auto& c : cases) {
        const auto line = CommandLine::parse(c.arguments);
        // The first argument labels each failed expectation so that the failing case can be found.
        const std::string label = c.arguments.empty() ? "<none>" : c.arguments.front();
        EXPECT_EQ(line.Login(), c.login) << label;
        EXPECT_EQ(line.Password(), c.password) << label;
        EXPECT_EQ(line.RunAsUpdateService(), c.runAsUpdateService) << label;
        EXPECT_EQ(line.NeedClearAppUpdate(), c.needClearAppUpdate) << label;
    }
}

TEST(CommandLineTest, ArgvSkipsTheProgramName)
{
    const char* argv[] = {"/usr/bin/ovidat", "user/pw", "-au"};
    const auto line = CommandLine::parse(3, argv);
    EXPECT_EQ(line.Login(), "user");
    EXPECT_EQ(line.Password(), "pw");
    EXPECT_TRUE(line.RunAsUpdateService());
}

}  // namespace
}  // namespace ovidat::platform
