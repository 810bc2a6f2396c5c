/*
 * Tests IsIdentifiedUser on a schema database: logins match without regard to case, passwords are
 * checked, stored clear-text passwords are rehashed, and every check costs the same. addUser
 * commits its row in its own write transaction, and storedPassword reads the column back in a
 * fresh read transaction, so each sees what the other committed. IsIdentifiedUser writes its
 * outcome into the SessionState member, which the tests then inspect.
 */
#include <gtest/gtest.h>

#include "DbTestDatabase.h"
#include "platform/SessionState.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/UserIdentification.h"

namespace ovidat::db {
namespace {

class UserIdentificationTest : public ::testing::Test {
protected:
    test::SchemaDatabase database;
    std::unique_ptr<FirebirdConnection> connection = database.connect();
    platform::SessionState state;

    void addUser(std::int64_t id, const std::string& login, const std::string& password)
    {
        Transaction write(*connection, kWriteTransactionParams);
        write.start();
        // The login fills both NAME and LOGIN.
        Statement insert(write, "INSERT INTO USERS (ID_USER, NAME, LOGIN, PASSWORD) VALUES (:ID, :LOGIN, :LOGIN, :P)");
        insert.setInt64("ID", id).setText("LOGIN", login).setText("P", password);
        insert.execute();
        write.commit();
    }
    std::string storedPassword(std::int64_t id)
    {
        Transaction read(*connection, kReadTransactionParams);
        read.start();
        Statement query(read, "SELECT PASSWORD FROM USERS WHERE ID_USER = :ID");
        query.setInt64("ID", id);
        auto rows = query.open();
        rows.next();
        return rows.text("PASSWORD");
    }
};

TEST_F(UserIdentificationTest, LoginIgnoresCasePasswordDoesNot)
{
    addUser(7, "Иванов", hashPassword("Secret"));
    EXPECT_TRUE(IsIdentifiedUser(*connection, state, "иВАНОВ", "Secret"));
    EXPECT_EQ(state.FCurrentUserId, 7);
    // The stored spelling of the login, not the typed one, becomes the session login.
    EXPECT_EQ(state.FCurrentUserLogin, "Иванов");
    EXPECT_FALSE(IsIdentifiedUser(*connection, state, "Иванов", "secret"));
    // A failed check resets the current user id to -1.
    EXPECT_EQ(state.FCurrentUserId, -1);
    EXPECT_FALSE(IsIdentifiedUser(*connection, state, "nobody", ""));
}

TEST_F(UserIdentificationTest, EmptyPasswordMatchesOnlyEmpty)
{
    // The SA user of the schema database, id 0, accepts only an empty password.
    EXPECT_FALSE(IsIdentifiedUser(*connection, state, "SA", "x"));
    EXPECT_TRUE(IsIdentifiedUser(*connection, state, "SA", ""));
    EXPECT_EQ(state.FCurrentUserId, 0);
}

TEST_F(UserIdentificationTest, ClearValueOfAnOlderDatabaseIsRehashed)
{
    // The value is stored in clear text. A wrong password leaves it unchanged. The right password
    // replaces it with a hash, and after that a login in different case still matches.
    addUser(8, "old", "plain");
    EXPECT_FALSE(IsIdentifiedUser(*connection, state, "old", "other"));
    EXPECT_EQ(storedPassword(8), "plain");
    EXPECT_TRUE(IsIdentifiedUser(*connection, state, "old", "plain"));
    const std::string stored = storedPassword(8);
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(IsIdentifiedUser(*connection, state, "OLD", "plain"));
    EXPECT_FALSE(IsIdentifiedUser(*connection, state, "old", stored));  // the hash itself is no password
}

// The time of a check must not tell which logins exist: every kind of check runs
// exactly one Argon2id verification (counted instead of timed).
TEST_F(UserIdentificationTest, EveryCheckCostsOneVerification)
{
    addUser(9, "known", hashPassword("right"));  // a right password costs the same verification
    addUser(10, "clear", "plain");
    const struct {
        const char* login;
        const char* password;
    } checks[] = {{"known", "wrong"}, {"unknown", "wrong"}, {"sa", "x"}, {"clear", "other"}};
    for (const auto& check : checks) {
        const long before = passwordVerifications();
        IsIdentifiedUser(*connection, state, check.login, check.password);
        EXPECT_EQ(passwordVerifications() - before, 1) << check.login << "/" << check.password;
    }
}

TEST_F(UserIdentificationTest, PersonalModeIsTheAdministrator)
{
    // In personal mode any login and password pass, and the session becomes user 0.
    state.FIsPersonalMode = true;
    EXPECT_TRUE(IsIdentifiedUser(*connection, state, "anyone", "anything"));
    EXPECT_EQ(state.FCurrentUserId, 0);
}

}  // namespace
}  // namespace ovidat::db
