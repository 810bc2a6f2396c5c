/*
 * Drives real database errors and hand-built FirebirdError values through databaseErrorMessage and
 * the classifying helpers, and compares the text chosen for each. The fixture opens two
 * connections to one schema database, each with a started write transaction, so that conflicts
 * between two clients can be produced in one process. Tests that need a database server skip
 * themselves when it is not reachable.
 */
#include <gtest/gtest.h>

#include "DbTestDatabase.h"
#include "db/DatabaseErrorMessages.h"
#include "db/FirebirdError.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::db {
namespace {

using test::SchemaDatabase;
using test::ServerSchemaDatabase;

// The message the handler chooses for the error that f raises.
template <typename F>
std::string messageOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& error) {
        // A non-database error gives no message, so the sentinel text sets it apart from a mapped
        // message.
        return databaseErrorMessage(error).value_or("<not a database error>");
    }
    // Reached only when f returns normally.
    return "<no error>";
}

void run(Transaction& transaction, const std::string& sql)
{
    Statement(transaction, sql).execute();
}

class DatabaseErrorMessagesTest : public ::testing::Test {
protected:
    SchemaDatabase database;
    // Declared after database and before the transactions, which need these connections to exist
    // already; members are built in declaration order.
    std::unique_ptr<FirebirdConnection> first = database.connect();
    std::unique_ptr<FirebirdConnection> second = database.connect();
    Transaction firstWrite{*first, kWriteTransactionParams};
    Transaction secondWrite{*second, kWriteTransactionParams};

    void SetUp() override
    {
        // Both transactions are open before any test body, so each body can make them collide.
        firstWrite.start();
        secondWrite.start();
    }
};

TEST_F(DatabaseErrorMessagesTest, RowLockConflictIsReportedAtOnce)
{
    run(firstWrite, "SELECT * FROM USERS WHERE ID_USER = 0 WITH LOCK");
    // The second transaction's attempt to lock the same row fails at once, and an UPDATE of that
    // row gets the same message.
    EXPECT_EQ(messageOf([&] { run(secondWrite, "SELECT * FROM USERS WHERE ID_USER = 0 WITH LOCK"); }),
              kMsgRecordLocked);
    EXPECT_EQ(messageOf([&] { run(secondWrite, "UPDATE USERS SET NAME = 'x' WHERE ID_USER = 0"); }),
              kMsgRecordLocked);
}

TEST_F(DatabaseErrorMessagesTest, ConcurrentClaimOfNewReportHeader)
{
    const std::string claim = "INSERT INTO NEWREPORTHEADER (CODE_ESN, ID_P, ID_FT, ID_REF) VALUES ('Все ОКПО', 1, 2, -1)";
    run(firstWrite, claim);
    // The second insert of the same header collides with the first, uncommitted one and gets the
    // report-being-created text, not the plain lock text.
    EXPECT_EQ(messageOf([&] { run(secondWrite, claim); }), kMsgReportBeingCreated);
}

TEST_F(DatabaseErrorMessagesTest, UniqueAndForeignKeys)
{
    // Twelve characters, so the case-only variant below hits the unique index and not a length
    // limit.
    run(firstWrite, "INSERT INTO ESN_LIST (CODE_ESN) VALUES ('abcdefghijkl')");
    // differs only in letter case: the upper-cased unique index refuses it
    EXPECT_EQ(messageOf([&] { run(firstWrite, "INSERT INTO ESN_LIST (CODE_ESN) VALUES ('ABCDEFGHIJKL')"); }),
              kMsgRecordExists);
    // The expected text relies on the schema database already holding a user with login 'sa'.
    EXPECT_EQ(messageOf([&] { run(firstWrite, "INSERT INTO USERS (NAME, LOGIN) VALUES ('Другой', 'sa')"); }),
              kMsgRecordExists);
    run(firstWrite, "INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT) VALUES (1, 'abcdefghijkl', 1, -1)");
    // Deleting a parent that still has a REPORTS row and inserting a row with an unknown parent
    // both map to kMsgDependentRecords.
    EXPECT_EQ(messageOf([&] { run(firstWrite, "DELETE FROM ESN_LIST WHERE CODE_ESN = 'abcdefghijkl'"); }),
              kMsgDependentRecords);
    EXPECT_EQ(messageOf([&] {
                  run(firstWrite, "INSERT INTO REPORTS (ID_RPTI, CODE_ESN, ID_P, ID_FT) VALUES (2, 'nonexistent1', 1, -1)");
              }),
              kMsgDependentRecords);
}

TEST_F(DatabaseErrorMessagesTest, OtherEngineErrorsRaiseTheGeneralText)
{
    try {
        run(firstWrite, "SELECT NOPE FROM USERS");
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        try {
            databaseErrorMessage(error);
            FAIL() << "the general error was not raised";
        } catch (const DatabaseError&) {
            FAIL() << "the engine error itself escaped";
        } catch (const Error& general) {
            const std::string text = general.what();
            // The general text carries the SQL code, the engine code and then the engine's own
            // message, which names the unknown column NOPE.
            EXPECT_EQ(text.rfind("Ошибка при обращении к базе данных.\r\nОбратитесь в службу поддержки.\r\nSQL код "
                                 "ошибки: -206, IB код ошибки: 335544569,\r\nСообщение: ",
                                 0),
                      0u)
                << text;
            EXPECT_NE(text.find("NOPE"), std::string::npos);
        }
    }
}

