/*
 * Builds FirebirdError from the full list of engine codes and recognises lock conflicts. The first
 * code in the list becomes the base DatabaseError's engine code, while hasCode searches the whole
 * list.
 */
#include "db/FirebirdError.h"

#include <algorithm>

namespace ovidat::db {

namespace {
std::int64_t firstCode(const std::vector<std::int64_t>& codes)
{
    // An empty list gives engine code 0.
    return codes.empty() ? 0 : codes.front();
}
}  // namespace

FirebirdError::FirebirdError(Kind kind, int sqlCode, std::vector<std::int64_t> codes, const std::string& message)
    : DatabaseError(kind, sqlCode, firstCode(codes), message), codes_(std::move(codes))
{
}

bool FirebirdError::hasCode(std::int64_t code) const
{
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool isLockConflict(const DatabaseError& error)
{
    // Checks run from cheapest to broadest. A -901 error whose first code is the lock conflict
    // returns true at once. Otherwise only SQL codes -913 and -901 go further. A plain
    // DatabaseError then qualifies only if its first code is the deadlock. A FirebirdError
    // qualifies if any of four codes appears anywhere in its list.
    if (error.kind() != DatabaseError::Kind::Engine) return false;
    if (error.sqlCode() == -901 && error.engineCode() == isc::kLockConflict) return true;
    if (error.sqlCode() != -913 && error.sqlCode() != -901) return false;
    const auto* fb = dynamic_cast<const FirebirdError*>(&error);
    if (fb == nullptr) return error.engineCode() == isc::kDeadlock;
    return fb->hasCode(isc::kLockConflict) || fb->hasCode(isc::kDeadlock) || fb->hasCode(isc::kUpdateConflict) ||
           fb->hasCode(isc::kConcurrentTransaction);
}

}  // namespace ovidat::db
