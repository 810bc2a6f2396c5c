#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// The update package of the whole installation (docs/update.md): one gzip-compressed
// tar archive of an installed tree whose root holds the manifest "update-manifest.ini".
// The same manifest stays in the installed tree, which is how a running program finds
// the root of its installation.
namespace ovidat::workflow {

inline constexpr const char* kManifestName = "update-manifest.ini";
inline constexpr int kPackageFormat = 1;

struct UpdateManifest {
    int Format = 0;
    std::string Version;  // four dot-separated numbers
    std::string Program;  // the program to start, relative to the root (e.g. "bin/ovidat")
};

// Reads a manifest text ("[Package]" with Format, Version and Program); raises Error
// naming what is wrong.
UpdateManifest ParseUpdateManifest(const std::string& text);
std::string ManifestText(const UpdateManifest& manifest);

// The manifest of a package file, read through the whole archive so that every entry's
// name and kind is checked as well; raises Error on anything that is not a sound package.
UpdateManifest ReadPackageManifest(const std::filesystem::path& package);
UpdateManifest ReadPackageManifest(const void* data, std::size_t size);

// Unpacks a package into an empty folder; raises Error (the folder may then hold part
// of the package: the caller removes it).
void ExtractUpdatePackage(const std::filesystem::path& package, const std::filesystem::path& target);

// Writes the package of an installed tree (its root must hold a valid manifest);
// regular files, folders and relative symbolic links only.
void WriteUpdatePackage(const std::filesystem::path& installTree, const std::filesystem::path& output);

// Limits of a package: far above any installation, they keep a hostile archive from
// filling the disk.
inline constexpr std::size_t kMaxPackageEntries = 100000;
inline constexpr std::uintmax_t kMaxPackageBytes = std::uintmax_t{4} << 30;
inline constexpr std::size_t kMaxManifestBytes = 64 * 1024;

inline constexpr const char* kMsgNotAPackage = "Файл обновления приложения не является пакетом обновления: %s";

}  // namespace ovidat::workflow
