/*
 * Keeps queued documents and their tickets as files, so the queue survives restarts. place writes
 * a document under a fresh id. A background loop calls processDue, which picks documents older
 * than the ticket delay that have no ticket yet and runs each through the processor and the
 * optional finisher. ticket and removeTicket serve the workstation, and removal moves the document
 * to archive/. The mutex guards the folder scans and file changes and the stop flag. Document
 * processing itself runs without the lock, so place and ticket are not held up while a processor
 * works.
 */
#include "DocumentQueue.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/Errors.h"

namespace ovidat::centre {
namespace fs = std::filesystem;

namespace {

// The worker waits at most this long between passes; stop() wakes it sooner through the condition
// variable.
constexpr auto kPollInterval = std::chrono::milliseconds(100);

FileCreateError writeError(const fs::path& file, int code)
{
    return FileCreateError("Cannot create file " + file.string() + ": " + std::strerror(code));
}

// Syncs the directory entry so a rename or removal survives a crash. If the folder cannot be
// opened, nothing is done and no error is raised.
void flushFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A random identifier: the 32 hexadecimal digits of a version-4 GUID, upper-case, as the
// workstation's GUID_AS_STRING column (VARCHAR(32)) holds it.
std::string newDocumentId()
{
    // sodium_init returns a negative value only on failure; calling it again after a successful
    // initialisation is allowed.
    if (sodium_init() < 0) throw Error("The random number source is not available");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // Sets the version nibble to 4 and the top two bits of byte 8 to binary 10, which together
    // mark a random version-4 GUID.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string id;
    // Each byte becomes two upper-case digits, high nibble first, so 16 bytes give the 32
    // characters that isDocumentId accepts.
    for (int i = 0; i < 16; ++i) {
        id += kHex[bytes[i] >> 4];
        id += kHex[bytes[i] & 15];
    }
    return id;
}

// A missing path, or a path that is not a regular file, gives nullopt; only an existing file is
// read.
std::optional<std::string> readIfExists(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    return readWholeFile(file);
}

}  // namespace

void writeFileDurably(const fs::path& target, const std::string& content)
{
    // The temporary file sits in the target's own folder so that rename replaces the target within
    // one filesystem. For example, a target abc.doc gets the temporary .abc.doc.tmp, whose .tmp
    // extension processDue skips.
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".tmp");
    // O_TRUNC empties a temporary file left behind by an earlier interrupted write. Mode 0600
    // limits the file to its owner.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw writeError(target, errno);
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        // A write interrupted by a signal is retried. Any other failure, or a zero-byte write,
        // removes the temporary file and throws.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            throw writeError(target, code);
        }
        written += static_cast<std::size_t>(n);
    }
    // The data is synced before the rename, so the target name never points at content that has
    // not reached the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        throw writeError(target, code);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        throw writeError(target, code);
    }
    flushFolder(target.parent_path());
}

DocumentQueue::DocumentQueue(fs::path folder, std::unique_ptr<IDocumentProcessor> processor,
                             std::unique_ptr<ITicketFinisher> finisher, SettingsFn settings)
    : folder_(std::move(folder)), processor_(std::move(processor)), finisher_(std::move(finisher)),
      settings_(std::move(settings))
{
    // Creates the three subfolders up front, so later scans and renames can assume they exist.
    for (const char* sub : {"documents", "tickets", "archive"}) fs::create_directories(folder_ / sub);
}

DocumentQueue::~DocumentQueue()
{
    stop();
}

