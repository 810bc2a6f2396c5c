/*
 * Writes the program's working files, the XSLT stylesheets and the report schema, from embedded
 * resources into folders under an application folder. Each file is looked up by resource name
 * through a caller's lookup or the resource table, placed at application folder / directory /
 * name.extension and written atomically unless a file of the same size is already there. Failures
 * of any step are rewrapped as FileCreateError naming the resource. LayOutWorkingFiles runs this
 * over a list, normally the table below, and reports the first failure to the user instead of
 * throwing.
 */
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

// The working files of the program, in the order they are written: the
// template, report and formula projections, the protocol and ticket print
// views, the report schema. The dataset projections are also made in code
// (templates::projectTemplate, controls::projectFormulas, the report reader);
// the stylesheets give the same records to tools that read the working folder.
const std::vector<WorkingFile>& workingFileTable()
{
    // Built once on first call; WorkingFiles exposes it as a span over this static vector, so the
    // span stays valid for the rest of the program.
    static const std::vector<WorkingFile> table = {
        {"FormTemplate_xslt", kTransformationDirectory, "FormTemplate", "xslt"},
        {"DescriptionReport_xslt", kTransformationDirectory, "DescriptionReport", "xslt"},
        {"DescriptionGraphP_xslt", kTransformationDirectory, "DescriptionGraphP", "xslt"},
        {"DescriptionRow_xslt", kTransformationDirectory, "DescriptionRow", "xslt"},
        {"DescriptionGraphCell_xslt", kTransformationDirectory, "DescriptionGraphCell", "xslt"},
        {"Reference_xslt", kTransformationDirectory, "Reference", "xslt"},
        {"Period_xslt", kTransformationDirectory, "Period", "xslt"},
        {"ConstantList_xslt", kTransformationDirectory, "ConstantList", "xslt"},
        {"FormulaObject_xslt", kTransformationDirectory, "FormulaObject", "xslt"},
        {"FormulaArgument_xslt", kTransformationDirectory, "FormulaArgument", "xslt"},
        {"FormulaList_xslt", kTransformationDirectory, "FormulaList", "xslt"},
        {"ExpressionList_xslt", kTransformationDirectory, "ExpressionList", "xslt"},
        {"FormulaDetailing_xslt", kTransformationDirectory, "FormulaDetailing", "xslt"},
        {"FormulaFilter_xslt", kTransformationDirectory, "FormulaFilter", "xslt"},
        {"Protocol_xslt", kTransformationDirectory, "Protocol", "xslt"},
        {"TicketPrn_xslt", kTransformationDirectory, "TicketPrn", "xslt"},
        {"Users_xslt", kTransformationDirectory, "Users", "xslt"},
        {"EReport_xsd", kSchemaDirectory, "EReport", "xsd"},
    };
    return table;
}

std::string format(std::string text, std::string_view first, std::string_view second = {})
{
    // Fills up to two "%s" placeholders in order: "a %s b %s" with "X" and "Y" gives "a X b Y".
    auto place = text.find("%s");
    if (place != std::string::npos) text.replace(place, 2, first);
    // The second search starts after the inserted first value, so a "%s" inside that value is not
    // replaced; with only one placeholder the second value is dropped.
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
    // Only existence and size are compared: a regular file of the resource's size is taken as
    // current and not rewritten. Any error counts as not current.
    return fs::is_regular_file(target, error) && fs::file_size(target, error) == size && !error;
}

// Written whole or not at all, so that a reader never sees half a file.
void writeFile(const fs::path& target, std::string_view data)
{
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    // The error of create_directories is ignored; this check decides, and a missing folder is
    // reported as ENOTDIR.
    if (!fs::is_directory(target.parent_path())) {
        throw FileCreateError(systemError("Не удается создать папку", target.parent_path(), ENOTDIR));
    }
    try {
        common::writeFileAtomically(target, data);
    } catch (const common::FileWriteError& failure) {
        // Converted so that callers of this file see FileCreateError only.
        throw FileCreateError("Не удается записать файл \"" + target.string() + "\": " + failure.reason());
    }
}

fs::path targetFile(const fs::path& applicationFolder, std::string_view directoryName, std::string_view fileName,
                    std::string_view extension)
{
    fs::path target = applicationFolder / directoryName / fileName;
    // Any extension already in fileName is replaced: "FormTemplate" with "xslt" becomes
    // "FormTemplate.xslt" under the given directory.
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
        // A caller's lookup replaces the resource table entirely when one is given.
        const auto data = lookup ? lookup(resourceName) : common::Resources::find(resourceName);
        // Thrown inside the try, so it is rewrapped below along with every other failure.
        if (!data) throw FileCreateError(kResourceNotFound);
        const fs::path target = targetFile(applicationFolder, directoryName, fileName, extension);
        if (!isUpToDate(target, data->size())) writeFile(target, *data);
    } catch (const std::exception& e) {
        // Every std::exception, including the FileCreateError from writeFile, becomes one message
        // naming the resource and the cause.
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
        // Stops at the first failure; files written before it stay in place.
        for (const auto& file : files) {
            CreateFileFromResource(applicationFolder, file.resourceName, file.directoryName, file.fileName,
                                   file.extension, lookup);
        }
        return true;
    } catch (const std::exception& e) {
        // The error is shown, not rethrown; only exceptions derived from std::exception are caught
        // here.
        showError(ui, format(kResourceLoadingFailed, e.what()), kApplicationTitle);
        return false;
    }
}

}  // namespace ovidat::platform
