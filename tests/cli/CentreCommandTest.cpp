// "ovidat-cli centre" against a real tavro-centre on loopback.
#include <gtest/gtest.h>

#include <sstream>

#include "CliRun.h"
#include "CentreProcess.h"
#include "cli/CentreCommand.h"
#include "cli/CliApplication.h"

namespace ovidat::cli {
namespace {

using test::CliRun;

// Fixture whose tests share one loopback centre process: it is created and started once for the
// whole suite and destroyed once after the last test, so every test reuses the same port.
class CentreCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The suite hooks are static, so the shared process lives behind a static pointer rather
        // than a fixture member.
        centre_ = new test::CentreProcess();
        centre_->start();
    }
    static void TearDownTestSuite()
    {
        // Resetting the pointer after deletion keeps a later suite setup from seeing a dangling
        // process.
        delete centre_;
        centre_ = nullptr;
    }

    // Builds a fresh application holding only the centre command for each call and feeds the
    // password as the one typed line; only the action, port and password vary, while the login is
    // always the centre's test login.
    static CliRun run(const std::string& action, int port, const std::string& password)
    {
        std::istringstream input(password + "\n");
        auto command = std::make_unique<CentreCommand>();
        // The command reads the password from this in-memory stream instead of the real terminal.
        command->setInput(TerminalInput(input, false));
        CliApplication app;
        app.add(std::move(command));
        // The argument list is exactly what a user would type after the program name.
        return test::runApplication(app, {"centre", action, "--host", "127.0.0.1", "--port", std::to_string(port),
                                          "--login", test::CentreProcess::kLogin});
    }

    static test::CentreProcess* centre_;
};

// Out-of-class definition of the static member; it stays null until the suite setup runs.
test::CentreProcess* CentreCommandTest::centre_ = nullptr;

TEST_F(CentreCommandTest, PingTimeAndTemplates)
{
    // A successful ping prints nothing but the single confirmation line.
    const CliRun ping = run("ping", centre_->port(), test::CentreProcess::kPassword);
    EXPECT_EQ(ping.code, kExitSuccess) << ping.err;
    EXPECT_EQ(ping.out, "Соединение установлено!\n");

    const CliRun time = run("time", centre_->port(), test::CentreProcess::kPassword);
    ASSERT_EQ(time.code, kExitSuccess) << time.err;
    // rfind with position 0 is a starts-with test: the output must open with the UTC line (year
    // beginning with 20), and the server time must follow on a later line.
    EXPECT_EQ(time.out.rfind("UTC\t20", 0), 0U) << time.out;
    EXPECT_NE(time.out.find("\nServer\t20"), std::string::npos) << time.out;

    const CliRun templates = run("templates", centre_->port(), test::CentreProcess::kPassword);
    ASSERT_EQ(templates.code, kExitSuccess) << templates.err;
    // Only the header and the first template row are read; their column spacing is compared
    // literally, so a change in column widths fails here.
    std::istringstream lines(templates.out);
    std::string header, first;
    std::getline(lines, header);
    std::getline(lines, first);
    EXPECT_EQ(header.rfind("ID_FT  INDEX_FT", 0), 0U) << templates.out;
    EXPECT_EQ(first.rfind("1101   1-т (кратк)", 0), 0U) << templates.out;
    EXPECT_NE(first.find("Месячная"), std::string::npos);
}

TEST_F(CentreCommandTest, FailuresGiveTheUsersMessageAndExitCodeOne)
{
    // A refused login still exits with kExitFailed and prints exactly one error line, with nothing
    // else in err.
    const CliRun refused = run("time", centre_->port(), "wrong");
    EXPECT_EQ(refused.code, kExitFailed);
    EXPECT_EQ(refused.err, "Ошибка: Проверьте имя пользователя, пароль и повторите попытку.\n");

    // With nothing listening on the port, the connection error is matched as a substring because
    // err may carry further detail.
    const CliRun down = run("ping", test::CentreProcess::unusedPort(), test::CentreProcess::kPassword);
    EXPECT_EQ(down.code, kExitFailed);
    EXPECT_NE(down.err.find("Ошибка при подключении к принимающему центру."), std::string::npos) << down.err;
}

}  // namespace
}  // namespace ovidat::cli
