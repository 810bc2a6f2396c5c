/*
 * Tests the rights check IsAccessExist against a database seeded once per suite: two templates,
 * two units, users 10 to 16, one role and the rights rules listed above the fixture. Each test
 * builds a fresh Workstation on a new connection, so tests share the database rows but not the
 * session state. The cases cover scope rows, functions covering others, the current user, the
 * built-in administrator, personal mode, reconnection, the refusal message and changes made
 * through another connection. Tests that change rows put them back, because later tests read the
 * same database.
 */
#include <gtest/gtest.h>

#include "AccessTestSupport.h"
#include "access/AccessRights.h"

namespace ovidat::access {
namespace {

using test::quoted;

// Template ids are numbers and unit codes are text, matching the ID_FT and CODE_ESN columns they
// are inserted into.
constexpr std::int64_t kT1 = 101;
constexpr std::int64_t kT2 = 102;
const std::string kU1 = "100000000001";
const std::string kU2 = "100000000002";

// Users of the check, each with the rights of one rule:
//  10: function 5, no scope rows
//  11: function 5 for template T1 only
//  12: function 5 with scope rows (T1, U1) and (T2, U2)
//  13: functions 1, 2 and 3 with all-covering scopes, function 4 for T1
//  14: functions 1 and 2 limited to T1 or to U1
//  15: role "Согласующий" (function 9) for (T1, U1)
//  16: function 4 for every template
class AccessRightsTest : public ::testing::Test {
protected:
    // The database is a suite-wide static, so the rows inserted here are seen by every test.
    static void SetUpTestSuite()
    {
        database = std::make_unique<test::AccessDatabase>();
        test::Workstation seed(database->connect());
        for (const auto id : {kT1, kT2}) {
            seed.execute("INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT) VALUES (" + std::to_string(id) +
                         ", 'T', 'T')");
        }
        for (const auto& code : {kU1, kU2})
            seed.execute("INSERT INTO ESN_LIST (CODE_ESN) VALUES (" + quoted(code) + ")");
        for (int user = 10; user <= 16; ++user) {
            seed.execute("INSERT INTO USERS (ID_USER, LOGIN) VALUES (" + std::to_string(user) + ", 'u" +
                         std::to_string(user) + "')");
        }
        seed.execute("INSERT INTO ROLES (ID_ROLE, NAME) VALUES (1, 'Согласующий')");
        seed.execute("INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) VALUES (9, 1)");
        right(seed, 1, 10, "NULL", "5", {});
        right(seed, 2, 11, "NULL", "5", {{kT1, kAllUnits}});
        right(seed, 3, 12, "NULL", "5", {{kT1, kU1}, {kT2, kU2}});
        right(seed, 4, 13, "NULL", "1", {});
        // Template -1 with kAllUnits is the all-covering scope row, which the cases for users 13
        // and 16 treat as covering every template.
        right(seed, 5, 13, "NULL", "2", {{-1, kAllUnits}});
        right(seed, 6, 13, "NULL", "3", {});
        right(seed, 7, 13, "NULL", "4", {{kT1, kAllUnits}});
        right(seed, 8, 14, "NULL", "1", {{kT1, kAllUnits}});
        right(seed, 9, 14, "NULL", "2", {{-1, kU1}});
        right(seed, 10, 15, "1", "NULL", {{kT1, kU1}});
        right(seed, 11, 16, "NULL", "4", {{-1, kAllUnits}});
    }
    static void TearDownTestSuite() { database.reset(); }

    // role and function are pasted into the SQL as written, so "NULL" leaves that column empty.
    // Each scope pair adds one FTESN_OF_USERRIGHTS row, and an empty list adds none.
    static void right(test::Workstation& seed, int id, int user, const std::string& role, const std::string& function,
                      const std::vector<std::pair<std::int64_t, std::string>>& scopes)
    {
        seed.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_ROLE, ID_FUNCTION) VALUES (" + std::to_string(id) + ", " +
                     std::to_string(user) + ", " + role + ", " + function + ")");
        for (const auto& [templateId, unit] : scopes) {
            seed.execute("INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) VALUES (" +
                         std::to_string(id) + ", " + std::to_string(templateId) + ", " + quoted(unit) + ")");
        }
    }

