#include "common/PathLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/AtomicFile.h"

namespace ovidat::common {
namespace {

// True when the name still leads to the file open on fd.
bool nameLeadsTo(const std::filesystem::path& file, int fd)
{
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0 || ::lstat(file.c_str(), &named) != 0) return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int lockOnce(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw FileWriteError(file, std::strerror(errno));
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int code = errno;
        ::close(fd);
        throw FileWriteError(file, std::strerror(code));
    }
    if (nameLeadsTo(file, fd)) return fd;
    ::close(fd);  // the previous holder removed it meanwhile
    return -1;
}

}  // namespace

PathLock::PathLock(std::filesystem::path file) : file_(std::move(file))
{
    while (fd_ < 0) fd_ = lockOnce(file_);
}

PathLock::~PathLock()
{
    // Removed while still locked: a waiter then finds the name gone and starts over.
    ::unlink(file_.c_str());
    ::close(fd_);
}

}  // namespace ovidat::common
