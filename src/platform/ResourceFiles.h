#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/UserInteraction.h"

// Working files written from the program's resources into the application
// folder at start: the stylesheets into "MapFiles", the schemas into "Schemata".
namespace ovidat::platform {

inline constexpr const char* kTransformationDirectory = "MapFiles";
inline constexpr const char* kSchemaDirectory = "Schemata";

// One working file: its resource and where it goes.
struct WorkingFile {
    std::string_view resourceName;
    std::string_view directoryName;  // kTransformationDirectory or kSchemaDirectory
    std::string_view fileName;
    std::string_view extension;  // without the dot
};

// The working files, in the order they are written.
std::span<const WorkingFile> WorkingFiles();

// Finds a resource's content by name (normally common::Resources::find).
using ResourceLookup = std::function<std::optional<std::string_view>(std::string_view)>;

// Writes application folder / directory / file name (extension replaced) from the
// resource unless a file of the resource's size is already there. The directory
// is created when missing. Any failure is raised as FileCreateError
// "Ресурс %s не загружен по причине: \r\n%s".
void CreateFileFromResource(const std::filesystem::path& applicationFolder, std::string_view resourceName,
                            std::string_view directoryName, std::string_view fileName, std::string_view extension,
                            const ResourceLookup& lookup = {});

// CreateFileFromResource into "MapFiles" with the extension "xslt" / into "Schemata" with "xsd".
void CreateXSLTFileFromResource(const std::filesystem::path& applicationFolder, std::string_view resourceName,
                                std::string_view fileName, const ResourceLookup& lookup = {});
void CreateXSDFileFromResource(const std::filesystem::path& applicationFolder, std::string_view resourceName,
                               std::string_view fileName, const ResourceLookup& lookup = {});

// Writes the files in order in one guarded block: the first failure skips the
// rest and is shown as "При загрузке ресурсов произошла следующая ошибка:\r\n%s"
// with the application title as caption. True when every file is in place.
bool LayOutWorkingFiles(IUserInteraction& ui, const std::filesystem::path& applicationFolder,
                        std::span<const WorkingFile> files = WorkingFiles(), const ResourceLookup& lookup = {});

inline constexpr const char* kResourceNotLoaded = "Ресурс %s не загружен по причине: \r\n%s";
inline constexpr const char* kResourceLoadingFailed = "При загрузке ресурсов произошла следующая ошибка:\r\n%s";
inline constexpr const char* kResourceNotFound = "Ресурс не найден в программе";

}  // namespace ovidat::platform
