#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "access/AccessContext.h"
#include "access/AccessRecords.h"
#include "access/RecordList.h"

namespace ovidat::access {

class IRoleAttrDialog;
class ISelectFuncOrRoleDialog;

inline constexpr const char* kMsgRoleListEmpty = "Не заполнен список ролей.";
inline constexpr const char* kAskDeleteRole = "Удалить выбранную роль?";
inline constexpr const char* kAskDeleteRoles = "Удалить выбранные роли?";
inline constexpr const char* kAskDeleteRoleFunction = "Удалить выбранную функцию роли?";
inline constexpr const char* kAskDeleteRoleFunctions = "Удалить выбранные функции роли?";
inline constexpr const char* kMsgNoFunctionsForRole = "Нет функций, доступных для добавления к роли.";
inline constexpr const char* kCaptionAddFunctionToRole = "Добавление функции к роли";
inline constexpr const char* kMsgRoleNameRequired = "Не указано наименование роли.";

// OK of the role dialog is enabled when the name, trimmed, is not empty.
bool RoleAttrOkEnabled(const RoleRecord& record);

// The roles (ROLES) and their functions (FUNCTIONS_OF_ROLES).
class RoleStore {
public:
    RoleStore(AccessContext& context, IRoleAttrDialog& dialog, ISelectFuncOrRoleDialog& selectDialog);

    // RoleListQuery, focused on the role when the id is given.
    void RefreshRoleList(bool firstOnly = false, std::int64_t roleId = -1);
    void CloseRoleList() { RoleListQuery_.close(); }
    const RecordList<RoleRecord>& RoleListQuery() const { return RoleListQuery_; }
    RecordList<RoleRecord>& RoleListQuery() { return RoleListQuery_; }
    // Raises "Не заполнен список ролей." when no role exists (an open list is taken as it is).
    void CheckNotEmptyRoleList();

    // Adds (-1) or edits a role through the role dialog; true when stored.
    bool EditRoleListById(std::int64_t roleId);
    // Deletes the roles, each locked first, in one transaction after the user's confirmation.
    bool DeleteRoleListById(const std::vector<std::int64_t>& roleIds);
    // Takes the row lock on the role in the write transaction; false when the role is gone.
    bool LockRoleListRecord(std::int64_t roleId);

    // FuncOfRoleQuery: the functions of the role focused in the role list,
    // focused on the function when the id is given.
    void RefreshFuncOfRole(std::int64_t functionId = -1);
    const RecordList<FuncOfRoleRecord>& FuncOfRoleQuery() const { return FuncOfRoleQuery_; }
    // Adds the functions the user selects to the role; true when any were added.
    bool AddFuncOfRoleById(std::int64_t roleId);
    // Removes the functions from the role after the user's confirmation.
    bool DeleteFuncOfRoleById(const std::vector<std::int64_t>& functionIds, std::int64_t roleId);

    std::optional<RoleRecord> FindRoleByName(const std::string& name);

private:
    RoleRecord lockedRole(std::int64_t roleId);
    std::int64_t post(RoleRecord record);
    std::vector<SelectItem> functionsNotInRole(std::int64_t roleId);
    void changeFunctions(std::int64_t roleId, const std::vector<std::int64_t>& functionIds, const char* sql);
    void refreshAfterChange(std::int64_t roleId, std::int64_t functionId);

    AccessContext& context_;
    IRoleAttrDialog& dialog_;
    ISelectFuncOrRoleDialog& selectDialog_;
    RecordList<RoleRecord> RoleListQuery_;
    RecordList<FuncOfRoleRecord> FuncOfRoleQuery_;
};

}  // namespace ovidat::access
