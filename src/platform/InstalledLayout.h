#pragma once

#include <string>

namespace ovidat::platform {

// The installed layout (docs/installation.md): the executables in <prefix>/bin beside
// <prefix>/share/ovidat. Answers the prefix (no trailing "/") when the folder is such a
// bin folder, else empty. An installed program writes nothing beside its executables:
// its application folder is the per-user data folder (docs/folders.md).
std::string InstalledLayoutPrefix(const std::string& executableFolder);

}  // namespace ovidat::platform
