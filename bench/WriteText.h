#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace ovidat::bench {

// Writes a generated text into a file, replacing it; throws when the file cannot be written.
inline void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace ovidat::bench
