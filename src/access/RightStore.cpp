/*
 * Maintains users' rights: USERRIGHTS rows that each grant a single function or a single role, and
 * their FTESN_OF_USERRIGHTS scope rows, which pair a form template with a unit. For the window it
 * keeps the current user, a tree built by BuildRightsTree from ReadUserRights, the focused path,
 * and FTESNQuery_ with the focused node's scope rows. RefreshUserRights runs rebuild, which runs
 * RefreshScopes, so the three stay in step. Each change opens a WriteTransactionGuard, locks the
 * user's row through UserStore, checks, writes, commits and then re-reads. The dialog methods show
 * errors and return false, while GrantRight and RevokeRight raise them.
 */
#include "access/RightStore.h"

#include "access/AccessDialogs.h"
#include "access/AccessRights.h"
#include "access/AccessSql.h"
#include "access/RoleStore.h"
#include "access/UserStore.h"
#include "platform/UserInteraction.h"
#include "common/Errors.h"
#include "db/DatabaseErrorMessages.h"
#include "db/Generator.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::access {

namespace {

// Gives one row per function. A role right expands through FUNCTIONS_OF_ROLES, and a direct
// function right joins FUNCTIONS on its own ID_FUNCTION. A missing role or function becomes -1, so
// a role without functions yields one row with ID_FUNCTION -1. Sorting by columns 3 and 4 (role,
// then function) puts the direct functions, role -1, first.
constexpr const char* kUserRightsSql =
    "SELECT UR.ID, UR.ID_USER, COALESCE(UR.ID_ROLE, -1) AS ID_ROLE, COALESCE(F.ID_FUNCTION, -1) AS ID_FUNCTION, "
    "F.NAME AS NAME_FUNCTION, R.NAME AS NAME_ROLE FROM USERRIGHTS UR "
    "LEFT JOIN FUNCTIONS_OF_ROLES FR ON FR.ID_ROLE = UR.ID_ROLE "
    "LEFT JOIN FUNCTIONS F ON F.ID_FUNCTION = COALESCE(UR.ID_FUNCTION, FR.ID_FUNCTION) "
    "LEFT JOIN ROLES R ON R.ID_ROLE = UR.ID_ROLE "
    "WHERE UR.ID_USER = :ID_USER ORDER BY 3, 4";
// NAME is the code itself for the :ALL_UNITS row and otherwise the unit's name from ESN_LIST.
// Because of the LEFT JOIN, a code that has no ESN_LIST row gives NULL. Rows are ordered by
// template, then by unit.
constexpr const char* kScopesSql =
    "SELECT S.ID_USERRIGHTS, S.ID_FT, S.CODE_ESN, FT.INDEX_FT, FT.NAME_FT, "
    "CASE WHEN S.CODE_ESN = :ALL_UNITS THEN S.CODE_ESN ELSE E.NAME END AS NAME "
    "FROM FTESN_OF_USERRIGHTS S LEFT JOIN FORM_TEMPLATE FT ON FT.ID_FT = S.ID_FT "
    "LEFT JOIN ESN_LIST E ON E.CODE_ESN = S.CODE_ESN "
    "WHERE S.ID_USERRIGHTS = :ID_USERRIGHTS ORDER BY S.ID_FT, S.CODE_ESN";
// Only functions granted directly (ID_ROLE IS NULL) are excluded, so a function the user holds
// only through a role is still offered.
constexpr const char* kFunctionsNotGrantedSql =
    "SELECT ID_FUNCTION AS ID, NAME, DESCRIPTION FROM FUNCTIONS WHERE ID_FUNCTION NOT IN "
    "(SELECT ID_FUNCTION FROM USERRIGHTS WHERE ID_ROLE IS NULL AND ID_USER = :ID_USER) ORDER BY ID_FUNCTION";
// Roles already granted are excluded. Roles are ordered by name, while functions are ordered by
// id.
constexpr const char* kRolesNotGrantedSql =
    "SELECT ID_ROLE AS ID, NAME, DESCRIPTION FROM ROLES WHERE ID_ROLE NOT IN "
    "(SELECT ID_ROLE FROM USERRIGHTS WHERE ID_FUNCTION IS NULL AND ID_USER = :ID_USER) ORDER BY NAME";
// These three columns identify one scope row. The key is shared by the existence check and the
// delete, so both match the same row.
constexpr const char* kScopeKey = "ID_FT = :ID_FT AND CODE_ESN = :CODE_ESN AND ID_USERRIGHTS = :ID_USERRIGHTS";
constexpr const char* kMsgBuiltInRight = "Функцию «Администрирование прав» встроенного администратора удалить нельзя.";

void requireOneTarget(const RightTarget& target)
{
    // Raises when both ids are set or neither is. Example: {5, nullopt} passes, while {nullopt,
    // nullopt} raises.
    if (target.functionId.has_value() == target.roleId.has_value()) {
        throw Error("A right grants either a function or a role");
    }
}

ScopeRecord normalised(ScopeRecord scope)
{
    // An empty unit code means all units, so it is stored and compared as kAllUnits and matches
    // rows written with that code.
    if (scope.CODE_ESN.empty()) scope.CODE_ESN = kAllUnits;
    return scope;
}

void bindScope(db::Statement& statement, std::int64_t rightId, const ScopeRecord& scope)
{
    statement.setInt64("ID_USERRIGHTS", rightId).setInt64("ID_FT", scope.ID_FT).setText("CODE_ESN", scope.CODE_ESN);
}

void executeScope(db::Transaction& transaction, const std::string& sql, std::int64_t rightId, const ScopeRecord& scope)
{
    db::Statement statement(transaction, sql);
    bindScope(statement, rightId, scope);
    statement.execute();
}

// Unlike ESNList::RefreshESNList, this reads every ESN_LIST row, the kAllUnits seed row included,
// for the scope dialog.
std::vector<ESNRecord> allUnits(db::Transaction& transaction)
{
    db::Statement query(transaction, "SELECT CODE_ESN, NAME FROM ESN_LIST ORDER BY CODE_ESN");
    auto rows = query.open();
    std::vector<ESNRecord> units;
    while (rows.next()) units.push_back(ESNRecord{rows.text("CODE_ESN"), rows.text("NAME")});
    return units;
}

std::vector<TemplateRecord> allTemplates(db::Transaction& transaction)
{
    db::Statement query(transaction, "SELECT ID_FT, INDEX_FT, NAME_FT FROM FORM_TEMPLATE ORDER BY ID_FT");
    auto rows = query.open();
    std::vector<TemplateRecord> templates;
    while (rows.next()) {
        templates.push_back(TemplateRecord{rows.int64("ID_FT"), rows.text("INDEX_FT"), rows.text("NAME_FT")});
    }
    return templates;
}

}  // namespace

