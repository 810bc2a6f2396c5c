/*
 * Chooses a per-user, per-database folder for the engine's lock files and publishes it through
 * FIREBIRD_LOCK. A preset value of the variable always wins. Otherwise prepareEngineLockFolder
 * decides once per process, under a mutex: it hashes the canonical database path into a folder
 * below a user-only root and sets the variable only after every level has proved to be a directory
 * owned by this user. currentEngineLockFolder reports the preset, the chosen folder, or an empty
 * path.
 */
#include "db/EngineLockFolder.h"

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <mutex>

namespace ovidat::db {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockVariable = "FIREBIRD_LOCK";

std::mutex& lockFolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The value FIREBIRD_LOCK had when the program started, before it set its own.
const std::string& presetLockFolder()
{
    // Captured on first use; both public functions read it before any setenv, so it never sees the
    // program's own value.
    static const std::string preset = [] {
        const char* value = std::getenv(kLockVariable);
        return std::string(value != nullptr ? value : "");
    }();
    return preset;
}

// Set on the first call to prepareEngineLockFolder, even when the folders cannot be made, so later
// databases never move the lock folder.
bool chosen = false;

// Creates a private folder; true when it is a folder of this user (and no link).
bool privateFolder(const fs::path& folder)
{
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    // mkdir's result is ignored: a folder that already exists passes when lstat, which does not
    // follow links, shows a directory owned by the current user.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

std::string hexDigest(const std::string& text)
{
    unsigned char digest[16];
    // If libsodium cannot start, std::hash supplies a decimal name instead of the 32 hex digits.
    if (::sodium_init() < 0) return std::to_string(std::hash<std::string>{}(text));
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr,
                       0);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

fs::path canonicalName(const std::string& databaseFile)
{
    std::error_code error;
    fs::path absolute = fs::absolute(databaseFile, error);
    if (error) absolute = databaseFile;
    fs::path canonical = fs::weakly_canonical(absolute, error);
    // Different spellings of one file ("./a.fdb", "dir/../a.fdb") reach the same name, and so the
    // same digest and folder.
    return error ? absolute.lexically_normal() : canonical;
}

}  // namespace

fs::path engineLockRoot()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // The runtime directory is used only when it is an absolute path to an existing directory;
    // otherwise a folder named with the user id is made under /tmp.
    if (runtime != nullptr && *runtime == '/' && fs::is_directory(runtime, error)) {
        return fs::path(runtime) / "ovidat" / "firebird";
    }
    return fs::path("/tmp") / ("ovidat-" + std::to_string(::getuid())) / "firebird";
}

fs::path engineLockFolderFor(const std::string& databaseFile)
{
    return engineLockRoot() / hexDigest(canonicalName(databaseFile).string());
}

void prepareEngineLockFolder(const std::string& databaseFile)
{
    std::lock_guard<std::mutex> guard(lockFolderMutex());
    if (chosen || !presetLockFolder().empty()) return;
    chosen = true;
    const fs::path folder = engineLockFolderFor(databaseFile);
    const fs::path root = engineLockRoot();
    // The levels are checked from the top down; any level that fails leaves FIREBIRD_LOCK unset.
    if (!privateFolder(root.parent_path()) || !privateFolder(root) || !privateFolder(folder)) return;
    ::setenv(kLockVariable, folder.c_str(), 1);
}

fs::path currentEngineLockFolder()
{
    std::lock_guard<std::mutex> guard(lockFolderMutex());
    if (!presetLockFolder().empty()) return presetLockFolder();
    const char* value = std::getenv(kLockVariable);
    // Empty when no choice was made yet, or when the choice set nothing.
    return chosen && value != nullptr ? fs::path(value) : fs::path();
}

}  // namespace ovidat::db
