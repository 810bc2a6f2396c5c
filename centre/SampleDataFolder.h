#pragma once

#include <filesystem>
#include <string>

#include "UserDirectory.h"

namespace ovidat::centre {

// Makes a data folder that a centre can serve at once: the template documents
// of a folder (every period of each active), one user, the application
// version, a notification, and empty certificate and queue folders.
void createSampleDataFolder(const std::filesystem::path& dataFolder, const std::filesystem::path& templateFolder,
                            const std::string& login, const std::string& password,
                            HashStrength strength = HashStrength::Interactive);

}  // namespace ovidat::centre
