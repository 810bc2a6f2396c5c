// libFuzzer target: the reference centre's request handler, from the HTTP body
// to the answer frame, over a sample data folder with one open session.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "RequestHandler.h"
#include "SampleDataFolder.h"

namespace {

namespace fs = std::filesystem;

struct Centre {
    fs::path folder;
    std::unique_ptr<ovidat::centre::CentreServices> services;
    std::unique_ptr<ovidat::centre::RequestHandler> handler;

    Centre()
    {
        char pattern[] = "/tmp/ovidat-centre-fuzz-XXXXXX";
        folder = ::mkdtemp(pattern);
        const char* templates = std::getenv("OVIDAT_FUZZ_TEMPLATES");
        ovidat::centre::createSampleDataFolder(folder, templates != nullptr ? templates : OVIDAT_TEMPLATE_FOLDER,
                                               "tester", "secret", ovidat::centre::HashStrength::Minimal);
        services = std::make_unique<ovidat::centre::CentreServices>(folder);
        // Inputs carrying this token reach the receiving service's operations.
        services->sessions().open(std::string(32, '0'), "tester");
        handler = std::make_unique<ovidat::centre::RequestHandler>(*services);
    }
    ~Centre() { fs::remove_all(folder); }
};

// Queued documents of earlier inputs must not fill the disk.
void trimQueue(const fs::path& folder)
{
    static int calls = 0;
    if (++calls % 1000 != 0) return;
    std::error_code error;
    for (const char* sub : {"documents", "tickets", "archive"}) {
        fs::remove_all(folder / "queue" / sub, error);
        fs::create_directories(folder / "queue" / sub, error);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Centre centre;
    (void)centre.handler->handle(std::string_view(reinterpret_cast<const char*>(data), size));
    trimQueue(centre.folder);
    return 0;
}
