#include "DbTestDatabase.h"

#include <cstdlib>

#include "common/Resources.h"
#include "db/ScriptRunner.h"
#include "db/Transaction.h"

namespace ovidat::test {

SchemaDatabase::SchemaDatabase() : fileName_((dir_.path() / "Ovidat.fdb").string())
{
    db::FirebirdConnection connection({fileName_, "OVIDAT", "x"});
    db::CreateOptions options;
    options.forcedWrites = false;
    connection.create(options);
    db::Transaction transaction(connection, db::kWriteTransactionParams);
    db::ScriptRunner(connection, transaction, db::ScriptRunner::Mode::AutoCommit)
        .run(std::string(*common::Resources::find("CreateDBScript")));
    transaction.commit();
}

std::unique_ptr<db::FirebirdConnection> SchemaDatabase::connect() const
{
    auto connection = std::make_unique<db::FirebirdConnection>(db::ConnectionParams{fileName_, "OVIDAT", "x"});
    connection->open();
    return connection;
}

namespace {
std::string env(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}
}  // namespace

std::string testServerAddress()
{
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
