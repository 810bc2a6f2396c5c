#pragma once

namespace ovidat::cli {

class CliApplication;

// Registers every built-in subcommand of ovidat-cli.
void registerDefaultCommands(CliApplication& application);

}  // namespace ovidat::cli