TEST(DatabaseErrorOpenTest, MissingAndDamagedFiles)
{
    test::TempDir dir;
    FirebirdConnection missing({(dir / "none.fdb").string(), "OVIDAT", "x"});
    try {
        missing.open();
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        // A missing file is recognised as such, and its message is the engine's text passed
        // through.
        EXPECT_TRUE(isMissingDatabaseFile(error));
        EXPECT_EQ(*databaseErrorMessage(error), "No such file or directory");
    }
    // 40000 bytes that are not a database file give the cannot-open text instead.
    test::writeFile(dir / "junk.fdb", std::string(40000, 'j'));
    FirebirdConnection junk({(dir / "junk.fdb").string(), "OVIDAT", "x"});
    EXPECT_EQ(messageOf([&] { junk.open(); }), kMsgCannotOpenDatabaseFile);
}

TEST(DatabaseErrorOpenTest, PrivilegeErrorOfAnotherUser)
{
    SchemaDatabase database;
    // The user can connect, but the first query fails on privileges; that is also reported as
    // kMsgCannotOpenDatabaseFile.
    FirebirdConnection stranger({database.fileName(), "STRANGER", "x"});
    stranger.open();
    Transaction read(stranger, kReadTransactionParams);
    read.start();
    EXPECT_EQ(messageOf([&] { Statement(read, "SELECT * FROM USERS").open(); }), kMsgCannotOpenDatabaseFile);
}

TEST(DatabaseErrorOpenTest, TranslationTable)
{
    struct Case {
        DatabaseError::Kind kind;
        int sqlCode;
        std::vector<std::int64_t> codes;
        std::string message;
        std::string expected;
    };
    using K = DatabaseError::Kind;
    // Errors are built by hand here, with no engine involved. The two lock-conflict rows share
    // codes and differ only in their text, which decides between the locked and the
    // report-being-created messages. The Role row expects its message to come back unchanged.
    const std::vector<Case> cases{
        {K::Engine, -904, {isc::kUnavailable}, "unavailable database", kMsgDatabaseUnavailable},
        {K::Engine, -902, {isc::kNetworkError}, "network", kMsgCannotReachServer},
        {K::Engine, -901, {isc::kLockConflict}, "lock conflict on no wait transaction", kMsgRecordLocked},
        {K::Engine, -901, {isc::kLockConflict}, std::string("x ") + kNewReportHeaderViolation, kMsgReportBeingCreated},
        {K::Engine, -913, {isc::kDeadlock, isc::kUpdateConflict, isc::kConcurrentTransaction}, "deadlock",
         kMsgRecordLocked},
        {K::Engine, -902, {isc::kIoError}, "I/O error\nError while trying to open file\nНе найден файл.",
         "Не найден файл базы данных."},
        {K::Role, -551, {335544353}, "other privilege text", "other privilege text"},
    };
    for (const auto& c : cases) {
        const FirebirdError error(c.kind, c.sqlCode, c.codes, c.message);
        EXPECT_EQ(*databaseErrorMessage(error), c.expected) << c.message;
    }
    EXPECT_TRUE(isServerUnreachableMessage(kMsgCannotReachServer));
    // Only database errors get a message; any other exception gives an empty optional.
    EXPECT_FALSE(databaseErrorMessage(std::runtime_error("x")).has_value());
}

TEST(DatabaseErrorServerTest, WrongPasswordAndUnreachableServer)
{
    if (!ServerSchemaDatabase::serverAvailable()) GTEST_SKIP() << "no test server (run scripts/firebird-server start)";
    FirebirdConnection wrong({test::testServerAddress() + ":" + test::testServerDataFolder() + "/none.fdb", "OVIDAT",
                              "wrong-password"});
    try {
        wrong.open();
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        // A wrong password is classified as a refused login rather than mapped to text.
        EXPECT_TRUE(isLoginRefused(error)) << error.what();
    }
    // Port 1 on the local host, where no server is expected, so the open fails with the
    // unreachable-server message.
    FirebirdConnection unreachable({"127.0.0.1/1:/nowhere/x.fdb", "OVIDAT", "x"});
    EXPECT_EQ(messageOf([&] { unreachable.open(); }), kMsgCannotReachServer);
}

TEST(DatabaseErrorServerTest, LockConflictBetweenWorkstations)
{
    if (!ServerSchemaDatabase::serverAvailable()) GTEST_SKIP() << "no test server (run scripts/firebird-server start)";
    ServerSchemaDatabase database;
    auto first = database.connect();
    auto second = database.connect();
    Transaction a(*first, kWriteTransactionParams);
    Transaction b(*second, kWriteTransactionParams);
    a.start();
    b.start();
    run(a, "SELECT * FROM USERS WHERE ID_USER = 0 WITH LOCK");
    // The same row lock conflict as in the fixture, but between two connections through the
    // server.
    EXPECT_EQ(messageOf([&] { run(b, "SELECT * FROM USERS WHERE ID_USER = 0 WITH LOCK"); }), kMsgRecordLocked);
}

}  // namespace
}  // namespace ovidat::db
