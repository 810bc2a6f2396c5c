#include "cli/CliCommands.h"

#include "cli/CliApplication.h"

namespace ovidat::cli {

void registerDefaultCommands(CliApplication& application)
{
    (void)application;
}

}  // namespace ovidat::cli
