/*
 * Checks where the embedded engine's lock folders go. engineLockRoot lies under XDG_RUNTIME_DIR,
 * or under a per-user /tmp folder when that variable is missing or relative. engineLockFolderFor
 * gives each database file one folder with a 32-character name, however its path is spelled.
 * ScopedVariable sets or removes an environment variable for a scope and restores it afterwards.
 * The last test spawns this binary twice, and each child creates its own database and reports the
 * lock folder it used.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "TempDir.h"
#include "db/EngineLockFolder.h"
#include "db/FirebirdConnection.h"

// The process environment, filtered and passed on to the spawned children.
extern char** environ;

namespace ovidat::db {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChildDatabase = "OVIDAT_LOCK_TEST_DATABASE";
constexpr const char* kChildReport = "OVIDAT_LOCK_TEST_REPORT";

// Remembers the previous value of a variable, or that it was unset. An empty optional removes the
// variable; the destructor puts back whatever was there before. Copying is deleted so that the old
// value is restored only once.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(EngineLockFolderTest, OneFolderPerDatabaseFileInTheRuntimeFolder)
{
    test::TempDir dir;
    fs::create_directories(dir / "run");
    fs::create_directories(dir / "data" / "sub");
    // A symlinked alias of the data folder, used to check that a path through a link maps to the
    // same lock folder.
    fs::create_directory_symlink(dir / "data", dir / "alias");
    ScopedVariable runtime("XDG_RUNTIME_DIR", (dir / "run").string());
    EXPECT_EQ(engineLockRoot(), dir / "run" / "ovidat" / "firebird");
    const auto folder = engineLockFolderFor((dir / "data" / "a.fdb").string());
    EXPECT_EQ(folder.parent_path(), engineLockRoot());
    // The folder name is always 32 characters long.
    EXPECT_EQ(folder.filename().string().size(), 32u);
    // The same file however it is named; another file elsewhere.
    EXPECT_EQ(engineLockFolderFor((dir / "data" / "sub" / ".." / "a.fdb").string()), folder);
    EXPECT_EQ(engineLockFolderFor((dir / "alias" / "a.fdb").string()), folder);
    EXPECT_NE(engineLockFolderFor((dir / "data" / "b.fdb").string()), folder);
    EXPECT_NE(engineLockFolderFor((dir / "data" / "sub" / "a.fdb").string()), folder);

    // An unset variable and the relative value "rel" both fall back to /tmp/ovidat-<uid>/firebird.
    for (const std::optional<std::string>& none : {std::optional<std::string>(), std::optional<std::string>("rel")}) {
        ScopedVariable unset("XDG_RUNTIME_DIR", none);
        EXPECT_EQ(engineLockRoot(), fs::path("/tmp") / ("ovidat-" + std::to_string(::getuid())) / "firebird");
    }
}

// Run by the test below in a process of its own: creates the database it is given and
// reports the lock folder its engine took. Skipped when run on its own.
TEST(EngineLockFolderTest, ChildProcessCreatesItsDatabase)
{
    // The parent removes FIREBIRD_LOCK from this child's environment, so any value read after
    // create was set inside this process. The report has two lines: that folder, and whether
    // fb_init exists in it.
    const char* database = std::getenv(kChildDatabase);
    const char* report = std::getenv(kChildReport);
    if (database == nullptr || report == nullptr) GTEST_SKIP() << "runs only as a child of the test below";
    FirebirdConnection connection({database, "OVIDAT", "x"});
    connection.create();
    const char* lock = std::getenv("FIREBIRD_LOCK");
    std::ofstream(report) << (lock != nullptr ? lock : "") << "\n"
                          << (fs::exists(fs::path(lock != nullptr ? lock : "/") / "fb_init") ? "used" : "unused");
    connection.close();
}

// Builds the child's environment from its three variables plus every inherited entry except
// FIREBIRD_LOCK and XDG_RUNTIME_DIR, then spawns the child and waits for it. It returns "folder
// used" or "folder unused" from the report, or "spawn failed" or "child failed" when the spawn
// fails or the child does not exit with 0.
std::string runChild(const fs::path& database, const fs::path& report, const fs::path& runtime)
{
    std::vector<std::string> variables{std::string(kChildDatabase) + "=" + database.string(),
                                       std::string(kChildReport) + "=" + report.string(),
                                       "XDG_RUNTIME_DIR=" + runtime.string()};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("FIREBIRD_LOCK=", 0) != 0 && text.rfind("XDG_RUNTIME_DIR=", 0) != 0) variables.push_back(text);
    }
    std::vector<char*> envp;
    // envp points into the strings held by variables, which stay alive until the child has been
    // spawned.
    for (auto& text : variables) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=EngineLockFolderTest.ChildProcessCreatesItsDatabase";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return "spawn failed";
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    std::ifstream in(report);
    std::string folder, used;
    std::getline(in, folder);
    std::getline(in, used);
    return folder + " " + used;
}

// Two processes with databases of their own never meet in one lock folder; each
// engine works in the folder of its database.
TEST(EngineLockFolderTest, TestProcessesNeverShareALockFolder)
{
    test::TempDir dir;
    fs::create_directories(dir / "run");
    ScopedVariable runtime("XDG_RUNTIME_DIR", (dir / "run").string());
    // Each child must report the folder computed for its own file, marked as used, and the two
    // reports must differ.
    const auto first = runChild(dir / "first.fdb", dir / "first.txt", dir / "run");
    const auto second = runChild(dir / "second.fdb", dir / "second.txt", dir / "run");
    EXPECT_EQ(first, engineLockFolderFor((dir / "first.fdb").string()).string() + " used");
    EXPECT_EQ(second, engineLockFolderFor((dir / "second.fdb").string()).string() + " used");
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace ovidat::db
