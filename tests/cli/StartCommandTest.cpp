/*
 * Runs the start subcommand with a substitute database and checks the step-by-step log it prints.
 * The fixture points HOME, the XDG folders and the application folder into a temporary folder and
 * restores them afterwards, so settings and database files stay inside it. run passes startup
 * options whose instance lock lives in that folder. FixedDatabase answers with structure version
 * 12, two templates and a fixed user check. An empty factory instead makes the command open its
 * real default database.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "TempDir.h"
#include "app/MainWindowRules.h"
#include "platform/IniStorage.h"
#include "platform/SessionState.h"
#include "cli/CliApplication.h"
#include "cli/StartCommand.h"

namespace ovidat::cli {
namespace {

using namespace std::chrono_literals;

// Stands in for the database layer: a fixed structure version and one user.
class FixedDatabase : public IStartDatabase {
public:
    // opens decides whether OpenDatabase succeeds. personal sets personal mode and lets any user
    // in.
    FixedDatabase(bool opens, bool personal) : opens_(opens), personal_(personal) {}

    bool OpenDatabase(platform::IUserInteraction& ui, platform::SessionState& state) override
    {
        if (!opens_) {
            platform::showError(ui, "Файл базы данных не найден");
            return false;
        }
        // Kept so IsIdentifiedUser can fill in the user. OpenDatabase must succeed before that
        // call, or the pointer is still null.
        state_ = &state;
        state.FIsPersonalMode = personal_;
        return true;
    }
    int GetVersionDB() override { return 12; }
    int TemplateCount() override { return 2; }
    bool IsIdentifiedUser(const std::string& userName, const std::string& password) override
    {
        // In personal mode any name is accepted with user id 0. Otherwise one fixed name and
        // password pair gets id 5, and a failure stores -1 and an empty login.
        const bool known = personal_ || (userName == "ivanov" && password == "secret");
        state_->FCurrentUserId = known ? (personal_ ? 0 : 5) : -1;
        state_->FCurrentUserLogin = known ? userName : "";
        return known;
    }

private:
    bool opens_;
    bool personal_;
    platform::SessionState* state_ = nullptr;
};

class StartCommandTest : public ::testing::Test {
protected:
    StartCommandTest()
    {
        set("HOME", dir / "home");
        set("XDG_CONFIG_HOME", dir / "config");
        set("XDG_DATA_HOME", dir / "data");
        set("OVIDAT_APPLICATION_FOLDER", dir / "app");
        std::filesystem::create_directories(dir / "app");
    }
    ~StartCommandTest() override
    {
        // Each saved variable is put back to its earlier value, or unset if it had none.
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

    void set(const std::string& name, const std::filesystem::path& value)
    {
        const char* old = std::getenv(name.c_str());
        // The old value is recorded before it is overwritten, so the destructor can restore it.
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    struct Run {
        int code;
        std::string out;
        std::string err;
    };

    Run run(const std::vector<std::string>& arguments, StartDatabaseFactory factory, bool embedded = false)
    {
        app::StartupOptions options;
        options.instanceFolder = dir / "run";
        options.instanceWaits = {1, 20ms};
        // A folder holding an empty engine library gives embedded mode; the nonexistent folder
        // gives server mode, as the mode lines in the tests show.
        options.enginePluginFolders = {embedded ? engineFolder() : dir / "none"};
        CliApplication application;
        application.add(std::make_unique<StartCommand>(std::move(factory), std::move(options)));
        std::ostringstream out, err;
        const int code = application.run(arguments, out, err);
        return {code, out.str(), err.str()};
    }

    std::filesystem::path engineFolder()
    {
        test::writeFile(dir / "plugins" / "libEngine12.so", "");
        return dir / "plugins";
    }

    static StartDatabaseFactory database(bool opens, bool personal)
    {
        // Captures by value and builds a new FixedDatabase each time the command asks for one.
        return [=] { return std::make_unique<FixedDatabase>(opens, personal); };
    }

    test::TempDir dir;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(StartCommandTest, PersonalModeRunReportsEveryStep)
{
    const auto result = run({"start"}, database(true, true), true);
    EXPECT_EQ(result.code, kExitSuccess) << result.err;
    for (const std::string line :
         {"Operating system: ok", "Firebird client library: ok", "XML services: ok", "Mode: embedded engine",
          "Single instance: lock acquired", "Working files: ", "Program version: ", "Database: open",
          "Database structure version: 12", "Personal mode: yes", "Login: ID_USER 0, login Kalm4",
          "Main window: TfrmTemplateList \"Список форм ГСН\"", "Settings file: "}) {
        EXPECT_TRUE(contains(result.out, line)) << line << "\n" << result.out;
    }
    EXPECT_TRUE(contains(result.out, (dir / "app").string()));
    EXPECT_TRUE(contains(result.out, (dir / "config" / "TAVRO" / "Ovidat" / "Ovidat.ini").string()));
    // The login name shown in the log is also saved to the settings file.
    EXPECT_EQ(platform::TIniStorage().ApplicationLoginUser(), "Kalm4");
}

TEST_F(StartCommandTest, StationInServerMode)
{
    // Arguments after -- go to the start command as program arguments: credentials as
    // name/password, plus the -au switch.
    const auto good = run({"start", "--", "ivanov/secret", "-au"}, database(true, false));
    EXPECT_EQ(good.code, kExitSuccess) << good.err;
    EXPECT_TRUE(contains(good.out, "Mode: server"));
    EXPECT_TRUE(contains(good.out, "Main window: TfrmSyncFTList \"Информация принимающего центра\""));

    const auto wrong = run({"start", "--", "ivanov/wrong", "-au"}, database(true, false));
    EXPECT_EQ(wrong.code, kExitFailed);
    // A failed login cannot fall back to a dialog in the console, so the run fails before reaching
    // the main window.
    EXPECT_TRUE(contains(wrong.err, "login dialog cannot be shown")) << wrong.err;
    EXPECT_TRUE(contains(wrong.out, "Login: failed"));
    EXPECT_FALSE(contains(wrong.out, "Main window"));
}

TEST_F(StartCommandTest, DatabaseFailuresEndTheRun)
{
    const auto closed = run({"start"}, database(false, false));
    EXPECT_EQ(closed.code, kExitFailed);
    EXPECT_TRUE(contains(closed.err, "Ошибка: Файл базы данных не найден\n")) << closed.err;
    EXPECT_TRUE(contains(closed.out, "Database: not opened"));
}

TEST_F(StartCommandTest, SecondInstanceInEmbeddedMode)
{
    // The test holds the lock and listens, so the started command becomes the second instance. It
    // must fail and send exactly one activation.
    platform::InstanceLock running(dir / "run", {1, 20ms});
    ASSERT_TRUE(running.AcquireInstanceMutex());
    std::atomic<int> activations{0};
    ASSERT_TRUE(running.ListenForActivation([&] { ++activations; }));
    const auto result = run({"start"}, database(true, true), true);
    EXPECT_EQ(result.code, kExitFailed);
    EXPECT_TRUE(contains(result.out, "Single instance: another instance is running"));
    EXPECT_EQ(activations.load(), 1);
}

TEST_F(StartCommandTest, OpensTheEmbeddedDefaultDatabase)
{
    // An empty factory makes the command open its real embedded database, which is created in the
    // application folder on first start.
    const auto first = run({"start"}, {}, true);
    EXPECT_EQ(first.code, kExitSuccess) << first.out << first.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "app" / "Ovidat.fdb"));
    EXPECT_TRUE(contains(first.out, "Database: open"));
    EXPECT_TRUE(contains(first.out, "Database structure version: 6\n")) << first.out;
    EXPECT_TRUE(contains(first.out, "Personal mode: yes"));
    EXPECT_TRUE(contains(first.out, "Login: ID_USER 0\n"));
    // A first start has no templates: the run says how to get them.
    EXPECT_TRUE(contains(first.out, "Form templates: 0\n" + std::string(app::kEmptyTemplateListConsoleHint))) << first.out;

    // The second run opens the database created by the first.
    const auto station = run({"start", "--", "-au", "-cu"}, {}, true);  // the same database, opened again
    EXPECT_EQ(station.code, kExitSuccess) << station.out << station.err;
    EXPECT_TRUE(contains(station.out, "Main window: TfrmSyncFTList"));
    EXPECT_FALSE(contains(station.out, "ovidat-cli sync")) << "the station loads templates itself";
    // Station mode is also recorded in the settings.
    EXPECT_TRUE(platform::TIniStorage().RunAsUpdateService());
}

TEST_F(StartCommandTest, NoTemplateHintOnceTemplatesExist)
{
    const auto result = run({"start"}, database(true, true));
    EXPECT_EQ(result.code, kExitSuccess) << result.err;
    // The fixed database reports two templates, so no hint is printed.
    EXPECT_TRUE(contains(result.out, "Form templates: 2\n"));
    EXPECT_FALSE(contains(result.out, "ovidat-cli sync"));
}

TEST_F(StartCommandTest, RegisteredAsDefaultCommand)
{
    auto application = CliApplication::withDefaultCommands();
    std::ostringstream out, err;
    EXPECT_EQ(application.run({"--help"}, out, err), kExitSuccess);
    // start must appear among the default commands in the help output.
    EXPECT_TRUE(contains(out.str(), "start"));
}

}  // namespace
}  // namespace ovidat::cli
