/*
 * Tests user rights. First come the pure tree built from rights rows, its focus search and the
 * scope view of each node. Then RightStore runs against a fresh embedded database through its
 * dialog-driven commands and its direct grant and revoke calls. A server case shows that a user
 * being edited on one workstation locks its rights on another. The fixture seeds user 7, role 1
 * holding function 9, template 101 and one unit. Access is checked through
 * AccessRights::IsAccessExist rather than by reading the tables.
 */
#include <gtest/gtest.h>

#include "AccessTestSupport.h"
#include "access/RightStore.h"
#include "access/RoleStore.h"
#include "access/UserStore.h"
#include "common/Errors.h"
#include "db/DatabaseErrorMessages.h"

namespace ovidat::access {
namespace {

using test::quoted;

TEST(RightsTreeTest, GroupsFocusAndCommands)
{
    // queUserRights order: role -1 first, then each role with its functions.
    const std::vector<UserRightRow> rows{
        {1, 5, -1, 1, "Администрирование прав", kNoRoleName},
        {2, 5, -1, 5, "Формирование отчета", kNoRoleName},
        {3, 5, 20, 7, "Переход к согласованию", "Согласующий"},
        {3, 5, 20, 9, "Установка результата согласования", "Согласующий"},
        {4, 5, 21, -1, "", "Пустая роль"},
    };
    // Rows are grouped into one node per role, in the order they appear. A role whose only row has
    // function -1 gives a node without children.
    const auto tree = BuildRightsTree(rows);
    ASSERT_EQ(tree.size(), 3U);
    EXPECT_EQ(tree[0].caption, "<Нет роли>");
    EXPECT_EQ(tree[0].rightId, -1);
    ASSERT_EQ(tree[0].children.size(), 2U);
    EXPECT_EQ(tree[0].children[1].rightId, 2);
    EXPECT_EQ(tree[1].caption, "Согласующий");
    EXPECT_EQ(tree[1].rightId, 3);
    ASSERT_EQ(tree[1].children.size(), 2U);
    EXPECT_EQ(tree[1].children[1].rightId, 3);  // a function inside a role stands for the role's right
    EXPECT_TRUE(tree[2].children.empty());

    // Focus is found by role and function and returned as group and child index. A function inside
    // a role focuses the role itself (child -1). Anything not found falls back to the first group.
    EXPECT_EQ(FindRightsFocus(tree, -1, 5), (RightsNodePath{0, 1}));
    EXPECT_EQ(FindRightsFocus(tree, 20, 9), (RightsNodePath{1, -1}));
    EXPECT_EQ(FindRightsFocus(tree, 21, -1), (RightsNodePath{2, -1}));
    EXPECT_EQ(FindRightsFocus(tree, -1, 6), (RightsNodePath{0, -1}));  // gone: the first node
    EXPECT_EQ(FindRightsFocus(tree, 22, -1), (RightsNodePath{0, -1}));
    // An empty tree gives a path that is not valid.
    EXPECT_FALSE(FindRightsFocus({}, -1, 5).valid());

    struct Case {
        RightsNodePath path;
        std::int64_t user;
        bool deletable;
        bool scopeVisible;
        bool unitColumns;
        bool templateColumns;
    };
    // Deletion is refused for the no-role group, for user 0's function 1 and for a function inside
    // a role. Function 5 and role groups show both unit and template columns.
    const std::vector<Case> cases{
        {{0, -1}, 5, false, false, false, false},  // "<Нет роли>"
        {{0, 0}, 5, true, false, false, false},    // function 1
        {{0, 0}, 0, false, false, false, false},   // function 1 of the built-in administrator
        {{0, 1}, 0, true, true, true, true},       // function 5
        {{1, -1}, 5, true, true, true, true},      // a role
        {{1, 0}, 5, false, false, false, false},   // a function inside a role
    };
    for (const auto& c : cases) {
        const RightsNode* node = NodeAt(tree, c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(CanDeleteRightsNode(*node, c.user), c.deletable) << node->caption;
        const ScopeView view = ScopeViewFor(*node);
        EXPECT_EQ(view.visible, c.scopeVisible) << node->caption;
        // In every case here, editable equals visible.
        EXPECT_EQ(view.editable, c.scopeVisible) << node->caption;
        EXPECT_EQ(view.unitColumns, c.unitColumns) << node->caption;
        EXPECT_EQ(view.templateColumns, c.templateColumns) << node->caption;
    }
    RightsNode deleteTemplate{"Удаление макета", -1, 4, 9, {}};
    EXPECT_TRUE(ScopeViewFor(deleteTemplate).templateColumns);
    EXPECT_FALSE(ScopeViewFor(deleteTemplate).unitColumns);
    RightsNode loadTemplate{"Загрузка нового макета", -1, 3, 9, {}};
    EXPECT_FALSE(ScopeViewFor(loadTemplate).visible);
    // An empty cell reads <Все>; any other text passes through.
    EXPECT_EQ(ScopeCellText(""), "<Все>");
    EXPECT_EQ(ScopeCellText("Все макеты"), "Все макеты");
}

class RightStoreTest : public ::testing::Test {
protected:
    test::AccessDatabase database;
    test::Workstation station{database.connect(), 0};
    UserStore users{station.context(), station.dialogs};
    // Members are built in declaration order, and rights takes users and roles, which are declared
    // before it.
    RoleStore roles{station.context(), station.dialogs, station.dialogs};
    RightStore rights{station.context(), users, roles, station.dialogs, station.dialogs};
    static constexpr std::int64_t kUser = 7;
    const std::string kUnit = "100000000001";

    void SetUp() override
    {
        station.execute("INSERT INTO USERS (ID_USER, LOGIN) VALUES (7, 'petrov')");
        station.execute("INSERT INTO ROLES (ID_ROLE, NAME) VALUES (1, 'Согласующий')");
        station.execute("INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) VALUES (9, 1)");
        station.execute("INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT) VALUES (101, '1-т', 'Труд')");
        station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES (" + quoted(kUnit) + ", 'Завод')");
    }
    void choose(std::vector<std::int64_t> ids)
    {
        // The ids are copied into the lambda so the answer holds after choose returns.
        station.dialogs.onSelect = [ids](const std::string&, const std::vector<SelectItem>&) { return ids; };
    }
    void chooseScope(ScopeRecord scope)
    {
        station.dialogs.onScope = [scope](const FTESNSelectRequest&) { return scope; };
    }
    std::int64_t rightCount() { return station.count("SELECT COUNT(*) FROM USERRIGHTS WHERE ID_USER = 7"); }
    std::int64_t scopeCount() { return station.count("SELECT COUNT(*) FROM FTESN_OF_USERRIGHTS"); }
    // Asks as user 7 with the false flag; templateId and unit give the object being checked.
    bool holds(std::int64_t function, std::int64_t templateId, const std::string& unit)
    {
        return station.rights.IsAccessExist(function, unit, false, kUser, templateId);
    }
};

TEST_F(RightStoreTest, AddedFunctionsAndRolesCoverEverythingUntilLimited)
{
    // User 7 starts with no rights, so the tree is empty.
    rights.RefreshUserRights(kUser);
    EXPECT_TRUE(rights.tree().empty());
    station.dialogs.onSelect = [](const std::string& caption, const std::vector<SelectItem>& items) {
        EXPECT_EQ(caption, "Выбор функции");
        EXPECT_EQ(items.size(), 11U);
        return std::vector<std::int64_t>{6, 4};
    };
    // Each added function gets one default scope row covering all templates and all units. Two
    // functions give two rows, and template 101 on kUnit passes.
    ASSERT_TRUE(rights.AddFunctionsToUser());
    EXPECT_EQ(rights.focusedNode()->functionId, 6);  // the first added
    EXPECT_EQ(scopeCount(), 2);
    // The query holds one row while two exist, so it lists only the focused right's rows.
    ASSERT_EQ(rights.FTESNQuery().rows().size(), 1U);
    EXPECT_EQ(rights.FTESNQuery().rows()[0].CODE_ESN, "Все ОКПО");
    EXPECT_EQ(rights.FTESNQuery().rows()[0].NAME, "Все ОКПО");
    EXPECT_EQ(rights.FTESNQuery().rows()[0].INDEX_FT, "Все макеты");
    EXPECT_TRUE(holds(6, 101, kUnit));

    station.dialogs.onSelect = [](const std::string& caption, const std::vector<SelectItem>& items) {
        EXPECT_EQ(caption, "Выбор роли");
        EXPECT_EQ(items.size(), 1U);
        return std::vector<std::int64_t>{items[0].ID};
    };
    ASSERT_TRUE(rights.AddRolesToUser());
    EXPECT_TRUE(rights.focusedNode()->isRoleGroup());
    // The role brings its function 9 with the same default scope.
    EXPECT_TRUE(holds(9, 101, kUnit));

    // Nothing more to offer.
    EXPECT_FALSE(rights.AddRolesToUser());
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText("Нет ролей, доступных для назначения пользователю."));
    // Grants every function except 4 and 6 directly, with ids of 100 plus the function. With 4 and
    // 6 already held, nothing is left to offer.
    station.execute(
        "INSERT INTO USERRIGHTS (ID_USER, ID_FUNCTION, ID) SELECT 7, ID_FUNCTION, 100 + ID_FUNCTION "
        "FROM FUNCTIONS WHERE ID_FUNCTION NOT IN (4, 6)");
    EXPECT_FALSE(rights.AddFunctionsToUser());
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText("Нет функций, доступных для назначения пользователю."));
}

TEST_F(RightStoreTest, WithoutRolesNoRoleCanBeAdded)
{
    station.execute("DELETE FROM ROLES");
    rights.RefreshUserRights(kUser);
    // With the roles table emptied, the message comes before any selection dialog.
    EXPECT_FALSE(rights.AddRolesToUser());
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText("Не заполнен список ролей."));
    EXPECT_EQ(station.dialogs.shown, 0);
}

