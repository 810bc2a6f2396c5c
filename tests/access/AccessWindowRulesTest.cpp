/*
 * Tests the window rules of the access screens with plain values and no database. They cover how
 * user, selection and scope tables are built, which hint and caption the user list shows, and
 * which commands are enabled for users, roles and rights nodes. They also cover how the password
 * field reports an edit and how the scope dialog presets and reads its choice. Each rule is a free
 * function whose result is compared field by field.
 */
#include <gtest/gtest.h>

#include "access/AccessDialogs.h"
#include "access/AccessWindowRules.h"
#include "access/RightStore.h"

namespace ovidat::access {
namespace {

TEST(AccessWindowRulesTest, ListTablesCarryIdsHeadersAndTexts)
{
    // The record's fields follow the header order after the id. Cell 1 is the user name and cell 5
    // the e-mail, so the id is not among the cells.
    const auto users = UserListTable({{7, "ivanov", "Иванов И.И.", "Отдел 1", "", "123", "i@x.by"}});
    EXPECT_EQ(users.headers,
              (std::vector<std::string>{"Логин", "Пользователь", "Отдел", "Описание", "Телефон", "Эл. адрес"}));
    ASSERT_EQ(users.rows.size(), 1U);
    EXPECT_EQ(users.rows[0].id, 7);
    EXPECT_EQ(users.rows[0].cells[1], "Иванов И.И.");
    EXPECT_EQ(users.rows[0].cells[5], "i@x.by");

    // Unlike the user list, the selection table also shows the id, as text in its first cell.
    const auto items = SelectItemTable({{11, "Отправка отчета", "Функция отправки"}});
    EXPECT_EQ(items.headers, (std::vector<std::string>{"ID", "Наименование", "Описание"}));
    EXPECT_EQ(items.rows[0].id, 11);
    EXPECT_EQ(items.rows[0].cells[0], "11");

    // Scope rows without a template or unit name read "<Все>".
    const auto scopes =
        ScopeTable({{3, -1, "Все ОКПО", "", "", "Все ОКПО"}, {3, 12, "123456789012", "12-т", "Труд", ""}});
    EXPECT_EQ(scopes.headers[kScopeCode], "Код ОКПО");
    EXPECT_EQ(scopes.rows[0].cells[kScopeTemplateIndex], "<Все>");
    EXPECT_EQ(scopes.rows[0].cells[kScopeUnitName], "Все ОКПО");
    EXPECT_EQ(scopes.rows[1].cells[kScopeUnitName], "<Все>");
    EXPECT_EQ(scopes.rows[1].cells[kScopeTemplateName], "Труд");
    // Both scope records begin with 3, yet the second row's id is 1, so the row id is not taken
    // from that field.
    EXPECT_EQ(scopes.rows[1].id, 1);
}

TEST(AccessWindowRulesTest, ViewHintNamesTheOtherView)
{
    // The argument names the current view, and the hint names the one a switch would give.
    EXPECT_EQ(UserListViewHint(false), "Отображать список пользователей в виде карточки");
    EXPECT_EQ(UserListViewHint(true), "Отображать список пользователей в виде таблицы");
    EXPECT_EQ(UserListFieldsCaption(false), "Колонки");
    EXPECT_EQ(UserListFieldsCaption(true), "Строки");
}

TEST(AccessWindowRulesTest, UserAndRoleCommands)
{
    const UserRecord admin{0, "sa", "Администратор", "", "", "", ""};
    const UserRecord other{5, "petrov", "", "", "", "", ""};
    struct Case {
        bool connected;
        const UserRecord* focused;
        bool add, edit, remove;
    };
    // A connected list always allows adding. Editing needs a focused user, and removing also needs
    // a user other than the built-in administrator. When not connected, everything is off.
    const Case cases[] = {{true, &other, true, true, true},
                          {true, &admin, true, true, false},  // the built-in administrator stays
                          {true, nullptr, true, false, false},
                          {false, &other, false, false, false}};
    for (const auto& c : cases) {
        const auto state = UserListCommandState(c.connected, c.focused);
        EXPECT_EQ(state.add, c.add);
        EXPECT_EQ(state.edit, c.edit);
        EXPECT_EQ(state.remove, c.remove);
    }

    const auto none = RoleCommandState(true, false, 0, 0);
    EXPECT_TRUE(none.addRole);
    EXPECT_FALSE(none.editRole || none.deleteRole || none.addFunction || none.deleteFunction);
    // deleteFunction follows the last argument: 0 leaves it off and 1 turns it on, while a focused
    // role enables editing, deleting and adding functions.
    const auto focused = RoleCommandState(true, true, 2, 0);
    EXPECT_TRUE(focused.editRole && focused.deleteRole && focused.addFunction);
    EXPECT_FALSE(focused.deleteFunction);
    EXPECT_TRUE(RoleCommandState(true, true, 1, 1).deleteFunction);
    EXPECT_FALSE(RoleCommandState(false, true, 1, 1).addRole);
}

TEST(AccessWindowRulesTest, RightsCommandsFollowTheFocusedNode)
{
    // Nodes read as caption, role, function, right and children. Role -1 means outside any role,
    // and right -1 marks the no-role group.
    const RightsNode noRole{"<Нет роли>", -1, -1, -1, {}};
    const RightsNode adminFunction{"Администрирование прав", -1, 1, 0, {}};
    const RightsNode units{"Ведение справочника", -1, 2, 4, {}};
    const RightsNode deleteTemplate{"Удаление макета", -1, 4, 5, {}};
    const RightsNode role{"Согласующий", 20, -1, 6, {}};
    const RightsNode insideRole{"Переход к согласованию", 20, 7, 6, {}};
    struct Case {
        std::int64_t user;
        const RightsNode* node;
        bool scopeRow;
        bool deleteNode, scopeVisible, addScope, editScope, deleteScope;
    };
    // Function 1 cannot be deleted by user 0. Function 2 shows no scope even with a scope row.
    // Function 4 and a role group show scope and allow adding, but editing or deleting a scope row
    // needs one focused. A function inside a role allows nothing.
    const Case cases[] = {
        {5, &noRole, false, false, false, false, false, false},
        {0, &adminFunction, false, false, false, false, false, false},
        {5, &adminFunction, false, true, false, false, false, false},
        {5, &units, true, true, false, false, false, false},
        {5, &deleteTemplate, false, true, true, true, false, false},
        {5, &deleteTemplate, true, true, true, true, true, true},
        {5, &role, true, true, true, true, true, true},
        {5, &insideRole, true, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node->caption);
        const auto state = RightsCommandState(c.user, c.node, c.scopeRow);
        // For users 0 and 5, adding functions and roles is on at every node; with user -1 and no
        // node it is off.
        EXPECT_TRUE(state.addFunction && state.addRole);
        EXPECT_EQ(state.deleteNode, c.deleteNode);
        EXPECT_EQ(state.scope.visible, c.scopeVisible);
        EXPECT_EQ(state.addScope, c.addScope);
        EXPECT_EQ(state.editScope, c.editScope);
        EXPECT_EQ(state.deleteScope, c.deleteScope);
    }
    const auto noUser = RightsCommandState(-1, nullptr, false);
    EXPECT_FALSE(noUser.addFunction || noUser.addRole || noUser.deleteNode);
}

TEST(AccessWindowRulesTest, PasswordChangesOnlyWhenEdited)
{
    PasswordEntry untouched;
    // No edit gives nullopt, so the stored password is kept. Typing and then clearing gives an
    // empty string, which counts as a change.
    EXPECT_FALSE(untouched.result().has_value());
    PasswordEntry cleared;
    cleared.edit("secret");
    cleared.edit("");
    ASSERT_TRUE(cleared.result().has_value());
    EXPECT_EQ(*cleared.result(), "");
    PasswordEntry typed;
    typed.edit("Qwerty1");
    EXPECT_EQ(typed.result(), std::optional<std::string>("Qwerty1"));
    // With 0 items chosen OK is disabled; with 1 it is enabled.
    EXPECT_FALSE(SelectOkEnabled(0));
    EXPECT_TRUE(SelectOkEnabled(1));
}

TEST(AccessWindowRulesTest, ScopeDialogPresetAndResult)
{
    FTESNSelectRequest request;
    request.units = {{"Все ОКПО", "Все ОКПО"}, {"123456789012", "Завод"}};
    request.templates = {{-1, "", "Все макеты"}, {12, "12-т", "Труд"}};
    request.ID_FT = 12;
    request.CODE_ESN = "123456789012";
    // Positions are indexes into units and templates. The preset template 12 and the preset code
    // both match the second entries, so both positions are 1.
    const auto positions = FTESNPresetPositions(request);
    EXPECT_EQ(positions.unit, 1);
    EXPECT_EQ(positions.templ, 1);
    EXPECT_EQ(FTESNChosenScope(request, 1, 1), (ScopeRecord{12, "123456789012"}));
    // Position -1 and positions beyond the lists (7 and 9) fall back to template -1 and the
    // all-units code.
    EXPECT_EQ(FTESNChosenScope(request, -1, -1), (ScopeRecord{-1, "Все ОКПО"}));
    EXPECT_EQ(FTESNChosenScope(request, 7, 9), (ScopeRecord{-1, "Все ОКПО"}));

    // Function 4: templates only; the unit stays "all" whatever the drop-down holds.
    request.showUnit = false;
    // With the unit hidden, no unit position is preset and the chosen unit stays all units.
    EXPECT_EQ(FTESNPresetPositions(request).unit, -1);
    EXPECT_EQ(FTESNChosenScope(request, 1, 1), (ScopeRecord{12, "Все ОКПО"}));
    request.CODE_ESN = "000000000000";
    request.showUnit = true;
    // A code missing from units gives -1 rather than the all-units entry at 0.
    EXPECT_EQ(FTESNPresetPositions(request).unit, -1);  // an unlisted preset chooses nothing
}

}  // namespace
}  // namespace ovidat::access
