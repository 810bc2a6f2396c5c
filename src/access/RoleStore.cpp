/*
 * Keeps the role list and the focused role's function list in two in-memory RecordLists and writes
 * role changes to the database. Every change runs in the context's write transaction. lockedRole
 * first reads the role row WITH LOCK; when the row is missing, it refreshes the list and throws.
 * The statements then run and the guard commits. Public entry points catch every exception and
 * show it through the context. After a change, refreshAfterChange reloads the role list first and
 * then the functions of whichever role is focused, so RefreshFuncOfRole relies on RoleListQuery_
 * being filled first.
 */
#include "access/RoleStore.h"

#include "access/AccessDialogs.h"
#include "access/AccessSql.h"
#include "platform/UserInteraction.h"
#include "common/Errors.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::access {

namespace {

constexpr const char* kLockSql = "SELECT * FROM ROLES WHERE ID_ROLE = :ID_ROLE WITH LOCK";
constexpr const char* kFunctionsNotInRoleSql =
    "SELECT ID_FUNCTION AS ID, NAME, DESCRIPTION FROM FUNCTIONS WHERE ID_FUNCTION NOT IN "
    "(SELECT ID_FUNCTION FROM FUNCTIONS_OF_ROLES WHERE ID_ROLE = :ID_ROLE) ORDER BY ID_FUNCTION";
constexpr const char* kInsertFunctionSql =
    "INSERT INTO FUNCTIONS_OF_ROLES (ID_FUNCTION, ID_ROLE) VALUES (:ID_FUNCTION, :ID_ROLE)";
constexpr const char* kDeleteFunctionSql =
    "DELETE FROM FUNCTIONS_OF_ROLES WHERE ID_ROLE = :ID_ROLE AND ID_FUNCTION = :ID_FUNCTION";

// The column names must match what SELECT * on ROLES returns. The lock query and FindRoleByName
// read through here as well.
RoleRecord readRole(db::ResultSet& rows)
{
    return RoleRecord{rows.int64("ID_ROLE"), rows.text("NAME"), rows.text("DESCRIPTION")};
}

}  // namespace

bool RoleAttrOkEnabled(const RoleRecord& record)
{
    return !trimmed(record.NAME).empty();
}

RoleStore::RoleStore(AccessContext& context, IRoleAttrDialog& dialog, ISelectFuncOrRoleDialog& selectDialog)
    : context_(context), dialog_(dialog), selectDialog_(selectDialog)
{
}

void RoleStore::RefreshRoleList(bool firstOnly, std::int64_t roleId)
{
    if (!context_.connected()) return;
    // With firstOnly the query returns at most one row. That is enough for CheckNotEmptyRoleList
    // to learn whether any role exists.
    const std::string sql = std::string("SELECT ") + (firstOnly ? "FIRST 1 " : "") + "* FROM ROLES ORDER BY ID_ROLE";
    db::Statement query(context_.reader(), sql);
    auto rows = query.open();
    std::vector<RoleRecord> roles;
    while (rows.next()) roles.push_back(readRole(rows));
    RoleListQuery_.open(std::move(roles));
    // locate runs only for a real id. With -1 the list keeps whatever focus opening it gave.
    if (roleId != -1) RoleListQuery_.locate([&](const RoleRecord& role) { return role.ID_ROLE == roleId; });
}

void RoleStore::CheckNotEmptyRoleList()
{
    if (!context_.connected()) return;
    // An open list is taken as it is. Only a closed list gets a one-row probe, which is closed
    // again so the window is not left holding a one-row list.
    bool empty = RoleListQuery_.empty();
    if (!RoleListQuery_.active()) {
        RefreshRoleList(true);
        empty = RoleListQuery_.empty();
        RoleListQuery_.close();
    }
    if (empty) throw Error(kMsgRoleListEmpty);
}

bool RoleStore::LockRoleListRecord(std::int64_t roleId)
{
    // Unlike lockedRole, a missing row neither reloads the list nor throws; the caller only gets
    // false.
    db::Statement lock(context_.WriteTransaction, kLockSql);
    lock.setInt64("ID_ROLE", roleId);
    auto rows = lock.open();
    return rows.next();
}