TEST_F(RightStoreTest, AFailedGrantAddsNothing)
{
    rights.RefreshUserRights(kUser);
    choose({5, 6, 99});  // no function 99: fails after two rights with their scopes
    EXPECT_FALSE(rights.AddFunctionsToUser());
    // The failure undoes the whole batch, leaving neither rights nor scope rows.
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText(db::kMsgDependentRecords));
    EXPECT_EQ(rightCount(), 0);
    EXPECT_EQ(scopeCount(), 0);

    // A right granted meanwhile by someone else is not granted twice.
    station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_FUNCTION) VALUES (50, 7, 6)");
    choose({5, 6});
    // Function 6, granted elsewhere, makes the batch fail as a duplicate, and function 5 is not
    // kept either. The one right left is the inserted one.
    EXPECT_FALSE(rights.AddFunctionsToUser());
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText(db::kMsgRecordExists));
    EXPECT_EQ(rightCount(), 1);
}

TEST_F(RightStoreTest, ScopeRowsLimitTheRight)
{
    rights.RefreshUserRights(kUser);
    choose({5});
    ASSERT_TRUE(rights.AddFunctionsToUser());

    // Narrow the default row to one template and unit.
    station.dialogs.onScope = [&](const FTESNSelectRequest& request) {
        EXPECT_TRUE(request.showUnit && request.showTemplate);
        EXPECT_EQ(request.ID_FT, -1);
        EXPECT_EQ(request.CODE_ESN, "Все ОКПО");
        EXPECT_EQ(request.units.size(), 2U);      // "Все ОКПО" included
        EXPECT_EQ(request.templates.size(), 2U);  // -1 included
        return ScopeRecord{101, kUnit};
    };
    ASSERT_TRUE(rights.EditScopeRow());
    ASSERT_EQ(rights.FTESNQuery().rows().size(), 1U);
    EXPECT_EQ(rights.FTESNQuery().current().NAME, "Завод");
    EXPECT_EQ(rights.FTESNQuery().current().NAME_FT, "Труд");
    // Narrowed to template 101 on kUnit, so another unit, or template -1 with an empty unit, no
    // longer matches.
    EXPECT_TRUE(holds(5, 101, kUnit));
    EXPECT_FALSE(holds(5, 101, "100000000002"));
    EXPECT_FALSE(holds(5, -1, ""));

    chooseScope({-1, "100000000002"});
    // The unit is inserted before a scope row is added for it.
    station.execute("INSERT INTO ESN_LIST (CODE_ESN) VALUES ('100000000002')");
    ASSERT_TRUE(rights.AddScopeRow());
    EXPECT_EQ(rights.FTESNQuery().current().CODE_ESN, "100000000002");
    // Template -1 in a row matches any template, here 555.
    EXPECT_TRUE(holds(5, 555, "100000000002"));

    chooseScope({-1, "100000000002"});  // the same row again
    // The same row again fails as an existing record and still leaves two rows.
    EXPECT_FALSE(rights.AddScopeRow());
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText(db::kMsgRecordExists));
    EXPECT_EQ(scopeCount(), 2);

    station.ui.setNextAnswer(platform::Answer::Yes);
    // Deletes the focused scope row after confirmation, leaving one row.
    ASSERT_TRUE(rights.DeleteScopeRow());
    EXPECT_EQ(station.ui.questions().back().text, platform::messageBoxText("Удалить выбранный объект прав"));
    EXPECT_EQ(scopeCount(), 1);

    // A row removed elsewhere meanwhile.
    station.execute("DELETE FROM FTESN_OF_USERRIGHTS");
    chooseScope({-1, kUnit});
    EXPECT_FALSE(rights.EditScopeRow());
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText(kMsgRecordNotFound));
    EXPECT_TRUE(rights.FTESNQuery().empty());  // re-read
}

