/*
 * Tests the digest command, which prints a file's hex digest computed from a start vector taken
 * either from --start-vector or from Crypto/DocumentHashStartVector in the deployment settings. A
 * bad vector, a missing setting and a missing file all end in kExitUsage with a message naming the
 * problem.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CliRun.h"
#include "SettingsEnvironment.h"
#include "TempDir.h"
#include "cli/CliApplication.h"
#include "cli/DigestCommand.h"

namespace ovidat::cli {
namespace {

using test::CliRun;

CliRun digest(const std::vector<std::string>& more)
{
    std::vector<std::string> args = {"digest"};
    args.insert(args.end(), more.begin(), more.end());
    return test::runCommands<DigestCommand>(args);
}

// Binary mode keeps the content bytes exactly as given.
std::string writeFile(const test::TempDir& dir, const std::string& name, const std::string& content)
{
    const std::string path = (dir.path() / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Exactly 64 hex digits, the length the command requires.
const char* kH1 = "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20";

TEST(DigestCommandTest, PrintsTheDigestFromTheGivenOrTheDeploymentStartVector)
{
    test::TempDir dir;
    const std::string abc = writeFile(dir, "abc.txt", "abc");
    const CliRun given = digest({abc, "--start-vector", kH1});
    ASSERT_EQ(given.code, kExitSuccess) << given.err;
    EXPECT_EQ(given.out, "e3f697e8fa455f34406c06ae5c1a75a2b05b108c5aa0acaa899c1074e5e63e09\n");

    // The settings environment supplies the deployment file; with no --start-vector the command
    // reads the appended vector, here given in uppercase hex.
    test::SettingsEnvironment env;
    std::ofstream(env.deploymentFile(), std::ios::app)
        << "[Crypto]\nDocumentHashStartVector=" << std::string(64, 'A') << "\n";
    const CliRun deployed = digest({abc});
    ASSERT_EQ(deployed.code, kExitSuccess) << deployed.err;
    EXPECT_EQ(deployed.out, "a8386fa67cd6a48b3c04348c75076458b4578fb49ad314890714a0f8e0664e75\n");
}

TEST(DigestCommandTest, BadStartVectorMissingDeploymentValueOrFileAreErrors)
{
    test::TempDir dir;
    const std::string abc = writeFile(dir, "abc.txt", "abc");
    // Four digits are rejected, with the required length named in the message.
    const CliRun shortVector = digest({abc, "--start-vector", "0102"});
    EXPECT_EQ(shortVector.code, kExitUsage);
    EXPECT_NE(shortVector.err.find("64 hexadecimal digits"), std::string::npos) << shortVector.err;

    // A fresh settings environment has no start vector, so the message names the missing setting.
    test::SettingsEnvironment env;
    const CliRun unset = digest({abc});
    EXPECT_EQ(unset.code, kExitUsage);
    EXPECT_NE(unset.err.find("Crypto/DocumentHashStartVector"), std::string::npos) << unset.err;

    // A missing input file names the path in err and prints nothing to out.
    const CliRun missing = digest({(dir.path() / "absent").string(), "--start-vector", kH1});
    EXPECT_EQ(missing.code, kExitUsage);
    EXPECT_NE(missing.err.find("absent"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty());
}

}  // namespace
}  // namespace ovidat::cli
