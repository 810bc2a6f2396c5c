#pragma once

#include <string>

namespace ovidat::platform {
struct SessionState;
}  // namespace ovidat::platform

namespace ovidat::db {

class FirebirdConnection;

// Stored passwords are salted Argon2id hashes in libsodium's text form
// ("$argon2id$..."); any other stored text is a clear value of an older database.
std::string hashPassword(const std::string& password);
bool isPasswordHash(const std::string& stored);
bool passwordMatches(const std::string& stored, const std::string& password);

// Checks the credentials and, on success, sets FCurrentUserId and
// FCurrentUserLogin (personal mode: the built-in administrator, no check).
// The login is compared without regard to letter case. A clear stored value
// that matches is replaced by its hash in the same transaction.
bool IsIdentifiedUser(FirebirdConnection& database, platform::SessionState& state, const std::string& aUserName,
                      const std::string& aPassword);

}  // namespace ovidat::db
