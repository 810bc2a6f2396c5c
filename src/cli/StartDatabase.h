#pragma once

#include <functional>

#include "cli/StartCommand.h"

namespace ovidat::workflow {
struct UpdateEnvironment;
}

namespace ovidat::cli {

// The database layer for "ovidat-cli start": the database of the settings file
// (by default the embedded one in the application folder, created on first
// use and brought to the current structure). The connection dialog cannot be
// shown in a non-interactive run: when it would be, the run reports the reason
// and the database stays closed.
// configureUpdate adjusts where the application update is downloaded and installed
// (tests); by default the running program's installation.
StartDatabaseFactory DefaultStartDatabase(std::function<void(workflow::UpdateEnvironment&)> configureUpdate = {});

}  // namespace ovidat::cli
