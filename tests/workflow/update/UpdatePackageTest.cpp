// The application update's own rules: versions, arguments, the update description, the
// package format and the installation swap (a tiny shell program stands in for the
// installed one).
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "TempDir.h"
#include "TestInstallation.h"
#include "common/Errors.h"
#include "workflow/update/AppVersion.h"
#include "workflow/update/InstallationSwap.h"
#include "workflow/update/UpdateDescription.h"
#include "workflow/update/UpdatePackage.h"

namespace ovidat::workflow {
namespace {

namespace fs = std::filesystem;

using ovidat::test::readFile;
using ovidat::test::writeFile;

// An installed tree: the manifest, a program that writes its version and arguments to
// the file named by OVIDAT_TEST_STARTED, a library and a link to it.
void makeTree(const fs::path& root, const std::string& version)
{
    // Builds on the starting program with a library file and a relative link to it; because the
    // link target has no folder part, it still resolves inside lib after the tree is moved, and
    // the swap test checks that it survives as a link.
    test::writeStartingProgram(root, version);
    writeFile(root / "lib" / "libovidat.so.1.0", "library " + version);
    fs::create_symlink("libovidat.so.1.0", root / "lib" / "libovidat.so.1");
}

// A package written entry by entry, for the hostile cases.
struct RawEntry {
    std::string name;
    // A libarchive file type such as AE_IFREG, AE_IFLNK or AE_IFCHR; it decides which of the other
    // two fields are written.
    unsigned type;
    std::string content;  // file content or link target
};
// Writes a gzip-compressed pax tar with the entries exactly as given and in the given order, so
// absolute names, ".." parts, outward links, devices and repeated names reach the archive as they
// are.
void writeRawPackage(const fs::path& file, const std::vector<RawEntry>& entries)
{
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    archive_write_open_filename(writer, file.c_str());
    for (const RawEntry& raw : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, raw.name.c_str());
        archive_entry_set_filetype(entry, raw.type);
        archive_entry_set_perm(entry, 0755);
        // Only a link carries a target; only a regular file carries a size and data, and that size
        // must equal the bytes written after the header. A device entry is a header alone.
        if (raw.type == AE_IFLNK) archive_entry_set_symlink(entry, raw.content.c_str());
        if (raw.type == AE_IFREG) archive_entry_set_size(entry, static_cast<la_int64_t>(raw.content.size()));
        archive_write_header(writer, entry);
        if (raw.type == AE_IFREG) archive_write_data(writer, raw.content.data(), raw.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

std::string waitForFile(const fs::path& file)
{
    // Polls up to 200 times at 25 ms, about five seconds in all, then reads whatever is there. The
    // started program writes to a .tmp file and renames it, so once the file exists its content is
    // complete.
    for (int i = 0; i < 200 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return readFile(file);
}

TEST(AppVersionTest, VersionsCompareAsFourNumbersReadCharacterByCharacter)
{
    struct Case {
        const char *a, *b;
        int expected;
    };
    const Case cases[] = {
        {"22.6.10.1", "22.6.8.21", 1}, {"22.6.8.21", "22.6.8.21", 0}, {"22.6.8", "22.6.8.0", 0},
        {"R22", "0.22.0.0", 0},        {"1..2", "1.0.2.0", 0},        {"1.9.9.9", "1.10.0.0", -1},
        {"", "0.0.0.0", 0},            {"1.2.3.4.5", "1.2.3.4", 0},   {"99999999999999999999.1", "0.1", 0},
        {"0.1.0.0", "0.2.0.0", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareAppVersions(c.a, c.b), c.expected) << c.a << " : " << c.b;
        // Each pair is also checked in reverse, so swapping the arguments must negate the result.
        EXPECT_EQ(CompareAppVersions(c.b, c.a), -c.expected) << c.b << " : " << c.a;
    }
    // An empty first hash is accepted; otherwise the two hashes must match exactly.
    EXPECT_TRUE(CheckHashApplication("", "ABC"));
    EXPECT_TRUE(CheckHashApplication("ABC", "ABC"));
    EXPECT_FALSE(CheckHashApplication("ABD", "ABC"));
    // "-cu" is removed in any letter case, both as a whole argument and inside one ("x-Cuy"
    // becomes "xy"); every other argument keeps its place.
    EXPECT_EQ(ArgumentsWithoutClearSwitch({"admin/pw", "-cu", "-CU", "-au", "x-Cuy"}),
              (std::vector<std::string>{"admin/pw", "-au", "xy"}));
}

TEST(UpdateDescriptionTest, TheDescriptionIsReadAndOnlyUsableAddressesCount)
{
    TARMUpdateInfo info;
    info.LoadXMLFromStr(
        "<ROOT><ARM_UPDATE_INFO VersionOriginalFile=\"2.0.0.0\" HashOriginalFile=\"ABC\" OriginalFileSize=\"12\" "
        "OriginalFileName=\"ovidat.tar.gz\"><SERVER_INFO ProtocolType=\"HTTP\" FileURL=\"http://h/a.tgz\"/>"
        "<SERVER_INFO ProtocolType=\"FTP\" FileURL=\"ftp://h/b.tgz\"/></ARM_UPDATE_INFO><SignInfo/></ROOT>");
    EXPECT_TRUE(info.FIsLoaded());
    EXPECT_TRUE(info.HasSignInfo());
    EXPECT_EQ(info.ARM_UPDATE_INFO().HashOriginalFile, "ABC");
    EXPECT_EQ(info.ARM_UPDATE_INFO().OriginalFileSize, 12);
    ASSERT_EQ(info.ARM_UPDATE_INFO().SERVER_INFO.size(), 2U);
    EXPECT_EQ(info.ARM_UPDATE_INFO().SERVER_INFO[1].FileURL, "ftp://h/b.tgz");
    // Each malformed text must throw Error and leave the object unloaded, even though the earlier
    // load succeeded.
    for (const char* bad : {"<OTHER/>", "<ROOT/>", "not xml", "<ROOT><ARM_UPDATE_INFO>"}) {
        EXPECT_THROW(info.LoadXMLFromStr(bad), Error) << bad;
        EXPECT_FALSE(info.FIsLoaded());
    }
    struct Url {
        const char* url;
        bool usable;
        const char* scheme;
    };
    const Url urls[] = {{"http://host/p/file.tgz", true, "http"}, {"HTTPS://host:8443/file", true, "https"},
                        {"ftp://host/dir/f.tgz", true, "ftp"},    {"http://host/dir/", false, ""},
                        {"http://host", false, ""},              {"file:///etc/passwd", false, ""},
                        {"gopher://host/x", false, ""},          {"not a url", false, ""}};
    for (const Url& u : urls) {
        std::string scheme;
        EXPECT_EQ(IsUsableUpdateUrl(u.url, scheme), u.usable) << u.url;
        if (u.usable) {
            EXPECT_EQ(scheme, u.scheme) << u.url;
        }
    }
}

TEST(UpdatePackageTest, APackageCarriesItsManifestAndHostileArchivesAreRefused)
{
    ovidat::test::TempDir dir;
    makeTree(dir.path() / "tree", "2.0.0.0");
    const fs::path package = dir.path() / "update.tar.gz";
    WriteUpdatePackage(dir.path() / "tree", package);
    EXPECT_EQ(ReadPackageManifest(package).Version, "2.0.0.0");
    EXPECT_EQ(ReadPackageManifest(package).Program, "bin/ovidat");
    const std::string bytes = readFile(package);
    // The manifest can be read from the bytes in memory; half of those bytes must be refused.
    EXPECT_EQ(ReadPackageManifest(bytes.data(), bytes.size()).Version, "2.0.0.0");
    EXPECT_THROW(ReadPackageManifest(bytes.data(), bytes.size() / 2), Error);

    const std::string manifest = ManifestText({kPackageFormat, "2.0.0.0", "bin/ovidat"});
    // The cases by index: 0 has no manifest, 1 an unknown format, 2 a program path leaving the
    // package, 3 an absolute entry, 4 a ".." entry, 5 a link leading out, 6 an absolute link, 7 a
    // character device and 8 a repeated manifest.
    const std::vector<std::vector<RawEntry>> hostile = {
        {{"bin/ovidat", AE_IFREG, "x"}},                                           // no manifest
        {{kManifestName, AE_IFREG, "[Package]\nFormat=7\nVersion=2\nProgram=p\n"}}, // unknown format
        {{kManifestName, AE_IFREG, "[Package]\nFormat=1\nVersion=2\nProgram=../p\n"}},
        {{kManifestName, AE_IFREG, manifest}, {"/etc/evil", AE_IFREG, "x"}},
        {{kManifestName, AE_IFREG, manifest}, {"bin/../../evil", AE_IFREG, "x"}},
        {{kManifestName, AE_IFREG, manifest}, {"lib/out", AE_IFLNK, "../../etc"}},
        {{kManifestName, AE_IFREG, manifest}, {"lib/abs", AE_IFLNK, "/etc/passwd"}},
        {{kManifestName, AE_IFREG, manifest}, {"dev", AE_IFCHR, ""}},
        {{kManifestName, AE_IFREG, manifest}, {kManifestName, AE_IFREG, manifest}},
    };
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        const fs::path file = dir.path() / ("hostile" + std::to_string(i) + ".tar.gz");
        writeRawPackage(file, hostile[i]);
        EXPECT_THROW(ReadPackageManifest(file), Error) << i;
        const fs::path target = dir.path() / ("out" + std::to_string(i));
        fs::create_directories(target);
        // ReadPackageManifest must refuse all nine. Extraction is checked only from index 3 on,
        // where the fault lies in an entry rather than in the manifest.
        if (i >= 3) {
            EXPECT_THROW(ExtractUpdatePackage(file, target), Error) << i;
        }
    }
    // Extracting "bin/../../evil" into out4 would land at dir/evil, so its absence shows that
    // nothing escaped the target.
    EXPECT_FALSE(fs::exists(dir.path() / "evil"));
    // A link inside the package that stays inside it is kept.
    writeRawPackage(dir.path() / "links.tar.gz",
                    {{kManifestName, AE_IFREG, manifest}, {"bin/lib", AE_IFLNK, "../lib/libovidat.so.1"}});
    // The link resolves to lib/libovidat.so.1 inside the package, so it is accepted even though
    // the package holds no entry with that name.
    EXPECT_EQ(ReadPackageManifest(dir.path() / "links.tar.gz").Version, "2.0.0.0");
}

class InstallationSwapTest : public ::testing::Test {
protected:
    // Declared first because the three paths below are built from it, and members initialise in
    // declaration order.
    ovidat::test::TempDir dir;
    fs::path root = dir.path() / "opt" / "ovidat";
    fs::path package = dir.path() / "update.tar.gz";
    fs::path started = dir.path() / "started.txt";

    void SetUp() override
    {
        makeTree(root, "1.0.0.0");
        makeTree(dir.path() / "new", "2.0.0.0");
        WriteUpdatePackage(dir.path() / "new", package);
        ::setenv("OVIDAT_TEST_STARTED", started.c_str(), 1);
    }
    // What the installation's program says when started.
    std::string run()
    {
        // Removing the old marker keeps waitForFile from returning the output of an earlier start.
        fs::remove(started);
        StartInstalledProgram(root, ParseUpdateManifest(readFile(root / kManifestName)), {"-au"});
        return waitForFile(started);
    }
    // No staging folder is left beside the installation.
    std::size_t leftovers()
    {
        std::size_t count = 0;
        // Counts every entry beside the installation, in dir/opt, whose name contains ".update-".
        for (const auto& entry : fs::directory_iterator(root.parent_path()))
            if (entry.path().filename().string().find(".update-") != std::string::npos) ++count;
        return count;
    }
};

TEST_F(InstallationSwapTest, ThePackageReplacesTheFolderAndTheNewProgramStarts)
{
    // The root is found from the program's path; a path with no installation above it gives an
    // empty path.
    EXPECT_EQ(FindInstallationRoot(root / "bin" / "ovidat"), root);
    EXPECT_TRUE(FindInstallationRoot(dir.path() / "elsewhere" / "prog").empty());
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange);
        fs::remove_all(root);
        makeTree(root, "1.0.0.0");
        InstallOptions options;
        options.useExchange = exchange;
        EXPECT_EQ(InstallUpdatePackage(package, root, options).Version, "2.0.0.0");
        EXPECT_EQ(run(), "2.0.0.0 -au\n");
        EXPECT_EQ(fs::read_symlink(root / "lib" / "libovidat.so.1"), "libovidat.so.1.0");
        // The old installation stays in the backup folder until DeleteOldApp removes it.
        EXPECT_EQ(readFile(BackupFolderOf(root) / "lib" / "libovidat.so.1.0"), "library 1.0.0.0");
        EXPECT_EQ(leftovers(), 0U);
        // The new program removes the backup at its start.
        DeleteOldApp(root);
        EXPECT_FALSE(fs::exists(BackupFolderOf(root)));
    }
}

TEST_F(InstallationSwapTest, AFailureAtAnyStepLeavesTheOldInstallationWorking)
{
    for (const std::string failAt : {"unpacked", "checked", "moved-aside", "swapped"}) {
        for (const bool exchange : {true, false}) {
            if (exchange && failAt == "moved-aside") continue;  // one step with an exchange
            SCOPED_TRACE(failAt + (exchange ? " exchange" : " renames"));
            InstallOptions options;
            options.useExchange = exchange;
            // Throws right after the named step has finished, so recovery is tested from every
            // stage.
            options.afterStep = [&](const std::string& step) {
                if (step == failAt) throw Error("injected failure at " + step);
            };
            try {
                InstallUpdatePackage(package, root, options);
                ADD_FAILURE() << "installed";
            } catch (const Error& error) {
                // The caller must receive the injected error unchanged, not some error raised
                // while restoring.
                EXPECT_EQ(std::string(error.what()), "injected failure at " + failAt);
            }
            EXPECT_EQ(run(), "1.0.0.0 -au\n");
            EXPECT_EQ(leftovers(), 0U);
        }
    }
    // A package cut short is refused before anything is touched.
    const std::string bytes = readFile(package);
    // Half of a gzip stream cannot be read to its end.
    writeFile(dir.path() / "cut.tar.gz", bytes.substr(0, bytes.size() / 2));
    EXPECT_THROW(InstallUpdatePackage(dir.path() / "cut.tar.gz", root), Error);
    EXPECT_EQ(run(), "1.0.0.0 -au\n");
    // A package whose program is missing is refused after unpacking.
    writeRawPackage(dir.path() / "noprogram.tar.gz", {{kManifestName, AE_IFREG, ManifestText({1, "3.0.0.0", "bin/ovidat"})}});
    EXPECT_THROW(InstallUpdatePackage(dir.path() / "noprogram.tar.gz", root), Error);
    EXPECT_EQ(run(), "1.0.0.0 -au\n");
    EXPECT_EQ(leftovers(), 0U);
    // A folder not installed from a package is never replaced.
    fs::remove(root / kManifestName);
    EXPECT_THROW(InstallUpdatePackage(package, root), Error);
}

}  // namespace
}  // namespace ovidat::workflow
