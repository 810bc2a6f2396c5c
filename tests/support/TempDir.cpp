/*
 * Supplies file helpers for tests: a uniquely named temporary folder removed with its contents on
 * destruction, whole-file writes and reads, and the location of the shared fixtures.
 */
#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ovidat::test {

TempDir::TempDir()
{
    auto pattern = (std::filesystem::temp_directory_path() / "ovidat-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer in place, so afterwards pattern holds the created
    // folder's name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // Errors are swallowed so that a destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& file, const std::string& text)
{
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string readFile(const std::filesystem::path& file)
{
    // A missing file leaves the stream unopened and nothing is copied, so the result is empty.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path testDataFolder()
{
    // OVIDAT_TEST_DATA, when set, overrides the source folder fixed at build time.
    if (const char* env = std::getenv("OVIDAT_TEST_DATA")) return env;
    return std::filesystem::path(OVIDAT_SOURCE_DIR) / "tests" / "data";
}

}  // namespace ovidat::test
