#pragma once

#include <filesystem>
#include <string>

// The centre's users: users.ini of the data folder, section [Users], one line
// per login with its Argon2id password hash (libsodium's string form).
namespace ovidat::centre {

enum class HashStrength { Interactive, Minimal };

class UserDirectory {
public:
    explicit UserDirectory(std::filesystem::path file) : file_(std::move(file)) {}

    // True when the login exists and the password matches its hash.
    bool verify(const std::string& login, const std::string& password) const;

    // Adds or replaces a user. Minimal strength is for test folders only.
    static void addUser(const std::filesystem::path& file, const std::string& login, const std::string& password,
                        HashStrength strength = HashStrength::Interactive);

private:
    std::filesystem::path file_;
};

}  // namespace ovidat::centre