RightStore::RightStore(AccessContext& context, UserStore& users, RoleStore& roles,
                       ISelectFuncOrRoleDialog& selectDialog, IFTESNSelectDialog& scopeDialog)
    : context_(context), users_(users), roles_(roles), selectDialog_(selectDialog), scopeDialog_(scopeDialog)
{
}

std::vector<UserRightRow> RightStore::ReadUserRights(std::int64_t userId)
{
    db::Statement query(context_.reader(), kUserRightsSql);
    query.setInt64("ID_USER", userId);
    auto rows = query.open();
    std::vector<UserRightRow> rights;
    while (rows.next()) {
        UserRightRow row{rows.int64("ID"),          rows.int64("ID_USER"),      rows.int64("ID_ROLE"),
                         rows.int64("ID_FUNCTION"), rows.text("NAME_FUNCTION"), rows.text("NAME_ROLE")};
        // Rights with no role take kNoRoleName in place of the NULL role name.
        if (row.ID_ROLE == -1) row.NAME_ROLE = kNoRoleName;
        rights.push_back(std::move(row));
    }
    return rights;
}

std::vector<ScopeRow> RightStore::ReadScopes(std::int64_t rightId)
{
    db::Statement query(context_.reader(), kScopesSql);
    query.setInt64("ID_USERRIGHTS", rightId).setText("ALL_UNITS", kAllUnits);
    auto rows = query.open();
    std::vector<ScopeRow> scopes;
    while (rows.next()) {
        scopes.push_back(ScopeRow{rows.int64("ID_USERRIGHTS"), rows.int64("ID_FT"), rows.text("CODE_ESN"),
                                  rows.text("INDEX_FT"), rows.text("NAME_FT"), rows.text("NAME")});
    }
    return scopes;
}