RoleRecord RoleStore::lockedRole(std::int64_t roleId)
{
    db::Statement lock(context_.WriteTransaction, kLockSql);
    lock.setInt64("ID_ROLE", roleId);
    auto rows = lock.open();
    // The row is gone, so the list is reloaded around that id before the not-found error is
    // raised. This keeps the window from going on showing a role that no longer exists.
    if (!rows.next()) {
        RefreshRoleList(false, roleId);
        throw Error(kMsgRecordNotFound);
    }
    return readRole(rows);
}

std::int64_t RoleStore::post(RoleRecord record)
{
    // The same rule as the dialog's OK button is applied again here, so no path can store a role
    // with a blank name.
    if (!RoleAttrOkEnabled(record)) throw Error(kMsgRoleNameRequired);
    // ID_ROLE -1 marks a new role: a fresh id is taken in the same transaction and the row is
    // INSERTed. Any other id UPDATEs that row.
    const bool inserting = record.ID_ROLE == -1;
    if (inserting) record.ID_ROLE = newIdForTable(context_.WriteTransaction, "ROLES");
    db::Statement statement(context_.WriteTransaction,
                            inserting ? "INSERT INTO ROLES (ID_ROLE, NAME, DESCRIPTION) "
                                        "VALUES (:ID_ROLE, :NAME, :DESCRIPTION)"
                                      : "UPDATE ROLES SET NAME = :NAME, DESCRIPTION = :DESCRIPTION "
                                        "WHERE ID_ROLE = :ID_ROLE");
    statement.setInt64("ID_ROLE", record.ID_ROLE).setText("NAME", record.NAME);
    setTextOrNull(statement, "DESCRIPTION", record.DESCRIPTION);
    statement.execute();
    return record.ID_ROLE;
}

