#pragma once

#include <filesystem>
#include <string>

namespace ovidat::test {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Writes text to a file, creating its folder.
void writeFile(const std::filesystem::path& file, const std::string& text);
// Reads a whole file; empty when it does not exist.
std::string readFile(const std::filesystem::path& file);
// Folder of the shared test fixtures (tests/data).
std::filesystem::path testDataFolder();

}  // namespace ovidat::test