void RightStore::RefreshUserRights(std::int64_t userId)
{
    std::int64_t roleId = -2;  // no previous focus: the first node
    std::int64_t functionId = -1;
    // The old focus is kept only when the same user is re-read. A different user, or no focused
    // node, starts from the defaults above.
    if (const RightsNode* node = focusedNode(); node != nullptr && userId == userId_) {
        roleId = node->roleId;
        functionId = node->functionId;
    }
    userId_ = userId;
    rebuild(roleId, functionId);
}

void RightStore::rebuild(std::int64_t roleId, std::int64_t functionId)
{
    // While disconnected the tree is emptied. No node is then focused, so RefreshScopes closes the
    // scope list.
    tree_ = context_.connected() ? BuildRightsTree(ReadUserRights(userId_)) : std::vector<RightsNode>{};
    focus_ = FindRightsFocus(tree_, roleId, functionId);
    RefreshScopes();
}

void RightStore::focusNode(RightsNodePath path)
{
    // A path that names no node is replaced by an empty path rather than kept.
    focus_ = NodeAt(tree_, path) != nullptr ? path : RightsNodePath{};
    RefreshScopes();
}

void RightStore::RefreshScopes(const std::optional<ScopeRecord>& focusOn)
{
    const RightsNode* node = focusedNode();
    // The scope list is closed when disconnected, when nothing is focused, or when the node's
    // ScopeView is not visible.
    if (!context_.connected() || node == nullptr || !ScopeViewFor(*node).visible) {
        FTESNQuery_.close();
        return;
    }
    FTESNQuery_.open(ReadScopes(node->rightId));
    // After the reopen, the focus stays on the first row if the given scope is not found.
    if (focusOn) {
        FTESNQuery_.locate(
            [&](const ScopeRow& row) { return row.ID_FT == focusOn->ID_FT && row.CODE_ESN == focusOn->CODE_ESN; });
    }
}

void RightStore::lockUser(std::int64_t userId)
{
    // A user row that no longer exists aborts the change with kMsgRecordNotFound before anything
    // is written.
    if (!users_.LockUserListRecord(userId)) throw Error(kMsgRecordNotFound);
}

std::optional<std::int64_t> RightStore::findRight(db::Transaction& transaction, std::int64_t userId,
                                                  const RightTarget& target)
{
    requireOneTarget(target);
    // Each query filters on the other column being NULL, so a role right never matches a function
    // id and a function right never matches a role id.
    db::Statement query(transaction, target.functionId ? "SELECT ID FROM USERRIGHTS WHERE ID_USER = :ID_USER "
                                                         "AND ID_ROLE IS NULL AND ID_FUNCTION = :ID_TARGET"
                                                       : "SELECT ID FROM USERRIGHTS WHERE ID_USER = :ID_USER "
                                                         "AND ID_FUNCTION IS NULL AND ID_ROLE = :ID_TARGET");
    // Binds whichever id is set. requireOneTarget has already ruled out the case where neither is
    // set.
    query.setInt64("ID_USER", userId).setInt64("ID_TARGET", target.functionId.value_or(target.roleId.value_or(-1)));
    auto rows = query.open();
    if (!rows.next()) return std::nullopt;
    return rows.int64("ID");
}

std::optional<std::int64_t> RightStore::FindRight(std::int64_t userId, const RightTarget& target)
{
    // Looks the right up through the reader, outside the write transaction.
    return findRight(context_.reader(), userId, target);
}

