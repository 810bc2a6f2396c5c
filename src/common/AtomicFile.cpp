/*
 * Implements whole-or-nothing file writing with POSIX and Linux calls: AtomicFileTemporary creates
 * an exclusive, randomly named file beside the target and removes it unless told it was renamed,
 * AtomicFileWriter streams pieces into it, and commit flushes, closes and renames it over the
 * target before flushing the folder. The no-replace rename falls back to a hard link and unlink
 * where RENAME_NOREPLACE is unsupported. Each failure becomes a FileWriteError carrying the
 * system's reason.
 */
#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ovidat::common {
namespace {

namespace fs = std::filesystem;

// Names longer than this are shortened inside the temporary name (limit 255 bytes).
constexpr std::size_t kNameRoom = 200;
// At most this many random names are tried while each attempt collides with an existing file.
constexpr int kNameAttempts = 16;

[[noreturn]] void fail(const fs::path& target, int code)
{
    throw FileWriteError(target, std::strerror(code));
}

std::string randomSuffix()
{
    // Eight random bytes give sixteen hexadecimal digits, the length isTemporaryNameOf expects;
    // interrupted or short getrandom reads are repeated until all bytes are filled.
    unsigned char bytes[8] = {};
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        const ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileWriteError("", std::strerror(errno));
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        // High nibble first: byte 0x3A gives '3' and then 'a'.
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

}  // namespace

// Owns the descriptor and the name of the temporary file until it has been renamed.
class AtomicFileTemporary {
public:
    AtomicFileTemporary(const fs::path& target, mode_t mode)
    {
        for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
            path_ = temporaryNameFor(target);
            // O_EXCL with O_NOFOLLOW makes creation fail instead of opening a file or link already
            // at that name; EEXIST only moves on to the next name, any other error fails at once.
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (fd_ < 0 && errno != EEXIST) fail(target, errno);
        }
        if (fd_ < 0) fail(target, EEXIST);
    }
    ~AtomicFileTemporary()
    {
        if (fd_ >= 0) ::close(fd_);
        // Unless renamed() cleared the path, the temporary file is removed, so an uncommitted
        // writer leaves nothing behind.
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    AtomicFileTemporary(const AtomicFileTemporary&) = delete;
    AtomicFileTemporary& operator=(const AtomicFileTemporary&) = delete;

    int fd() const { return fd_; }
    const fs::path& path() const { return path_; }
    // Closes the descriptor; the caller renames the file next.
    int close()
    {
        const int result = ::close(fd_);
        // The descriptor is marked closed even when close fails, so the destructor never closes it
        // a second time.
        fd_ = -1;
        return result;
    }
    // The file has its final name now: nothing to remove any more.
    void renamed() { path_.clear(); }

private:
    fs::path path_;
    int fd_ = -1;
};

namespace {

void writeAll(int fd, std::string_view content, const fs::path& target)
{
    std::size_t written = 0;
    while (written < content.size()) {
        // write may take fewer bytes than asked; the loop goes on from the new offset until
        // everything is written, and retries on EINTR.
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(target, errno);
        written += static_cast<std::size_t>(n);
    }
}

// Gives the temporary file the target's name without ever replacing a file that exists.
int renameNoReplace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only EINVAL and ENOSYS, the flag being unsupported, lead to the fallback; any other error,
    // EEXIST included, is returned with errno set.
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without the flag: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    ::unlink(from.c_str());
    return 0;
}

// Makes the rename itself durable; file systems that cannot flush a folder are left as they are.
void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

fs::path temporaryNameFor(const fs::path& target)
{
    // The name is cut to kNameRoom bytes so the dots, suffix and extension still fit: a 250-byte
    // name keeps 200 bytes and grows by 1 + 1 + 16 + 4 = 22 to 222.
    const std::string name = target.filename().string().substr(0, kNameRoom);
    return target.parent_path() / ("." + name + "." + randomSuffix() + ".tmp");
}

bool isTemporaryNameOf(const fs::path& file, const fs::path& target)
{
    const std::string prefix = "." + target.filename().string().substr(0, kNameRoom) + ".";
    const std::string name = file.filename().string();
    constexpr std::size_t kSuffixDigits = 16;
    constexpr std::string_view kExtension = ".tmp";
    // The exact length rules out other files sharing the prefix: for target "a.txt" the prefix
    // ".a.txt." has 7 bytes, so a match must be 7 + 16 + 4 = 27 bytes long.
    if (name.size() != prefix.size() + kSuffixDigits + kExtension.size()) return false;
    if (name.compare(0, prefix.size(), prefix) != 0 || !name.ends_with(kExtension)) return false;
    const std::string_view digits(name.data() + prefix.size(), kSuffixDigits);
    return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

void renameWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (renameNoReplace(from, to) != 0) fail(to, errno);
}

FileWriteError::FileWriteError(const fs::path& file, std::string reason)
    : FileCreateError("Cannot create file \"" + file.string() + "\". " + reason),
      file_(file),
      reason_(std::move(reason))
{
}

fs::path resolveWriteTarget(const fs::path& file)
{
    std::error_code error;
    // On any error while checking or reading the link, the name itself is returned.
    if (!fs::is_symlink(file, error)) return file;
    const fs::path target = fs::read_symlink(file, error);
    if (error) return file;
    return target.is_absolute() ? target : file.parent_path() / target;
}

AtomicFileWriter::AtomicFileWriter(const fs::path& file, const AtomicWriteOptions& options)
    : target_(resolveWriteTarget(file)), options_(options)
{
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    // With keepExisting any existing target fails here, before a temporary is created; a directory
    // can never be replaced.
    if (exists && options_.keepExisting) fail(target_, EEXIST);
    if (exists && S_ISDIR(existing.st_mode)) fail(target_, EISDIR);
    temporary_ = std::make_unique<AtomicFileTemporary>(target_, options_.newFileMode);
    // The existing file's low twelve mode bits (permissions, setuid, setgid and sticky) are copied
    // onto the temporary, so the replacement carries them.
    if (exists) ::fchmod(temporary_->fd(), existing.st_mode & 07777);
}

AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::write(std::string_view piece)
{
    if (!temporary_) throw FileWriteError(target_, std::strerror(EBADF));
    writeAll(temporary_->fd(), piece, target_);
    written_ += static_cast<off_t>(piece.size());
    // 8 << 20 bytes is 8 MiB: once that much has been written since the last hand-off, write-back
    // of that range is started.
    constexpr off_t kWriteBehind = 8 << 20;
    if (written_ - handedToDisk_ >= kWriteBehind) {
        // Only a request to start writing back; errors surface at the flush of commit().
        ::sync_file_range(temporary_->fd(), handedToDisk_, written_ - handedToDisk_, SYNC_FILE_RANGE_WRITE);
        handedToDisk_ = written_;
    }
}

void AtomicFileWriter::commit()
{
    if (!temporary_) throw FileWriteError(target_, std::strerror(EBADF));
    // Moving the temporary out first means a failed commit destroys it and unlinks the file, and
    // any later write or commit fails with EBADF.
    const auto temporary = std::move(temporary_);
    // The data is flushed before the rename, so the target's name is given to the new file only
    // after its content has been flushed.
    if (::fsync(temporary->fd()) != 0) fail(target_, errno);
    if (temporary->close() != 0) fail(target_, errno);
    const int renamed = options_.keepExisting ? renameNoReplace(temporary->path(), target_)
                                              : ::rename(temporary->path().c_str(), target_.c_str());
    if (renamed != 0) fail(target_, errno);
    temporary->renamed();
    // A failure to flush the folder is ignored, since the rename has already succeeded.
    syncFolder(target_.parent_path());
}

void writeFileAtomically(const fs::path& file, std::string_view content, const AtomicWriteOptions& options)
{
    AtomicFileWriter writer(file, options);
    writer.write(content);
    writer.commit();
}

}  // namespace ovidat::common
