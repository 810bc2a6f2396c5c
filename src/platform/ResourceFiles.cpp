#include "platform/ResourceFiles.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "common/Resources.h"

namespace ovidat::platform {
namespace {

namespace fs = std::filesystem;

// The working files of the program. The projections of form templates are made
// in code and need no stylesheet; a stylesheet or schema joins this table when
// it is registered as a resource (the protocol view "Protocol_xslt" into
// MapFiles/Protocol.xslt, the ticket view "TicketPrn_xslt" into
// MapFiles/TicketPrn.xslt, the report schema "EReport_xsd" into
// Schemata/EReport.xsd, the user list "Users_xslt" into MapFiles/Users.xslt, in
// this order).
const std::vector<WorkingFile>& workingFileTable()
{
    static const std::vector<WorkingFile> table = {
        {"EReport_xsd", kSchemaDirectory, "EReport", "xsd"},
        {"Protocol_xslt", kTransformationDirectory, "Protocol", "xslt"},
    };
    return table;
}

std::string format(std::string text, std::string_view first, std::string_view second = {})
{
    auto place = text.find("%s");
    if (place != std::string::npos) text.replace(place, 2, first);
    place = text.find("%s", place == std::string::npos ? 0 : place + first.size());
    if (place != std::string::npos) text.replace(place, 2, second);
    return text;
}

std::string systemError(const std::string& what, const fs::path& file, int error)
{
    return what + " \"" + file.string() + "\": " + std::strerror(error);
}

bool isUpToDate(const fs::path& target, std::size_t size)
{
    std::error_code error;
    return fs::is_regular_file(target, error) && fs::file_size(target, error) == size && !error;
}

// Written whole or not at all, so that a reader never sees half a file.
void writeFile(const fs::path& target, std::string_view data)
{
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (!fs::is_directory(target.parent_path())) {
        throw FileCreateError(systemError("Не удается создать папку", target.parent_path(), ENOTDIR));
    }
    try {
        common::writeFileAtomically(target, data);
    } catch (const common::FileWriteError& failure) {
        throw FileCreateError("Не удается записать файл \"" + target.string() + "\": " + failure.reason());
    }
}

fs::path targetFile(const fs::path& applicationFolder, std::string_view directoryName, std::string_view fileName,
                    std::string_view extension)
{
    fs::path target = applicationFolder / directoryName / fileName;
    return target.replace_extension(std::string(".") + std::string(extension));
}

}  // namespace

std::span<const WorkingFile> WorkingFiles()
{
    return workingFileTable();
}

void CreateFileFromResource(const fs::path& applicationFolder, std::string_view resourceName,
                            std::string_view directoryName, std::string_view fileName, std::string_view extension,
                            const ResourceLookup& lookup)
{
    try {
        const auto data = lookup ? lookup(resourceName) : common::Resources::find(resourceName);
        if (!data) throw FileCreateError(kResourceNotFound);
        const fs::path target = targetFile(applicationFolder, directoryName, fileName, extension);
        if (!isUpToDate(target, data->size())) writeFile(target, *data);
    } catch (const std::exception& e) {
        throw FileCreateError(format(kResourceNotLoaded, resourceName, e.what()));
    }
}

void CreateXSLTFileFromResource(const fs::path& applicationFolder, std::string_view resourceName,
                                std::string_view fileName, const ResourceLookup& lookup)
{
    CreateFileFromResource(applicationFolder, resourceName, kTransformationDirectory, fileName, "xslt", lookup);
}

void CreateXSDFileFromResource(const fs::path& applicationFolder, std::string_view resourceName,
                               std::string_view fileName, const ResourceLookup& lookup)
{
    CreateFileFromResource(applicationFolder, resourceName, kSchemaDirectory, fileName, "xsd", lookup);
}

bool LayOutWorkingFiles(IUserInteraction& ui, const fs::path& applicationFolder, std::span<const WorkingFile> files,
                        const ResourceLookup& lookup)
{
    try {
        for (const auto& file : files) {
            CreateFileFromResource(applicationFolder, file.resourceName, file.directoryName, file.fileName,
                                   file.extension, lookup);
        }
        return true;
    } catch (const std::exception& e) {
        showError(ui, format(kResourceLoadingFailed, e.what()), kApplicationTitle);
        return false;
    }
}

}  // namespace ovidat::platform