TEST_F(RightStoreTest, DeletingRightsAndTheAdministratorsOwn)
{
    // User 0 holds function 1. Deleting it asks nothing and fails, revoking it directly throws,
    // and the access stays.
    rights.RefreshUserRights(0);
    ASSERT_NE(rights.focusedNode(), nullptr);
    rights.focusNode({0, 0});
    EXPECT_EQ(rights.focusedNode()->functionId, 1);
    EXPECT_FALSE(rights.DeleteFocusedRight());
    EXPECT_TRUE(station.ui.questions().empty());
    EXPECT_THROW(rights.RevokeRight(0, RightTarget{1, std::nullopt}), Error);
    EXPECT_TRUE(station.rights.IsAccessExist(1, "", false, 0));

    // RightTarget with no function and role 1 grants the role, and the refreshed tree focuses the
    // role group.
    rights.GrantRight(kUser, RightTarget{std::nullopt, 1}, ScopeRecord{101, kUnit});
    rights.RefreshUserRights(kUser);
    ASSERT_TRUE(rights.focusedNode()->isRoleGroup());
    station.ui.setNextAnswer(platform::Answer::Yes);
    // Deleting the role group removes the right together with its scope rows.
    ASSERT_TRUE(rights.DeleteFocusedRight());
    EXPECT_EQ(station.ui.questions().back().text, platform::messageBoxText("Удалить выбранную роль пользователя?"));
    EXPECT_EQ(rightCount(), 0);
    EXPECT_EQ(scopeCount(), 0);
    EXPECT_TRUE(rights.tree().empty());
}