// Inserts the right with its first scope row; the user is locked by the caller.
std::int64_t RightStore::insertRight(std::int64_t userId, const RightTarget& target, const ScopeRecord& scope)
{
    auto& write = context_.WriteTransaction;
    // The duplicate check runs inside the write transaction, after the user lock, and raises
    // before a generator value is taken.
    if (findRight(write, userId, target)) throw Error(db::kMsgRecordExists);
    const std::int64_t rightId = db::nextGeneratorValue(write, "GEN_USERRIGHTS_ID");
    db::Statement insert(write,
                         "INSERT INTO USERRIGHTS (ID, ID_USER, ID_ROLE, ID_FUNCTION) "
                         "VALUES (:ID, :ID_USER, :ID_ROLE, :ID_FUNCTION)");
    insert.setInt64("ID", rightId).setInt64("ID_USER", userId);
    // Exactly one of the two columns gets a value and the other is NULL, matching the IS NULL
    // filters in findRight and in the not-granted queries.
    if (target.roleId) {
        insert.setInt64("ID_ROLE", *target.roleId).setNull("ID_FUNCTION");
    } else {
        insert.setNull("ID_ROLE").setInt64("ID_FUNCTION", *target.functionId);
    }
    insert.execute();
    // The new right receives its first scope row in the same transaction, so a right added through
    // this path never exists without a scope.
    executeScope(write,
                 "INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) "
                 "VALUES (:ID_USERRIGHTS, :ID_FT, :CODE_ESN)",
                 rightId, normalised(scope));
    return rightId;
}

