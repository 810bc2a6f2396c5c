/*
 * Checks how CliApplication dispatches to a registered command and turns outcomes into exit codes
 * and stream output. ProbeCommand binds a --value option during declare, echoes it in run and
 * returns a configured code, or throws instead when told to fail. runWith builds a new application
 * for each case and captures both streams, so no parser state carries over between cases.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <sstream>
#include <stdexcept>

#include "cli/CliApplication.h"

namespace ovidat::cli {
namespace {

class ProbeCommand : public CliCommand {
public:
    // result becomes the command's own return code; fail makes run throw before anything is
    // written.
    explicit ProbeCommand(int result, bool fail = false) : result_(result), fail_(fail) {}
    std::string name() const override { return "probe"; }
    std::string description() const override { return "test command"; }
    // Binding the option here lets the parser fill value_ before run is called.
    void declare(CLI::App& command) override { command.add_option("--value", value_); }
    int run(CliStreams& streams) override
    {
        if (fail_) throw std::runtime_error("probe failed");
        streams.out << "value=" << value_;
        return result_;
    }

private:
    int result_;
    bool fail_;
    std::string value_;
};

struct Run {
    int code;
    std::string out;
    std::string err;
};

Run runWith(std::unique_ptr<CliCommand> command, const std::vector<std::string>& args)
{
    CliApplication app;
    app.add(std::move(command));
    std::ostringstream out, err;
    const int code = app.run(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(CliApplicationTest, ExitCodes)
{
    // Only what the command itself wrote reaches out, with no trailing newline added.
    EXPECT_EQ(runWith(std::make_unique<ProbeCommand>(0), {"probe", "--value", "x"}).out, "value=x");
    // A command returning 1 maps to kExitFailed.
    EXPECT_EQ(runWith(std::make_unique<ProbeCommand>(1), {"probe"}).code, kExitFailed);
    // An unknown subcommand and an unknown option are both rejected during parsing with
    // kExitUsage, before run is reached.
    EXPECT_EQ(runWith(std::make_unique<ProbeCommand>(0), {"nonsense"}).code, kExitUsage);
    EXPECT_EQ(runWith(std::make_unique<ProbeCommand>(0), {"probe", "--unknown"}).code, kExitUsage);
}

TEST(CliApplicationTest, UnexpectedErrorGoesToStderrWithUsageCode)
{
    // An exception escaping run becomes kExitUsage, with its message sent to err.
    const auto run = runWith(std::make_unique<ProbeCommand>(0, true), {"probe"});
    EXPECT_EQ(run.code, kExitUsage);
    EXPECT_NE(run.err.find("probe failed"), std::string::npos);
}

TEST(CliApplicationTest, HelpAndVersion)
{
    // Help lists the registered command names and version names the tool; both exit with
    // kExitSuccess.
    const auto help = runWith(std::make_unique<ProbeCommand>(0), {"--help"});
    EXPECT_EQ(help.code, kExitSuccess);
    EXPECT_NE(help.out.find("probe"), std::string::npos);
    const auto version = runWith(std::make_unique<ProbeCommand>(0), {"--version"});
    EXPECT_EQ(version.code, kExitSuccess);
    EXPECT_NE(version.out.find("ovidat-cli"), std::string::npos);
}

}  // namespace
}  // namespace ovidat::cli
