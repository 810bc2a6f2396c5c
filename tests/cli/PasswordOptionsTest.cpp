/*
 * Checks how PasswordOptions declares its password flags on a CLI11 app and reads the password
 * from the chosen source. readWith parses the flags, then calls read with a non-interactive
 * TerminalInput over the given standard input text. It records whether parsing succeeded, the
 * password and any error message. A CLI11 parse error leaves parsed false, while an Error thrown
 * by read sets it true, so tests can tell a rejected command line from an unreadable source.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "cli/PasswordOptions.h"

// GCC 12 sees a possible null string inside CLI11's inlined split helper.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <CLI/CLI.hpp>
#pragma GCC diagnostic pop
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "cli/TerminalInput.h"
#include "common/Errors.h"

namespace ovidat::cli {
namespace {

struct Outcome {
    bool parsed = false;
    std::optional<std::string> password;
    std::string error;
};

Outcome readWith(std::vector<std::string> arguments, const std::string& standardInput = {})
{
    CLI::App app;
    PasswordOptions options;
    options.declare(app, "password");
    Outcome outcome;
    try {
        // CLI11's vector overload of parse takes arguments from the back, so the list is reversed
        // to keep the written order.
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
        outcome.parsed = true;
        std::istringstream in(standardInput);
        TerminalInput input(in, false);
        std::ostringstream err;
        const auto password = options.read(input, err, "Password: ");
        if (password) outcome.password = password->str();
    } catch (const CLI::ParseError& error) {
        outcome.error = error.what();
    } catch (const Error& error) {
        outcome.parsed = true;
        outcome.error = error.what();
    }
    return outcome;
}

TEST(PasswordOptionsTest, EverySourceGivesThePassword)
{
    EXPECT_EQ(readWith({}).password, std::nullopt);
    EXPECT_EQ(readWith({"--password", "on-the-line"}).password, "on-the-line");
    // Only the first line of the typed input is taken.
    EXPECT_EQ(readWith({"--password-prompt"}, "typed\nnext\n").password, "typed");

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The line ends in CR LF, and only the text before it is expected back.
    ASSERT_EQ(::write(pipeEnds[1], "from fd\r\nrest", 14), 14);
    ::close(pipeEnds[1]);
    EXPECT_EQ(readWith({"--password-fd", std::to_string(pipeEnds[0])}).password, "from fd");
    // F_GETFD fails on a descriptor that is no longer open.
    EXPECT_EQ(::fcntl(pipeEnds[0], F_GETFD), -1);  // the descriptor was closed after reading

    ::setenv("OVIDAT_TEST_SECRET", "from env", 1);
    EXPECT_EQ(readWith({"--password-env", "OVIDAT_TEST_SECRET"}).password, "from env");
    EXPECT_EQ(std::getenv("OVIDAT_TEST_SECRET"), nullptr);  // removed once read
}

TEST(PasswordOptionsTest, UnreadableSourcesAndTwoSourcesAreRefused)
{
    const auto unset = readWith({"--password-env", "OVIDAT_TEST_NO_SUCH_VARIABLE"});
    EXPECT_TRUE(unset.parsed);
    EXPECT_FALSE(unset.password);
    EXPECT_NE(unset.error.find("OVIDAT_TEST_NO_SUCH_VARIABLE"), std::string::npos);
    // Descriptor 987 is expected not to be open, so reading it fails with an error that names the
    // number.
    const auto closed = readWith({"--password-fd", "987"});
    EXPECT_FALSE(closed.password);
    EXPECT_NE(closed.error.find("987"), std::string::npos);
    EXPECT_FALSE(readWith({"--password-prompt"}).password);  // input ended
    // Two sources are rejected while parsing, before any read is tried.
    EXPECT_FALSE(readWith({"--password", "a", "--password-env", "X"}).parsed);
    EXPECT_FALSE(readWith({"--password-prompt", "--password-fd", "3"}).parsed);
}

}  // namespace
}  // namespace ovidat::cli
