#pragma once

#include <string>

namespace ovidat::cli {

// The whole content of a file named on the command line; a file that cannot be opened
// or read raises an error naming it (and the system's reason when it could not be opened).
std::string ReadInputFile(const std::string& name);

}  // namespace ovidat::cli
