/*
 * Checks and stores user passwords as libsodium Argon2id hash strings in the [Users] section of an
 * ini file. verify reads the stored hash of a login and compares the password against it, and
 * addUser hashes a password and writes or replaces the line.
 */
#include "UserDirectory.h"

#include <sodium.h>

#include "platform/IniFile.h"
#include "common/Errors.h"

namespace ovidat::centre {
namespace {

constexpr const char* kSection = "Users";

void initialiseSodium()
{
    // A repeated sodium_init returns 1, not a failure, so every call may run this.
    if (sodium_init() < 0) throw Error("libsodium could not be initialised");
}

}  // namespace

bool UserDirectory::verify(const std::string& login, const std::string& password) const
{
    initialiseSodium();
    if (login.empty()) return false;
    const auto hash = platform::TIniFile(file_.string()).ReadValue(kSection, login);
    // A missing login, or a value not in argon2id form, fails without calling libsodium.
    if (!hash || hash->rfind("$argon2id$", 0) != 0) return false;
    return crypto_pwhash_str_verify(hash->c_str(), password.c_str(), password.size()) == 0;
}

void UserDirectory::addUser(const std::filesystem::path& file, const std::string& login, const std::string& password,
                            HashStrength strength)
{
    initialiseSodium();
    const bool minimal = strength == HashStrength::Minimal;
    char hash[crypto_pwhash_STRBYTES];
    // Minimal uses argon2id's lowest limits; any hashing failure is thrown as OutOfMemoryError.
    if (crypto_pwhash_str_alg(hash, password.c_str(), password.size(),
                              minimal ? crypto_pwhash_argon2id_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              minimal ? crypto_pwhash_argon2id_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw OutOfMemoryError();
    platform::TIniFile(file.string()).WriteString(kSection, login, hash);
}

}  // namespace ovidat::centre
