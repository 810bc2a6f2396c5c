#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "access/AccessContext.h"
#include "access/AccessRecords.h"
#include "access/RecordList.h"
#include "access/RightsTree.h"

namespace ovidat::access {

class IFTESNSelectDialog;
class ISelectFuncOrRoleDialog;
class RoleStore;
class UserStore;

inline constexpr const char* kMsgNoFunctionsForUser = "Нет функций, доступных для назначения пользователю.";
inline constexpr const char* kMsgNoRolesForUser = "Нет ролей, доступных для назначения пользователю.";
inline constexpr const char* kCaptionSelectFunction = "Выбор функции";
inline constexpr const char* kCaptionSelectRole = "Выбор роли";
inline constexpr const char* kAskDeleteUserFunction = "Удалить выбранную функцию пользователя?";
inline constexpr const char* kAskDeleteUserRole = "Удалить выбранную роль пользователя?";
inline constexpr const char* kAskDeleteScope = "Удалить выбранный объект прав";

// One scope row of a right as queFTESN reads it: the template's index and
// name, and the unit's name (the code itself for "Все ОКПО").
struct ScopeRow {
    std::int64_t ID_USERRIGHTS = -1;
    std::int64_t ID_FT = -1;
    std::string CODE_ESN;
    std::string INDEX_FT;
    std::string NAME_FT;
    std::string NAME;
};

// What a right grants: a function or a role (exactly one of them).
struct RightTarget {
    std::optional<std::int64_t> functionId;
    std::optional<std::int64_t> roleId;
};

// The rights of users (USERRIGHTS) and their scopes (FTESN_OF_USERRIGHTS).
// Every change locks the user's row first, so two administrators never
// change the rights of one user at the same time.
class RightStore {
public:
    RightStore(AccessContext& context, UserStore& users, RoleStore& roles, ISelectFuncOrRoleDialog& selectDialog,
               IFTESNSelectDialog& scopeDialog);

    // Reads the user's rights and rebuilds the tree, keeping the focus where it can.
    void RefreshUserRights(std::int64_t userId);
    std::int64_t userId() const { return userId_; }
    const std::vector<RightsNode>& tree() const { return tree_; }
    RightsNodePath focusedPath() const { return focus_; }
    const RightsNode* focusedNode() const { return NodeAt(tree_, focus_); }
    // Focuses a node and reads its scope rows.
    void focusNode(RightsNodePath path);

    // queFTESN of the focused node's right, focused on the row when given.
    void RefreshScopes(const std::optional<ScopeRecord>& focusOn = std::nullopt);
    const RecordList<ScopeRow>& FTESNQuery() const { return FTESNQuery_; }
    RecordList<ScopeRow>& FTESNQuery() { return FTESNQuery_; }

    // "Добавить функцию к группе <Нет роли>" and "Добавить роль": the rights
    // the user picks, each with the scope (-1, "Все ОКПО"); true when any were added.
    bool AddFunctionsToUser();
    bool AddRolesToUser();
    // "Удалить выбранный объект": the focused node's right, after confirmation.
    bool DeleteFocusedRight();
    // "Добавить запись", "Редактировать запись", "Удалить запись" on the focused node's right.
    bool AddScopeRow();
    bool EditScopeRow();
    bool DeleteScopeRow();

    // Without dialogs (administration tools). A new right gets the given scope
    // row, or (-1, "Все ОКПО"); for an existing right the scope row is added.
    // Returns the right's id. Errors are raised.
    std::int64_t GrantRight(std::int64_t userId, const RightTarget& target,
                            const std::optional<ScopeRecord>& scope = std::nullopt);
    // Removes the scope row when given, otherwise the whole right. Errors are raised.
    void RevokeRight(std::int64_t userId, const RightTarget& target,
                     const std::optional<ScopeRecord>& scope = std::nullopt);
    // The right of the user for the function or role, if granted.
    std::optional<std::int64_t> FindRight(std::int64_t userId, const RightTarget& target);
    std::vector<UserRightRow> ReadUserRights(std::int64_t userId);
    std::vector<ScopeRow> ReadScopes(std::int64_t rightId);

private:
    bool addRights(bool roles);
    void lockUser(std::int64_t userId);
    std::optional<std::int64_t> findRight(db::Transaction& transaction, std::int64_t userId, const RightTarget& target);
    std::int64_t insertRight(std::int64_t userId, const RightTarget& target, const ScopeRecord& scope);
    void requireScopeRow(std::int64_t rightId, const ScopeRecord& scope);
    std::optional<ScopeRecord> askScope(const RightsNode& node, const ScopeRecord& preset);
    void rebuild(std::int64_t roleId, std::int64_t functionId);

    AccessContext& context_;
    UserStore& users_;
    RoleStore& roles_;
    ISelectFuncOrRoleDialog& selectDialog_;
    IFTESNSelectDialog& scopeDialog_;
    std::int64_t userId_ = -1;
    std::vector<RightsNode> tree_;
    RightsNodePath focus_;
    RecordList<ScopeRow> FTESNQuery_;
};

}  // namespace ovidat::access
