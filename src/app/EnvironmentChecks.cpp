/*
 * Checks the environment before start-up: compares an OS version with a minimum, tries to load the
 * database client library, and looks for the embedded engine plugin in a list of folders.
 */
#include "app/EnvironmentChecks.h"

#include <dlfcn.h>

#include <cstdlib>
#include <system_error>

namespace ovidat::app {

bool IsOSVersionSufficient(const OSVersion& version)
{
    // Any major version above 5 passes and any below fails. Within 5, minor 0 needs service pack
    // 4, minor 1 always passes, minor 2 needs service pack 2, and other minors fail; e.g. 5.2 with
    // service pack 1 fails.
    if (version.major > 5) return true;
    if (version.major < 5) return false;
    switch (version.minor) {
        case 0:
            return version.servicePackMajor >= 4;
        case 1:
            return true;
        case 2:
            return version.servicePackMajor >= 2;
        default:
            return false;
    }
}

bool CheckOSVersion(const OSVersion& version, platform::IUserInteraction& ui, bool show)
{
    if (IsOSVersionSufficient(version)) return true;
    if (show) platform::showWarning(ui, kOSVersionWarning);
    return false;
}

bool CheckOSVersion(platform::IUserInteraction& ui, bool show)
{
    (void)ui;
    (void)show;
    return true;
}

bool CheckGDSLibrary(platform::IUserInteraction& ui, bool show, const std::string& library)
{
    // The library is loaded only to prove it can be resolved and is closed at once. RTLD_NOW makes
    // unresolved symbols fail here.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
        ::dlclose(handle);
        return true;
    }
    if (show) platform::showError(ui, kClientLibraryMissing, platform::kApplicationTitle);
    return false;
}

bool CheckMSXML6(platform::IUserInteraction& ui, bool show)
{
    (void)ui;
    (void)show;
    return true;
}

std::vector<std::filesystem::path> EnginePluginFolders()
{
    std::vector<std::filesystem::path> folders;
    // FIREBIRD, when set and non-empty, is searched first, then three fixed folders in order.
    if (const char* root = std::getenv("FIREBIRD"); root != nullptr && *root != '\0') {
        folders.push_back(std::filesystem::path(root) / "plugins");
    }
    folders.emplace_back("/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins");
    folders.emplace_back("/usr/lib/firebird/3.0/plugins");
    folders.emplace_back("/opt/firebird/plugins");
    return folders;
}

bool IsEmbeddedServer(const std::vector<std::filesystem::path>& pluginFolders)
{
    for (const auto& folder : pluginFolders) {
        // A filesystem error such as a missing folder counts as not found and moves on to the next
        // folder instead of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / kEmbeddedEnginePlugin, error)) return true;
    }
    return false;
}

bool IsEmbeddedServer()
{
    return IsEmbeddedServer(EnginePluginFolders());
}

}  // namespace ovidat::app
