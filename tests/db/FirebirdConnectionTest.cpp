/*
 * Tests FirebirdConnection, Statement, Transaction and the generator helpers against fresh
 * SchemaDatabase copies, and against a SilentServer that is used to keep a connection attempt
 * waiting for an answer. The tests cover reports to the waiting observer, round trips of typed
 * parameters, translation of named parameters that leaves quoted text and comments alone, refusal
 * of text outside WIN1251, 64-bit generators, checks on transaction parameters, retaining commits,
 * client-side errors and the recognition of remote names.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "DbTestDatabase.h"
#include "SilentServer.h"
#include "db/DatabaseErrorMessages.h"
#include "db/FirebirdError.h"
#include "db/Generator.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::db {
namespace {

using test::SchemaDatabase;
using test::SilentServer;

// Patience is 200 ms. Each stillConnecting call records the name and the time waited and then runs
// the onWait hook; connectingEnded is counted.
struct RecordingObserver : IConnectWaitObserver {
    std::function<void()> onWait;
    std::vector<std::pair<std::string, std::chrono::milliseconds>> waits;
    int ended = 0;
    std::chrono::milliseconds patience() const override { return std::chrono::milliseconds(200); }
    void stillConnecting(const std::string& name, std::chrono::milliseconds waited) override
    {
        waits.emplace_back(name, waited);
        if (onWait) onWait();
    }
    void connectingEnded() override { ++ended; }
};

// An engine that does not answer keeps the program waiting: the person at the
// screen is told, repeatedly, until the engine answers.
TEST(FirebirdConnectionTest, AnAttemptWithoutAnswerIsReported)
{
    SilentServer server;
    RecordingObserver observer;
    // After the third report the server hangs up, so open ends with DatabaseError instead of
    // waiting on.
    observer.onWait = [&] {
        if (observer.waits.size() == 3) server.hangUp();
    };
    const std::string name = "127.0.0.1/" + std::to_string(server.port()) + ":/data/Ovidat.fdb";
    FirebirdConnection connection({name, "OVIDAT", "x"});
    connection.params().waitObserver = &observer;
    EXPECT_THROW(connection.open(), DatabaseError);
    ASSERT_GE(observer.waits.size(), 3u);
    EXPECT_EQ(observer.waits[0].first, name);
    // The first report comes only after the patience has passed, and the waited time grows from
    // report to report.
    EXPECT_GE(observer.waits[0].second, std::chrono::milliseconds(200));
    EXPECT_LT(observer.waits[0].second, observer.waits[2].second);
    // The end of the wait is reported exactly once, even though the attempt failed.
    EXPECT_EQ(observer.ended, 1);
    EXPECT_NE(connectWaitText(name, std::chrono::seconds(4)).find(name), std::string::npos);

    // An answer within the patience tells nothing.
    test::TempDir dir;
    // A missing local file fails within the patience, so there is no report and no end call.
    RecordingObserver quiet;
    FirebirdConnection missing({(dir / "missing.fdb").string(), "OVIDAT", "x"});
    missing.params().waitObserver = &quiet;
    EXPECT_THROW(missing.open(), DatabaseError);
    EXPECT_TRUE(quiet.waits.empty());
    EXPECT_EQ(quiet.ended, 0);
}

// Uses an id above 2^32 (5000000000), Cyrillic text and a 100000-character blob. Parameter names
// match regardless of case ("id" against :ID), and so do column names ("id_ft"). setNull reads
// back as null.
TEST(FirebirdConnectionTest, TypedParametersRoundTrip)
{
    SchemaDatabase database;
    auto connection = database.connect();
    Transaction write(*connection, kWriteTransactionParams);
    write.start();
    const std::string xml(100000, 'x');
    Statement insert(write, "INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT, XML, FT_VERSION, PERIOD_NAME) "
                            "VALUES (:ID, :IDX, :NAME, :XML, :VER, :PERIOD)");
    insert.setInt64("id", 5000000000LL).setText("IDX", "0-ф").setText("NAME", "Отчёт «Кадры» №1");
    insert.setBlob("XML", xml).setInt64("VER", 7).setNull("PERIOD");
    insert.execute();
    write.commit();

    Transaction read(*connection, kReadTransactionParams);
    read.start();
    Statement select(read, "SELECT ID_FT, NAME_FT, XML, FT_VERSION, PERIOD_NAME FROM FORM_TEMPLATE WHERE ID_FT = :ID");
    select.setInt64("ID", 5000000000LL);
    auto rows = select.open();
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.int64("id_ft"), 5000000000LL);
    EXPECT_EQ(rows.text("NAME_FT"), "Отчёт «Кадры» №1");
    EXPECT_EQ(rows.blob("XML"), xml);
    EXPECT_EQ(rows.int64("FT_VERSION"), 7);
    EXPECT_TRUE(rows.isNull("PERIOD_NAME"));
    EXPECT_FALSE(rows.next());
}

TEST(FirebirdConnectionTest, ParameterValuesNeverBecomeSql)
{
    std::vector<std::string> names;
    // Colons inside a string literal, a quoted identifier, a line comment or a block comment are
    // left alone. Each :NAME becomes ?, with names upper-cased and repeats kept in order: A, B, A.
    const auto sql = Statement::translateParameters(
        "SELECT ':NOT' AS \"A:B\", X FROM T WHERE A = :A -- :C\n AND B = :b /* :D */ AND C=:A", names);
    EXPECT_EQ(sql, "SELECT ':NOT' AS \"A:B\", X FROM T WHERE A = ? -- :C\n AND B = ? /* :D */ AND C=?");
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "A"}));

    SchemaDatabase database;
    auto connection = database.connect();
    Transaction read(*connection, kReadTransactionParams);
    read.start();
    Statement select(read, "SELECT COUNT(*) N FROM USERS WHERE LOGIN = :LOGIN");
    // The quote-laden value is bound as text, so it matches no login and the count is 0.
    select.setText("LOGIN", "sa' OR '1'='1");
    auto rows = select.open();
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.int64("N"), 0);
}

