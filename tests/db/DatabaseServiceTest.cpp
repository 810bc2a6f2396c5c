#include <gtest/gtest.h>

#include <filesystem>

#include "DbTestDatabase.h"
#include "ScriptedInteraction.h"
#include "common/Errors.h"
#include "db/DatabaseErrorMessages.h"
#include "db/DatabaseService.h"
#include "db/ScriptDB.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::db {
namespace {

namespace fs = std::filesystem;

struct MemorySettings : IDatabaseSettings {
    std::string name, password, updates;
    std::string defaultPassword = "x";
    bool cryptoFlag = true;
    std::string databaseName() override { return name; }
    void setDatabaseName(const std::string& value) override { name = value; }
    std::string databasePassword() override { return password.empty() ? defaultPassword : password; }
    void setDatabasePassword(const std::string& value) override { password = value; }
    void setInitializedCryptoApiBeforeRun(bool value) override { cryptoFlag = value; }
    std::string updateFolder() override { return updates; }
};

struct ScriptedDialog : IDatabaseConfigDialog {
    bool answer = false;
    std::string chosenName, chosenPassword;
    std::vector<std::pair<std::string, std::string>> shown;  // default path, message
    bool Execute(const std::string& defaultPath, const std::string& errorMessage) override
    {
        shown.emplace_back(defaultPath, errorMessage);
        return answer;
    }
    std::string databaseName() const override { return chosenName; }
    std::string password() const override { return chosenPassword; }
};

class DatabaseServiceTest : public ::testing::Test {
protected:
    test::TempDir dir;
    MemorySettings settings;
    ScriptedDialog dialog;
    test::ScriptedInteraction ui;
    FirebirdConnection database;
    Transaction read{database, kReadTransactionParams};
    std::vector<std::string> handled;
    DatabaseService service{database, read, settings, ui, dialog,
                            DatabaseEnvironment{(dir / "app").string(), (dir / "data" / "TAVRO" / "Ovidat").string(),
                                                "x", (dir / "app").string()},
                            [this](const std::exception& error, bool show) {
                                std::string text = databaseErrorMessage(error).value_or(error.what());
                                if (show) handled.push_back(text);
                                return text;
                            }};

    void SetUp() override
    {
        fs::create_directories(dir / "app");
        settings.updates = (dir / "app" / "Updates").string();
    }

    int countRows(const std::string& sql)
    {
        auto rows = Statement(read, sql).open();
        return rows.next() ? static_cast<int>(rows.int64(0u)) : -1;
    }
};

TEST_F(DatabaseServiceTest, FirstStartCreatesTheDatabaseAndBringsItToTheCurrentVersion)
{
    settings.name = (dir / "app" / "Ovidat.fdb").string();
    ASSERT_TRUE(service.OpenDatabase());
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(settings.cryptoFlag);
    EXPECT_EQ(service.GetVersionDB(), 5);
    EXPECT_TRUE(service.isPersonalMode());
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'USERS' AND "
                        "RDB$FIELD_NAME = 'EMAIL' AND RDB$DESCRIPTION IS NOT NULL"),
              1);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM FUNCTIONS"), 11);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM UPDATE_LOG"), 2);
    EXPECT_TRUE(service.IsOwnDatabase(database));
    service.CloseDataBase();
    EXPECT_EQ(service.GetVersionDB(), -1);

    ASSERT_TRUE(service.OpenDatabase());  // a second opening changes nothing
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM UPDATE_LOG"), 2);
    EXPECT_FALSE(fs::exists(dir / "app" / "OV_DBUpdate5.log"));
    service.CloseDataBase();
}

TEST_F(DatabaseServiceTest, MissingFolderMovesTheDatabaseIntoTheApplicationFolder)
{
    settings.name = (dir / "nowhere" / "Ovidat.fdb").string();
    ASSERT_TRUE(service.OpenDatabase());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, std::string(kMsgCreatingIn) + kPlaceApplicationFolder + "  ");
    EXPECT_EQ(ui.messages()[0].caption, kCaptionCreateFile);
    EXPECT_EQ(settings.name, (dir / "app" / "Ovidat.fdb").string());
    EXPECT_TRUE(fs::exists(dir / "app" / "Ovidat.fdb"));
    service.CloseDataBase();

    // An existing file there is opened instead.
    ui.clear();
    settings.name = (dir / "nowhere" / "Ovidat.fdb").string();
    ASSERT_TRUE(service.OpenDatabase());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, kCaptionOpenFile);
}

