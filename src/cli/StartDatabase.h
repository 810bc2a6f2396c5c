#pragma once

#include "cli/StartCommand.h"

namespace ovidat::cli {

// The database layer for "ovidat-cli start": the database of the settings file
// (by default the embedded one in the application folder, created on first
// use and brought to the current structure). The connection dialog cannot be
// shown in a non-interactive run: when it would be, the run reports the reason
// and the database stays closed.
StartDatabaseFactory DefaultStartDatabase();

}  // namespace ovidat::cli
