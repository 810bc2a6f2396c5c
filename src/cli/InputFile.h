#pragma once

#include <fstream>
#include <string>

#include "common/Errors.h"

namespace ovidat::cli {

// The whole content of a file named on the command line; a file that cannot be opened
// or read raises an error naming it (and the system's reason when it could not be opened).
std::string ReadInputFile(const std::string& name);

// The file opened for reading in pieces, with ReadInputFile's error when it cannot be.
std::ifstream OpenInputFile(const std::string& name);
// ReadInputFile's error for a file that could not be read to its end.
Error UnreadableInputFile(const std::string& name);

}  // namespace ovidat::cli
