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
// that matches is replaced by its hash in the same transaction. Every check
// outside personal mode runs exactly one Argon2id verification: an unknown
// login, a user without a password and a clear stored value are checked
// against a stand-in hash, so the time taken does not tell which logins exist.
bool IsIdentifiedUser(FirebirdConnection& database, platform::SessionState& state, const std::string& aUserName,
                      const std::string& aPassword);

// How many Argon2id verifications this process has run (for tests).
long passwordVerifications();
}  // namespace ovidat::db