TEST_F(RightStoreTest, GrantAndRevokeWithoutDialogs)
{
    // Function 11 held directly, with no role.
    const RightTarget sending{11, std::nullopt};
    const auto id = rights.GrantRight(kUser, sending, ScopeRecord{101, kUnit});
    EXPECT_TRUE(holds(11, 101, kUnit));
    EXPECT_FALSE(holds(11, 555, kUnit));
    // Granting again with another scope adds a scope row to the same right and returns the same
    // id.
    EXPECT_EQ(rights.GrantRight(kUser, sending, ScopeRecord{-1, kUnit}), id);  // a second scope row
    EXPECT_TRUE(holds(11, 555, kUnit));
    EXPECT_EQ(rights.ReadScopes(id).size(), 2U);
    // Without a scope, granting a right already held throws.
    EXPECT_THROW(rights.GrantRight(kUser, sending), Error);  // granted already

    // Revoking with a scope removes only that row, and a second revoke of it throws. Without a
    // scope the whole right goes.
    rights.RevokeRight(kUser, sending, ScopeRecord{-1, kUnit});
    EXPECT_FALSE(holds(11, 555, kUnit));
    EXPECT_TRUE(holds(11, 101, kUnit));
    EXPECT_THROW(rights.RevokeRight(kUser, sending, ScopeRecord{-1, kUnit}), Error);
    rights.RevokeRight(kUser, sending);
    EXPECT_EQ(rightCount(), 0);
    EXPECT_THROW(rights.RevokeRight(kUser, sending), Error);
    // A target naming both a function and a role throws, and so does an unknown user.
    EXPECT_THROW(rights.GrantRight(kUser, RightTarget{5, 1}), Error);
    EXPECT_THROW(rights.GrantRight(4242, sending), Error);
    EXPECT_EQ(station.count("SELECT COUNT(*) FROM USERRIGHTS"), 1);  // the administrator's
}

