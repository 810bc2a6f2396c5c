/*
 * Runs the command-line tool by building a CLI11 app whose subcommands come from the registered
 * CliCommand objects. Each subcommand declares its own options, and a parse callback records which
 * one was chosen. Parse errors, help and version end the run through CLI11's exit handling. The
 * chosen command then runs with the caller's streams, and an exception escaping it becomes a usage
 * exit code.
 */
#include "cli/CliApplication.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <ostream>

#include "Version.h"
#include "cli/CliCommands.h"

namespace ovidat::cli {

namespace {

// Reachable to the end (never a leak to a checker), never destroyed: static destructors
// would free it block by block.
std::vector<std::shared_ptr<void>>* keptToProcessEnd = nullptr;

}  // namespace

void keepToProcessEnd(std::shared_ptr<void> object)
{
    // The vector is created on the first call and never deleted, so every object kept here stays
    // owned until the process exits.
    if (keptToProcessEnd == nullptr) keptToProcessEnd = new std::vector<std::shared_ptr<void>>();
    keptToProcessEnd->push_back(std::move(object));
}

CliApplication::CliApplication() = default;
CliApplication::~CliApplication() = default;
CliApplication::CliApplication(CliApplication&&) noexcept = default;
CliApplication& CliApplication::operator=(CliApplication&&) noexcept = default;

void CliApplication::add(std::unique_ptr<CliCommand> command)
{
    commands_.push_back(std::move(command));
}

int CliApplication::run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    CLI::App app{"Ovidat: state statistical reports workstation", "ovidat-cli"};
    app.set_version_flag("--version", std::string("ovidat-cli ") + kVersionSoftware);
    // At most one subcommand. When none is given, run prints the help and succeeds.
    app.require_subcommand(0, 1);
    CliCommand* chosen = nullptr;
    for (auto& command : commands_) {
        auto* sub = app.add_subcommand(command->name(), command->description());
        command->declare(*sub);
        // Only the subcommand that was parsed fires its callback. The raw pointer stays valid
        // because commands_ owns the command for the application's lifetime.
        sub->callback([&chosen, raw = command.get()] { chosen = raw; });
    }
    // CLI11's vector overload of parse expects the arguments in reverse order.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // exit prints the help, the version or the error message, and returns 0 for help and
        // version. Those two map to success and every other parse error maps to a usage error.
        const int code = app.exit(e, out, err);
        return code == 0 ? kExitSuccess : kExitUsage;
    }
    if (chosen == nullptr) {
        out << app.help();
        return kExitSuccess;
    }
    CliStreams streams{out, err, processEndsAfterRun_};
    try {
        return chosen->run(streams);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return kExitUsage;
    }
}

CliApplication CliApplication::withDefaultCommands()
{
    CliApplication application;
    registerDefaultCommands(application);
    return application;
}

}  // namespace ovidat::cli
