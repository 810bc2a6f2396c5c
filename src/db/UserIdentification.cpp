/*
 * Checks a login and password against the USERS table with libsodium's Argon2id password hashing.
 * findUser reads the row case-insensitively, and passwordMatches decides the match. A stored
 * Argon2id hash is verified directly. A clear or empty stored value is compared directly, after
 * one verification of the random-password hash from standInHash(). As a result, every check
 * outside personal mode performs one verifyHash call, counted in verifications. A clear value that
 * matches is rehashed and written back in the same write transaction, which commits only on
 * success.
 */
#include "db/UserIdentification.h"

#include <sodium.h>

#include <atomic>
#include <optional>

#include "platform/SessionState.h"
#include "common/Errors.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace ovidat::db {

namespace {

void initSodium()
{
    // The static local runs sodium_init once per process. Its result is kept, so a failed
    // initialisation is reported again on every later call instead of being retried.
    static const int result = ::sodium_init();
    if (result < 0) throw Error("The password library could not be initialised");
}

// Equality of two texts in a time that depends on their lengths only.
bool sameText(const std::string& a, const std::string& b)
{
    // When the sizes differ the function returns false at once. Otherwise sodium_memcmp compares
    // all bytes in constant time. The empty case skips the call with length zero.
    return a.size() == b.size() && (a.empty() || ::sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

std::atomic<long> verifications{0};

bool verifyHash(const std::string& hash, const std::string& password)
{
    initSodium();
    // Every verification is counted, whether it succeeds or fails and whichever hash it checks.
    ++verifications;
    // Only a return of 0 counts as a match. A wrong password and an unparsable hash both give
    // false.
    return ::crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// A hash of a random password, made once: checked when there is no real hash to check.
const std::string& standInHash()
{
    // The lambda runs on the first call only. The 16 random bytes are hashed, the password copy is
    // wiped, and the password itself is never kept.
    static const std::string hash = [] {
        initSodium();
        unsigned char random[16];
        ::randombytes_buf(random, sizeof random);
        std::string password(reinterpret_cast<const char*>(random), sizeof random);
        std::string result = hashPassword(password);
        ::sodium_memzero(password.data(), password.size());
        return result;
    }();
    return hash;
}

struct StoredUser {
    std::int64_t id;
    std::string login;
    std::string password;
};

std::optional<StoredUser> findUser(Transaction& transaction, const std::string& login)
{
    // UPPER on both sides makes the login comparison ignore letter case. If several rows match,
    // only the first one read is used.
    Statement query(transaction, "SELECT ID_USER, LOGIN, PASSWORD FROM USERS WHERE UPPER(LOGIN) = UPPER(:LOGIN)");
    query.setText("LOGIN", login);
    auto rows = query.open();
    if (!rows.next()) return std::nullopt;
    return StoredUser{rows.int64("ID_USER"), rows.text("LOGIN"), rows.text("PASSWORD")};
}

}  // namespace

std::string hashPassword(const std::string& password)
{
    initSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (::crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        // crypto_pwhash_str fails when it cannot get the memory that the interactive memory limit
        // asks for.
        throw OutOfMemoryError();
    }
    // The buffer holds a NUL-terminated text such as "$argon2id$v=19$...", and it is copied up to
    // the terminator.
    return hash;
}

bool isPasswordHash(const std::string& stored)
{
    // Calling rfind from position 0 is a starts-with test. For example, "$argon2id$v=19$m=..." is
    // true and "secret" is false.
    return stored.rfind("$argon2id$", 0) == 0;
}

bool passwordMatches(const std::string& stored, const std::string& password)
{
    if (isPasswordHash(stored)) return verifyHash(stored, password);
    // The result is discarded. Only the cost of the call matters here.
    verifyHash(standInHash(), password);  // the same work as for a hash
    // An empty stored value accepts only an empty password.
    if (stored.empty()) return password.empty();
    return sameText(stored, password);
}

long passwordVerifications()
{
    return verifications.load();
}

bool IsIdentifiedUser(FirebirdConnection& database, platform::SessionState& state, const std::string& aUserName,
                      const std::string& aPassword)
{
    // In personal mode the database is not touched and user id 0 is set.
    if (state.FIsPersonalMode) {
        state.FCurrentUserId = 0;
        return true;
    }
    // The id is set to -1 first, so any later return of false or any exception leaves the session
    // unidentified.
    state.FCurrentUserId = -1;
    standInHash();  // made before the lookup, so the first check of any login pays for it alike
    // A write transaction is used because a matching clear value is rewritten. The guard rolls
    // back on every early return and on exceptions.
    Transaction transaction(database, kWriteTransactionParams);
    WriteTransactionGuard guard(transaction);
    const auto user = findUser(transaction, aUserName);
    if (!user) {
        verifyHash(standInHash(), aPassword);  // an unknown login costs what a known one costs
        return false;
    }
    if (!passwordMatches(user->password, aPassword)) return false;
    // Only non-empty clear values that just matched are rehashed. An empty stored password stays
    // empty.
    if (!user->password.empty() && !isPasswordHash(user->password)) {
        Statement update(transaction, "UPDATE USERS SET PASSWORD = :PASSWORD WHERE ID_USER = :ID_USER");
        update.setText("PASSWORD", hashPassword(aPassword)).setInt64("ID_USER", user->id);
        update.execute();
    }
    // The commit happens before the session is filled in, so a failed commit leaves FCurrentUserId
    // at -1.
    guard.commit();
    state.FCurrentUserId = user->id;
    state.FCurrentUserLogin = user->login;
    return true;
}

}  // namespace ovidat::db
