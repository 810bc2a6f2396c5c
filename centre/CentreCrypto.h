#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "DocumentProcessing.h"
#include "crypto/CryptMain.h"

// The centre's crypto: with a [Crypto] section in centre.ini the centre opens every queued
// document with its own key (decrypts it, checks the signature) before the verdict, and
// signs every ticket it issues. docs/centre.md describes the keys.
namespace ovidat::centre {

struct CentreCryptoSettings {
    std::string provider;              // the provider library (its folder; empty: beside tavro-centre)
    std::filesystem::path store;       // the provider's certificate store (certs/, crls/)
    std::filesystem::path keyFile;     // the centre's PKCS#12 key
    std::filesystem::path passwordFile;  // first line: the key's password
    bool enabled() const { return !keyFile.empty(); }
};

// Reads [Crypto] of centre.ini; relative paths are taken from the data folder.
CentreCryptoSettings loadCentreCryptoSettings(const std::filesystem::path& dataFolder);

// The centre's crypto session, logged in with its personal key. The queue's background
// step is its only user; the mutex keeps it to one call at a time all the same.
class CentreCrypto {
public:
    explicit CentreCrypto(const CentreCryptoSettings& settings);
    ~CentreCrypto();
    CentreCrypto(const CentreCrypto&) = delete;
    CentreCrypto& operator=(const CentreCrypto&) = delete;

    crypto::TCryptMain& session() { return *session_; }
    std::mutex& mutex() { return mutex_; }

private:
    std::mutex mutex_;
    std::unique_ptr<crypto::TCryptMain> session_;
};

// Opens the submitted document (enveloped for the centre, signed by the respondent) and
// hands the signed report to the inner processor; a document that does not decrypt or
// whose signature fails gets a rejecting verdict naming the reason.
class SignedDocumentProcessor : public IDocumentProcessor {
public:
    SignedDocumentProcessor(std::shared_ptr<CentreCrypto> crypto, std::unique_ptr<IDocumentProcessor> inner)
        : crypto_(std::move(crypto)), inner_(std::move(inner))
    {
    }
    DocumentVerdict process(const std::string& documentBody, const CentreSettings& settings) override;

private:
    std::shared_ptr<CentreCrypto> crypto_;
    std::unique_ptr<IDocumentProcessor> inner_;
};

// Signs a document the centre issues (a ticket, the update description): SignInfo appended
// to its document element. A failure raises (a ticket's document stays queued and is tried
// again).
class SigningTicketFinisher : public ITicketFinisher {
public:
    explicit SigningTicketFinisher(std::shared_ptr<CentreCrypto> crypto) : crypto_(std::move(crypto)) {}
    std::string finish(std::string ticketDocument) override;

private:
    std::shared_ptr<CentreCrypto> crypto_;
};

}  // namespace ovidat::centre
