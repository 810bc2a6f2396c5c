/*
 * Tests RoleStore against a fresh access database through a scripted workstation, whose one
 * dialogs object is passed as both dialog arguments of the store. Each test installs callbacks
 * (onRole, onSelect) that answer in place of the user, then calls a store method and checks its
 * result, the last message box and row counts read back by SQL. The fixture adds named roles
 * through the new-record path, counts a role's rows in FUNCTIONS_OF_ROLES and presets the ids a
 * selection dialog returns. A second workstation on the same database holds a role open for
 * editing, so that a deletion from the first one meets a lock.
 */
#include <gtest/gtest.h>

#include "AccessTestSupport.h"
#include "access/RoleStore.h"
#include "common/Errors.h"
#include "db/DatabaseErrorMessages.h"

namespace ovidat::access {
namespace {

class RoleStoreTest : public ::testing::Test {
protected:
    test::AccessDatabase database;
    // Members are initialised in declaration order, so database must stay above station and
    // station above roles, or the store would be built from a workstation that is not yet
    // connected.
    test::Workstation station{database.connect(), 0};
    RoleStore roles{station.context(), station.dialogs, station.dialogs};

    // Adds a role through the edit path with id -1 and reads its id from the list query's current
    // row, so it relies on the added role being current after the edit.
    std::int64_t addRole(const std::string& name)
    {
        // Captures name by copy because onRole stays installed after addRole returns; a reference
        // capture would dangle at the next dialog call.
        station.dialogs.onRole = [=](RoleRecord& record) {
            record.NAME = name;
            record.DESCRIPTION = "Описание " + name;
            return true;
        };
        EXPECT_TRUE(roles.EditRoleListById(-1));
        return roles.RoleListQuery().current().ID_ROLE;
    }
    std::int64_t functionsOf(std::int64_t role)
    {
        return station.count("SELECT COUNT(*) FROM FUNCTIONS_OF_ROLES WHERE ID_ROLE = " + std::to_string(role));
    }
    void choose(std::vector<std::int64_t> ids)
    {
        // Ignores caption and offered items and returns the same ids each time a selection dialog
        // opens, until replaced.
        station.dialogs.onSelect = [ids](const std::string&, const std::vector<SelectItem>&) { return ids; };
    }
};

TEST_F(RoleStoreTest, RolesAreAddedEditedAndUniqueWithoutRegardToCase)
{
    // With no roles yet the emptiness check throws; after one role it passes.
    EXPECT_THROW(roles.CheckNotEmptyRoleList(), Error);
    const auto id = addRole("Контролер");
    EXPECT_NO_THROW(roles.CheckNotEmptyRoleList());
    // The dialog for an existing role opens with its stored name, which the callback checks before
    // renaming it.
    station.dialogs.onRole = [](RoleRecord& record) {
        EXPECT_EQ(record.NAME, "Контролер");
        record.NAME = "Старший контролер";
        return true;
    };
    ASSERT_TRUE(roles.EditRoleListById(id));
    EXPECT_EQ(roles.RoleListQuery().current().NAME, "Старший контролер");

    // An all-capitals form of an existing name counts as a duplicate when adding, so the add
    // returns false with kMsgRecordExists.
    station.dialogs.onRole = [](RoleRecord& record) {
        record.NAME = "СТАРШИЙ КОНТРОЛЕР";
        return true;
    };
    EXPECT_FALSE(roles.EditRoleListById(-1));
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText(db::kMsgRecordExists));
    // A name of a single space is treated as missing; the final count of 1 and the unchanged name
    // show that neither refused edit was written.
    station.dialogs.onRole = [](RoleRecord& record) {
        record.NAME = " ";
        return true;
    };
    EXPECT_FALSE(roles.EditRoleListById(id));
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText(kMsgRoleNameRequired));
    EXPECT_EQ(station.count("SELECT COUNT(*) FROM ROLES"), 1);
    EXPECT_EQ(station.text("SELECT NAME FROM ROLES"), "Старший контролер");
}

