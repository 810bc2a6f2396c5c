#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The rights of one user as the access-management window shows them: a
// two-level tree of role groups ("<Нет роли>" for the functions granted
// directly) and their functions, with the rules of what can be done where.
namespace ovidat::access {

inline constexpr const char* kNoRoleName = "<Нет роли>";
inline constexpr const char* kAllScopeText = "<Все>";

// One row of queUserRights.
struct UserRightRow {
    std::int64_t ID = -1;
    std::int64_t ID_USER = -1;
    std::int64_t ID_ROLE = -1;      // -1: a function granted directly
    std::int64_t ID_FUNCTION = -1;  // -1: a role without functions
    std::string NAME_FUNCTION;
    std::string NAME_ROLE;  // "<Нет роли>" when no role
};

struct RightsNode {
    std::string caption;
    std::int64_t roleId = -1;      // -1: no role
    std::int64_t functionId = -1;  // -1: a group node
    std::int64_t rightId = -1;     // the right the node stands for; -1 for the "<Нет роли>" group
    std::vector<RightsNode> children;

    bool isGroup() const { return functionId == -1; }
    bool isRoleGroup() const { return isGroup() && roleId != -1; }
    bool isDirectFunction() const { return !isGroup() && roleId == -1; }
};

// A place in the tree: the group and, inside it, the child (-1 for the group itself).
struct RightsNodePath {
    int group = -1;
    int child = -1;
    bool valid() const { return group >= 0; }
    bool operator==(const RightsNodePath&) const = default;
};

// One group node per run of rows with the same role, one child per row with a function.
std::vector<RightsNode> BuildRightsTree(const std::vector<UserRightRow>& rows);
const RightsNode* NodeAt(const std::vector<RightsNode>& tree, RightsNodePath path);

// Where the focus goes after a rebuild: the same direct function, or the
// group of the same role (for a group or a function inside a role); when
// that node is gone, the first node (invalid for an empty tree).
RightsNodePath FindRightsFocus(const std::vector<RightsNode>& tree, std::int64_t roleId, std::int64_t functionId);
RightsNodePath FindRoleGroup(const std::vector<RightsNode>& tree, std::int64_t roleId);

// "Удалить выбранный объект": a direct function (but not function 1 of the
// built-in administrator) or a role group.
bool CanDeleteRightsNode(const RightsNode& node, std::int64_t userId);

// The scope rows ("Объекты") of a node: shown for a role group and a direct
// function 4 to 11; the unit columns for roles and functions 5 to 11, the
// template columns for roles and functions 4 to 11.
struct ScopeView {
    bool visible = false;
    bool unitColumns = false;
    bool templateColumns = false;
    // Rows may be added and edited: a right that is not function 1, 2 or 3.
    bool editable = false;
};
ScopeView ScopeViewFor(const RightsNode& node);

// A scope cell: an empty text reads "<Все>".
std::string ScopeCellText(const std::string& text);

}  // namespace ovidat::access
