// The update description the receiving centre hands out (TARMUpdateInfo) and the
// addresses it lists.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/Errors.h"
#include "workflow/update/UpdateDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovidat;
    try {
        workflow::TARMUpdateInfo info;
        info.LoadXMLFromStr(std::string(reinterpret_cast<const char*>(data), size));
        for (const auto& server : info.ARM_UPDATE_INFO().SERVER_INFO) {
            std::string scheme;
            workflow::IsUsableUpdateUrl(server.FileURL, scheme);
        }
    } catch (const Error&) {
    }
    return 0;
}
