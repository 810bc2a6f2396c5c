/*
 * Maintains the user list of the access window and writes user changes to USERS, following the
 * same pattern as roles. Inside the write transaction, lockedUser reads the row WITH LOCK. Then
 * the dialog edits the record and an optional password, post writes both, the guard commits and
 * the list is reloaded. The built-in administrator, id kBuiltInAdministrator, is hidden from every
 * other user's list and is refused by DeleteUserListById.
 */
#include "access/UserStore.h"

#include "access/AccessDialogs.h"
#include "access/AccessSql.h"
#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "common/Errors.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/UserIdentification.h"

namespace ovidat::access {

namespace {

constexpr const char* kLockSql = "SELECT * FROM USERS WHERE ID_USER = :ID_USER WITH LOCK";

UserRecord readUser(db::ResultSet& rows)
{
    UserRecord user;
    user.ID_USER = rows.int64("ID_USER");
    user.LOGIN = rows.text("LOGIN");
    user.NAME = rows.text("NAME");
    user.DEPARTMENT = rows.text("DEPARTMENT");
    user.NOTE = rows.text("NOTE");
    user.PHONE = rows.text("PHONE");
    user.EMAIL = rows.text("EMAIL");
    return user;
}

void bindFields(db::Statement& statement, const UserRecord& user)
{
    statement.setInt64("ID_USER", user.ID_USER);
    setTextOrNull(statement, "LOGIN", user.LOGIN);
    setTextOrNull(statement, "NAME", user.NAME);
    setTextOrNull(statement, "DEPARTMENT", user.DEPARTMENT);
    setTextOrNull(statement, "NOTE", user.NOTE);
    setTextOrNull(statement, "PHONE", user.PHONE);
    setTextOrNull(statement, "EMAIL", user.EMAIL);
}

}  // namespace

bool UserAttrOkEnabled(const UserRecord& record)
{
    return !trimmed(record.LOGIN).empty();
}

UserStore::UserStore(AccessContext& context, IUserAttrDialog& dialog) : context_(context), dialog_(dialog) {}

void UserStore::RefreshUserList(std::int64_t userId)
{
    if (!context_.connected()) return;
    db::Statement query(context_.reader(), "SELECT * FROM USERS WHERE ID_USER <> :ID_USER ORDER BY ID_USER");
    // The query always excludes one id. For the administrator that id is -1, so his own row stays
    // in the list. Anyone else runs it with kBuiltInAdministrator: a current user 5 binds :ID_USER
    // = 0 and never sees the administrator.
    const bool administrator = context_.session.FCurrentUserId == kBuiltInAdministrator;
    query.setInt64("ID_USER", administrator ? -1 : kBuiltInAdministrator);
    auto rows = query.open();
    std::vector<UserRecord> users;
    while (rows.next()) users.push_back(readUser(rows));
    UserListQuery_.open(std::move(users));
    if (userId != -1) UserListQuery_.locate([&](const UserRecord& user) { return user.ID_USER == userId; });
}

bool UserStore::LockUserListRecord(std::int64_t userId)
{
    // Unlike lockedUser, a missing row neither reloads the list nor throws; the caller only gets
    // false.
    db::Statement lock(context_.WriteTransaction, kLockSql);
    lock.setInt64("ID_USER", userId);
    auto rows = lock.open();
    return rows.next();
}

UserRecord UserStore::lockedUser(std::int64_t userId)
{
    db::Statement lock(context_.WriteTransaction, kLockSql);
    lock.setInt64("ID_USER", userId);
    auto rows = lock.open();
    // The row is gone, so the list is reloaded around that id before the not-found error is
    // raised. This keeps the window from showing a user who no longer exists.
    if (!rows.next()) {
        RefreshUserList(userId);
        throw Error(kMsgRecordNotFound);
    }
    return readUser(rows);
}

std::int64_t UserStore::post(UserRecord record, const std::optional<std::string>& password)
{
    // The same rule as the dialog's OK button is applied again here, so no path can store a user
    // without a login.
    if (!UserAttrOkEnabled(record)) throw Error(kMsgLoginRequired);
    const bool inserting = record.ID_USER == -1;
    // ID_USER -1 marks a new user: the id is taken in the same transaction and the row is
    // INSERTed. Otherwise the row is UPDATEd.
    if (inserting) record.ID_USER = newIdForTable(context_.WriteTransaction, "USERS");
    std::string sql = inserting ? "INSERT INTO USERS (ID_USER, LOGIN, NAME, DEPARTMENT, NOTE, PHONE, EMAIL) "
                                  "VALUES (:ID_USER, :LOGIN, :NAME, :DEPARTMENT, :NOTE, :PHONE, :EMAIL)"
                                : "UPDATE USERS SET LOGIN = :LOGIN, NAME = :NAME, DEPARTMENT = :DEPARTMENT, "
                                  "NOTE = :NOTE, PHONE = :PHONE, EMAIL = :EMAIL WHERE ID_USER = :ID_USER";
    db::Statement statement(context_.WriteTransaction, sql);
    bindFields(statement, record);
    statement.execute();
    // An empty optional means the password field was untouched, and PASSWORD is not written. An
    // empty text stores NULL, and any other text stores db::hashPassword of it. The separate
    // UPDATE runs after the insert, so it also reaches a user created just now.
    if (password) {
        db::Statement store(context_.WriteTransaction,
                            "UPDATE USERS SET PASSWORD = :PASSWORD WHERE ID_USER = :ID_USER");
        store.setInt64("ID_USER", record.ID_USER);
        setTextOrNull(store, "PASSWORD", password->empty() ? std::string() : db::hashPassword(*password));
        store.execute();
    }
    return record.ID_USER;
}

bool UserStore::EditUserListById(std::int64_t userId)
{
    if (!context_.connected()) return false;
    std::int64_t storedId = -1;
    try {
        db::WriteTransactionGuard guard(context_.WriteTransaction);
        // An existing user is locked before the dialog opens and stays locked while it is shown. A
        // new user starts from an empty record.
        UserRecord record = userId == -1 ? UserRecord{} : lockedUser(userId);
        std::optional<std::string> password;
        if (!dialog_.Execute(record, password)) {
            // Cancelling still commits, which ends the transaction that holds the row lock.
            guard.commit();
            return false;
        }
        // The id is set back after the dialog, so the dialog cannot change which row is written.
        record.ID_USER = userId;
        storedId = post(std::move(record), password);
        guard.commit();
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
    refreshAfterChange(storedId);
    return true;
}

bool UserStore::DeleteUserListById(std::int64_t userId)
{
    // The administrator is refused before the confirmation, so the question is never asked for
    // him.
    if (!context_.connected() || userId == kBuiltInAdministrator) return false;
    if (!platform::confirm(context_.ui, kAskDeleteUser)) return false;
    try {
        db::WriteTransactionGuard guard(context_.WriteTransaction);
        lockedUser(userId);
        db::Statement remove(context_.WriteTransaction, "DELETE FROM USERS WHERE ID_USER = :ID_USER");
        remove.setInt64("ID_USER", userId);
        remove.execute();
        guard.commit();
    } catch (...) {
        context_.showCurrentError();
        return false;
    }
    refreshAfterChange(-1);
    return true;
}

std::optional<UserRecord> UserStore::FindUserByLogin(const std::string& login)
{
    db::Statement query(context_.reader(), "SELECT * FROM USERS WHERE UPPER(LOGIN) = UPPER(:LOGIN)");
    query.setText("LOGIN", login);
    auto rows = query.open();
    if (!rows.next()) return std::nullopt;
    return readUser(rows);
}

void UserStore::refreshAfterChange(std::int64_t userId)
{
    try {
        // Reload errors are shown and swallowed, so a committed change still reports success.
        RefreshUserList(userId);
    } catch (...) {
        context_.showCurrentError();
    }
}

}  // namespace ovidat::access