TEST(RightStoreServerTest, RightsOfAUserBeingEditedElsewhereAreLocked)
{
    if (!test::ServerSchemaDatabase::serverAvailable()) GTEST_SKIP() << "no test server";
    test::ServerAccessDatabase database;
    test::Workstation first(database.connect(), 0);
    test::Workstation second(database.connect(), 0);
    first.execute("INSERT INTO USERS (ID_USER, LOGIN) VALUES (7, 'petrov')");
    UserStore firstUsers(first.context(), first.dialogs);
    UserStore secondUsers(second.context(), second.dialogs);
    RoleStore secondRoles(second.context(), second.dialogs, second.dialogs);
    RightStore secondRights(second.context(), secondUsers, secondRoles, second.dialogs, second.dialogs);
    secondRights.RefreshUserRights(7);
    second.dialogs.onSelect = [](const std::string&, const std::vector<SelectItem>&) {
        return std::vector<std::int64_t>{5};
    };
    // The first workstation's edit of user 7 holds the lock while its dialog runs. Inside it, the
    // second workstation's add fails with the locked message and GrantRight throws DatabaseError.
    first.dialogs.onUser = [&](UserRecord&, std::optional<std::string>&) {
        EXPECT_FALSE(secondRights.AddFunctionsToUser());
        EXPECT_THROW(secondRights.GrantRight(7, RightTarget{6, std::nullopt}), DatabaseError);
        return true;
    };
    ASSERT_TRUE(firstUsers.EditUserListById(7));
    EXPECT_EQ(second.lastMessage(), platform::messageBoxText(db::kMsgRecordLocked));
    // Nothing was granted while the lock was held.
    EXPECT_EQ(first.count("SELECT COUNT(*) FROM USERRIGHTS WHERE ID_USER = 7"), 0);
    // Once the edit has ended, the same add succeeds.
    EXPECT_TRUE(secondRights.AddFunctionsToUser());
}

}  // namespace
}  // namespace ovidat::access
