#pragma once

#include <string>

namespace ovidat::cli {

// Writes a file named on the command line whole or not at all (common/AtomicFile.h):
// an output that cannot be written leaves the file that was there before, and
// raises FileCreateError "Не удалось записать файл \"NAME\": REASON".
void WriteOutputFile(const std::string& name, const std::string& text);

}  // namespace ovidat::cli
