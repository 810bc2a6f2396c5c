#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "TempDir.h"
#include "db/FirebirdConnection.h"

namespace ovidat::test {

// A fresh embedded database with the program's schema (version 4) in a
// temporary folder, and helpers to open more connections to it.
class SchemaDatabase {
public:
    SchemaDatabase();
    const std::string& fileName() const { return fileName_; }
    const std::filesystem::path& folder() const { return dir_.path(); }
    std::unique_ptr<db::FirebirdConnection> connect() const;

private:
    TempDir dir_;
    std::string fileName_;
};

// Creates the program's schema (version 4) in a new database at databaseName.
void createSchemaDatabase(const std::string& databaseName, const std::string& password);

// A database with the program's schema on the test server, dropped at the end.
// Tests check serverAvailable() first and skip without a server.
class ServerSchemaDatabase {
public:
    ServerSchemaDatabase();
    ~ServerSchemaDatabase();
    static bool serverAvailable();
    const std::string& connectionString() const { return connectionString_; }
    std::unique_ptr<db::FirebirdConnection> connect() const;

private:
    std::string connectionString_;
};

// The test server's address ("host/port") from OVIDAT_TEST_FB_SERVER, empty when absent.
std::string testServerAddress();
// A folder on the test server's machine where the server may create databases.
std::string testServerDataFolder();
// Password of the database user on the test server.
std::string testServerPassword();

}  // namespace ovidat::test
