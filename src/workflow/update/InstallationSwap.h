#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "workflow/update/UpdatePackage.h"

// Replacing the installation folder by the one an update package holds: unpacked into a
// new folder beside it, checked, swapped in by rename, the previous one kept as
// "<folder>.bak" until the new program has started (docs/update.md).
namespace ovidat::workflow {

struct InstallOptions {
    // Swap both folders in one step (renameat2 RENAME_EXCHANGE) where the file system has
    // it; otherwise, or when false, two renames with the old folder put back on failure.
    bool useExchange = true;
    // Called after each step ("unpacked", "checked", "moved-aside", "swapped"); an error it
    // raises stands for a failure at that point.
    std::function<void(const std::string& step)> afterStep;
};

// The root of the installation that holds the program file: the nearest of the file's
// folder and the two above it that holds the manifest; empty when there is none (a
// program that was not installed from an update package, e.g. a build tree).
std::filesystem::path FindInstallationRoot(const std::filesystem::path& program);
std::filesystem::path BackupFolderOf(const std::filesystem::path& root);

// Installs the package in place of root and answers its manifest. On any error the
// previous installation is in place again and nothing of the new one is left behind.
UpdateManifest InstallUpdatePackage(const std::filesystem::path& package, const std::filesystem::path& root,
                                    const InstallOptions& options = {});

// Starts the installation's program with the arguments, in the installation folder.
void StartInstalledProgram(const std::filesystem::path& root, const UpdateManifest& manifest,
                           const std::vector<std::string>& arguments);

// Removes the backup of the previous installation; raises kMsgOldAppNotDeleted when it
// stays.
void DeleteOldApp(const std::filesystem::path& root);

// The running process's own arguments (without the program name).
std::vector<std::string> OwnArguments();

inline constexpr const char* kMsgOldAppNotDeleted =
    "Не удалось применить обновление приложения.\r\nЗакройте все экземпляры приложения и повторите попытку.";
inline constexpr const char* kMsgNotInstalledFromPackage =
    "Папка установки приложения не найдена: программа установлена не из пакета обновления (нет файла %s).";

}  // namespace ovidat::workflow