bool DocumentQueue::isDocumentId(const std::string& id)
{
    // 32 digits; the 8-4-4-4-12 form of data folders written before is still read.
    const bool dashed = id.size() == 36;
    // Only the 32-character form and the 36-character dashed form pass. Hex digits must be
    // upper-case, so "0a..." is refused.
    if (id.size() != 32 && !dashed) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool dash = dashed && (i == 8 || i == 13 || i == 18 || i == 23);
        const char c = id[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::string DocumentQueue::place(const std::string& body)
{
    // The id is drawn before the lock is taken. Only the durable write is serialised with scans,
    // ticket writes and removals.
    const std::string id = newDocumentId();
    std::lock_guard lock(mutex_);
    writeFileDurably(folder_ / "documents" / (id + ".doc"), body);
    return id;
}

std::optional<std::string> DocumentQueue::ticket(const std::string& id) const
{
    // Validating the id first means it can only name a file directly inside tickets/.
    if (!isDocumentId(id)) return std::nullopt;
    std::lock_guard lock(mutex_);
    return readIfExists(folder_ / "tickets" / (id + ".xml"));
}

void DocumentQueue::removeTicket(const std::string& id)
{
    if (!isDocumentId(id)) return;
    std::lock_guard lock(mutex_);
    const fs::path ticketFile = folder_ / "tickets" / (id + ".xml");
    std::error_code error;
    // Without a ticket nothing is archived, so a document still waiting for processing cannot be
    // removed through this call.
    if (!fs::exists(ticketFile, error)) return;
    // Errors are collected in the error code rather than thrown. The document is moved to archive
    // first and the ticket is deleted after it.
    fs::rename(folder_ / "documents" / (id + ".doc"), folder_ / "archive" / (id + ".doc"), error);
    fs::remove(ticketFile, error);
    flushFolder(folder_ / "tickets");
}

void DocumentQueue::processOne(const fs::path& document, const CentreSettings& settings)
{
    const std::string id = document.stem().string();
    // The file's write time serves as the receive time, since place writes each document once.
    const auto received = std::chrono::file_clock::to_sys(fs::last_write_time(document));
    // The processor and the finisher run without the lock, so other queue calls proceed during
    // slow processing.
    DocumentVerdict verdict = processor_->process(readWholeFile(document), settings);
    std::string ticketDocument = buildTicket(verdict, settings, received, std::chrono::system_clock::now());
    if (finisher_) ticketDocument = finisher_->finish(std::move(ticketDocument));
    std::lock_guard lock(mutex_);
    // The ticket is written only if the document is still in documents/ when its processing ends.
    if (fs::exists(document)) writeFileDurably(folder_ / "tickets" / (id + ".xml"), ticketDocument);
}

int DocumentQueue::processDue()
{
    // One settings snapshot is used for the whole pass, so the delay and the rules cannot change
    // partway through.
    const auto settings = settings_();
    const auto now = fs::file_time_type::clock::now();
    std::vector<fs::path> due;
    {
        std::lock_guard lock(mutex_);
        std::error_code error;
        // An unreadable folder sets the error code and the loop simply sees no entries.
        for (const auto& entry : fs::directory_iterator(folder_ / "documents", error)) {
            const fs::path& file = entry.path();
            if (file.extension() != ".doc" || !isDocumentId(file.stem().string())) continue;
            if (fs::exists(folder_ / "tickets" / (file.stem().string() + ".xml"))) continue;
            // The age is measured from the document's write time. With a delay of 1000 ms, a
            // document written 400 ms ago is left for a later pass.
            if (now - entry.last_write_time() >= settings->ticketDelay) due.push_back(file);
        }
    }
    int made = 0;
    // Each document is processed on its own, so one failure does not stop the others in the list.
    for (const fs::path& document : due) {
        try {
            processOne(document, *settings);
            ++made;
        } catch (const std::exception&) {
            // The document stays queued and is tried again at the next pass.
        }
    }
    return made;
}

void DocumentQueue::start()
{
    // The worker checks the stop flag under the lock, releases the lock while processDue runs, and
    // then waits up to the poll interval or until it is stopped.
    worker_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            lock.unlock();
            processDue();
            lock.lock();
            wake_.wait_for(lock, kPollInterval, [this] { return stopping_; });
        }
    });
}

void DocumentQueue::stop()
{
    {
        std::lock_guard lock(mutex_);
        // The flag is set under the lock so the worker's wait predicate cannot miss it between its
        // check and its wait. join() is skipped when start() was never called.
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

}  // namespace ovidat::centre
