#pragma once

#include <string>

// The working folders of the program. All paths are UTF-8 text built with "/".
//
// Application folder: the folder of the executable when the user can write to it
// (a build tree counts as such) and it is not an installed layout (InstalledLayout.h),
// otherwise the per-user data folder $XDG_DATA_HOME/TAVRO/Ovidat/. The environment
// variable OVIDAT_APPLICATION_FOLDER stands in for the executable's folder (tests,
// relocated installations).
// Configuration folder: $XDG_CONFIG_HOME/TAVRO/Ovidat (default ~/.config/...).
// Documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs (default ~/Documents).
namespace ovidat::platform {

class IUserInteraction;

// Folder of the running executable itself, with a trailing "/".
std::string GetExecutableFolder();

// Application folder with a trailing "/". A per-user fallback folder is created
// together with its "MapFiles" and "Schemata" sub-folders.
std::string GetApplicationFolder();

// Configuration folder without a trailing "/"; created with all missing parents on
// every request. When that fails the error is shown through ui (when given) and
// the path is returned anyway.
std::string GetConfigFolder(IUserInteraction* ui = nullptr);

// Documents folder with a trailing "/"; created on every request, failures shown
// through ui (when given).
std::string GetDocumentsFolder(IUserInteraction* ui = nullptr);

// Configuration folder + "/" + name with its extension replaced by "." + extension.
// Path separators in name are replaced by "_", so the file always lies in the
// configuration folder.
std::string GetConfigFileName(const std::string& name, const std::string& extension, IUserInteraction* ui = nullptr);

// Application folder + "MapFiles" / + "Schemata" (no trailing "/").
std::string GetTransformationFolder();
std::string GetSchemaFolder();

// Messages shown when a folder cannot be obtained.
inline constexpr const char* kConfigFolderFailure =
    "Ошибка при получении пути к папке размещения файлов конфигурации.\r\nОригинальное сообщение об ошибке: ";
inline constexpr const char* kDocumentsFolderFailure =
    "Ошибка при получении пути к папке Мои документы.\r\nОригинальное сообщение об ошибке: ";
inline constexpr const char* kCannotCreateFolder = "Не удается создать папку: %s";

}  // namespace ovidat::platform
