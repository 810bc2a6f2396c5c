// "ovidat-cli sync" against a real tavro-centre on loopback and a database made by "db create".
#include <gtest/gtest.h>

#include "AdminCommandRun.h"
#include "CentreProcess.h"
#include "cli/SyncCommand.h"

namespace ovidat::cli {
namespace {

// SetUp asserts that the "db create" database exists, then starts the centre, so each test begins
// with a live centre on loopback.
class SyncCommandTest : public ::testing::Test {
protected:
    test::CentreProcess centre;
    test::AdminDatabase database;

    void SetUp() override
    {
        ASSERT_TRUE(database.created());
        centre.start();
    }

    // Every run targets the fixture's database and the centre's current port with kLogin; the
    // password is supplied as one stdin line, and extra options are appended after the fixed ones.
    test::AdminRun sync(std::vector<std::string> options)
    {
        std::vector<std::string> arguments = {"sync",   "--database", database.path(), "--host", "127.0.0.1",
                                              "--port", std::to_string(centre.port()), "--login",
                                              test::CentreProcess::kLogin};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return test::runAdmin<SyncCommand>(arguments, std::string(test::CentreProcess::kPassword) + "\n");
    }

    // Counts occurrences of part, resuming the search one character after each match; the tests
    // pass tab-delimited markers, so the count equals the number of matching lines.
    static std::size_t lines(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
};

// The first sync only compares and reports three templates as not loaded; --new loads them; and
// --new --updated then reports that each existing version is kept.
TEST_F(SyncCommandTest, ComparesLoadsNewTemplatesAndReportsTheirState)
{
    const test::AdminRun compared = sync({});
    ASSERT_EQ(compared.code, kExitSuccess) << compared.err;
    EXPECT_EQ(lines(compared.out, "\tФорма не загружена\t"), 3U) << compared.out;
    EXPECT_NE(compared.out.find("1101\t1-т (кратк)\t3\tФорма не загружена\t"), std::string::npos) << compared.out;

    const test::AdminRun loaded = sync({"--new"});
    ASSERT_EQ(loaded.code, kExitSuccess) << loaded.err;
    EXPECT_EQ(lines(loaded.out, "\tФорма загружена\tФорма успешно загружена.\n"), 3U) << loaded.out;

    const test::AdminRun again = sync({"--new", "--updated"});
    ASSERT_EQ(again.code, kExitSuccess) << again.err;
    EXPECT_EQ(lines(again.out, "\tФорма загружена\tИмеющаяся у Вас версия"), 3U) << again.out;
}

TEST_F(SyncCommandTest, AnUnreachableCentreFailsWithTheReason)
{
    // With the centre stopped, the connection fails and the command ends with kExitFailed and the
    // connection message on err.
    centre.stop();
    const test::AdminRun run = sync({"--new"});
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_NE(run.err.find("Ошибка при подключении к принимающему центру."), std::string::npos) << run.err;
}

}  // namespace
}  // namespace ovidat::cli
