#pragma once

// A test PKI on disk for the crypto tests: a certification authority, the receiving
// centre's recipient certificate, users with and without registration codes, attribute
// certificates, key files and a provider store folder filled on demand.
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "crypto/CryptTypes.h"
#include "crypto/PkiIssuer.h"

namespace ovidat::crypto::test {

constexpr const char* kPassword = "correct horse";
constexpr const char* kCentreEmail = "centre@pc.test";
constexpr const char* kRootEmail = "ca@pc.test";

class TestPki {
public:
    TestPki();

    PkiIssuer::Issued ca, centre, ruc, mns, plain, stranger, otherCa;
    std::string attrA, attrB;  // attribute certificates of plain: codes 190000001 and 190000002

    std::filesystem::path store() const { return dir_.path() / "store"; }
    // Writes the holder's PKCS#12 file (password kPassword) and answers its path.
    std::string keyFile(const PkiIssuer::Issued& holder, const std::string& name) const;
    // The store folder with these certificates and lists only.
    void fillStore(const std::vector<std::string>& certificates, const std::vector<std::string>& lists) const;
    // The usual store: the authority, the centre, both attribute certificates, an empty list.
    void fillUsualStore() const;
    std::filesystem::path path(const std::string& name) const { return dir_.path() / name; }

private:
    ovidat::test::TempDir dir_;
};

// Answers the key prompt with a fixed file and password, or cancels.
class FixedKey : public IKeyPrompt {
public:
    FixedKey(std::string file, std::string password, bool cancel = false)
        : file_(std::move(file)), password_(std::move(password)), cancel_(cancel)
    {
    }
    bool askKey(std::string& file, std::string& password) override
    {
        ++asked;
        file = file_;
        password = password_;
        return !cancel_;
    }
    int asked = 0;

private:
    std::string file_, password_;
    bool cancel_;
};

// The provider library built with the project, and its older-version copies.
std::string providerPath();
std::string providerPath(const std::string& version);

}  // namespace ovidat::crypto::test