bool RoleStore::EditRoleListById(std::int64_t roleId)
{
    if (!context_.connected()) return false;
    std::int64_t storedId = -1;
    try {
        db::WriteTransactionGuard guard(context_.WriteTransaction);
        // An existing role is locked before the dialog opens, so the row stays locked for as long
        // as the user edits it. A new role starts from an empty record.
        RoleRecord record = roleId == -1 ? RoleRecord{} : lockedRole(roleId);
        if (!dialog_.Execute(record)) {
            // Cancelling still commits, which ends the transaction that holds the row lock.
            guard.commit();
            return false;
        }
        // The id is set back after the dialog, so whatever the dialog did to the record cannot
        // change which row is inserted or updated.
        record.ID_ROLE = roleId;
        storedId = post(std::move(record));
        guard.commit();
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
    // The reload runs after the commit and outside the try. A failing reload is reported by
    // refreshAfterChange and does not turn a stored role into a false result.
    refreshAfterChange(storedId, -1);
    return true;
}

bool RoleStore::DeleteRoleListById(const std::vector<std::int64_t>& roleIds)
{
    if (!context_.connected() || roleIds.empty()) return false;
    if (!platform::confirm(context_.ui, roleIds.size() == 1 ? kAskDeleteRole : kAskDeleteRoles)) return false;
    try {
        db::WriteTransactionGuard guard(context_.WriteTransaction);
        // Every role is locked and deleted in the same transaction. If one is missing, lockedRole
        // throws before the commit, so the commit is skipped for the whole batch.
        for (const auto roleId : roleIds) {
            lockedRole(roleId);
            db::Statement remove(context_.WriteTransaction, "DELETE FROM ROLES WHERE ID_ROLE = :ID_ROLE");
            remove.setInt64("ID_ROLE", roleId);
            remove.execute();
        }
        guard.commit();
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
    // -1 makes the reload refocus the id of the role that was focused before the delete.
    refreshAfterChange(-1, -1);
    return true;
}

void RoleStore::RefreshFuncOfRole(std::int64_t functionId)
{
    // The function list always follows the role focused in RoleListQuery_. With no focused role or
    // no connection, the list is closed rather than left showing another role's functions.
    const RoleRecord* role = RoleListQuery_.focused();
    if (!context_.connected() || role == nullptr) {
        FuncOfRoleQuery_.close();
        return;
    }
    db::Statement query(context_.reader(),
                        "SELECT F.NAME, F.DESCRIPTION, FR.* FROM FUNCTIONS_OF_ROLES FR, FUNCTIONS F "
                        "WHERE FR.ID_ROLE = :ID_ROLE AND F.ID_FUNCTION = FR.ID_FUNCTION ORDER BY FR.ID_FUNCTION");
    query.setInt64("ID_ROLE", role->ID_ROLE);
    auto rows = query.open();
    std::vector<FuncOfRoleRecord> functions;
    while (rows.next()) {
        functions.push_back(FuncOfRoleRecord{rows.int64("ID_FUNCTION"), rows.int64("ID_ROLE"), rows.text("NAME"),
                                             rows.text("DESCRIPTION")});
    }
    FuncOfRoleQuery_.open(std::move(functions));
    if (functionId != -1) {
        FuncOfRoleQuery_.locate([&](const FuncOfRoleRecord& function) { return function.ID_FUNCTION == functionId; });
    }
}

std::vector<SelectItem> RoleStore::functionsNotInRole(std::int64_t roleId)
{
    return readSelectItems(context_.reader(), kFunctionsNotInRoleSql, "ID_ROLE", roleId);
}

// Locks the role and runs the statement for each function, all in one transaction.
void RoleStore::changeFunctions(std::int64_t roleId, const std::vector<std::int64_t>& functionIds, const char* sql)
{
    db::WriteTransactionGuard guard(context_.WriteTransaction);
    lockedRole(roleId);
    // One statement is reused for every id, rebinding both parameters each time, so the SQL passed
    // in must use exactly :ID_FUNCTION and :ID_ROLE.
    db::Statement statement(context_.WriteTransaction, sql);
    for (const auto functionId : functionIds) {
        statement.setInt64("ID_FUNCTION", functionId).setInt64("ID_ROLE", roleId);
        statement.execute();
    }
    guard.commit();
}

bool RoleStore::AddFuncOfRoleById(std::int64_t roleId)
{
    if (!context_.connected()) return false;
    try {
        // The candidates exclude the functions the role already has. An empty result ends with an
        // information message instead of an empty selection dialog.
        const auto candidates = functionsNotInRole(roleId);
        if (candidates.empty()) {
            platform::showInformation(context_.ui, kMsgNoFunctionsForRole);
            return false;
        }
        const auto chosen = selectDialog_.Execute(kCaptionAddFunctionToRole, candidates);
        if (chosen.empty()) return false;
        changeFunctions(roleId, chosen, kInsertFunctionSql);
        // Focus goes to the last function chosen. The refresh sits inside the try here, but it
        // catches and shows its own errors.
        refreshAfterChange(roleId, chosen.back());
        return true;
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
}

bool RoleStore::DeleteFuncOfRoleById(const std::vector<std::int64_t>& functionIds, std::int64_t roleId)
{
    if (!context_.connected() || functionIds.empty()) return false;
    if (!platform::confirm(context_.ui, functionIds.size() == 1 ? kAskDeleteRoleFunction : kAskDeleteRoleFunctions)) {
        return false;
    }
    try {
        changeFunctions(roleId, functionIds, kDeleteFunctionSql);
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
    refreshAfterChange(roleId, -1);
    return true;
}

std::optional<RoleRecord> RoleStore::FindRoleByName(const std::string& name)
{
    // UPPER on both sides makes the match ignore letter case. Only the first matching row is
    // returned.
    db::Statement query(context_.reader(), "SELECT * FROM ROLES WHERE UPPER(NAME) = UPPER(:NAME)");
    query.setText("NAME", name);
    auto rows = query.open();
    if (!rows.next()) return std::nullopt;
    return readRole(rows);
}

// Re-reads the role list and the focused role's functions after a change.
void RoleStore::refreshAfterChange(std::int64_t roleId, std::int64_t functionId)
{
    // Errors from either reload are shown here and swallowed, so callers can report success for a
    // change that was already committed.
    try {
        const RoleRecord* focused = RoleListQuery_.focused();
        RefreshRoleList(false, roleId != -1 ? roleId : focused != nullptr ? focused->ID_ROLE : -1);
        RefreshFuncOfRole(functionId);
    } catch (...) {
        context_.showCurrentError();
    }
}

}  // namespace ovidat::access
