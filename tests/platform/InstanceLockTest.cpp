/*
 * Tests InstanceLock, a single-instance guard bound to a folder. AcquireInstanceMutex tries a
 * fixed number of times, waiting between tries, before giving up. The owner then listens on a
 * socket file through ListenForActivation, and a later instance calls ActivateRunningInstance to
 * run the owner's callback. The tests cover freeing on Release and on destruction, a holder in
 * another process, a killed holder's leftover socket, and folders that are missing, blocked by a
 * file or too deep for a socket address.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TempDir.h"
#include "platform/InstanceLock.h"
#include "common/Errors.h"

namespace ovidat::platform {
namespace {

using namespace std::chrono_literals;

// Three waits of 50 ms each, so a failed acquire takes at least 150 ms while keeping tests short.
constexpr InstanceLock::Waits kShortWaits{3, 50ms};

TEST(InstanceLockTest, SecondHolderWaitsThreeTimesThenActivatesTheFirst)
{
    test::TempDir dir;
    InstanceLock first(dir.path(), kShortWaits);
    ASSERT_TRUE(first.AcquireInstanceMutex());
    // Atomic so the count stays well defined if the callback runs on a thread other than the
    // test's.
    std::atomic<int> activations{0};
    ASSERT_TRUE(first.ListenForActivation([&] { ++activations; }));

    InstanceLock second(dir.path(), kShortWaits);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.AcquireInstanceMutex());
    // All three 50 ms waits must have passed before the acquire gives up.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 150ms);
    EXPECT_FALSE(second.Owned());
    // Each call runs the owner's callback once, so two calls count two activations.
    EXPECT_TRUE(second.ActivateRunningInstance());
    EXPECT_TRUE(second.ActivateRunningInstance());
    EXPECT_EQ(activations.load(), 2);
}

TEST(InstanceLockTest, LockIsFreedOnReleaseAndDestruction)
{
    test::TempDir dir;
    InstanceLock second(dir.path(), kShortWaits);
    {
        InstanceLock first(dir.path(), kShortWaits);
        ASSERT_TRUE(first.AcquireInstanceMutex());
        ASSERT_TRUE(first.ListenForActivation([] {}));
        EXPECT_TRUE(std::filesystem::exists(first.SocketFile()));
        EXPECT_FALSE(second.AcquireInstanceMutex());
        // Release frees the lock and removes the socket file, letting the second instance take the
        // lock.
        first.Release();
        EXPECT_FALSE(std::filesystem::exists(first.SocketFile()));
        EXPECT_TRUE(second.AcquireInstanceMutex());
        second.Release();
        // first takes the lock again, so its destructor at the end of the block is what frees it.
        ASSERT_TRUE(first.AcquireInstanceMutex());
    }
    EXPECT_TRUE(second.AcquireInstanceMutex());
    EXPECT_TRUE(second.AcquireInstanceMutex());  // a holder asking again keeps it
}

TEST(InstanceLockTest, WaitingInstanceGetsTheLockWhenTheFirstEndsMeanwhile)
{
    test::TempDir dir;
    auto first = std::make_unique<InstanceLock>(dir.path(), kShortWaits);
    ASSERT_TRUE(first->AcquireInstanceMutex());
    // Destroys the first holder after 50 ms, while the second instance is still inside its waits.
    std::thread ending([&] {
        std::this_thread::sleep_for(50ms);
        first.reset();
    });
    // Three waits of 2000 ms give the second instance ample time to notice the freed lock.
    InstanceLock second(dir.path(), {3, 2000ms});
    EXPECT_TRUE(second.AcquireInstanceMutex());
    ending.join();
}

TEST(InstanceLockTest, LockHeldByAnotherProcess)
{
    test::TempDir dir;
    // The child writes one byte here once it holds the lock and listens, so the parent cannot test
    // before then.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Kills and reaps the child on any exit from the test, including a failed ASSERT. In the child
    // itself pid is 0, so reap does nothing there.
    struct Reaper {
        pid_t pid;
        ~Reaper() { reap(); }
        void reap()
        {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            // Cleared so the destructor neither kills nor waits a second time.
            pid = 0;
        }
    } reaper{child};
    if (child == 0) {
        InstanceLock holder(dir.path(), kShortWaits);
        // The byte is 1 only if the child both holds the lock and is listening.
        const char ok = holder.AcquireInstanceMutex() && holder.ListenForActivation([] {}) ? 1 : 0;
        [[maybe_unused]] auto written = ::write(ready[1], &ok, 1);
        ::pause();  // until killed; the kernel frees the lock with the process
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    InstanceLock second(dir.path(), kShortWaits);
    // The lock excludes other processes, not only other objects in this one.
    EXPECT_FALSE(second.AcquireInstanceMutex());
    EXPECT_TRUE(second.ActivateRunningInstance());
    reaper.reap();
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_FALSE(second.ActivateRunningInstance());  // a socket left by a killed process answers nobody
    EXPECT_TRUE(second.AcquireInstanceMutex());
    EXPECT_TRUE(second.ListenForActivation([] {}));  // and the leftover socket file is replaced
    EXPECT_TRUE(second.ActivateRunningInstance());
}

TEST(InstanceLockTest, NobodyToActivateAndUnusableFolders)
{
    test::TempDir dir;
    // Neither level of this folder exists yet.
    InstanceLock lonely(dir / "new" / "folder", kShortWaits);
    EXPECT_FALSE(lonely.ActivateRunningInstance());
    EXPECT_FALSE(lonely.ListenForActivation([] {}));  // not the owner
    EXPECT_TRUE(lonely.AcquireInstanceMutex());       // the folder is created

    test::writeFile(dir / "file", "x");
    // A regular file sits where a folder is needed, so the folder cannot be created.
    InstanceLock blocked(dir / "file" / "sub", kShortWaits);
    EXPECT_THROW(blocked.AcquireInstanceMutex(), FileCreateError);

    // A 120-character folder name; the lock itself can still be taken there.
    const auto deep = dir.path() / std::string(120, 'd');
    InstanceLock longPath(deep, kShortWaits);
    ASSERT_TRUE(longPath.AcquireInstanceMutex());
    EXPECT_FALSE(longPath.ListenForActivation([] {}));  // too long for a socket address
    EXPECT_FALSE(longPath.ActivateRunningInstance());
}

}  // namespace
}  // namespace ovidat::platform