TEST_F(DatabaseServiceTest, NamesWithoutExtensionGetFdb)
{
    for (const char* name : {"Base", "Other."}) {
        settings.name = (dir / name).string();
        ASSERT_TRUE(service.OpenDatabase()) << name;
        EXPECT_EQ(fs::path(settings.name).extension(), ".fdb");
        EXPECT_TRUE(fs::exists(settings.name));
        service.CloseDataBase();
    }
}

TEST_F(DatabaseServiceTest, CreationRules)
{
    EXPECT_THROW(service.CreateLocalDatabase((dir / "bad?name.fdb").string(), true, false), Error);
    settings.name = (dir / "x.fdb").string();
    ASSERT_TRUE(service.OpenDatabase());
    service.CloseDataBase();
    try {
        service.CreateLocalDatabase((dir / "x.fdb").string(), true, false);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), kMsgFileExists);
    }
}

TEST_F(DatabaseServiceTest, ForeignDatabaseFailsTheConnectionTest)
{
    const std::string foreign = (dir / "foreign.fdb").string();
    {
        FirebirdConnection other({foreign, "SOMEONE", "x"});
        other.create();
        Transaction t(other, kWriteTransactionParams);
        t.start();
        other.executeImmediate(t, "CREATE TABLE T (X INTEGER)");
        t.commit();
    }
    EXPECT_FALSE(service.TestConnectToDatabase(foreign, true));
    ASSERT_FALSE(handled.empty());
    EXPECT_EQ(handled.back(), kMsgNotOwnDatabase);

    settings.name = (dir / "own.fdb").string();
    ASSERT_TRUE(service.OpenDatabase());
    service.CloseDataBase();
    EXPECT_TRUE(service.TestConnectToDatabase(settings.name, true));
    EXPECT_EQ(ui.messages().back().text, std::string(kMsgConnected) + "  ");
}

TEST_F(DatabaseServiceTest, GeneratorValuesAboveTwoToTheThirtyFirst)
{
    settings.name = (dir / "Ovidat.fdb").string();
    ASSERT_TRUE(service.OpenDatabase());
    {
        Transaction write(database, kWriteTransactionParams);
        write.start();
        database.executeImmediate(write, "SET GENERATOR GEN_ROW_REPORT_ID TO 4294967296");
        write.commit();
    }
    EXPECT_EQ(service.GetNewIdForTable("ROW_REPORT"), 4294967297LL);
    EXPECT_EQ(service.GetNewIdForTable("users"), 1);
    EXPECT_THROW(service.GetNewIdForTable("ROW_REPORT\", 1) FROM RDB$DATABASE --"), DatabaseError);
    service.CloseDataBase();
}

TEST_F(DatabaseServiceTest, CancelledDialogEndsTheOpening)
{
    test::writeFile(dir / "junk.fdb", std::string(40000, 'j'));
    settings.name = (dir / "junk.fdb").string();
    EXPECT_FALSE(service.OpenDatabase());
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].second, kMsgCannotOpenDatabaseFile);

    dialog.shown.clear();
    dialog.answer = true;
    dialog.chosenName = (dir / "chosen.fdb").string();
    ASSERT_TRUE(service.OpenDatabase());
    EXPECT_EQ(settings.name, dialog.chosenName);
    service.CloseDataBase();
}

TEST(DatabaseServiceServerTest, ServerModeAndWrongPassword)
{
    if (!test::ServerSchemaDatabase::serverAvailable()) GTEST_SKIP() << "no test server";
    test::ServerSchemaDatabase server;
    test::TempDir dir;
    MemorySettings settings;
    settings.name = server.connectionString();
    settings.defaultPassword = test::testServerPassword();
    ScriptedDialog dialog;
    test::ScriptedInteraction ui;
    FirebirdConnection database;
    Transaction read(database, kReadTransactionParams);
    DatabaseService service(database, read, settings, ui, dialog, {dir.path().string(), "", "", dir.path().string()},
                            [](const std::exception& error, bool) { return std::string(error.what()); });
    ASSERT_TRUE(service.OpenDatabase());
    EXPECT_FALSE(service.isPersonalMode());
    EXPECT_EQ(service.GetVersionDB(), 5);
    service.CloseDataBase();

    settings.password = "wrong";
    EXPECT_FALSE(service.OpenDatabase());
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].second, kMsgWrongPassword);
}

}  // namespace
}  // namespace ovidat::db