TEST(FirebirdConnectionTest, TextOutsideWin1251FailsInsteadOfBeingMangled)
{
    SchemaDatabase database;
    auto connection = database.connect();
    Transaction write(*connection, kWriteTransactionParams);
    write.start();
    Statement insert(write, "INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('123456789012', :NAME)");
    // Japanese characters cannot be stored as WIN1251, so execute throws instead of storing
    // altered text.
    insert.setText("NAME", "日本語");
    EXPECT_THROW(insert.execute(), DatabaseError);
}

TEST(FirebirdConnectionTest, GeneratorKeepsSixtyFourBits)
{
    SchemaDatabase database;
    auto connection = database.connect();
    Transaction write(*connection, kWriteTransactionParams);
    write.start();
    // Given a start value of 3000000000, above 2^31, the generator returns it. The next call
    // returns that value plus 1, and currentGeneratorValue reads it without advancing. A name
    // carrying SQL throws.
    EXPECT_EQ(nextGeneratorValue(write, "GEN_ROW_REPORT_ID", 3000000000LL), 3000000000LL);
    EXPECT_EQ(nextGeneratorValue(write, "GEN_ROW_REPORT_ID"), 3000000001LL);
    EXPECT_EQ(currentGeneratorValue(write, "GEN_ROW_REPORT_ID"), 3000000001LL);
    EXPECT_THROW(nextGeneratorValue(write, "GEN_ROW_REPORT_ID\", 1) FROM RDB$DATABASE --"), DatabaseError);
}

TEST(FirebirdConnectionTest, TransactionParametersAreChecked)
{
    SchemaDatabase database;
    auto connection = database.connect();
    // An unknown parameter, "bogus", is rejected with Error when the Transaction is constructed.
    EXPECT_THROW(Transaction(*connection, {"read_committed", "bogus"}), Error);
    Transaction read(*connection, kReadTransactionParams);
    read.start();
    Statement update(read, "UPDATE USERS SET NAME = 'x' WHERE ID_USER = 0");
    EXPECT_THROW(update.execute(), DatabaseError);  // a read-only transaction refuses writes
}

TEST(FirebirdConnectionTest, RetainingCommitKeepsTheTransactionOpen)
{
    SchemaDatabase database;
    auto connection = database.connect();
    auto other = database.connect();
    Transaction write(*connection, kWriteTransactionParams);
    write.start();
    Statement(write, "INSERT INTO ESN_LIST (CODE_ESN) VALUES ('111111111111')").execute();
    // commitRetaining makes the row permanent and visible to the other connection while the
    // transaction stays active, so the rollback that follows has nothing to undo.
    write.commitRetaining();
    EXPECT_TRUE(write.isActive());
    write.rollback();  // nothing left to roll back: the row stays

    Transaction read(*other, kReadTransactionParams);
    read.start();
    auto rows = Statement(read, "SELECT COUNT(*) N FROM ESN_LIST WHERE CODE_ESN = '111111111111'").open();
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.int64("N"), 1);
}

TEST(FirebirdConnectionTest, MissingNameIsAClientError)
{
    // A default-constructed connection has no database name. Opening it fails with a Client-kind
    // error whose message is kMsgNoDatabaseName.
    FirebirdConnection connection;
    try {
        connection.open();
        FAIL() << "no error";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::Client);
        EXPECT_EQ(*databaseErrorMessage(error), kMsgNoDatabaseName);
    }
}

TEST(FirebirdConnectionTest, RemoteNamesAreRecognised)
{
    for (const char* remote : {"server:/var/db/ovidat.fdb", "10.0.0.1/3055:/db/x.fdb", "srv:ovidat",
                               "inet://host/db", "server:C:\\db\\x.fdb"}) {
        EXPECT_TRUE(FirebirdConnection::isRemoteName(remote)) << remote;
    }
    for (const char* local : {"/home/u/Ovidat.fdb", "Ovidat.fdb", "ovidat", "C:\\Ovidat\\Ovidat.fdb"}) {
        EXPECT_FALSE(FirebirdConnection::isRemoteName(local)) << local;
    }
}

}  // namespace
}  // namespace ovidat::db