TEST_F(RoleStoreTest, FunctionsOfARole)
{
    const auto id = addRole("Контролер");
    // With no functions on the role all 11 are offered; returning 7 then 5 adds both.
    station.dialogs.onSelect = [](const std::string& caption, const std::vector<SelectItem>& items) {
        EXPECT_EQ(caption, "Добавление функции к роли");
        EXPECT_EQ(items.size(), 11U);
        return std::vector<std::int64_t>{7, 5};
    };
    ASSERT_TRUE(roles.AddFuncOfRoleById(id));
    EXPECT_EQ(functionsOf(id), 2);
    ASSERT_EQ(roles.FuncOfRoleQuery().rows().size(), 2U);
    // Focus lands on id 5, the last id in the returned order, not the first or the highest.
    EXPECT_EQ(roles.FuncOfRoleQuery().current().ID_FUNCTION, 5);  // the last one added
    EXPECT_EQ(roles.FuncOfRoleQuery().current().NAME, "Формирование отчета");

    station.dialogs.onSelect = [](const std::string&, const std::vector<SelectItem>& items) {
        EXPECT_EQ(items.size(), 9U);  // the role's own functions are not offered
        for (const auto& item : items) EXPECT_TRUE(item.ID != 5 && item.ID != 7);
        return std::vector<std::int64_t>{};
    };
    // An empty selection adds nothing and returns false.
    EXPECT_FALSE(roles.AddFuncOfRoleById(id));

    // Two ids give the plural question; answering Yes removes both.
    station.ui.setNextAnswer(platform::Answer::Yes);
    ASSERT_TRUE(roles.DeleteFuncOfRoleById({5, 7}, id));
    EXPECT_EQ(station.ui.questions().back().text, platform::messageBoxText("Удалить выбранные функции роли?"));
    EXPECT_EQ(functionsOf(id), 0);
    station.ui.setNextAnswer(platform::Answer::No);
    // One id gives the singular wording; answering No keeps the row and returns false.
    EXPECT_FALSE(roles.DeleteFuncOfRoleById({5}, id));
    EXPECT_EQ(station.ui.questions().back().text, platform::messageBoxText("Удалить выбранную функцию роли?"));

    // Grants every function, so nothing is left to offer and the store reports that in a message
    // with caption "Сообщение".
    station.execute("INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) SELECT ID_FUNCTION, " + std::to_string(id) +
                    " FROM FUNCTIONS");
    EXPECT_FALSE(roles.AddFuncOfRoleById(id));
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText("Нет функций, доступных для добавления к роли."));
    EXPECT_EQ(station.ui.messages().back().caption, "Сообщение");
}

TEST_F(RoleStoreTest, AFailureMidwayAddsOrDeletesNothing)
{
    const auto id = addRole("Контролер");
    // Id 99 is no function, so the third insert fails; a count of 0 shows the two earlier rows
    // were rolled back too.
    choose({5, 6, 99});  // the third is no function: the insertion fails after two rows
    EXPECT_FALSE(roles.AddFuncOfRoleById(id));
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText(db::kMsgDependentRecords));
    EXPECT_EQ(functionsOf(id), 0);

    const auto second = addRole("Отправитель");
    // Grants the second role to user 0 so that deleting the role must also remove this USERRIGHTS
    // row.
    station.execute("INSERT INTO USERRIGHTS (ID, ID_USER, ID_ROLE) VALUES (5, 0, " + std::to_string(second) + ")");
    test::Workstation other(database.connect(), 0);
    RoleStore otherRoles(other.context(), other.dialogs, other.dialogs);
    // The deletion runs inside the other store's edit dialog, while that store holds the second
    // role open; returning false then cancels that edit.
    other.dialogs.onRole = [&](RoleRecord&) {
        // The second role is being edited elsewhere: deleting both fails after the first.
        station.ui.setNextAnswer(platform::Answer::Yes);
        EXPECT_FALSE(roles.DeleteRoleListById({id, second}));
        return false;
    };
    EXPECT_FALSE(otherRoles.EditRoleListById(second));
    EXPECT_EQ(station.lastMessage(), platform::messageBoxText(db::kMsgRecordLocked));
    EXPECT_EQ(station.ui.questions().back().text, platform::messageBoxText("Удалить выбранные роли?"));
    // Both roles remain, so the first role's deletion, done before the lock was met, was rolled
    // back.
    EXPECT_EQ(station.count("SELECT COUNT(*) FROM ROLES"), 2);

    station.ui.setNextAnswer(platform::Answer::Yes);
    // Once the other edit has ended the lock is gone, and a single role gets the singular
    // question.
    EXPECT_TRUE(roles.DeleteRoleListById({second}));
    EXPECT_EQ(station.ui.questions().back().text, platform::messageBoxText("Удалить выбранную роль?"));
    EXPECT_EQ(station.count("SELECT COUNT(*) FROM USERRIGHTS WHERE ID = 5"), 0);  // granted roles go with it
}

}  // namespace
}  // namespace ovidat::access
