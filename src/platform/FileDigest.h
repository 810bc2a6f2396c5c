#pragma once

#include <filesystem>
#include <string>

namespace ovidat::platform {

// MD5 of a file's bytes in upper-case hexadecimal (the application digest).
// Throws ovidat::Error when the file cannot be read.
std::string Md5FileDigest(const std::filesystem::path& file);

// The file of the running executable.
std::filesystem::path RunningExecutable();

}  // namespace ovidat::platform
