// The update package: the gzip-compressed tar archive read entry by entry (names, kinds,
// links, sizes) and its manifest; the manifest text on its own as well.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/Errors.h"
#include "workflow/update/UpdatePackage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovidat;
    try {
        workflow::ReadPackageManifest(data, size);
    } catch (const Error&) {
    }
    try {
        workflow::ParseUpdateManifest(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Error&) {
    }
    return 0;
}
