/*
 * Turns access records into the text tables the windows show, and works out which commands are
 * enabled and what the dialogs return from plain state, without touching the database. Each table
 * function sets its headers once and appends one row per record, keeping an identifier beside the
 * cells. The command functions combine connection, focus and selection counts. The scope dialog
 * functions map preset values to drop-down positions and map chosen positions back to a scope.
 */
#include "access/AccessWindowRules.h"

#include <cstddef>

#include "access/AccessContext.h"
#include "access/AccessDialogs.h"
#include "access/RightStore.h"
#include "access/UserStore.h"

namespace ovidat::access {

TextTable UserListTable(const std::vector<UserRecord>& users)
{
    TextTable table;
    table.headers = {"Логин", "Пользователь", "Отдел", "Описание", "Телефон", "Эл. адрес"};
    for (const auto& user : users) {
        table.rows.push_back(
            {user.ID_USER, {user.LOGIN, user.NAME, user.DEPARTMENT, user.NOTE, user.PHONE, user.EMAIL}});
    }
    return table;
}

TextTable RoleListTable(const std::vector<RoleRecord>& roles)
{
    TextTable table;
    table.headers = {"Наименование", "Описание"};
    for (const auto& role : roles) table.rows.push_back({role.ID_ROLE, {role.NAME, role.DESCRIPTION}});
    return table;
}

TextTable FuncOfRoleTable(const std::vector<FuncOfRoleRecord>& functions)
{
    TextTable table;
    table.headers = {"Функция", "Описание"};
    for (const auto& function : functions) {
        table.rows.push_back({function.ID_FUNCTION, {function.NAME, function.DESCRIPTION}});
    }
    return table;
}

TextTable SelectItemTable(const std::vector<SelectItem>& items)
{
    TextTable table;
    table.headers = {"ID", "Наименование", "Описание"};
    for (const auto& item : items)
        table.rows.push_back({item.ID, {std::to_string(item.ID), item.NAME, item.DESCRIPTION}});
    return table;
}

TextTable ScopeTable(const std::vector<ScopeRow>& scopes)
{
    TextTable table;
    table.headers = {"Код ОКПО", "Наименование организации", "Индекс макета", "Наименование макета"};
    std::int64_t position = 0;
    for (const auto& scope : scopes) {
        // Scope rows carry no identifier of their own here, so the row id is the position: the
        // first row is 0, the second 1.
        table.rows.push_back({position++,
                              {ScopeCellText(scope.CODE_ESN), ScopeCellText(scope.NAME), ScopeCellText(scope.INDEX_FT),
                               ScopeCellText(scope.NAME_FT)}});
    }
    return table;
}

std::string UserListViewHint(bool cardView)
{
    return cardView ? "Отображать список пользователей в виде таблицы"
                    : "Отображать список пользователей в виде карточки";
}

std::string UserListFieldsCaption(bool cardView)
{
    return cardView ? "Строки" : "Колонки";
}

UserListCommands UserListCommandState(bool connected, const UserRecord* focused)
{
    UserListCommands commands;
    commands.add = connected;
    commands.edit = connected && focused != nullptr;
    // Removal needs every condition of edit, and it never applies to the built-in administrator.
    // Focus on that user therefore enables edit but not remove.
    commands.remove = commands.edit && focused->ID_USER != kBuiltInAdministrator;
    return commands;
}

RoleCommands RoleCommandState(bool connected, bool roleFocused, int selectedRoles, int selectedFunctions)
{
    RoleCommands commands;
    commands.addRole = connected;
    commands.editRole = connected && roleFocused;
    commands.deleteRole = connected && selectedRoles > 0;
    commands.addFunction = connected && roleFocused;
    // Deleting a function needs a focused role as well as at least one selected function.
    commands.deleteFunction = commands.addFunction && selectedFunctions > 0;
    return commands;
}

RightsCommands RightsCommandState(std::int64_t userId, const RightsNode* focused, bool scopeRowFocused)
{
    RightsCommands commands;
    commands.addFunction = commands.addRole = userId >= 0;
    // Without a focused node or a valid user, only the two add commands can be on, and they need a
    // user id of zero or more.
    if (focused == nullptr || userId < 0) return commands;
    commands.deleteNode = CanDeleteRightsNode(*focused, userId);
    commands.scope = ScopeViewFor(*focused);
    commands.addScope = commands.scope.editable;
    commands.editScope = commands.scope.editable && scopeRowFocused;
    // Deleting a scope row needs only a visible scope view, while adding and editing need it to be
    // editable.
    commands.deleteScope = commands.scope.visible && scopeRowFocused;
    return commands;
}

bool SelectOkEnabled(std::size_t selectedCount)
{
    return selectedCount > 0;
}

void PasswordEntry::edit(std::string text)
{
    text_ = std::move(text);
    edited_ = true;
}

std::optional<std::string> PasswordEntry::result() const
{
    if (!edited_) return std::nullopt;
    return text_;
}

FTESNSelectPositions FTESNPresetPositions(const FTESNSelectRequest& request)
{
    FTESNSelectPositions positions;
    if (request.showUnit) {
        for (std::size_t i = 0; i < request.units.size(); ++i) {
            // The scan does not stop at a match, so with duplicate codes the last matching
            // position wins.
            if (request.units[i].CODE_ESN == request.CODE_ESN) positions.unit = static_cast<int>(i);
        }
    }
    if (request.showTemplate) {
        for (std::size_t i = 0; i < request.templates.size(); ++i) {
            if (request.templates[i].ID_FT == request.ID_FT) positions.templ = static_cast<int>(i);
        }
    }
    return positions;
}

ScopeRecord FTESNChosenScope(const FTESNSelectRequest& request, int unitPosition, int templatePosition)
{
    // Starts from all templates and all units, so a hidden field or an out-of-range position falls
    // back to "all". For example, position 5 among three units keeps "Все ОКПО".
    ScopeRecord scope{kAllTemplates, kAllUnits};
    if (request.showUnit && unitPosition >= 0 && static_cast<std::size_t>(unitPosition) < request.units.size()) {
        scope.CODE_ESN = request.units[static_cast<std::size_t>(unitPosition)].CODE_ESN;
    }
    if (request.showTemplate && templatePosition >= 0 &&
        static_cast<std::size_t>(templatePosition) < request.templates.size()) {
        scope.ID_FT = request.templates[static_cast<std::size_t>(templatePosition)].ID_FT;
    }
    return scope;
}

}  // namespace ovidat::access
