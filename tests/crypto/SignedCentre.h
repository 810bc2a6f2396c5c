/*
 * Starts a reference centre process that signs with its own test key. Before starting, it lays out
 * the certificate files it hands out and its own provider store, in the same certs/crls layout as
 * TestPki::fillStore. It also writes a key password file and sets the crypto and ticket settings.
 * The template folder is prepared before the process object exists, and start runs last, once
 * every file and setting is in place.
 */
#pragma once

// The reference centre of the end-to-end tests with its own key: a data folder with the
// form template tests/data/controls/template.xml, the certificate files it hands out, its
// key in [Crypto] and tickets at once. Started on construction.
#include <filesystem>
#include <fstream>

#include "CentreProcess.h"
#include "CryptoTestPki.h"
#include "TempDir.h"

namespace ovidat::crypto::test {

class SignedCentre {
public:
    // templates() runs in the member initializer, before centre_ exists, which is why it is static
    // and uses only the static folder.
    explicit SignedCentre(const TestPki& pki) : centre_(templates())
    {
        const std::filesystem::path data = centre_.dataFolder();
        std::filesystem::create_directories(data / "certificates");
        std::ofstream(data / "certificates" / "ca.cer", std::ios::binary) << pki.ca.certificate;
        std::ofstream(data / "certificates" / "centre.cer", std::ios::binary) << pki.centre.certificate;
        std::ofstream(data / "certificates" / "ca.crl", std::ios::binary) << PkiIssuer::revocationList(pki.ca, {});
        // The centre's own provider store holds the same three files it hands out.
        const std::filesystem::path store = data / "crypto-store";
        std::filesystem::create_directories(store / "certs");
        std::filesystem::create_directories(store / "crls");
        std::ofstream(store / "certs" / "ca.cer", std::ios::binary) << pki.ca.certificate;
        std::ofstream(store / "certs" / "centre.cer", std::ios::binary) << pki.centre.certificate;
        std::ofstream(store / "crls" / "ca.crl", std::ios::binary) << PkiIssuer::revocationList(pki.ca, {});
        std::ofstream(data / "key-password", std::ios::binary) << crypto::test::kPassword << "\n";
        centre_.setSetting("Crypto", "Provider", crypto::test::providerPath());
        centre_.setSetting("Crypto", "KeyFile", pki.keyFile(pki.centre, "centre-key"));
        centre_.setSetting("Crypto", "KeyPasswordFile", "key-password");
        centre_.setSetting("Tickets", "OrganizationName", "Главстат");
        // Started only after every file and setting above is written, so the process finds them on
        // start.
        centre_.start();
    }
    ovidat::test::CentreProcess& process() { return centre_; }

private:
    static std::filesystem::path templates()
    {
        const std::filesystem::path folder = folder_.path() / "templates";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(ovidat::test::testDataFolder() / "controls" / "template.xml", folder / "template.xml",
                      std::filesystem::copy_options::overwrite_existing);
        return folder;
    }
    // A single temporary folder for the whole test program, shared by every SignedCentre.
    static inline ovidat::test::TempDir folder_;
    ovidat::test::CentreProcess centre_;
};

}  // namespace ovidat::crypto::test
