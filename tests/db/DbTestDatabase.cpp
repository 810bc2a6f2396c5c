/*
 * Builds test databases with the program's schema. createSchemaDatabase creates a database as user
 * OVIDAT and runs the bundled creation script on it. SchemaDatabase puts such a database in its
 * own temporary folder with password "x", while ServerSchemaDatabase creates one on the test
 * server under a name unique to the process and the instance, and drops it on destruction. The
 * server address, data folder and password are taken first from environment variables, then from
 * the server's state file, then from built-in fallbacks.
 */
#include "DbTestDatabase.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <sstream>

#include "common/Resources.h"
#include "db/ScriptRunner.h"
#include "db/Transaction.h"

namespace ovidat::test {

void createSchemaDatabase(const std::string& databaseName, const std::string& password)
{
    db::FirebirdConnection connection({databaseName, "OVIDAT", password});
    db::CreateOptions options;
    // With forced writes off, the engine does not flush every write to disk while the schema is
    // built.
    options.forcedWrites = false;
    connection.create(options);
    db::Transaction transaction(connection, db::kWriteTransactionParams);
    // The script runs in AutoCommit mode, and the final commit ends the transaction.
    db::ScriptRunner(connection, transaction, db::ScriptRunner::Mode::AutoCommit)
        .run(std::string(*common::Resources::find("CreateDBScript")));
    transaction.commit();
}

SchemaDatabase::SchemaDatabase() : fileName_((dir_.path() / "Ovidat.fdb").string())
{
    createSchemaDatabase(fileName_, "x");
}

bool ServerSchemaDatabase::serverAvailable()
{
    return !testServerAddress().empty();
}

ServerSchemaDatabase::ServerSchemaDatabase()
{
    // The process id plus a shared atomic counter gives distinct files, for example
    // test-1234-0.fdb and then test-1234-1.fdb, both across parallel test processes and within one
    // process.
    static std::atomic<int> counter{0};
    const std::string file = testServerDataFolder() + "/test-" + std::to_string(::getpid()) + "-" +
                             std::to_string(counter++) + ".fdb";
    // The address, such as "host/port", is joined to the file path with a colon.
    connectionString_ = testServerAddress() + ":" + file;
    createSchemaDatabase(connectionString_, testServerPassword());
}

// Only the connection string is kept, so the database is dropped through a fresh connection. Any
// error is swallowed, so the destructor never throws.
ServerSchemaDatabase::~ServerSchemaDatabase()
{
    try {
        auto connection = connect();
        connection->dropDatabase();
    } catch (...) {
        // the test server's folder is removed with the server anyway
    }
}

std::unique_ptr<db::FirebirdConnection> ServerSchemaDatabase::connect() const
{
    auto connection =
        std::make_unique<db::FirebirdConnection>(db::ConnectionParams{connectionString_, "OVIDAT", testServerPassword()});
    connection->open();
    return connection;
}

std::unique_ptr<db::FirebirdConnection> SchemaDatabase::connect() const
{
    auto connection = std::make_unique<db::FirebirdConnection>(db::ConnectionParams{fileName_, "OVIDAT", "x"});
    connection->open();
    return connection;
}

namespace {

// A value of the test server's state file (written by scripts/firebird-server
// while the server runs), so that a developer's ctest finds a started server.
std::string stateValue(const std::string& name)
{
    // OVIDAT_FB_RUN_DIR is used only when it is set and not empty; otherwise the default folder is
    // used.
    const char* runDir = std::getenv("OVIDAT_FB_RUN_DIR");
    const std::filesystem::path state =
        std::filesystem::path(runDir != nullptr && *runDir != '\0' ? runDir : "/tmp/ovidat-firebird-server") /
        "server.env";
    std::istringstream lines(readFile(state));
    for (std::string line; std::getline(lines, line);) {
        // The first line of the form NAME=value gives the value. For example,
        // "OVIDAT_TEST_FB_SERVER=localhost/3050" yields "localhost/3050". The result is empty when
        // no line matches.
        if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
    }
    return {};
}

// An environment variable that is set to the empty string counts as unset, so the state file and
// then the fallback are tried.
std::string env(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
    if (auto fromState = stateValue(name); !fromState.empty()) return fromState;
    return fallback;
}

}  // namespace

std::string testServerAddress()
{
    // The empty fallback means that with no variable and no state entry, serverAvailable returns
    // false.
    return env("OVIDAT_TEST_FB_SERVER", "");
}

std::string testServerDataFolder()
{
    return env("OVIDAT_TEST_FB_DATA", "/tmp/ovidat-firebird-server/data");
}

std::string testServerPassword()
{
    return env("OVIDAT_TEST_FB_PASSWORD", "ovdb");
}

}  // namespace ovidat::test
