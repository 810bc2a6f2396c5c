/*
 * Keeps one running instance per user through an exclusive flock on a lock file, and lets a second
 * instance ask the owner to come to the front through a Unix stream socket beside that file.
 * AcquireInstanceMutex opens the lock file once and polls the lock within the configured waits.
 * Only the owner may call ListenForActivation, which starts a Listener thread that accepts
 * connections, checks the peer's uid and answers one request line with one reply line.
 * ActivateRunningInstance is the client half of that exchange. Release stops the listener before
 * it drops the lock.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "platform/Folders.h"
#include "common/Errors.h"

namespace ovidat::platform {
namespace {

constexpr std::string_view kActivateRequest = "ACTIVATE\n";
constexpr std::string_view kActivateReply = "OK\n";
constexpr std::chrono::milliseconds kPollInterval{25};
// Bounds every send and receive on both sides, so a silent peer cannot block the listener thread
// or the asking instance for long.
constexpr int kSocketTimeoutSeconds = 2;

// A file descriptor closed with its owner.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        // Closing happens only for a valid descriptor; reset with no argument leaves the wrapper
        // empty.
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

std::optional<sockaddr_un> socketAddress(const std::filesystem::path& file)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = file.string();
    // The path must fit together with its terminating NUL, so a path of sizeof(sun_path) bytes or
    // more gives nullopt rather than being cut short.
    if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

const sockaddr* asSockaddr(const sockaddr_un& address)
{
    return reinterpret_cast<const sockaddr*>(&address);
}

void setTimeouts(int fd)
{
    timeval timeout{kSocketTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool sendAll(int fd, std::string_view text)
{
    // One send call only: a partial send counts as failure. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of SIGPIPE.
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Reads one short line (up to "\n"), or what arrived before the peer closed or the time-out.
std::string receiveLine(int fd)
{
    std::string line;
    std::array<char, 32> buffer{};
    // Stops at a newline, past 64 characters, at end of stream, on an error or on the time-out.
    // Any bytes after the newline stay in the result, so callers' exact comparisons reject them.
    while (line.size() < 64 && line.find('\n') == std::string::npos) {
        const ssize_t count = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (count <= 0) break;
        line.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return line;
}

bool isSameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    // A failed query counts as a different user, so the request is refused.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

// Accepts activation requests on a thread of its own until destroyed.
class InstanceLock::Listener {
public:
    Listener(std::filesystem::path socketFile, std::function<void()> onActivate)
        : socketFile_(std::move(socketFile)), onActivate_(std::move(onActivate))
    {
    }

    ~Listener()
    {
        if (thread_.joinable()) {
            const char stop = 0;
            // One byte on the pipe wakes the poll in run(), which then returns; the join must come
            // before the members, and with them the descriptors run() polls, are destroyed.
            [[maybe_unused]] const auto written = ::write(stopWrite_.get(), &stop, 1);
            thread_.join();
        }
        if (socket_.get() >= 0) {
            std::error_code ignored;
            // Removed only when a socket was created, so a listener that never bound leaves
            // another owner's file alone.
            std::filesystem::remove(socketFile_, ignored);
        }
    }

    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool start()
    {
        const auto address = socketAddress(socketFile_);
        if (!address) return false;
        std::array<int, 2> pipe{-1, -1};
        if (::pipe2(pipe.data(), O_CLOEXEC) != 0) return false;
        stopRead_.reset(pipe[0]);
        stopWrite_.reset(pipe[1]);
        // The lock is ours, so a socket file left here is a leftover of a crashed run.
        ::unlink(socketFile_.c_str());
        socket_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (socket_.get() < 0 || ::bind(socket_.get(), asSockaddr(*address), sizeof *address) != 0) {
            socket_.reset();
            return false;
        }
        ::chmod(socketFile_.c_str(), S_IRUSR | S_IWUSR);
        if (::listen(socket_.get(), 4) != 0) return false;
        // Started last, so run() sees the socket and the stop pipe already set up.
        thread_ = std::thread([this] { run(); });
        return true;
    }

private:
    void run()
    {
        std::array<pollfd, 2> fds{pollfd{socket_.get(), POLLIN, 0}, pollfd{stopRead_.get(), POLLIN, 0}};
        while (true) {
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Any event on the stop pipe, even an error or hang-up, ends the thread.
            if (fds[1].revents != 0) return;
            if ((fds[0].revents & POLLIN) != 0)
                serve(UniqueFd(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC)));
        }
    }

    void serve(const UniqueFd& client)
    {
        if (client.get() < 0 || !isSameUser(client.get())) return;
        setTimeouts(client.get());
        // The request must be exactly "ACTIVATE\n"; other text, a partial line or a time-out gets
        // no reply.
        if (receiveLine(client.get()) != kActivateRequest) return;
        try {
            if (onActivate_) onActivate_();
        } catch (...) {
            // The window could not be raised; the asking instance ends either way.
        }
        // The reply is sent even when onActivate threw.
        sendAll(client.get(), kActivateReply);
    }

    std::filesystem::path socketFile_;
    std::function<void()> onActivate_;
    UniqueFd socket_;
    UniqueFd stopRead_;
    UniqueFd stopWrite_;
    std::thread thread_;
};

InstanceLock::InstanceLock(std::filesystem::path folder, Waits waits) : folder_(std::move(folder)), waits_(waits) {}

InstanceLock::~InstanceLock()
{
    Release();
}

bool InstanceLock::AcquireInstanceMutex()
{
    if (Owned()) return true;
    if (fd_ < 0) {
        std::error_code ignored;
        std::filesystem::create_directories(folder_, ignored);
        // Opened once and kept across failed calls, so a later retry reuses the descriptor.
        fd_ = ::open(LockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd_ < 0) {
            throw FileCreateError("Не удается создать файл " + LockFile().string() + ": " + std::strerror(errno));
        }
    }
    // At least one attempt is made even when attempts is zero. With the defaults, 3 attempts of
    // 2000 ms each, a held lock is polled every 25 ms for up to about six seconds before false.
    for (int attempt = 0; attempt < std::max(waits_.attempts, 1); ++attempt) {
        const auto deadline = std::chrono::steady_clock::now() + waits_.wait;
        while (true) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return owned_ = true;
            // EINTR is retried like a busy lock; any other error throws.
            if (errno != EWOULDBLOCK && errno != EINTR) {
                throw FileCreateError("Не удается заблокировать файл " + LockFile().string() + ": " +
                                      std::strerror(errno));
            }
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) break;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kPollInterval));
        }
    }
    return false;
}

void InstanceLock::Release()
{
    // The listener goes first so that its socket file is removed while the lock is still held;
    // otherwise a new owner could bind its own socket there and have it deleted by this
    // destructor.
    listener_.reset();
    if (fd_ >= 0) {
        if (owned_) ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    fd_ = -1;
    owned_ = false;
}

bool InstanceLock::ListenForActivation(std::function<void()> onActivate)
{
    if (!Owned()) return false;
    // The old listener is stopped and its socket file removed before the new one unlinks and binds
    // the same path. On failure listener_ stays empty.
    listener_.reset();
    auto listener = std::make_unique<Listener>(SocketFile(), std::move(onActivate));
    if (!listener->start()) return false;
    listener_ = std::move(listener);
    return true;
}

bool InstanceLock::ActivateRunningInstance() const
{
    const auto address = socketAddress(SocketFile());
    if (!address) return false;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return false;
    setTimeouts(fd.get());
    // Fails at once when no instance listens, for example when the owner never called
    // ListenForActivation.
    if (::connect(fd.get(), asSockaddr(*address), sizeof *address) != 0) return false;
    if (!sendAll(fd.get(), kActivateRequest)) return false;
    // True only for the exact reply, which the owner sends after its callback has run.
    return receiveLine(fd.get()) == kActivateReply;
}

std::filesystem::path InstanceLock::DefaultFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // The runtime folder is used only when it is an absolute path of an existing directory.
    if (runtime != nullptr && std::filesystem::path(runtime).is_absolute() &&
        std::filesystem::is_directory(runtime, error)) {
        return runtime;
    }
    return GetConfigFolder();
}

}  // namespace ovidat::platform
