/*
 * Tests the users command: adding users and setting their passwords, granting and revoking
 * functions, and checking operator login on a real server. Passwords come only from standard
 * input, which runAdmin feeds from its second argument. logsIn confirms each result by opening the
 * database and running the program's own user identification. The server test builds a
 * schema-filled database through ServerDatabase and is skipped when serverValue finds no server.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>

#include "AdminCommandRun.h"
#include "platform/SessionState.h"
#include "cli/UnitsCommand.h"
#include "cli/UsersCommand.h"
#include "common/Resources.h"
#include "db/FirebirdConnection.h"
#include "db/ScriptRunner.h"
#include "db/Transaction.h"
#include "db/UserIdentification.h"

namespace ovidat::cli {
namespace {

using test::runAdmin;

// Opens the database as OVIDAT with the given password and asks the program's identification
// whether login and typed password are accepted, with a fresh session state on each call.
bool logsIn(const std::string& database, const std::string& password, const std::string& login,
            const std::string& typed)
{
    db::FirebirdConnection connection({database, "OVIDAT", password});
    connection.open();
    platform::SessionState state;
    return db::IsIdentifiedUser(connection, state, login, typed);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(UsersCommandTest, UsersAndPasswordsInPersonalMode)
{
    test::AdminDatabase database;
    ASSERT_TRUE(database.created());
    const std::string db = "--database=" + database.path();

    // Standard input "Secret\n" supplies the new user's password.
    auto added =
        runAdmin<UsersCommand>({"users", "add", "ivanov", "--name", "Иванов", "--email", "i@x.by", db}, "Secret\n");
    ASSERT_EQ(added.code, kExitSuccess) << added.err;
    // The listing printed after adding holds the login between a tab and a newline.
    EXPECT_TRUE(contains(added.out, "\tivanov\n"));
    // The login is checked as "IVANOV" although it was added as "ivanov", so identification does
    // not depend on letter case.
    EXPECT_TRUE(logsIn(database.path(), "x", "IVANOV", "Secret"));

    EXPECT_EQ(runAdmin<UsersCommand>({"users", "add", "petrov", "--no-password", db}).code, kExitSuccess);
    // A user added with --no-password logs in with an empty typed password.
    EXPECT_TRUE(logsIn(database.path(), "x", "petrov", ""));

    // Without --no-password and with no input, the command fails because standard input ends
    // before a password is read.
    auto noInput = runAdmin<UsersCommand>({"users", "add", "sidorov", db});
    EXPECT_EQ(noInput.code, kExitFailed);
    EXPECT_TRUE(contains(noInput.err, "standard input has ended"));
    // "IVANOV" clashes with the existing "ivanov", so logins are unique regardless of case.
    auto duplicate = runAdmin<UsersCommand>({"users", "add", "IVANOV", db}, "x\n");
    EXPECT_EQ(duplicate.code, kExitFailed);
    EXPECT_TRUE(contains(duplicate.err, "Такая запись уже существует."));

    ASSERT_EQ(runAdmin<UsersCommand>({"users", "passwd", "ivanov", db}, "Другой\n").code, kExitSuccess);
    EXPECT_TRUE(logsIn(database.path(), "x", "ivanov", "Другой"));
    EXPECT_FALSE(logsIn(database.path(), "x", "ivanov", "Secret"));
    EXPECT_EQ(runAdmin<UsersCommand>({"users", "passwd", "nobody", db}, "x\n").code, kExitFailed);

    // Passwords are never taken from the command line.
    EXPECT_EQ(runAdmin<UsersCommand>({"users", "passwd", "ivanov", "--password", "x", db}).code, kExitUsage);
    // A sixteen-character login is refused as a usage error.
    EXPECT_EQ(runAdmin<UsersCommand>({"users", "add", "a-login-of-16-ch", db}).code, kExitUsage);
}

TEST(UsersCommandTest, GrantListRevoke)
{
    test::AdminDatabase database;
    const std::string db = "--database=" + database.path();
    ASSERT_EQ(runAdmin<UsersCommand>({"users", "add", "ivanov", "--no-password", db}).code, kExitSuccess);
    ASSERT_EQ(runAdmin<UnitsCommand>({"units", "add", "100000000001", db}).code, kExitSuccess);

    // The first grant has no scope; the second adds a row limited to one unit; repeating the
    // unscoped grant then fails as a duplicate.
    ASSERT_EQ(runAdmin<UsersCommand>({"users", "grant", "ivanov", "--function", "5", db}).code, kExitSuccess);
    auto scoped = runAdmin<UsersCommand>({"users", "grant", "ivanov", "--function", "5", "--unit", "100000000001", db});
    ASSERT_EQ(scoped.code, kExitSuccess) << scoped.err;
    EXPECT_EQ(runAdmin<UsersCommand>({"users", "grant", "ivanov", "--function", "5", db}).code, kExitFailed);
    auto listed = runAdmin<UsersCommand>({"users", "list", db});
    ASSERT_EQ(listed.code, kExitSuccess) << listed.err;
    // sa appears with id 0 and function 1 over all templates and units.
    EXPECT_TRUE(contains(listed.out,
                         "0\tsa\tАдминистратор\t\t\t\n  function 1 \"Администрирование прав\": "
                         "all templates and units\n"))
        << listed.out;
    // Both rows of function 5 are shown, each with template -1; the unscoped grant is listed with
    // unit "Все ОКПО".
    EXPECT_TRUE(contains(listed.out,
                         "\tivanov\t\t\t\t\n  function 5 \"Формирование отчета\": template -1 (Все "
                         "макеты), unit 100000000001; template -1 (Все макеты), unit Все ОКПО\n"))
        << listed.out;

    EXPECT_EQ(
        runAdmin<UsersCommand>({"users", "revoke", "ivanov", "--function", "5", "--unit", "100000000001", db}).code,
        kExitSuccess);
    auto last = runAdmin<UsersCommand>({"users", "revoke", "ivanov", "--function", "5", "--unit", "Все ОКПО", db});
    EXPECT_EQ(last.code, kExitFailed);
    EXPECT_TRUE(contains(last.err, "last scope row"));
    EXPECT_EQ(runAdmin<UsersCommand>({"users", "revoke", "ivanov", "--function", "5", db}).code, kExitSuccess);
    EXPECT_EQ(runAdmin<UsersCommand>({"users", "revoke", "ivanov", "--function", "5", db}).code, kExitFailed);
    // sa's function 1 cannot be revoked.
    EXPECT_EQ(runAdmin<UsersCommand>({"users", "revoke", "sa", "--function", "1", db}).code, kExitFailed);

    auto role = runAdmin<UsersCommand>({"users", "grant", "ivanov", "--role", "Нет такой", db});
    EXPECT_EQ(role.code, kExitFailed);
    EXPECT_TRUE(contains(role.err, "No role named"));
    // A grant with neither --function nor --role is a usage error, as are function 12, --function
    // on add, a template scope on function 2 and a unit scope on function 4.
    EXPECT_EQ(runAdmin<UsersCommand>({"users", "grant", "ivanov", db}).code, kExitUsage);
    EXPECT_EQ(runAdmin<UsersCommand>({"users", "grant", "ivanov", "--function", "12", db}).code, kExitUsage);
    EXPECT_EQ(runAdmin<UsersCommand>({"users", "add", "x", "--function", "5", db}).code, kExitUsage);
    EXPECT_EQ(runAdmin<UsersCommand>({"users", "grant", "ivanov", "--function", "2", "--template", "-1", db}).code,
              kExitUsage);
    EXPECT_EQ(
        runAdmin<UsersCommand>({"users", "grant", "ivanov", "--function", "4", "--unit", "100000000001", db}).code,
        kExitUsage);
}

// The test server's variables, from the environment or the state file of scripts/firebird-server.
std::string serverValue(const std::string& name)
{
    // A non-empty environment variable wins; otherwise the name is looked up in server.env of
    // OVIDAT_FB_RUN_DIR, or of /tmp/ovidat-firebird-server when that variable is unset or empty.
    if (const char* value = std::getenv(name.c_str()); value != nullptr && *value != '\0') return value;
    const char* runDir = std::getenv("OVIDAT_FB_RUN_DIR");
    std::ifstream state(std::string(runDir != nullptr && *runDir != '\0' ? runDir : "/tmp/ovidat-firebird-server") +
                        "/server.env");
    for (std::string line; std::getline(state, line);) {
        // rfind at position 0 is a prefix test, so the line "OVIDAT_TEST_FB_DATA=/srv/data" yields
        // "/srv/data" for that name. An unreadable file or a missing name yields an empty string.
        if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
    }
    return {};
}

// A database with the program's schema on the test server, dropped at the end.
class ServerDatabase {
public:
    // The name is server:folder/cli-<pid>-<n>.fdb; the static atomic counter keeps several
    // databases made in one process apart.
    ServerDatabase()
    {
        static std::atomic<int> counter{0};
        name_ = serverValue("OVIDAT_TEST_FB_SERVER") + ":" + serverValue("OVIDAT_TEST_FB_DATA") + "/cli-" +
                std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".fdb";
        db::FirebirdConnection connection({name_, "OVIDAT", serverValue("OVIDAT_TEST_FB_PASSWORD")});
        connection.create();
        db::Transaction transaction(connection, db::kWriteTransactionParams);
        // The schema comes from the CreateDBScript resource, run in auto-commit mode before the
        // final commit.
        db::ScriptRunner(connection, transaction, db::ScriptRunner::Mode::AutoCommit)
            .run(std::string(*common::Resources::find("CreateDBScript")));
        transaction.commit();
    }
    ~ServerDatabase()
    {
        // Every exception is swallowed, since a destructor that throws while a failed assertion is
        // unwinding the stack would end the program.
        try {
            db::FirebirdConnection connection({name_, "OVIDAT", serverValue("OVIDAT_TEST_FB_PASSWORD")});
            connection.open();
            connection.dropDatabase();
        } catch (...) {
            // the server's folder goes with the server
        }
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

TEST(UsersCommandServerTest, TheOperatorLogsInAndNeedsFunction1)
{
    // The test needs a running server and is skipped when no server address is found.
    if (serverValue("OVIDAT_TEST_FB_SERVER").empty()) GTEST_SKIP() << "no test server";
    // XDG_CONFIG_HOME points at a temporary folder, so whatever configuration the command reads or
    // writes stays out of the real home.
    test::TempDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    ServerDatabase database;
    const std::string db = "--database=" + database.name();

    // sa has no password: an empty first line, then the new user's password.
    auto added = runAdmin<UsersCommand>({"users", "add", "bob", "--operator", "sa", db}, "\nBobPass\n");
    ASSERT_EQ(added.code, kExitSuccess) << added.err;

    // A wrong operator password fails with the exact login message and nothing else.
    auto wrong = runAdmin<UsersCommand>({"users", "list", "--operator", "sa", db}, "wrong\n");
    EXPECT_EQ(wrong.code, kExitFailed);
    EXPECT_EQ(wrong.err, "Имя пользователя или пароль указаны неверно\n");

    // bob logs in but lacks function 1, so both listing users and adding a unit are refused and
    // nothing is printed.
    auto refused = runAdmin<UsersCommand>({"users", "list", "--operator", "bob", db}, "BobPass\n");
    EXPECT_EQ(refused.code, kExitFailed);
    EXPECT_TRUE(contains(refused.err, "У Вас нет прав на выполнение данной функции."));
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(runAdmin<UnitsCommand>({"units", "add", "100000000001", "--operator", "bob", db}, "BobPass\n").code,
              kExitFailed);

    // sa's empty password is the only input; once function 1 is granted, bob's listing succeeds.
    ASSERT_EQ(runAdmin<UsersCommand>({"users", "grant", "bob", "--function", "1", "--operator", "sa", db}, "\n").code,
              kExitSuccess);
    auto listed = runAdmin<UsersCommand>({"users", "list", "--operator", "bob", db}, "BobPass\n");
    EXPECT_EQ(listed.code, kExitSuccess) << listed.err;
    EXPECT_TRUE(contains(listed.out, "\tbob\t"));
    EXPECT_FALSE(contains(listed.out, "\tsa\t"));  // the administrator is listed only to himself
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace ovidat::cli
