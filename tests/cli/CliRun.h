#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliApplication.h"

namespace ovidat::test {

// What one in-process run of the command-line tool returned and printed.
struct CliRun {
    int code;
    std::string out;
    std::string err;
};

inline CliRun runApplication(cli::CliApplication& application, const std::vector<std::string>& arguments)
{
    std::ostringstream out, err;
    const int code = application.run(arguments, out, err);
    return {code, out.str(), err.str()};
}

// Runs the tool with only the given commands registered.
template <class... Commands>
CliRun runCommands(const std::vector<std::string>& arguments)
{
    cli::CliApplication application;
    (application.add(std::make_unique<Commands>()), ...);
    return runApplication(application, arguments);
}

}  // namespace ovidat::test
