/*
 * Resolves the program's working folders from the environment, the XDG conventions and the
 * executable's location. Small helpers read HOME, the XDG variables and user-dirs.dirs and build
 * paths from them. GetApplicationFolder chooses between the executable's own folder and a per-user
 * data folder. The config and documents getters create their folder on every call, report a
 * failure through the optional user interaction, and return the path anyway. The transformation
 * and schema folders are derived from the application folder, so they follow the same choice.
 */
#include "platform/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/InstalledLayout.h"
#include "platform/UserInteraction.h"

namespace ovidat::platform {
namespace {

namespace fs = std::filesystem;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string withTrailingSeparator(std::string folder)
{
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string homeFolder()
{
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    // When HOME is unset or empty, the home folder comes from the password database entry of the
    // current user.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    // The root folder is the last resort, so callers always get a non-empty path.
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path, else home + fallback.
std::string xdgBaseFolder(const char* variable, const char* fallback)
{
    std::string value = environment(variable);
    // A relative or empty value is ignored. With XDG_CONFIG_HOME unset and HOME=/home/u, the
    // result is /home/u/.config.
    if (!value.empty() && value.front() == '/') return value;
    return homeFolder() + "/" + fallback;
}

std::string configHome()
{
    return xdgBaseFolder("XDG_CONFIG_HOME", ".config");
}

// The value of XDG_DOCUMENTS_DIR from user-dirs.dirs, "$HOME" expanded; empty when absent.
std::string documentsFromUserDirs()
{
    std::ifstream in(configHome() + "/user-dirs.dirs");
    const std::string prefix = "XDG_DOCUMENTS_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        // Only the first line beginning with the prefix counts; an unusable value there returns
        // empty and later lines are not consulted.
        if (line.rfind(prefix, 0) != 0) continue;
        std::string value = line.substr(prefix.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // A line such as XDG_DOCUMENTS_DIR="$HOME/Docs" loses its quotes and becomes /home/u/Docs.
        if (value.rfind("$HOME", 0) == 0) value = homeFolder() + value.substr(5);
        if (!value.empty() && value.front() == '/') return value;
        return {};
    }
    return {};
}

// Creates the folder with its parents; empty on success, else the cause.
std::string createFolder(const std::string& folder)
{
    std::error_code error;
    fs::create_directories(fs::path(folder), error);
    // The result is judged by whether a directory exists afterwards, since create_directories also
    // reports false when the folder was already there.
    if (fs::is_directory(fs::path(folder), error)) return {};
    std::string cause = kCannotCreateFolder;
    // The folder path is substituted for the "%s" placeholder of the message template.
    return cause.replace(cause.find("%s"), 2, folder);
}

bool isBuildTree(const fs::path& folder)
{
    std::error_code error;
    // A CMake cache in the folder or its parent marks a build tree, for example a bin subfolder of
    // a build directory.
    return fs::exists(folder / "CMakeCache.txt", error) || fs::exists(folder.parent_path() / "CMakeCache.txt", error);
}

bool isWritableFolder(const fs::path& folder)
{
    std::error_code error;
    return fs::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

std::string GetExecutableFolder()
{
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // If the symlink cannot be read, the current working folder is used instead.
    if (error) return withTrailingSeparator(fs::current_path(error).string());
    return withTrailingSeparator(executable.parent_path().string());
}

std::string InstalledLayoutPrefix(const std::string& executableFolder)
{
    fs::path folder = fs::path(executableFolder).lexically_normal();
    // A trailing "/" leaves an empty filename after normalising; dropping it turns "/opt/x/bin/"
    // into "/opt/x/bin".
    if (!folder.has_filename()) folder = folder.parent_path();
    std::error_code error;
    // Only a folder named bin with a sibling share/ovidat counts as installed; the prefix returned
    // is its parent, for example "/opt/x".
    if (folder.filename() != "bin" || !fs::is_directory(folder.parent_path() / "share" / "ovidat", error)) return {};
    return folder.parent_path().string();
}

std::string GetApplicationFolder()
{
    std::string candidate = environment("OVIDAT_APPLICATION_FOLDER");
    if (candidate.empty()) candidate = GetExecutableFolder();
    fs::path folder = fs::path(candidate).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    const bool installed = !InstalledLayoutPrefix(folder.string()).empty();
    // A build tree is accepted even when it is not writable; any other folder must be writable. An
    // installed layout always falls through to the per-user folder.
    if (!installed && ((isBuildTree(folder) && fs::is_directory(folder)) || isWritableFolder(folder))) {
        return withTrailingSeparator(folder.string());
    }
    // Under the XDG defaults this is ~/.local/share/TAVRO/Ovidat, and its sub-folders are created
    // before the path is returned.
    std::string perUser = xdgBaseFolder("XDG_DATA_HOME", ".local/share") + "/TAVRO/Ovidat";
    createFolder(perUser + "/MapFiles");
    createFolder(perUser + "/Schemata");
    return withTrailingSeparator(perUser);
}

std::string GetConfigFolder(IUserInteraction* ui)
{
    std::string folder = configHome() + "/TAVRO/Ovidat";
    std::string cause = createFolder(folder);
    // The folder path is returned even when creation failed, so callers must tolerate a missing
    // folder.
    if (!cause.empty() && ui != nullptr) showError(*ui, kConfigFolderFailure + cause);
    return folder;
}

std::string GetDocumentsFolder(IUserInteraction* ui)
{
    std::string folder = documentsFromUserDirs();
    if (folder.empty()) folder = homeFolder() + "/Documents";
    std::string cause = createFolder(folder);
    if (!cause.empty() && ui != nullptr) showError(*ui, kDocumentsFolderFailure + cause);
    return withTrailingSeparator(folder);
}

std::string GetConfigFileName(const std::string& name, const std::string& extension, IUserInteraction* ui)
{
    std::string safeName = name;
    for (char& c : safeName) {
        // Replacing separators and NUL keeps a name such as "a/b" from reaching into a sub-folder;
        // it becomes "a_b".
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    }
    fs::path file(safeName);
    // An existing extension is replaced and a missing one is added: "report.old" with "ini" gives
    // "report.ini".
    file.replace_extension("." + extension);
    return GetConfigFolder(ui) + "/" + file.string();
}

std::string GetTransformationFolder()
{
    return GetApplicationFolder() + "MapFiles";
}

std::string GetSchemaFolder()
{
    return GetApplicationFolder() + "Schemata";
}

}  // namespace ovidat::platform
