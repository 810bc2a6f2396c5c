/*
 * Installs an update package over an installation folder. InstallUpdatePackage refuses a target
 * without a manifest, clears an earlier backup, unpacks into a fresh hidden staging folder beside
 * the root, checks the unpacked tree against the package's manifest, then swapIn moves the tree
 * into place. The swap uses one exchanging rename where the file system allows it, otherwise two
 * plain renames; on failure the previous folder is renamed back and the staging folder is removed.
 * The afterStep callback runs between the steps, so an error raised there acts as a failure at
 * that point. StartInstalledProgram then spawns the new program, and OwnArguments supplies this
 * process's arguments for it.
 */
#include "workflow/update/InstallationSwap.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/Errors.h"

// The process environment, handed unchanged to the spawned program.
extern char** environ;

namespace ovidat::workflow {
namespace {

namespace fs = std::filesystem;

std::string readSmallFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("Не удалось прочитать файл " + file.string());
    std::string text;
    // Reads at most kMaxManifestBytes + 1 bytes; gcount trims the string to what was read, so a
    // longer file comes back one byte past the limit rather than whole.
    text.resize(kMaxManifestBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

void step(const InstallOptions& options, const std::string& name)
{
    if (options.afterStep) options.afterStep(name);
}

// The unpacked tree is the package's: its manifest, its program present and executable.
void checkUnpacked(const fs::path& staging, const UpdateManifest& expected)
{
    const UpdateManifest unpacked = ParseUpdateManifest(readSmallFile(staging / kManifestName));
    if (unpacked.Version != expected.Version || unpacked.Program != expected.Program)
        throw Error("Распакованное обновление не совпадает с пакетом обновления.");
    const fs::path program = staging / unpacked.Program;
    // symlink_status does not follow links, so the program must itself be a regular file, and
    // access checks it is executable by this process.
    if (!fs::is_regular_file(fs::symlink_status(program)) || ::access(program.c_str(), X_OK) != 0)
        throw Error("В пакете обновления нет исполняемой программы " + unpacked.Program + ".");
}

[[noreturn]] void raiseRename(const fs::path& from, const fs::path& to, int code)
{
    throw Error("Не удалось переименовать " + from.string() + " в " + to.string() + ": " + std::strerror(code));
}

// Swaps by exchanging both names; false when the file system cannot exchange.
bool exchange(const fs::path& staging, const fs::path& root)
{
    // RENAME_EXCHANGE swaps both existing names in one step; EINVAL, ENOSYS and ENOTSUP mean the
    // kernel or file system lacks it, so the caller falls back to two renames, while any other
    // errno is raised.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, root.c_str(), RENAME_EXCHANGE) == 0) return true;
    const int code = errno;
    if (code == EINVAL || code == ENOSYS || code == ENOTSUP) return false;
    raiseRename(staging, root, code);
}

void swapIn(const fs::path& staging, const fs::path& root, const InstallOptions& options)
{
    const fs::path backup = BackupFolderOf(root);
    if (options.useExchange && exchange(staging, root)) {
        // staging holds the previous installation now; a failure from here on puts it back.
        try {
            step(options, "swapped");
            if (::rename(staging.c_str(), backup.c_str()) != 0) raiseRename(staging, backup, errno);
        } catch (...) {
            ::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, root.c_str(), RENAME_EXCHANGE);
            throw;
        }
        return;
    }
    // Fallback path: between this rename and the next one, nothing exists under the root's name.
    if (::rename(root.c_str(), backup.c_str()) != 0) raiseRename(root, backup, errno);
    try {
        step(options, "moved-aside");
        if (::rename(staging.c_str(), root.c_str()) != 0) raiseRename(staging, root, errno);
        step(options, "swapped");
    } catch (...) {
        std::error_code ignored;
        // When the new tree already reached root, it goes back to staging so the caller's cleanup
        // removes it and the backup can take root's name again.
        if (fs::exists(fs::symlink_status(root, ignored))) fs::rename(root, staging, ignored);
        if (::rename(backup.c_str(), root.c_str()) != 0)
            throw Error("Не удалось восстановить папку установки " + root.string() + " из " + backup.string() + ".");
        throw;
    }
}

fs::path newStagingFolder(const fs::path& root)
{
    // mkdtemp replaces the six X's in place: root /opt/app gives something like
    // /opt/.app.update-ab12Cd. Keeping it beside the root keeps it on the same file system, which
    // rename needs.
    std::string pattern = (root.parent_path() / ("." + root.filename().string() + ".update-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw Error("Не удалось создать папку для обновления рядом с " + root.string() + ": " + std::strerror(errno));
    return pattern;
}

}  // namespace

fs::path FindInstallationRoot(const fs::path& program)
{
    fs::path folder = program.parent_path();
    // Tries the program's folder and at most two above it: for /opt/app/bin/prog it checks
    // /opt/app/bin, /opt/app, then /opt. Stopping at the root path matters because the root's
    // parent is itself.
    for (int level = 0; level < 3 && !folder.empty(); ++level) {
        std::error_code ec;
        if (fs::is_regular_file(folder / kManifestName, ec)) return folder;
        if (folder == folder.root_path()) break;
        folder = folder.parent_path();
    }
    return {};
}

fs::path BackupFolderOf(const fs::path& root)
{
    return root.parent_path() / (root.filename().string() + ".bak");
}

UpdateManifest InstallUpdatePackage(const fs::path& package, const fs::path& root, const InstallOptions& options)
{
    if (root.empty() || !fs::is_regular_file(root / kManifestName)) {
        std::string text = kMsgNotInstalledFromPackage;
        throw Error(text.replace(text.find("%s"), 2, kManifestName));
    }
    // The package's manifest is read before anything on disk changes, so a bad package fails with
    // the installation untouched.
    const UpdateManifest manifest = ReadPackageManifest(package);
    // The backup name must be free before swapIn renames the old installation to it; DeleteOldApp
    // raises when it cannot clear it.
    DeleteOldApp(root);
    const fs::path staging = newStagingFolder(root);
    try {
        ExtractUpdatePackage(package, staging);
        step(options, "unpacked");
        checkUnpacked(staging, manifest);
        step(options, "checked");
        swapIn(staging, root, options);
    } catch (...) {
        std::error_code ignored;
        // Any failure, including one after swapIn restored the root, leaves no staging folder
        // behind.
        fs::remove_all(staging, ignored);
        throw;
    }
    return manifest;
}

void StartInstalledProgram(const fs::path& root, const UpdateManifest& manifest, const std::vector<std::string>& arguments)
{
    const std::string program = (root / manifest.Program).string();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A non-portable extension; the child starts with root as its working directory.
    posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
    pid_t child = 0;
    const int code = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Only the spawn itself is checked; the child is not waited for.
    if (code != 0) throw Error("Не удалось запустить " + program + ": " + std::strerror(code));
}

void DeleteOldApp(const fs::path& root)
{
    const fs::path backup = BackupFolderOf(root);
    std::error_code ec;
    // No backup is not an error; symlink_status means a link under the backup's name is removed,
    // not followed.
    if (!fs::exists(fs::symlink_status(backup, ec))) return;
    fs::remove_all(backup, ec);
    if (fs::exists(fs::symlink_status(backup, ec))) throw Error(kMsgOldAppNotDeleted);
}

std::vector<std::string> OwnArguments()
{
    // Linux-only: the file holds the arguments separated by NUL bytes, the first being the program
    // name, which is dropped. An unreadable file gives an empty list.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

}  // namespace ovidat::workflow
