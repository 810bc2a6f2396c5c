#pragma once

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "workflow/update/UpdatePackage.h"

// A tiny installation for the update tests: the manifest, and a program that writes its
// version and arguments to the file named by $OVIDAT_TEST_STARTED when it is started.
namespace ovidat::workflow::test {

inline void writeProgram(const std::filesystem::path& file, const std::string& text)
{
    ovidat::test::writeFile(file, text);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
}

inline void writeStartingProgram(const std::filesystem::path& root, const std::string& version)
{
    ovidat::test::writeFile(root / kManifestName, ManifestText({kPackageFormat, version, "bin/ovidat"}));
    writeProgram(root / "bin" / "ovidat", "#!/bin/sh\necho \"" + version +
                                              " $*\" > \"$OVIDAT_TEST_STARTED.tmp\"\n"
                                              "mv \"$OVIDAT_TEST_STARTED.tmp\" \"$OVIDAT_TEST_STARTED\"\n");
}

}  // namespace ovidat::workflow::test
