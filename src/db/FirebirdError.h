#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Errors.h"

namespace ovidat::db {

// Engine error codes the program reacts to (ISC codes of the status vector).
namespace isc {
inline constexpr std::int64_t kDeadlock = 335544336;
inline constexpr std::int64_t kIoError = 335544344;
inline constexpr std::int64_t kLockConflict = 335544345;
inline constexpr std::int64_t kNoPermission = 335544352;
inline constexpr std::int64_t kUnavailable = 335544375;
inline constexpr std::int64_t kBadDatabaseFormat = 335544323;
inline constexpr std::int64_t kUpdateConflict = 335544451;
inline constexpr std::int64_t kForeignKey = 335544466;
inline constexpr std::int64_t kLoginRefused = 335544472;
inline constexpr std::int64_t kUniqueKey = 335544665;
inline constexpr std::int64_t kDuplicateInIndex = 335544349;
inline constexpr std::int64_t kNetworkError = 335544721;
inline constexpr std::int64_t kConcurrentTransaction = 335544878;
}  // namespace isc

// A database error with the whole list of engine codes of its status vector;
// engineCode() is the first of them.
class FirebirdError : public DatabaseError {
public:
    FirebirdError(Kind kind, int sqlCode, std::vector<std::int64_t> codes, const std::string& message);

    const std::vector<std::int64_t>& codes() const { return codes_; }
    bool hasCode(std::int64_t code) const;

private:
    std::vector<std::int64_t> codes_;
};

// True when the error is a row-lock conflict: the classic lock conflict code
// or the deadlock / update-conflict / concurrent-transaction triple that
// Firebird 3 reports for "nowait" transactions.
bool isLockConflict(const DatabaseError& error);

}  // namespace ovidat::db
