#include "cli/OutputFile.h"

#include "common/AtomicFile.h"

namespace ovidat::cli {

void WriteOutputFile(const std::string& name, const std::string& text)
{
    try {
        common::writeFileAtomically(name, text);
    } catch (const common::FileWriteError& error) {
        throw FileCreateError("Не удалось записать файл \"" + name + "\": " + error.reason());
    }
}

}  // namespace ovidat::cli