    static inline std::unique_ptr<test::AccessDatabase> database;
    // Built anew for each test on its own connection to the shared database.
    test::Workstation station{database->connect(), 10};
};

struct CheckCase {
    const char* name;
    std::int64_t user;
    std::int64_t function;
    std::int64_t templateId;
    std::string unit;
    bool expected;
};

TEST_F(AccessRightsTest, ChecksFollowFunctionsAndScopes)
{
    // Each case carries its own name, so a failure reports which case broke.
    const std::vector<CheckCase> cases{
        {"no scope rows cover every template and unit", 10, 5, kT2, kU2, true},
        {"no scope rows cover checks without a report", 10, 5, -1, "", true},
        {"another function is not granted", 10, 7, kT1, kU1, false},
        {"function 5 covers function 6", 10, 6, kT1, kU1, true},
        {"template scope: own template", 11, 5, kT1, kU2, true},
        {"template scope: function 6 for own template", 11, 6, kT1, kU1, true},
        {"template scope: other template, function 5", 11, 5, kT2, kU1, false},
        {"template scope: other template, function 6", 11, 6, kT2, kU1, false},
        {"pair scope: exact pair", 12, 5, kT1, kU1, true},
        {"pair scope: second pair", 12, 5, kT2, kU2, true},
        {"pair scope: rows are not mixed", 12, 5, kT1, kU2, false},
        {"pair scope: rows are not mixed either way", 12, 5, kT2, kU1, false},
        {"no report: no scope rows", 13, 1, -1, "", true},
        {"no report: all-covering scope row", 13, 2, -1, "", true},
        {"no report: function 3", 13, 3, -1, "", true},
        {"template function: own template without unit", 13, 4, kT1, "", true},
        {"template function: other template", 13, 4, kT2, "", false},
        {"function 4 does not cover function 6", 16, 6, kT1, kU1, false},
        {"function 4 for all templates", 16, 4, kT2, "", true},
        {"no report: template-limited right fails", 14, 1, -1, "", false},
        {"no report: unit-limited right fails", 14, 2, -1, "", false},
        {"role: its function in scope", 15, 9, kT1, kU1, true},
        {"role: its function covers function 6", 15, 6, kT1, kU1, true},
        {"role: not its function", 15, 5, kT1, kU1, false},
        {"role: scope applies", 15, 9, kT1, kU2, false},
        {"unknown user", 99, 6, kT1, kU1, false},
    };
    for (const auto& c : cases) {
        // The arguments are function, unit, a message flag, user and template. With the flag false
        // a refusal must show nothing, which the check after the loop confirms.
        EXPECT_EQ(station.rights.IsAccessExist(c.function, c.unit, false, c.user, c.templateId), c.expected) << c.name;
    }
    EXPECT_TRUE(station.ui.messages().empty());
}

TEST_F(AccessRightsTest, CurrentUserBuiltInAdministratorAndPersonalMode)
{
    station.session.FCurrentUserId = 11;
    // User -1 in the call makes the check use the session's current user, here 11, whose right
    // covers T1 only.
    EXPECT_TRUE(station.rights.IsAccessExist(kFuncViewReport, kU1, false, -1, kT1));
    EXPECT_FALSE(station.rights.IsAccessExist(kFuncViewReport, kU1, false, -1, kT2));

    // The administrator holds function 1 without any rights row, and nothing else by himself.
    station.session.FCurrentUserId = 0;
    // Removing user 0's rows shows that the administrator's function comes from being user 0
    // alone.
    station.execute("DELETE FROM USERRIGHTS WHERE ID_USER = 0");
    EXPECT_TRUE(station.rights.IsAccessExist(kFuncAdministerRights, "", false));
    EXPECT_FALSE(station.rights.IsAccessExist(kFuncMaintainUnits, "", false));
    // Puts a rights row for user 0 back, since the suite's database outlives this test.
    station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (0, 0, 1)");

    station.session.FCurrentUserId = -1;  // nobody logged in
    EXPECT_FALSE(station.rights.IsAccessExist(kFuncViewReport, kU1, false, -1, kT1));

    station.session.FIsPersonalMode = true;
    // In personal mode even the unknown user 99 passes, and no message appears although the flag
    // asks for one.
    EXPECT_TRUE(station.rights.IsAccessExist(kFuncSendReport, kU1, true, 99, kT2));
    EXPECT_TRUE(station.ui.messages().empty());
}

TEST_F(AccessRightsTest, ChecksGoOnAfterTheConnectionWasOpenedAgain)
{
    EXPECT_TRUE(station.rights.IsAccessExist(kFuncViewReport, kU1, false, 11, kT1));
    for (int i = 0; i < 3; ++i) {
        // Each check after reopening the connection must give the same answers as before it.
        station.reconnect();
        EXPECT_TRUE(station.rights.IsAccessExist(kFuncViewReport, kU1, false, 11, kT1));
        EXPECT_FALSE(station.rights.IsAccessExist(kFuncViewReport, kU1, false, 11, kT2));
    }
    EXPECT_TRUE(station.ui.messages().empty());
}

TEST_F(AccessRightsTest, RefusalShowsTheMessageOnlyWhenAsked)
{
    EXPECT_FALSE(station.rights.IsAccessExist(kFuncMaintainUnits, "", false));
    EXPECT_TRUE(station.ui.messages().empty());
    // Only a refusal with the flag true adds a message; the successful check with the flag true
    // below adds none.
    EXPECT_FALSE(station.rights.IsAccessExist(kFuncMaintainUnits, "", true));
    ASSERT_EQ(station.ui.messages().size(), 1U);
    EXPECT_EQ(station.ui.messages()[0].text,
              "У Вас нет прав на выполнение данной функции.\r\nОбратитесь к администратору Комплекса.  ");
    EXPECT_EQ(station.ui.messages()[0].caption, "Сообщение");
    EXPECT_EQ(station.ui.messages()[0].icon, platform::MessageIcon::Information);
    EXPECT_TRUE(station.rights.IsAccessExist(kFuncFormReport, kU1, true, -1, kT1));
    EXPECT_EQ(station.ui.messages().size(), 1U);
}

TEST_F(AccessRightsTest, ChangesTakeEffectAtTheNextCheck)
{
    // A second workstation connected as user 0 changes the role. The next checks show that rights
    // are read afresh each time, and the final delete restores the suite's data.
    test::Workstation admin(database->connect(), 0);
    EXPECT_FALSE(station.rights.IsAccessExist(kFuncToCoordinated, kU1, false, 15, kT1));
    admin.execute("INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) VALUES (10, 1)");
    EXPECT_TRUE(station.rights.IsAccessExist(kFuncToCoordinated, kU1, false, 15, kT1));
    admin.execute("DELETE FROM FUNCTIONS_OF_ROLES WHERE ID_FUNCTION = 10");
    EXPECT_FALSE(station.rights.IsAccessExist(kFuncToCoordinated, kU1, false, 15, kT1));
}

}  // namespace
}  // namespace ovidat::access
