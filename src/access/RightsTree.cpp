/*
 * Turns the flat rows of one user's rights into a two-level tree and answers the rights window's
 * questions about it. BuildRightsTree groups runs of rows by role. NodeAt and the Find functions
 * map between role or function ids and a group/child path into that tree. The remaining functions
 * decide, node by node, whether it can be deleted and which scope columns are shown. The tree is a
 * plain vector rebuilt from the rows, so a path only means something until the next rebuild.
 */
#include "access/RightsTree.h"

#include <cstddef>

#include "access/AccessRights.h"
#include "access/UserStore.h"

namespace ovidat::access {

namespace {

// A row with ID_ROLE -1 heads the no-role group, which keeps rightId -1 because it stands for no
// single right. A role row gives its group the row's own ID.
RightsNode groupFor(const UserRightRow& row)
{
    RightsNode group;
    group.caption = row.ID_ROLE == -1 ? std::string(kNoRoleName) : row.NAME_ROLE;
    group.roleId = row.ID_ROLE;
    group.rightId = row.ID_ROLE == -1 ? -1 : row.ID;
    return group;
}

}  // namespace

std::vector<RightsNode> BuildRightsTree(const std::vector<UserRightRow>& rows)
{
    std::vector<RightsNode> tree;
    for (const auto& row : rows) {
        // A group starts only when the role id differs from the previous row's. Rows must
        // therefore arrive ordered by role, or one role ends up split into two groups.
        if (tree.empty() || tree.back().roleId != row.ID_ROLE) tree.push_back(groupFor(row));
        // A row with ID_FUNCTION -1 only opens its group, so a role without functions shows as an
        // empty group.
        if (row.ID_FUNCTION == -1) continue;
        RightsNode function;
        function.caption = row.NAME_FUNCTION;
        function.roleId = row.ID_ROLE;
        function.functionId = row.ID_FUNCTION;
        function.rightId = row.ID;
        tree.back().children.push_back(std::move(function));
    }
    return tree;
}

const RightsNode* NodeAt(const std::vector<RightsNode>& tree, RightsNodePath path)
{
    // Both indices are bounds-checked, so a path kept from before a rebuild yields nullptr instead
    // of reading past the vectors.
    if (path.group < 0 || static_cast<std::size_t>(path.group) >= tree.size()) return nullptr;
    const RightsNode& group = tree[static_cast<std::size_t>(path.group)];
    if (path.child < 0) return &group;
    if (static_cast<std::size_t>(path.child) >= group.children.size()) return nullptr;
    return &group.children[static_cast<std::size_t>(path.child)];
}

RightsNodePath FindRoleGroup(const std::vector<RightsNode>& tree, std::int64_t roleId)
{
    for (std::size_t g = 0; g < tree.size(); ++g) {
        if (tree[g].roleId == roleId) return {static_cast<int>(g), -1};
    }
    return {};
}

RightsNodePath FindRightsFocus(const std::vector<RightsNode>& tree, std::int64_t roleId, std::int64_t functionId)
{
    const RightsNodePath group = FindRoleGroup(tree, roleId);
    // Only a direct function is searched for inside its group. For example, roleId -1 and
    // functionId 7 looks for function 7 in the no-role group; a function inside a role gets its
    // role's group instead.
    const bool directFunction = roleId == -1 && functionId != -1;
    if (group.valid() && directFunction) {
        const auto& children = tree[static_cast<std::size_t>(group.group)].children;
        for (std::size_t c = 0; c < children.size(); ++c) {
            if (children[c].functionId == functionId) return {group.group, static_cast<int>(c)};
        }
    } else if (group.valid()) {
        return group;
    }
    // If the wanted node is gone, focus falls back to the first group, or to an invalid path when
    // there is nothing to focus.
    if (tree.empty()) return {};
    return {0, -1};
}

bool CanDeleteRightsNode(const RightsNode& node, std::int64_t userId)
{
    // The no-role group itself is neither a role group nor a direct function, so it falls through
    // to false, as does any function inside a role.
    if (node.isRoleGroup()) return true;
    if (!node.isDirectFunction()) return false;
    return !(userId == kBuiltInAdministrator && node.functionId == kFuncAdministerRights);
}

ScopeView ScopeViewFor(const RightsNode& node)
{
    ScopeView view;
    if (node.isRoleGroup()) {
        view.visible = view.unitColumns = view.templateColumns = view.editable = true;
    } else if (node.isDirectFunction() && node.functionId >= kFuncDeleteTemplate &&
               node.functionId <= kFuncSendReport) {
        view.visible = view.templateColumns = view.editable = true;
        view.unitColumns = node.functionId >= kFuncFormReport;
    }
    return view;
}

std::string ScopeCellText(const std::string& text)
{
    return text.empty() ? std::string(kAllScopeText) : text;
}

}  // namespace ovidat::access
