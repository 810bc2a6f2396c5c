#include <iostream>
#include <string>
#include <vector>

#include "cli/CliApplication.h"

// Passes the arguments, without the program name, to the application with the default commands and
// returns its exit code.
int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto application = ovidat::cli::CliApplication::withDefaultCommands();
    application.setProcessEndsAfterRun(true);
    return application.run(arguments, std::cout, std::cerr);
}
