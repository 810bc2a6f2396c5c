/*
 * Checks the MD5 file digest helper and the start state that SessionState::Initialize sets up from
 * a command line and the executable's path. Initialize overwrites whatever the fields held, stores
 * the version, hashes the given executable file, sets the decimal point to "." and reads the
 * update flags from the arguments.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "TempDir.h"
#include "Version.h"
#include "platform/FileDigest.h"
#include "platform/SessionState.h"
#include "common/Errors.h"

namespace ovidat::platform {
namespace {

TEST(FileDigestTest, Md5InUpperCaseHex)
{
    test::TempDir dir;
    test::writeFile(dir / "empty", "");
    test::writeFile(dir / "abc", "abc");
    test::writeFile(dir / "big", std::string(200000, 'x'));  // more than one read buffer
    // These are the MD5 values of empty input and of "abc", printed in upper-case hexadecimal.
    EXPECT_EQ(Md5FileDigest(dir / "empty"), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5FileDigest(dir / "abc"), "900150983CD24FB0D6963F7D28E17F72");
    // For the large file only the shape is checked: 32 hexadecimal digits and a value distinct
    // from the short file's.
    EXPECT_EQ(Md5FileDigest(dir / "big").size(), 32u);
    EXPECT_NE(Md5FileDigest(dir / "big"), Md5FileDigest(dir / "abc"));
    EXPECT_THROW(Md5FileDigest(dir / "missing"), Error);
    EXPECT_TRUE(std::filesystem::is_regular_file(RunningExecutable()));
}

TEST(SessionStateTest, InitializeSetsTheStartState)
{
    test::TempDir dir;
    test::writeFile(dir / "Ovidat", "abc");
    SessionState state;
    state.FCurrentUserId = 5;
    state.FIdPeriod = 9;
    state.FAbortProcessNeed = true;
    // The fields are first set to non-start values, so the checks prove that Initialize resets
    // them. The expected hash is that of the three bytes abc in the fake executable.
    state.Initialize(CommandLine::parse({"user/pw", "-CU"}), dir / "Ovidat");
    EXPECT_EQ(state.FVersionSoftware, kVersionSoftware);
    EXPECT_EQ(state.FHashSoftware, "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(state.FCurrentUserId, -1);
    EXPECT_EQ(state.FIdPeriod, -1);
    EXPECT_FALSE(state.FAbortProcessNeed);
    EXPECT_FALSE(state.FRunAsUpdateService);
    EXPECT_TRUE(state.FNeedClearAppUpdate);
    EXPECT_FALSE(state.FIsPersonalMode);
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");

    SessionState unreadable;
    // A missing executable leaves the hash empty instead of throwing, unlike Md5FileDigest itself.
    unreadable.Initialize(CommandLine::parse({"-au"}), dir / "missing");
    EXPECT_TRUE(unreadable.FHashSoftware.empty());
    EXPECT_TRUE(unreadable.FRunAsUpdateService);
}

}  // namespace
}  // namespace ovidat::platform
