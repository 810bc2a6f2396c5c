/*
 * Tests UserStore: editing through a dialog callback that gets the record and an optional typed
 * password, password storage checked by logging in through db::IsIdentifiedUser, refused edits,
 * list visibility, deletion with dependent rights and record locks across two connections. The
 * password optional is empty when the dialog opens; leaving it empty keeps the stored hash, a
 * non-empty string replaces it and an empty string removes it. Helpers read the PASSWORD column,
 * try a login with a fresh session state and add users through the new-record path with id -1. The
 * last test needs a server database and skips itself when none is reachable.
 */
#include <gtest/gtest.h>

#include "AccessTestSupport.h"
#include "access/UserStore.h"
#include "db/DatabaseErrorMessages.h"
#include "db/UserIdentification.h"

namespace ovidat::access {
namespace {

class UserStoreTest : public ::testing::Test {
protected:
    test::AccessDatabase database;
    test::Workstation station{database.connect(), 0};
    UserStore users{station.context(), station.dialogs};

    // Yields std::nullopt once the password has been removed, as the empty-password case checks.
    std::optional<std::string> storedPassword(std::int64_t id)
    {
        return station.text("SELECT PASSWORD FROM USERS WHERE ID_USER = " + std::to_string(id));
    }
    bool logsIn(const std::string& login, const std::string& password)
    {
        // A fresh session state per attempt keeps one login check from affecting the next.
        platform::SessionState state;
        return db::IsIdentifiedUser(station.connection(), state, login, password);
    }
    // A new user with the login and password; returns its id.
    std::int64_t addUser(const std::string& login, const std::string& password)
    {
        // Copies login and password into the callback, since it outlives this call and runs again
        // at later edits until replaced.
        station.dialogs.onUser = [=](UserRecord& record, std::optional<std::string>& typed) {
            record.LOGIN = login;
            record.NAME = "Пользователь " + login;
            typed = password;
            return true;
        };
        EXPECT_TRUE(users.EditUserListById(-1));
        return users.UserListQuery().current().ID_USER;
    }
};

TEST_F(UserStoreTest, NewUserGetsAnIdAllFieldsAndAPasswordHash)
{
    // A new user's dialog opens with a default record and no password.
    station.dialogs.onUser = [](UserRecord& record, std::optional<std::string>& password) {
        EXPECT_EQ(record, UserRecord{});
        EXPECT_FALSE(password.has_value());
        // The -1 given as id is replaced by the store, as the positive ID_USER checked below
        // shows.
        record = UserRecord{-1, "ivanov", "Иванов И.И.", "Отдел 1", "Примечание", "123-45-67", "ivanov@example.by"};
        password = "Пароль1";
        return true;
    };
    ASSERT_TRUE(users.EditUserListById(-1));
    const UserRecord* stored = users.UserListQuery().focused();
    ASSERT_NE(stored, nullptr);
    EXPECT_GT(stored->ID_USER, 0);
    EXPECT_EQ(stored->EMAIL, "ivanov@example.by");
    EXPECT_EQ(stored->DEPARTMENT, "Отдел 1");
    // value_or("") makes a NULL column fail the hash check instead of throwing.
    EXPECT_TRUE(db::isPasswordHash(storedPassword(stored->ID_USER).value_or("")));
    // The login matches without regard to case, while the password is compared exactly.
    EXPECT_TRUE(logsIn("IVANOV", "Пароль1"));
    EXPECT_FALSE(logsIn("ivanov", "пароль1"));
}

TEST_F(UserStoreTest, PasswordFieldOpensEmptyAndAnUntouchedFieldKeepsTheHash)
{
    const auto id = addUser("petrov", "first");
    const auto hash = storedPassword(id);

    // Only the phone changes and the password is left untouched, so the stored hash and the old
    // login must survive.
    station.dialogs.onUser = [](UserRecord& record, std::optional<std::string>& password) {
        EXPECT_EQ(record.LOGIN, "petrov");
        EXPECT_FALSE(password.has_value());  // never read back
        record.PHONE = "555";
        return true;
    };
    ASSERT_TRUE(users.EditUserListById(id));
    EXPECT_EQ(storedPassword(id), hash);
    EXPECT_TRUE(logsIn("petrov", "first"));
    EXPECT_EQ(station.text("SELECT PHONE FROM USERS WHERE ID_USER = " + std::to_string(id)), "555");

    // A typed password replaces the old one, which then no longer logs in.
    station.dialogs.onUser = [](UserRecord&, std::optional<std::string>& password) {
        password = "second";
        return true;
    };
    ASSERT_TRUE(users.EditUserListById(id));
    EXPECT_TRUE(logsIn("petrov", "second"));
    EXPECT_FALSE(logsIn("petrov", "first"));

    // An edited, empty field removes the password.
    station.dialogs.onUser = [](UserRecord&, std::optional<std::string>& password) {
        password = "";
        return true;
    };
    ASSERT_TRUE(users.EditUserListById(id));
    EXPECT_EQ(storedPassword(id), std::nullopt);
    EXPECT_TRUE(logsIn("petrov", ""));
}

TEST_F(UserStoreTest, RefusedEditsChangeNothing)
{
    const auto id = addUser("petrov", "first");
    addUser("sidorov", "x");
    const auto before = station.count("SELECT COUNT(*) FROM USERS");
    struct Case {
        const char* name;
        std::int64_t user;
        std::string login;
        std::string expected;
    };
    // Cases: a new user whose login differs only in case from petrov; petrov renamed to another
    // user's login; a blank login; and id 4242, which no user has.
    const std::vector<Case> cases{
        {"login of another user in another case", -1, "PETROV", db::kMsgRecordExists},
        {"existing user takes another's login", id, "Sidorov", db::kMsgRecordExists},
        {"blank login", -1, "  ", kMsgLoginRequired},
        {"user gone", 4242, "x", kMsgRecordNotFound},
    };
    for (const auto& c : cases) {
        // Clearing recorded messages makes lastMessage belong to this case only.
        station.ui.clear();
        // Capturing c by reference is enough because the callback runs during this iteration's
        // call.
        station.dialogs.onUser = [&](UserRecord& record, std::optional<std::string>& password) {
            record.LOGIN = c.login;
            password = "changed";
            return true;
        };
        EXPECT_FALSE(users.EditUserListById(c.user)) << c.name;
        EXPECT_EQ(station.lastMessage(), platform::messageBoxText(c.expected)) << c.name;
        EXPECT_EQ(station.count("SELECT COUNT(*) FROM USERS"), before) << c.name;
        // The callback also set a new password, so a working "first" login shows the whole refused
        // edit was undone.
        EXPECT_TRUE(logsIn("petrov", "first")) << c.name;  // the password update was rolled back too
    }
    EXPECT_EQ(station.text("SELECT LOGIN FROM USERS WHERE ID_USER = " + std::to_string(id)), "petrov");
}

TEST_F(UserStoreTest, ListShowsTheAdministratorOnlyToHimself)
{
    const auto id = addUser("petrov", "");
    // Refreshing with an id puts that user on the current row; as the first session user, the list
    // shows both the administrator and petrov.
    users.RefreshUserList(id);
    ASSERT_EQ(users.UserListQuery().rows().size(), 2U);
    EXPECT_EQ(users.UserListQuery().current().ID_USER, id);
    // Once petrov is the session user, the administrator is no longer listed.
    station.session.FCurrentUserId = id;
    users.RefreshUserList();
    ASSERT_EQ(users.UserListQuery().rows().size(), 1U);
    EXPECT_EQ(users.UserListQuery().rows()[0].LOGIN, "petrov");
}

TEST_F(UserStoreTest, DeletingTakesRightsAlongButNeverTheAdministrator)
{
    const auto id = addUser("petrov", "");
    // Gives petrov a right with id 5 and a FTESN_OF_USERRIGHTS row depending on it, so deletion
    // has to clear both tables.
    station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (5, " + std::to_string(id) + ", 5)");
    station.execute("INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (5, -1, 'Все ОКПО')");

    // The built-in administrator is refused before any question is asked.
    EXPECT_FALSE(users.DeleteUserListById(kBuiltInAdministrator));
    EXPECT_TRUE(station.ui.questions().empty());

    station.ui.setNextAnswer(platform::Answer::No);
    EXPECT_FALSE(users.DeleteUserListById(id));
    EXPECT_EQ(station.ui.questions().back().text, platform::messageBoxText("Удалить выбранного пользователя?"));

    station.ui.setNextAnswer(platform::Answer::Yes);
    EXPECT_TRUE(users.DeleteUserListById(id));
    // Only the administrator is left, and both dependent rows are gone.
    EXPECT_EQ(station.count("SELECT COUNT(*) FROM USERS"), 1);
    EXPECT_EQ(station.count("SELECT COUNT(*) FROM USERRIGHTS WHERE ID = 5"), 0);
    EXPECT_EQ(station.count("SELECT COUNT(*) FROM FTESN_OF_USERRIGHTS"), 0);

    station.ui.setNextAnswer(platform::Answer::Yes);
    // After confirming, a user that no longer exists gives kMsgRecordNotFound.
    EXPECT_FALSE(users.DeleteUserListById(id));
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText(kMsgRecordNotFound));
}

TEST_F(UserStoreTest, CancelKeepsEverythingAndReleasesTheLock)
{
    const auto id = addUser("petrov", "first");
    // Returning false discards both the login change and the typed password.
    station.dialogs.onUser = [](UserRecord& record, std::optional<std::string>& password) {
        record.LOGIN = "changed";
        password = "changed";
        return false;
    };
    EXPECT_FALSE(users.EditUserListById(id));
    EXPECT_TRUE(logsIn("petrov", "first"));
    test::Workstation other(database.connect(), 0);
    UserStore otherUsers(other.context(), other.dialogs);
    other.dialogs.onUser = [](UserRecord&, std::optional<std::string>&) { return true; };
    // A second workstation can edit the same user at once, so the cancelled edit released its
    // lock.
    EXPECT_TRUE(otherUsers.EditUserListById(id));
}

TEST(UserStoreServerTest, AUserEditedElsewhereIsLocked)
{
    if (!test::ServerSchemaDatabase::serverAvailable()) GTEST_SKIP() << "no test server";
    test::ServerAccessDatabase database;
    test::Workstation first(database.connect(), 0);
    test::Workstation second(database.connect(), 0);
    // Inserts the user directly with a fixed id so both connections refer to the same row.
    first.execute("INSERT INTO USERS (ID_USER, LOGIN) VALUES (7, 'petrov')");
    UserStore firstUsers(first.context(), first.dialogs);
    UserStore secondUsers(second.context(), second.dialogs);
    // While the first edit is open, the second connection's edit and delete are each refused with
    // the lock message; the first edit then saves.
    first.dialogs.onUser = [&](UserRecord& record, std::optional<std::string>&) {
        EXPECT_FALSE(secondUsers.EditUserListById(7));
        second.ui.setNextAnswer(platform::Answer::Yes);
        EXPECT_FALSE(secondUsers.DeleteUserListById(7));
        record.NAME = "Петров";
        return true;
    };
    ASSERT_TRUE(firstUsers.EditUserListById(7));
    EXPECT_EQ(second.messageTexts(), std::vector<std::string>(2, platform::messageBoxText(db::kMsgRecordLocked)));
    EXPECT_EQ(first.count("SELECT COUNT(*) FROM USERS WHERE ID_USER = 7 AND NAME = 'Петров'"), 1);
}

}  // namespace
}  // namespace ovidat::access
