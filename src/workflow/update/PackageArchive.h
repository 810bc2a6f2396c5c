/*
 * A reader limited to gzip-compressed tar and an entry walker that refuses the whole package at
 * the first entry breaking a rule; walkEntries relies on refuse never returning, so each refusal
 * ends the walk by exception.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "common/Errors.h"
#include "workflow/update/UpdatePackage.h"

// The archive reading shared by the package's manifest reader and its unpacking.
namespace ovidat::workflow::package_detail {

[[noreturn]] void refuse(const std::string& reason);
std::string entryName(const char* raw);
bool safeLinkTarget(const std::string& name, const char* target);

struct ArchiveDeleter {
    // unique_ptr never calls the deleter for a null handle, so only a handle archive_read_new
    // produced is freed.
    void operator()(archive* handle) const { archive_read_free(handle); }
};
using ReadArchive = std::unique_ptr<archive, ArchiveDeleter>;

inline ReadArchive newReader()
{
    ReadArchive reader(archive_read_new());
    if (!reader) throw Error("libarchive: out of memory");
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    return reader;
}

inline std::string archiveError(archive* handle, const std::string& fallback)
{
    const char* text = archive_error_string(handle);
    // Falls back when libarchive has set no message.
    return text != nullptr ? std::string(text) : fallback;
}

// Walks the entries, checking each (name, kind, links, count and total size); calls
// visit(entry, name) for every sound one. An entry named "" is the root itself.
template <typename Visit>
void walkEntries(archive* reader, Visit visit)
{
    std::size_t count = 0;
    std::uintmax_t total = 0;
    std::set<std::string> names;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF) return;
        if (status != ARCHIVE_OK) refuse(archiveError(reader, "архив повреждён"));
        // Counted before the name is read, so the limit covers every header, including ones
        // refused later.
        if (++count > kMaxPackageEntries) refuse("слишком много файлов");
        const std::string name = entryName(archive_entry_pathname(entry));
        if (!names.insert(name).second) refuse("повторный элемент " + name);
        const auto type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) != nullptr) refuse("жесткая ссылка " + name);
        // Hard links are refused whatever their type; symbolic links only when safeLinkTarget
        // rejects the target for that name.
        if (type == AE_IFLNK && !safeLinkTarget(name, archive_entry_symlink(entry)))
            refuse("ссылка за пределы пакета " + name);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) refuse("недопустимый вид файла " + name);
        // A negative size is refused before it is added, so casting it to the unsigned total
        // cannot wrap; the total counts declared sizes and is checked after each addition.
        if (archive_entry_size(entry) < 0) refuse("размер файла " + name);
        total += static_cast<std::uintmax_t>(archive_entry_size(entry));
        if (total > kMaxPackageBytes) refuse("слишком большой объем");
        visit(entry, name);
    }
}

}  // namespace ovidat::workflow::package_detail
