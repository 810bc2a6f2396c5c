#pragma once

#include <filesystem>

// An exclusive lock named by a file path, held by one process at a time.
//
// The lock is an flock on the file; the file is created when missing and
// removed again by its holder on release, so nothing is left behind. A waiter
// that locked a file its holder had just removed notices (the name no longer
// leads to the locked file) and tries again with the new one, so two processes
// never hold the lock of one name at once.
namespace ovidat::common {

class PathLock {
public:
    // Waits until the lock is held. Raises FileWriteError when the file cannot be created.
    explicit PathLock(std::filesystem::path file);
    ~PathLock();
    PathLock(const PathLock&) = delete;
    PathLock& operator=(const PathLock&) = delete;

    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace ovidat::common
