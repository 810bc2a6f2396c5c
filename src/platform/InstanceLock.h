#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

// The single-instance rule of embedded mode: one running program per user.
//
// The running instance holds an exclusive flock on "TAVRO_Ovidat.lock" and
// listens on the local socket "TAVRO_Ovidat.sock" beside it; a second instance
// that cannot take the lock asks the first, through that socket, to bring its
// window to the front, and ends.
namespace ovidat::platform {

// How long AcquireInstanceMutex waits for a running instance to end.
struct InstanceLockWaits {
    int attempts = 3;
    std::chrono::milliseconds wait{2000};
};

class InstanceLock {
public:
    using Waits = InstanceLockWaits;

    static constexpr const char* kLockFileName = "TAVRO_Ovidat.lock";
    static constexpr const char* kSocketFileName = "TAVRO_Ovidat.sock";

    // folder: where the lock and the socket live (normally DefaultFolder()).
    explicit InstanceLock(std::filesystem::path folder, Waits waits = {});
    // Stops listening and releases the lock.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process may run: the lock was free, or became free within
    // the waits. On true the lock is held until Release or destruction.
    // Throws FileCreateError when the lock file cannot be opened.
    bool AcquireInstanceMutex();
    bool Owned() const { return fd_ >= 0 && owned_; }
    void Release();

    // Owner side: from now on every request of another instance of the same user
    // calls onActivate. The call comes on a listener thread: a window system must
    // pass it on to its own thread. False when the socket cannot be set up.
    bool ListenForActivation(std::function<void()> onActivate);

    // The other side: asks the running instance to bring its window to the front.
    // False when no instance answered (nothing happens then).
    bool ActivateRunningInstance() const;

    std::filesystem::path LockFile() const { return folder_ / kLockFileName; }
    std::filesystem::path SocketFile() const { return folder_ / kSocketFileName; }

    // $XDG_RUNTIME_DIR when the session has one, otherwise the configuration folder.
    static std::filesystem::path DefaultFolder();

private:
    class Listener;

    std::filesystem::path folder_;
    Waits waits_;
    int fd_ = -1;
    bool owned_ = false;
    std::unique_ptr<Listener> listener_;
};

}  // namespace ovidat::platform