bool RightStore::addRights(bool roles)
{
    // A negative userId_ means no user has been loaded yet (the initial -1).
    if (!context_.connected() || userId_ < 0) return false;
    try {
        // Adding roles first requires a non-empty role list. The error raised otherwise is shown
        // by the catch below.
        if (roles) roles_.CheckNotEmptyRoleList();
        const auto candidates = readSelectItems(
            context_.reader(), roles ? kRolesNotGrantedSql : kFunctionsNotGrantedSql, "ID_USER", userId_);
        if (candidates.empty()) {
            platform::showInformation(context_.ui, roles ? kMsgNoRolesForUser : kMsgNoFunctionsForUser);
            return false;
        }
        const auto chosen = selectDialog_.Execute(roles ? kCaptionSelectRole : kCaptionSelectFunction, candidates);
        // An empty choice means the dialog was cancelled or nothing was picked.
        if (chosen.empty()) return false;
        {
            db::WriteTransactionGuard guard(context_.WriteTransaction);
            // All chosen rights are inserted under one user lock in one transaction. If any of
            // them raises, for example kMsgRecordExists, the guard is not committed for the batch.
            lockUser(userId_);
            for (const auto id : chosen) {
                insertRight(userId_, roles ? RightTarget{std::nullopt, id} : RightTarget{id, std::nullopt},
                            ScopeRecord{kAllTemplates, kAllUnits});
            }
            guard.commit();
        }
        // The focus goes to the first chosen item. Example: adding functions 7 and 9 gives
        // rebuild(-1, 7), which lands in the no-role group. Adding role 4 gives rebuild(4, -1).
        rebuild(roles ? chosen.front() : -1, roles ? -1 : chosen.front());
        return true;
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
}

bool RightStore::AddFunctionsToUser()
{
    return addRights(false);
}

bool RightStore::AddRolesToUser()
{
    return addRights(true);
}

bool RightStore::DeleteFocusedRight()
{
    const RightsNode* node = focusedNode();
    if (!context_.connected() || node == nullptr || !CanDeleteRightsNode(*node, userId_)) return false;
    // node points into tree_, which RefreshUserRights replaces, so the id is copied before
    // anything else runs.
    const std::int64_t rightId = node->rightId;
    if (!platform::confirm(context_.ui, node->isRoleGroup() ? kAskDeleteUserRole : kAskDeleteUserFunction)) return false;
    try {
        {
            db::WriteTransactionGuard guard(context_.WriteTransaction);
            lockUser(userId_);
            db::Statement remove(context_.WriteTransaction, "DELETE FROM USERRIGHTS WHERE ID = :ID");
            remove.setInt64("ID", rightId);
            remove.execute();
            guard.commit();
        }
        // The same user id is passed, so the deleted node's role and function ids go to
        // FindRightsFocus to place the new focus.
        RefreshUserRights(userId_);
        return true;
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
}

std::optional<ScopeRecord> RightStore::askScope(const RightsNode& node, const ScopeRecord& preset)
{
    // The node's ScopeView decides which columns the dialog shows. A hidden column is forced to
    // "all" afterwards. Example: with the unit columns hidden, CODE_ESN becomes kAllUnits whatever
    // the dialog returned.
    const ScopeView view = ScopeViewFor(node);
    FTESNSelectRequest request;
    request.showUnit = view.unitColumns;
    request.showTemplate = view.templateColumns;
    request.ID_FT = preset.ID_FT;
    request.CODE_ESN = preset.CODE_ESN;
    // Units and templates are read through the reader before the dialog opens, outside any write
    // transaction.
    request.units = allUnits(context_.reader());
    request.templates = allTemplates(context_.reader());
    auto chosen = scopeDialog_.Execute(request);
    if (!chosen) return std::nullopt;
    if (!request.showUnit) chosen->CODE_ESN = kAllUnits;
    if (!request.showTemplate) chosen->ID_FT = kAllTemplates;
    return normalised(*chosen);
}

// The scope row must still exist (another administrator may have changed it).
void RightStore::requireScopeRow(std::int64_t rightId, const ScopeRecord& scope)
{
    // Runs inside the write transaction after the user lock. When the row is gone, the scope list
    // is re-read before raising, so the window drops the stale row.
    db::Statement query(context_.WriteTransaction, std::string("SELECT 1 FROM FTESN_OF_USERRIGHTS WHERE ") + kScopeKey);
    bindScope(query, rightId, scope);
    auto rows = query.open();
    if (rows.next()) return;
    RefreshScopes();
    throw Error(kMsgRecordNotFound);
}

bool RightStore::AddScopeRow()
{
    const RightsNode* node = focusedNode();
    // Adding and editing need an editable view, while DeleteScopeRow needs only a visible one.
    if (!context_.connected() || node == nullptr || !ScopeViewFor(*node).editable) return false;
    try {
        const auto scope = askScope(*node, ScopeRecord{kAllTemplates, kAllUnits});
        if (!scope) return false;
        // The dialog runs before the transaction starts, so the user lock is held only while
        // writing.
        db::WriteTransactionGuard guard(context_.WriteTransaction);
        lockUser(userId_);
        executeScope(context_.WriteTransaction,
                     "INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) "
                     "VALUES (:ID_USERRIGHTS, :ID_FT, :CODE_ESN)",
                     node->rightId, *scope);
        guard.commit();
        // Re-reads the scope list with the focus on the row just added.
        RefreshScopes(scope);
        return true;
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
}

bool RightStore::EditScopeRow()
{
    const RightsNode* node = focusedNode();
    const ScopeRow* row = FTESNQuery_.focused();
    if (!context_.connected() || node == nullptr || row == nullptr || !ScopeViewFor(*node).editable) return false;
    // The old key is copied out first, because row points into FTESNQuery_ and RefreshScopes
    // replaces it.
    const ScopeRecord old{row->ID_FT, row->CODE_ESN};
    try {
        const auto scope = askScope(*node, old);
        if (!scope) return false;
        db::WriteTransactionGuard guard(context_.WriteTransaction);
        lockUser(userId_);
        // The old row must still exist under the lock; if it does not, the list is re-read and the
        // edit raises.
        requireScopeRow(node->rightId, old);
        db::Statement update(
            context_.WriteTransaction,
            "UPDATE FTESN_OF_USERRIGHTS SET ID_FT = :ID_FT, CODE_ESN = :CODE_ESN "
            "WHERE ID_FT = :OLD_ID_FT AND CODE_ESN = :OLD_CODE_ESN AND ID_USERRIGHTS = :ID_USERRIGHTS");
        // bindScope sets the new template and unit plus the shared right id, and the old key is
        // bound separately for the WHERE clause.
        bindScope(update, node->rightId, *scope);
        update.setInt64("OLD_ID_FT", old.ID_FT).setText("OLD_CODE_ESN", old.CODE_ESN);
        update.execute();
        guard.commit();
        RefreshScopes(scope);
        return true;
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
}

bool RightStore::DeleteScopeRow()
{
    const RightsNode* node = focusedNode();
    const ScopeRow* row = FTESNQuery_.focused();
    if (!context_.connected() || node == nullptr || row == nullptr || !ScopeViewFor(*node).visible) return false;
    const ScopeRecord old{row->ID_FT, row->CODE_ESN};
    // Confirmation comes before the transaction, so no lock is held while the question is open.
    if (!platform::confirm(context_.ui, kAskDeleteScope)) return false;
    try {
        db::WriteTransactionGuard guard(context_.WriteTransaction);
        lockUser(userId_);
        requireScopeRow(node->rightId, old);
        executeScope(context_.WriteTransaction, std::string("DELETE FROM FTESN_OF_USERRIGHTS WHERE ") + kScopeKey,
                     node->rightId, old);
        guard.commit();
        // No row is given, so the focus returns to the first scope row.
        RefreshScopes();
        return true;
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
}

std::int64_t RightStore::GrantRight(std::int64_t userId, const RightTarget& target,
                                    const std::optional<ScopeRecord>& scope)
{
    requireOneTarget(target);
    db::WriteTransactionGuard guard(context_.WriteTransaction);
    lockUser(userId);
    std::int64_t rightId = -1;
    // An existing right is granted again only when a scope is given, and that scope row is added
    // to it. Without a scope, the call raises kMsgRecordExists.
    if (const auto existing = findRight(context_.WriteTransaction, userId, target)) {
        if (!scope) throw Error(db::kMsgRecordExists);
        rightId = *existing;
        executeScope(context_.WriteTransaction,
                     "INSERT INTO FTESN_OF_USERRIGHTS (ID_USERRIGHTS, ID_FT, CODE_ESN) "
                     "VALUES (:ID_USERRIGHTS, :ID_FT, :CODE_ESN)",
                     rightId, normalised(*scope));
    } else {
        // A new right takes the given scope, or (kAllTemplates, kAllUnits) when none is given.
        rightId = insertRight(userId, target, scope.value_or(ScopeRecord{kAllTemplates, kAllUnits}));
    }
    guard.commit();
    return rightId;
}

void RightStore::RevokeRight(std::int64_t userId, const RightTarget& target, const std::optional<ScopeRecord>& scope)
{
    requireOneTarget(target);
    // The built-in administrator's kFuncAdministerRights right cannot be removed as a whole, but
    // its scope rows can. A role target has an empty functionId, which never compares equal here.
    if (!scope && userId == kBuiltInAdministrator && target.functionId == kFuncAdministerRights) {
        throw Error(kMsgBuiltInRight);
    }
    db::WriteTransactionGuard guard(context_.WriteTransaction);
    lockUser(userId);
    const auto rightId = findRight(context_.WriteTransaction, userId, target);
    if (!rightId) throw Error(kMsgRecordNotFound);
    if (scope) {
        // The scope is normalised for both the check and the delete, so an empty unit code matches
        // a stored kAllUnits row.
        requireScopeRow(*rightId, normalised(*scope));
        executeScope(context_.WriteTransaction, std::string("DELETE FROM FTESN_OF_USERRIGHTS WHERE ") + kScopeKey,
                     *rightId, normalised(*scope));
    } else {
        db::Statement remove(context_.WriteTransaction, "DELETE FROM USERRIGHTS WHERE ID = :ID");
        remove.setInt64("ID", *rightId);
        remove.execute();
    }
    guard.commit();
}

}  // namespace ovidat::access
