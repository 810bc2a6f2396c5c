// Unpacking and writing update packages (the reading of names and kinds is shared with
// the manifest reader in PackageArchive.h).
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "common/Errors.h"
#include "workflow/update/PackageArchive.h"
#include "workflow/update/UpdatePackage.h"

namespace ovidat::workflow {
namespace {

namespace fs = std::filesystem;
using package_detail::archiveError;
using package_detail::refuse;

// Frees a libarchive writer, used both for the disk writer of unpacking and for the archive writer
// of packing.
struct WriteDeleter {
    void operator()(archive* handle) const { archive_write_free(handle); }
};
using WriteArchive = std::unique_ptr<archive, WriteDeleter>;

// Frees the entry built by addFile, whether its header was written or an exception left early.
struct EntryDeleter {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

// Moves one entry's data block by block and passes each block's offset, so the writer puts it at
// the same position in the file. Read failures are reported as a damaged package and write
// failures as an unpacking error.
void copyData(archive* reader, archive* writer)
{
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return;
        if (status != ARCHIVE_OK) refuse(archiveError(reader, "архив повреждён"));
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
            throw Error("Не удалось распаковать файл обновления: " + archiveError(writer, "ошибка записи"));
    }
}

// Adds one path of the tree under the given package name. lstat is used so that a symbolic link is
// stored as a link rather than followed. Anything other than a regular file, a folder or a link
// that stays inside the package throws before its header is written.
void addFile(archive* writer, const fs::path& tree, const fs::path& file, const std::string& name)
{
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) throw Error("Не удалось прочитать " + file.string());
    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), name.c_str());
    // Only the file type and the permission bits are kept, so set-id and sticky bits are dropped:
    // mode 04755 is stored as 0755 plus the type.
    archive_entry_set_mode(entry.get(), info.st_mode & (S_IFMT | 0777));
    archive_entry_set_mtime(entry.get(), info.st_mtime, 0);
    std::string target;
    if (S_ISLNK(info.st_mode)) {
        target = fs::read_symlink(file).string();
        // The link is judged from its own package name, e.g. "bin/x" may point to "../lib/y" but
        // not to "../../y".
        if (!package_detail::safeLinkTarget(name, target.c_str()))
            throw Error("Ссылка " + file.string() + " ведет за пределы " + tree.string());
        archive_entry_set_symlink(entry.get(), target.c_str());
    } else if (S_ISREG(info.st_mode)) {
        // Only regular files get a size; folders and links carry no data.
        archive_entry_set_size(entry.get(), info.st_size);
    } else if (!S_ISDIR(info.st_mode)) {
        throw Error("Недопустимый вид файла в пакете: " + file.string());
    }
    if (archive_write_header(writer, entry.get()) != ARCHIVE_OK)
        throw Error("Не удалось записать пакет обновления: " + archiveError(writer, name));
    // Folders and links are complete with their header alone.
    if (!S_ISREG(info.st_mode)) return;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(64 * 1024);
    // The loop ends at end of file, and the last partial block is still written because gcount
    // holds its length.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto read = in.gcount();
        if (read > 0 && archive_write_data(writer, buffer.data(), static_cast<size_t>(read)) != read)
            throw Error("Не удалось записать пакет обновления: " + archiveError(writer, name));
    }
}

}  // namespace

// Reads the package with the same entry walk as the manifest reader and writes each entry under
// target with libarchive's disk writer. NO_OVERWRITE turns an already existing file into an error
// instead of a replacement. SECURE_SYMLINKS stops an entry from being written through a link
// unpacked earlier.
void ExtractUpdatePackage(const fs::path& package, const fs::path& target)
{
    package_detail::ReadArchive reader = package_detail::newReader();
    if (archive_read_open_filename(reader.get(), package.c_str(), 64 * 1024) != ARCHIVE_OK)
        refuse(archiveError(reader.get(), package.string()));
    WriteArchive writer(archive_write_disk_new());
    if (!writer) throw Error("libarchive: out of memory");
    // The names are made absolute below, inside the target, after walkEntries refused
    // absolute names and ".." of the package itself.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_NO_OVERWRITE);
    package_detail::walkEntries(reader.get(), [&](archive_entry* entry, const std::string& name) {
        if (name.empty()) return;  // the root folder itself
        const std::string full = (target / name).string();
        // Rewriting the name is what places the entry: "bin/x" unpacked into "/tmp/u" becomes
        // "/tmp/u/bin/x".
        archive_entry_set_pathname(entry, full.c_str());
        // Owner and group stay the installing user's; set-id bits are never unpacked.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            throw Error("Не удалось распаковать файл обновления: " + archiveError(writer.get(), name));
        // Entries without data, such as folders and links, skip the copy but still need
        // finish_entry below.
        if (archive_entry_size(entry) > 0) copyData(reader.get(), writer.get());
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            throw Error("Не удалось распаковать файл обновления: " + archiveError(writer.get(), name));
    });
    // Closing the disk writer can still fail, so its status is turned into an error too.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        throw Error("Не удалось распаковать файл обновления: " + archiveError(writer.get(), target.string()));
}

// The tree's manifest is checked before any output is created. A missing manifest file reads as
// empty text and fails the parse.
void WriteUpdatePackage(const fs::path& installTree, const fs::path& output)
{
    std::ifstream manifestFile(installTree / kManifestName, std::ios::binary);
    std::ostringstream manifest;
    manifest << manifestFile.rdbuf();
    ParseUpdateManifest(manifest.str());
    WriteArchive writer(archive_write_new());
    if (!writer) throw Error("libarchive: out of memory");
    // The output is a gzip-compressed tar in the restricted pax format.
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_format_pax_restricted(writer.get());
    if (archive_write_open_filename(writer.get(), output.c_str()) != ARCHIVE_OK)
        throw Error("Не удалось создать пакет обновления " + output.string() + ": " + archiveError(writer.get(), ""));
    // The manifest first: readers find the version without unpacking the rest.
    addFile(writer.get(), installTree, installTree / kManifestName, kManifestName);
    // Paths are collected and sorted first, so the package order does not depend on directory
    // listing order, and a folder comes before its contents. Without options the iterator does not
    // descend into linked folders, so these are added as links.
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(installTree); it != fs::recursive_directory_iterator(); ++it)
        files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string name = file.lexically_relative(installTree).generic_string();
        // The manifest was already written first and is skipped here so it appears once.
        if (name != kManifestName) addFile(writer.get(), installTree, file, name);
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        throw Error("Не удалось записать пакет обновления: " + archiveError(writer.get(), output.string()));
}

}  // namespace ovidat::workflow
