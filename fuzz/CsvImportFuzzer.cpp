// The CSV import: a file of arbitrary bytes converted against the rich sample
// template. The converter reads files, so every input is written to one
// temporary file of this process first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzData.h"
#include "common/Errors.h"
#include "reports/csv/ReportBuilder.h"

namespace {

// The one input file of this process, removed when the process ends.
struct TemporaryFile {
    explicit TemporaryFile(std::filesystem::path p) : path(std::move(p)) {}
    ~TemporaryFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    std::filesystem::path path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ovidat;
    static const std::string templateText = fuzz::readTestData("templates/rich.xml");
    static const TemporaryFile file(std::filesystem::temp_directory_path() /
                                    ("ovidat-csv-fuzz-" + std::to_string(::getpid()) + ".csv"));
    {
        std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string report;
    std::string protocol;
    try {
        reports::TReportBuilder builder;
        builder.BuildReport(templateText, file.path, "100200300400", -1, 20241, "0.1.0.0.CSV", report, protocol);
    } catch (const Error&) {
    }
    return 0;
}
