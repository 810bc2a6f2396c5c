#include "cli/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/Errors.h"

namespace ovidat::cli {

std::string ReadInputFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) throw Error("Не удалось открыть файл \"" + name + "\": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw Error("Не удалось прочитать файл \"" + name + "\"");
    return text.str();
}

}  // namespace ovidat::cli
