/*
 * Tests atomic file writing: whole-file replacement and piecewise writing, which show either the
 * old content or the committed new content. The tests cover permission handling, symlink
 * behaviour, error reporting and the temporary-name helpers. FileSizeLimit lowers the allowed file
 * size so that writes fail partway, and entries counts a folder to show that no temporary file is
 * left behind. PathLock is checked for mutual exclusion across threads and for removing its lock
 * file.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "TempDir.h"
#include "common/AtomicFile.h"
#include "common/PathLock.h"

namespace ovidat::common {
namespace {

namespace fs = std::filesystem;

std::size_t entries(const fs::path& folder)
{
    // Counts every entry directly inside the folder, with no recursion.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

mode_t modeOf(const fs::path& file)
{
    // The stat result is not checked; on failure the zeroed struct makes the mode 0.
    struct stat info {};
    ::stat(file.c_str(), &info);
    // Keeps the permission bits together with the setuid, setgid and sticky bits, dropping the
    // file type.
    return info.st_mode & 07777;
}

using test::FileSizeLimit;

TEST(AtomicFileTest, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    test::TempDir dir;
    const auto file = dir / "report.xml";
    test::writeFile(file, "old content that is longer than the new one");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    writeFileAtomically(file, "new");
    EXPECT_EQ(test::readFile(file), "new");
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(entries(dir.path()), 1u);  // no temporary left

    // newFileMode sets the permissions of a file that did not exist before.
    writeFileAtomically(dir / "settings.ini", "a=1", {.newFileMode = 0600});
    EXPECT_EQ(modeOf(dir / "settings.ini"), 0600u);
}

TEST(AtomicFileTest, AnInterruptedWriteLeavesTheOldFile)
{
    test::TempDir dir;
    const auto file = dir / "protocol.txt";
    test::writeFile(file, "old");
    const std::string big(64 * 1024, 'x');
    {
        // With the size limit at 1000 bytes, the 64 KiB write fails and FileWriteError is thrown.
        FileSizeLimit limit(1000);
        EXPECT_THROW(writeFileAtomically(file, big), FileWriteError);
    }
    EXPECT_EQ(test::readFile(file), "old");
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicFileTest, AWriterInPiecesLandsWholeOrNotAtAll)
{
    test::TempDir dir;
    const auto file = dir / "report.xml";
    test::writeFile(file, "old");
    {
        // The writer gathers its pieces away from the target; the target changes only at commit.
        AtomicFileWriter writer(file);
        writer.write("<a>");
        writer.write(std::string(100'000, 'x'));
        EXPECT_EQ(test::readFile(file), "old");  // nothing shows before the commit
    }
    EXPECT_EQ(test::readFile(file), "old");  // dropped without a commit
    EXPECT_EQ(entries(dir.path()), 1u);
    {
        FileSizeLimit limit(1000);
        AtomicFileWriter writer(file);
        writer.write("<a>");
        // The failed piece throws, the writer is then dropped, and the old file and folder stay as
        // they were.
        EXPECT_THROW(writer.write(std::string(64 * 1024, 'x')), FileWriteError);
    }
    EXPECT_EQ(test::readFile(file), "old");
    EXPECT_EQ(entries(dir.path()), 1u);

    AtomicFileWriter writer(file);
    writer.write("<a>");
    writer.write("</a>");
    writer.commit();
    EXPECT_EQ(test::readFile(file), "<a></a>");
    EXPECT_EQ(entries(dir.path()), 1u);
    // Once committed, the writer refuses further writes.
    EXPECT_THROW(writer.write("more"), FileWriteError);
}

TEST(AtomicFileTest, NamesPlantedBesideTheTargetAreNeverFollowed)
{
    test::TempDir dir;
    const auto victim = dir / "victim.txt";
    test::writeFile(victim, "victim");
    const auto target = dir / "out" / "export.xml";
    fs::create_directories(target.parent_path());
    // Symlinks under common temporary suffixes point at the victim; the write must not write
    // through any of them.
    for (const char* suffix : {".tmp", ".part", ".tmp1", ".new"}) {
        fs::create_symlink(victim, target.string() + suffix);
    }
    writeFileAtomically(target, "new");
    EXPECT_EQ(test::readFile(target), "new");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(test::readFile(victim), "victim");
    // The four planted links plus export.xml make five entries, so nothing was added or removed.
    EXPECT_EQ(entries(target.parent_path()), 5u);
}

TEST(AtomicFileTest, LinksAreWrittenThroughAndKept)
{
    test::TempDir dir;
    test::writeFile(dir / "real.ini", "old");
    // The relative link is kept as a link and the file it points to receives the new content.
    fs::create_symlink("real.ini", dir / "link.ini");
    writeFileAtomically(dir / "link.ini", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
    EXPECT_EQ(test::readFile(dir / "real.ini"), "new");
}

TEST(AtomicFileTest, FailuresNameTheFileAndLeaveNothing)
{
    test::TempDir dir;
    try {
        writeFileAtomically(dir / "missing" / "a.xml", "x");
        FAIL() << "written";
    } catch (const FileWriteError& error) {
        // The message begins with "Cannot create file" and the quoted path, and reason() is filled
        // in separately.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create file \"" + (dir / "missing" / "a.xml").string(), 0),
                  0u);
        EXPECT_FALSE(error.reason().empty());
    }
    fs::create_directories(dir / "folder");
    EXPECT_THROW(writeFileAtomically(dir / "folder", "x"), FileWriteError);
    test::writeFile(dir / "kept.ini", "first");
    // keepExisting refuses a target that exists and leaves it untouched, but creates a new file as
    // usual.
    EXPECT_THROW(writeFileAtomically(dir / "kept.ini", "second", {.keepExisting = true}), FileWriteError);
    EXPECT_EQ(test::readFile(dir / "kept.ini"), "first");
    writeFileAtomically(dir / "fresh.ini", "second", {.keepExisting = true});
    EXPECT_EQ(test::readFile(dir / "fresh.ini"), "second");
    // folder, kept.ini and fresh.ini remain; the failed writes left nothing behind.
    EXPECT_EQ(entries(dir.path()), 3u);
}

TEST(AtomicFileTest, RenameWithoutReplacingRefusesAnExistingName)
{
    test::TempDir dir;
    test::writeFile(dir / "a", "a");
    test::writeFile(dir / "b", "b");
    EXPECT_THROW(renameWithoutReplacing(dir / "a", dir / "b"), FileWriteError);
    EXPECT_EQ(test::readFile(dir / "b"), "b");
    renameWithoutReplacing(dir / "a", dir / "c");
    EXPECT_EQ(test::readFile(dir / "c"), "a");
    EXPECT_FALSE(fs::exists(dir / "a"));
    // Temporary names sit in the target's folder, begin with "." plus the file name plus ".", and
    // differ from call to call.
    const auto temporary = temporaryNameFor(dir / "Ovidat.fdb");
    EXPECT_EQ(temporary.parent_path(), dir.path());
    EXPECT_EQ(temporary.filename().string().rfind(".Ovidat.fdb.", 0), 0u);
    EXPECT_NE(temporary, temporaryNameFor(dir / "Ovidat.fdb"));
}

TEST(AtomicFileTest, TemporaryNamesAreToldFromOtherFiles)
{
    const fs::path target = "/data/Ovidat.fdb";
    EXPECT_TRUE(isTemporaryNameOf(temporaryNameFor(target), target));
    // The folder is ignored; only the name must be "." + target name + "." + 16 lowercase hex
    // digits + ".tmp".
    EXPECT_TRUE(isTemporaryNameOf("/elsewhere/.Ovidat.fdb.0123456789abcdef.tmp", target));
    // Rejected are the target itself, a lock name, 15 hex digits, uppercase hex, another target
    // name, a trailing "~" and a missing dot after the name.
    for (const char* other : {"Ovidat.fdb", ".Ovidat.fdb.create.lock", ".Ovidat.fdb.0123456789abcde.tmp",
                              ".Ovidat.fdb.0123456789ABCDEF.tmp", ".Other.fdb.0123456789abcdef.tmp",
                              ".Ovidat.fdb.0123456789abcdef.tmp~", ".Ovidat.fdbx0123456789abcdef.tmp"}) {
        EXPECT_FALSE(isTemporaryNameOf(other, target)) << other;
    }
    // A 250-character target still yields a name that is recognised as its temporary.
    const fs::path longTarget = "/data/" + std::string(250, 'n');
    EXPECT_TRUE(isTemporaryNameOf(temporaryNameFor(longTarget), longTarget));
}

TEST(PathLockTest, OneHolderAtATimeAndNothingLeft)
{
    test::TempDir dir;
    const fs::path file = dir / ".x.lock";
    std::atomic<int> holders{0};
    std::atomic<bool> overlapped{false};
    // Four threads each take the lock 50 times; holders rises above 1 only if two threads hold it
    // at once.
    auto work = [&] {
        for (int round = 0; round < 50; ++round) {
            PathLock lock(file);
            if (++holders > 1) overlapped = true;
            std::this_thread::yield();
            --holders;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back(work);
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(overlapped.load());
    // The lock file is gone once every holder has released it.
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace ovidat::common
