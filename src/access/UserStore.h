#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "access/AccessContext.h"
#include "access/AccessRecords.h"
#include "access/RecordList.h"

namespace ovidat::access {

class IUserAttrDialog;

inline constexpr const char* kAskDeleteUser = "Удалить выбранного пользователя?";
inline constexpr const char* kMsgLoginRequired = "Не указан логин пользователя.";
inline constexpr int kMaxPasswordLength = 15;  // the password field of the user dialog
inline constexpr std::int64_t kBuiltInAdministrator = 0;

// OK of the user dialog is enabled when the login, trimmed, is not empty.
bool UserAttrOkEnabled(const UserRecord& record);

// The users (USERS): the list of the access-management window and its maintenance.
class UserStore {
public:
    UserStore(AccessContext& context, IUserAttrDialog& dialog);

    // UserListQuery: every user but the built-in administrator, who is listed
    // only to himself; focused on the user when the id is given.
    void RefreshUserList(std::int64_t userId = -1);
    void CloseUserList() { UserListQuery_.close(); }
    const RecordList<UserRecord>& UserListQuery() const { return UserListQuery_; }
    RecordList<UserRecord>& UserListQuery() { return UserListQuery_; }

    // Adds (-1) or edits a user through the user dialog. An edited password
    // field stores the hash of its text (NULL when empty); an untouched field
    // keeps the stored value. True when the user was stored.
    bool EditUserListById(std::int64_t userId);
    // Deletes the user after the user's confirmation (never the built-in administrator).
    bool DeleteUserListById(std::int64_t userId);
    // Takes the row lock on the user in the write transaction; false when the user is gone.
    bool LockUserListRecord(std::int64_t userId);

    // The user with that login (compared without regard to letter case).
    std::optional<UserRecord> FindUserByLogin(const std::string& login);

private:
    UserRecord lockedUser(std::int64_t userId);
    std::int64_t post(UserRecord record, const std::optional<std::string>& password);
    void refreshAfterChange(std::int64_t userId);

    AccessContext& context_;
    IUserAttrDialog& dialog_;
    RecordList<UserRecord> UserListQuery_;
};

}  // namespace ovidat::access
