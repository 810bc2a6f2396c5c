#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "access/AccessRecords.h"
#include "access/RightsTree.h"

// What the access-management windows decide apart from drawing: the texts of
// their lists, which commands work where, the dialogs' OK rules and results.
namespace ovidat::access {

struct FTESNSelectRequest;
struct ScopeRow;

inline constexpr const char* kCaptionUserList = "Управление правами доступа";
inline constexpr const char* kNameUserList = "frmUserList";
inline constexpr const char* kCaptionUserAttr = "Атрибуты пользователя";
inline constexpr const char* kNameUserAttr = "frmUserAttr";
inline constexpr const char* kCaptionRoleAttr = "Атрибуты роли";
inline constexpr const char* kNameRoleAttr = "frmRoleAttr";
inline constexpr const char* kNameSelectFuncOrRole = "frmSelectFuncOrRole";
inline constexpr const char* kCaptionFTESNSelect = "Выбор макета и ОКПО";
inline constexpr const char* kTabUsersAndRights = "Пользователи и права ";
inline constexpr const char* kTabRoles = "Роли";
inline constexpr const char* kTabSwitchHint = "Ctrl+Tab переключение между вкладками";

// A list as the windows show it: column headers and, per row, its identifier and texts.
struct TextTable {
    struct Row {
        std::int64_t id = -1;
        std::vector<std::string> cells;
    };
    std::vector<std::string> headers;
    std::vector<Row> rows;
};

// "Логин", "Пользователь", "Отдел", "Описание", "Телефон", "Эл. адрес".
TextTable UserListTable(const std::vector<UserRecord>& users);
// "Наименование", "Описание".
TextTable RoleListTable(const std::vector<RoleRecord>& roles);
// "Функция", "Описание"; the row id is the function.
TextTable FuncOfRoleTable(const std::vector<FuncOfRoleRecord>& functions);
// "ID", "Наименование", "Описание".
TextTable SelectItemTable(const std::vector<SelectItem>& items);
// "Код ОКПО", "Наименование организации", "Индекс макета", "Наименование макета";
// an empty text reads "<Все>". The row id is the row's position.
TextTable ScopeTable(const std::vector<ScopeRow>& scopes);
enum ScopeColumn { kScopeCode, kScopeUnitName, kScopeTemplateIndex, kScopeTemplateName };

// The "Вид" button of the user list: its hint tells the view it switches to.
std::string UserListViewHint(bool cardView);
// The "Поля" menu customises the columns of the table or the rows of the cards.
std::string UserListFieldsCaption(bool cardView);

// "Добавить", "Редактировать", "Удалить" of the user list.
struct UserListCommands {
    bool add = false;
    bool edit = false;
    bool remove = false;
};
UserListCommands UserListCommandState(bool connected, const UserRecord* focused);

// Commands of the role tab.
struct RoleCommands {
    bool addRole = false;
    bool editRole = false;
    bool deleteRole = false;
    bool addFunction = false;
    bool deleteFunction = false;
};
RoleCommands RoleCommandState(bool connected, bool roleFocused, int selectedRoles, int selectedFunctions);

// Commands of the rights of a user ("Права") and of its scope rows ("Объекты").
struct RightsCommands {
    bool addFunction = false;
    bool addRole = false;
    bool deleteNode = false;
    ScopeView scope;
    bool addScope = false;
    bool editScope = false;
    bool deleteScope = false;
};
RightsCommands RightsCommandState(std::int64_t userId, const RightsNode* focused, bool scopeRowFocused);

// The selection dialog: OK while at least one row is selected.
bool SelectOkEnabled(std::size_t selectedCount);

// The password field of the user dialog: it opens empty, and only an edit
// changes the stored password (an edited, empty field removes it).
class PasswordEntry {
public:
    void edit(std::string text);
    bool edited() const { return edited_; }
    const std::string& text() const { return text_; }
    std::optional<std::string> result() const;

private:
    std::string text_;
    bool edited_ = false;
};

// Positions of the scope dialog's drop-downs for its preset values; -1 where
// the preset is not listed or the field is not offered.
struct FTESNSelectPositions {
    int unit = -1;
    int templ = -1;
};
FTESNSelectPositions FTESNPresetPositions(const FTESNSelectRequest& request);
// What OK returns for the chosen positions (-1: nothing chosen): the template
// (-1 when none) and the unit ("Все ОКПО" when none).
ScopeRecord FTESNChosenScope(const FTESNSelectRequest& request, int unitPosition, int templatePosition);

}  // namespace ovidat::access
