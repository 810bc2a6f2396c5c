/*
 * Tests DatabaseService's opening, creation and connection checks against real embedded databases
 * in a temporary folder. Each test gets a fresh fixture in which in-memory settings, a scripted
 * configuration dialog and a scripted interaction record what the service asks and shows, and the
 * service's error handler collects the messages it is told to show into handled. A test sets
 * settings.name, calls OpenDatabase, inspects the result through the shared read transaction, and
 * calls CloseDataBase before opening again. One test reruns this same binary as a child process,
 * filtered to a single test, so that it can kill a database creation partway through. The server
 * test runs only when a test server is configured.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "DbTestDatabase.h"
#include "ScriptedInteraction.h"
#include "common/AtomicFile.h"
#include "common/Errors.h"
#include "db/DatabaseErrorMessages.h"
#include "db/DatabaseService.h"
#include "db/ScriptDB.h"
#include "db/Statement.h"
#include "db/Transaction.h"

// The process environment, copied into the child's environment when this binary is spawned again.
extern char** environ;

namespace ovidat::db {
namespace {

namespace fs = std::filesystem;

// Settings kept in plain fields. databasePassword falls back to defaultPassword while password is
// empty. cryptoFlag starts true, so a test can see when the service clears it.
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

// Records the default path and error message of each Execute call in shown and returns answer. The
// default false acts as a cancel; when answer is true, the service reads chosenName and
// chosenPassword.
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

// Members are built in declaration order, so dir, settings, dialog, ui, database and read all
// exist before service takes references to them. They are destroyed in reverse order, with service
// first.
class DatabaseServiceTest : public ::testing::Test {
protected:
    test::TempDir dir;
    MemorySettings settings;
    ScriptedDialog dialog;
    test::ScriptedInteraction ui;
    FirebirdConnection database;
    Transaction read{database, kReadTransactionParams};
    std::vector<std::string> handled;
    // The handler maps an exception to its database message when one is known, and otherwise to
    // what(). It records the text only when show is true, and returns the text either way.
    DatabaseService service{database, read, settings, ui, dialog,
                            DatabaseEnvironment{(dir / "app").string(), (dir / "data" / "TAVRO" / "Ovidat").string(),
                                                "x", (dir / "app").string()},
                            [this](const std::exception& error, bool show) {
                                std::string text = databaseErrorMessage(error).value_or(error.what());
                                if (show) handled.push_back(text);
                                return text;
                            }};

    // The application folder is created because several tests expect the database to end up there.
    // The Updates path is only stored in the settings.
    void SetUp() override
    {
        fs::create_directories(dir / "app");
        settings.updates = (dir / "app" / "Updates").string();
    }

    // Reads a single integer from column 0 of the first row through the fixture's read
    // transaction, or returns -1 when there is no row.
    int countRows(const std::string& sql)
    {
        auto rows = Statement(read, sql).open();
        return rows.next() ? static_cast<int>(rows.int64(0u)) : -1;
    }
};

// A database name in the existing application folder is created silently, with no dialog and no
// message. The test then checks the schema and log rows left behind by the update steps.
TEST_F(DatabaseServiceTest, FirstStartCreatesTheDatabaseAndBringsItToTheCurrentVersion)
{
    settings.name = (dir / "app" / "Ovidat.fdb").string();
    ASSERT_TRUE(service.OpenDatabase());
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_TRUE(ui.messages().empty());
    // cryptoFlag started true, so false here means the opening cleared it.
    EXPECT_FALSE(settings.cryptoFlag);
    EXPECT_EQ(service.GetVersionDB(), 6);
    EXPECT_TRUE(service.isPersonalMode());
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'USERS' AND "
                        "RDB$FIELD_NAME = 'EMAIL' AND RDB$DESCRIPTION IS NOT NULL"),
              1);
    // Update 6: the stored application update keeps the digest it was checked against.
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'UPDATE_BODY' AND "
                        "RDB$FIELD_NAME = 'DIGEST'"),
              1);
    // Eleven rows in FUNCTIONS and three in UPDATE_LOG after a first start.
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM FUNCTIONS"), 11);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM UPDATE_LOG"), 3);
    EXPECT_TRUE(service.IsOwnDatabase(database));
    service.CloseDataBase();
    // -1 is the version reported once no database is open.
    EXPECT_EQ(service.GetVersionDB(), -1);

    // Reopening runs no update again: UPDATE_LOG stays at three rows and no per-update log file is
    // left in the application folder.
    ASSERT_TRUE(service.OpenDatabase());  // a second opening changes nothing
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM UPDATE_LOG"), 3);
    EXPECT_FALSE(fs::exists(dir / "app" / "OV_DBUpdate5.log"));
    EXPECT_FALSE(fs::exists(dir / "app" / "OV_DBUpdate6.log"));
    service.CloseDataBase();
}

// The configured folder does not exist, so the service creates the database in the application
// folder instead. It shows exactly one message, the text followed by two spaces under the create
// caption, and rewrites settings.name to the new path.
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
    // The same missing path a second time finds the file already in the application folder, so the
    // single message carries the open caption instead.
    settings.name = (dir / "nowhere" / "Ovidat.fdb").string();
    ASSERT_TRUE(service.OpenDatabase());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, kCaptionOpenFile);
}

TEST_F(DatabaseServiceTest, NamesWithoutExtensionGetFdb)
{
    // A name with no extension and a name ending in a bare dot both end up with ".fdb".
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
    // A '?' in the file name is refused with Error. Creating over a file that already exists fails
    // with exactly kMsgFileExists.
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

// A database created by another user, SOMEONE, fails the connection test. Because show is true,
// kMsgNotOwnDatabase reaches the handler. The service's own database then passes, and the
// connected message is shown with two trailing spaces.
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

// The generator is set to 2^32 = 4294967296, so the next id, 4294967297, shows that 64-bit values
// pass through. The lower-case "users" still yields an id, here 1. A name carrying SQL text throws
// DatabaseError instead of running.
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
    // 40000 bytes of 'j' are not a database. Answering No refuses a new database in its place, so
    // the configuration dialog opens with the "empty or not a database" message. When it is
    // cancelled, OpenDatabase fails and the junk file is left byte for byte.
    test::writeFile(dir / "junk.fdb", std::string(40000, 'j'));
    settings.name = (dir / "junk.fdb").string();
    ui.setNextAnswer(platform::Answer::No);  // no new database in its place
    EXPECT_FALSE(service.OpenDatabase());
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].second, "Файл базы данных " + settings.name + " пуст или не является базой данных.");
    EXPECT_EQ(test::readFile(dir / "junk.fdb"), std::string(40000, 'j'));

    dialog.shown.clear();
    // Once the dialog is confirmed with a new name, the opening succeeds and that name is stored
    // in the settings.
    dialog.answer = true;
    dialog.chosenName = (dir / "chosen.fdb").string();
    ui.setNextAnswer(platform::Answer::No);
    ASSERT_TRUE(service.OpenDatabase());
    EXPECT_EQ(settings.name, dialog.chosenName);
    service.CloseDataBase();
}

// A file left empty or damaged by an interrupted first start is named as such; with
// the user's yes it is kept under another name and a new database takes its place.
TEST_F(DatabaseServiceTest, AnEmptyOrForeignFileIsKeptAsideAndCreatedAgain)
{
    const auto file = dir / "app" / "Ovidat.fdb";
    // Runs twice: once for a zero-length file and once for 20000 bytes of 'z'.
    for (const std::string& content : {std::string(), std::string(20000, 'z')}) {
        test::writeFile(file, content);
        // Removes everything except the target file and Updates, so a copy kept aside in the first
        // pass is not counted in the second.
        for (const auto& entry : fs::directory_iterator(dir / "app"))
            if (entry.path() != file && entry.path().filename() != "Updates") fs::remove(entry.path());
        settings.name = file.string();
        ui.clear();
        // Yes keeps the bad file aside and creates a new database in its place. The single
        // question names both the original path and the path of the kept copy.
        ui.setNextAnswer(platform::Answer::Yes);
        ASSERT_TRUE(service.OpenDatabase()) << content.size();
        ASSERT_EQ(ui.questions().size(), 1u);
        const std::string question = ui.questions()[0].text;
        EXPECT_NE(question.find("пуст или не является базой данных"), std::string::npos) << question;
        EXPECT_NE(question.find(file.string()), std::string::npos) << question;
        EXPECT_EQ(service.GetVersionDB(), 6);
        EXPECT_TRUE(dialog.shown.empty());
        service.CloseDataBase();
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(dir / "app")) {
            // Counts only files whose names start with "Ovidat.fdb.damaged-". Exactly one must
            // exist, holding the old content unchanged.
            if (entry.path().filename().string().rfind("Ovidat.fdb.damaged-", 0) != 0) continue;
            ++kept;
            EXPECT_NE(question.find(entry.path().string()), std::string::npos) << question;
            EXPECT_EQ(test::readFile(entry.path()), content);
        }
        EXPECT_EQ(kept, 1);
    }
}

// Run by the test below in a process of its own, which kills it while it creates the
// database. Skipped when run on its own.
TEST_F(DatabaseServiceTest, ChildProcessCreatesTheDatabase)
{
    // The parent passes the target path in this variable. The return value of OpenDatabase is
    // ignored because the parent kills the process before it finishes.
    const char* target = std::getenv("OVIDAT_CREATION_TEST_DATABASE");
    if (target == nullptr) GTEST_SKIP() << "runs only as a child of the test below";
    settings.name = target;
    service.OpenDatabase();
}

TEST_F(DatabaseServiceTest, AFirstStartKilledDuringTheCreationLeavesNoDatabaseFile)
{
    fs::create_directories(dir / "base");
    const auto file = dir / "base" / "Ovidat.fdb";
    // Reruns this binary, filtered to the child test, with the target variable placed first, ahead
    // of the inherited environment.
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=DatabaseServiceTest.ChildProcessCreatesTheDatabase";
    std::string variable = "OVIDAT_CREATION_TEST_DATABASE=" + file.string();
    std::vector<char*> envp{variable.data()};
    for (char** entry = environ; *entry != nullptr; ++entry) envp.push_back(*entry);
    envp.push_back(nullptr);
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    // Killed as soon as the first file of the creation appears, long before it is complete.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // True once a temporary name belonging to the target file appears in the folder, which shows
    // that the creation has started.
    auto creationStarted = [&] {
        for (const auto& entry : fs::directory_iterator(dir / "base"))
            if (common::isTemporaryNameOf(entry.path(), file)) return true;
        return false;
    };
    // Polls every millisecond for at most 30 seconds, then sends SIGKILL.
    while (!creationStarted() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // WIFSIGNALED proves the kill came before the child exited. If the creation had finished
    // first, this assertion fails.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the creation ended before it was killed";
    // Because the creation works under a temporary name, a killed creation leaves no file under
    // the final name.
    EXPECT_FALSE(fs::exists(file));

    // The next start creates the database as a first start does.
    settings.name = file.string();
    ASSERT_TRUE(service.OpenDatabase());
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_TRUE(ui.questions().empty());
    EXPECT_EQ(service.GetVersionDB(), 6);
    service.CloseDataBase();
    // The killed creation's temporary file and its lock are gone with the new creation.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "base")) left.push_back(entry.path().filename().string());
    // Only the database remains: the new creation has also removed the leftovers of the killed
    // one.
    EXPECT_EQ(left, std::vector<std::string>{"Ovidat.fdb"});
}

// Skipped without a test server. The connection string names a database on the server and
// defaultPassword is the server password, so the service opens it in server mode, which is not
// personal mode.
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
    EXPECT_EQ(service.GetVersionDB(), 6);
    service.CloseDataBase();

    // A wrong password makes the opening fail after one dialog showing kMsgWrongPassword, which
    // the default answer of false then cancels.
    settings.password = "wrong";
    EXPECT_FALSE(service.OpenDatabase());
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].second, kMsgWrongPassword);
}

}  // namespace
}  // namespace ovidat::db
