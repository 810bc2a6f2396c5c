/*
 * Reads and checks the manifest of an update package and the names of its entries.
 * ReadPackageManifest opens the archive from a file or from memory and hands it to manifestOf.
 * manifestOf walks every entry through walkEntries, skips the data of all entries but the
 * manifest, and reads the manifest as text under a size limit. ParseUpdateManifest keeps only keys
 * under [Package] and refuses a wrong format, a bad version or a program path that entryName would
 * change. entryName and safeLinkTarget are shared with the unpacking and writing code, and refuse
 * builds every error from kMsgNotAPackage.
 */
#include "workflow/update/UpdatePackage.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "workflow/update/PackageArchive.h"
#include "common/Errors.h"

namespace ovidat::workflow {
namespace fs = std::filesystem;
namespace package_detail {

// Puts the reason in place of the %s in kMsgNotAPackage and throws; the template must contain %s
// for the replace to work.
[[noreturn]] void refuse(const std::string& reason)
{
    std::string text = kMsgNotAPackage;
    text.replace(text.find("%s"), 2, reason);
    throw Error(text);
}

// Strips spaces, tabs and carriage returns at both ends, so a manifest with CRLF line ends reads
// the same; an all-blank text gives an empty string.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A name inside the package: relative, without "..", leading "./" removed.
std::string entryName(const char* raw)
{
    if (raw == nullptr) refuse("элемент архива без имени");
    std::string name(raw);
    while (name.rfind("./", 0) == 0) name.erase(0, 2);
    while (!name.empty() && name.back() == '/') name.pop_back();
    // Leading "./" and trailing slashes are already gone, so "././bin/" has become "bin". An empty
    // result stands for the root folder ("./" or "."), and callers skip it.
    if (name.empty() || name == ".") return {};
    if (name.front() == '/') refuse("абсолютный путь " + name);
    // Each slash-separated part is compared whole, so "a/../b" is refused while a name that only
    // contains dots, such as "a..b", passes.
    std::istringstream parts(name);
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..") refuse("путь за пределами пакета " + name);
    return name;
}

// A link target that, taken from the link's own folder, stays inside the package.
bool safeLinkTarget(const std::string& name, const char* target)
{
    if (target == nullptr || *target == '\0' || *target == '/') return false;
    // depth starts at the number of folders above the link. For "bin/lib/x" it is 2: each ".."
    // climbs one level and each other non-empty part goes down one. From there "../../y" reaches 0
    // and passes, while "../../../y" reaches -1 and fails. Because depth is checked after every
    // part, a target that leaves the package and comes back is still refused.
    long depth = static_cast<long>(std::count(name.begin(), name.end(), '/'));
    std::istringstream parts(target);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part == "..") --depth;
        else if (!part.empty() && part != ".") ++depth;
        if (depth < 0) return false;
    }
    return true;
}

std::string readEntryText(archive* reader, std::size_t limit)
{
    std::string text;
    char buffer[8192];
    for (;;) {
        const la_ssize_t read = archive_read_data(reader, buffer, sizeof buffer);
        if (read < 0) refuse(archiveError(reader, "архив повреждён"));
        if (read == 0) return text;
        // The limit is checked before appending, so the text never grows past it.
        if (text.size() + static_cast<std::size_t>(read) > limit) refuse("слишком большой манифест");
        text.append(buffer, static_cast<std::size_t>(read));
    }
}

UpdateManifest manifestOf(archive* reader)
{
    std::optional<UpdateManifest> manifest;
    // Every entry passes through walkEntries, so the manifest is returned only after the names and
    // kinds of the whole archive were checked.
    walkEntries(reader, [&](archive_entry* entry, const std::string& name) {
        if (name != kManifestName) {
            archive_read_data_skip(reader);
            return;
        }
        // A second manifest entry, or one that is not a regular file, is refused.
        if (manifest || archive_entry_filetype(entry) != AE_IFREG) refuse("повторный манифест");
        manifest = ParseUpdateManifest(readEntryText(reader, kMaxManifestBytes));
    });
    if (!manifest) refuse(std::string("нет манифеста ") + kManifestName);
    return *manifest;
}

}  // namespace package_detail

using namespace package_detail;

UpdateManifest ParseUpdateManifest(const std::string& text)
{
    if (text.size() > kMaxManifestBytes) refuse("слишком большой манифест");
    UpdateManifest manifest;
    std::istringstream lines(text);
    bool inPackage = false;
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other section header switches reading off until [Package] appears again.
            inPackage = line == "[Package]";
            continue;
        }
        const auto equals = line.find('=');
        // Keys outside [Package] and lines without '=' are ignored. A repeated key keeps its last
        // value.
        if (!inPackage || equals == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        // Only the exact value "1" gives format 1; any other value becomes -1 so the format check
        // below fails.
        if (key == "Format") manifest.Format = value == "1" ? 1 : -1;
        if (key == "Version") manifest.Version = value;
        if (key == "Program") manifest.Program = value;
    }
    if (manifest.Format != kPackageFormat) refuse("неизвестный формат пакета");
    if (manifest.Version.empty() || manifest.Version.size() > 15) refuse("неверная версия в манифесте");
    if (manifest.Program.empty()) refuse("в манифесте не указана программа");
    // The program path must already be in entryName's normal form: "bin/ovidat" passes, while
    // "./bin/ovidat", "/bin/ovidat" or "bin/../x" are refused.
    if (entryName(manifest.Program.c_str()) != manifest.Program) refuse("неверный путь программы в манифесте");
    return manifest;
}

std::string ManifestText(const UpdateManifest& manifest)
{
    // Writes exactly the three keys that ParseUpdateManifest requires, so its output parses back
    // to the same manifest.
    return "[Package]\nFormat=" + std::to_string(manifest.Format) + "\nVersion=" + manifest.Version +
           "\nProgram=" + manifest.Program + "\n";
}

UpdateManifest ReadPackageManifest(const fs::path& package)
{
    ReadArchive reader = newReader();
    // The archive is read in 64 KiB blocks.
    if (archive_read_open_filename(reader.get(), package.c_str(), 64 * 1024) != ARCHIVE_OK)
        refuse(archiveError(reader.get(), package.string()));
    return manifestOf(reader.get());
}

UpdateManifest ReadPackageManifest(const void* data, std::size_t size)
{
    ReadArchive reader = newReader();
    if (archive_read_open_memory(reader.get(), data, size) != ARCHIVE_OK)
        refuse(archiveError(reader.get(), "архив повреждён"));
    return manifestOf(reader.get());
}

}  // namespace ovidat::workflow
