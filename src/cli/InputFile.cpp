#include "cli/InputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ovidat::cli {

std::ifstream OpenInputFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) throw Error("Не удалось открыть файл \"" + name + "\": " + std::strerror(errno));
    return in;
}

Error UnreadableInputFile(const std::string& name)
{
    return Error("Не удалось прочитать файл \"" + name + "\"");
}

std::string ReadInputFile(const std::string& name)
{
    std::ifstream in = OpenInputFile(name);
    // Read into a string of the file's size (a large report is not copied on the way);
    // whatever the size says, the text is what the stream gives.
    std::string text;
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(name, sizeError);
    if (!sizeError) text.reserve(static_cast<std::size_t>(size));
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw UnreadableInputFile(name);
    return text;
}

}  // namespace ovidat::cli
