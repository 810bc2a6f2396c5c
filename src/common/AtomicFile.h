#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/Errors.h"

// Writing a file whole or not at all. The content goes into a temporary file
// with a unique, unpredictable name in the target's own folder (created with
// O_EXCL, so nothing planted there is ever followed or truncated), is flushed
// to the disk, and then takes the target's name in one rename; the folder is
// flushed after the rename. A crash, a full disk or a killed process at any
// point leaves either the old file or the new one, never a mixture, and no
// reader ever sees half a file. Every writer of the user's files uses it.
namespace ovidat::common {

// A file that could not be written. what() is "Cannot create file \"PATH\". REASON",
// the form the error handler translates; reason() is the system's reason alone.
class FileWriteError : public FileCreateError {
public:
    FileWriteError(const std::filesystem::path& file, std::string reason);
    const std::filesystem::path& file() const { return file_; }
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path file_;
    std::string reason_;
};

struct AtomicWriteOptions {
    // Permissions of a new file (the process's umask applies). A file that
    // exists keeps its own permissions.
    mode_t newFileMode = 0666;
    // When the target exists already, fail (errno EEXIST) instead of replacing it.
    bool keepExisting = false;
};

class AtomicFileTemporary;

// Writes a file whole or not at all, piece by piece, for content too large to
// be held in memory at once: the pieces go into the temporary file as they
// come, and commit() gives it the target's name. A writer destroyed without a
// commit (an error, an exception passing through) removes the temporary file
// and leaves the target as it was. Raises FileWriteError as writeFileAtomically.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& target, const AtomicWriteOptions& options = {});
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Large content starts going to the disk while later pieces are still written, so
    // that the flush at commit() has less left to wait for.
    void write(std::string_view piece);
    // Flushes the file to the disk and gives it the target's name; nothing can be written after.
    void commit();

private:
    std::filesystem::path target_;
    AtomicWriteOptions options_;
    std::unique_ptr<AtomicFileTemporary> temporary_;
    off_t written_ = 0;
    off_t handedToDisk_ = 0;
};

// Replaces (or creates) the file with the content. When the target is a
// symbolic link, the file it points to is replaced and the link stays.
// Raises FileWriteError; the target is then unchanged and no temporary file is left.
void writeFileAtomically(const std::filesystem::path& target, std::string_view content,
                         const AtomicWriteOptions& options = {});

// A hidden name beside the target that no other file has yet:
// ".NAME.<16 random hexadecimal digits>.tmp" in the target's folder.
std::filesystem::path temporaryNameFor(const std::filesystem::path& target);

// True when the file's name has the form temporaryNameFor gives the target's
// temporaries (the folder is not compared).
bool isTemporaryNameOf(const std::filesystem::path& file, const std::filesystem::path& target);

// Gives the file `from` the name `to` in one step, never replacing a file
// that has that name already (FileWriteError with EEXIST's reason then).
void renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The file a write of this name replaces: the target of a symbolic link
// (relative targets taken from the link's folder), else the name itself.
std::filesystem::path resolveWriteTarget(const std::filesystem::path& file);

}  // namespace ovidat::common
