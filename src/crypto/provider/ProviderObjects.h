#pragma once

// Internal objects of the crypto provider behind the opaque handles of the C interface.
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

#include "OvidatCryptoProvider.h"

struct ovcp_object {
    virtual ~ovcp_object() = default;
};

namespace ovidat::crypto::provider {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct CrlFree {
    void operator()(X509_CRL* list) const { X509_CRL_free(list); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CmsFree {
    void operator()(CMS_ContentInfo* message) const { CMS_ContentInfo_free(message); }
};
using CertPtr = std::unique_ptr<X509, X509Free>;
using CrlPtr = std::unique_ptr<X509_CRL, CrlFree>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, CmsFree>;

CertPtr shareCert(X509* certificate);

constexpr const char* kHolderSerialOid = OVCP_HOLDER_SERIAL_OID;

struct StoreFile {
    std::string name;   // relative to the store folder
    std::string bytes;  // DER
};

// The certificates and revocation lists of the store folder, as loaded plus imported.
struct Store {
    std::vector<CertPtr> certificates;  // ordinary and attribute certificates
    std::vector<CrlPtr> lists;
    std::vector<StoreFile> pending;     // imported, written by flush
};

struct Context : ovcp_object {
    Store store;
    CertPtr own;
    KeyPtr key;
    bool personal = false;
};

struct Certificate : ovcp_object {
    explicit Certificate(CertPtr value) : cert(std::move(value)) {}
    CertPtr cert;
};

struct Enumeration : ovcp_object {
    Context* context = nullptr;
    std::vector<CertPtr> found;
    std::size_t next = 0;
};

struct Message : ovcp_object {
    Context* context = nullptr;
    bool isNew = false;
    std::string content;
    bool hasContent = false;
    std::vector<CertPtr> attached;  // attribute certificates to carry
    CmsPtr cms;                     // the signed message once signed or opened
};

struct Signature : ovcp_object {
    CertPtr signer;  // may be null: not found in the message or the store
    bool hasSigningTime = false;
    std::int64_t signingTime = 0;  // seconds since 1970, UTC
};

// Certificates
bool isAttributeCertificate(X509* certificate);
std::string serialText(X509* certificate);
std::string holderSerial(X509* certificate);  // empty when not an attribute certificate
std::string nameEntry(X509_NAME* name, const std::string& oid, bool& found);
std::string extensionText(X509* certificate, const std::string& oid, bool& found);
std::string toDer(X509* certificate);

// The store folder
std::string storeFolder();
void loadStore(Store& store);
ovcp_result importBytes(Store& store, std::uint32_t type, const std::string& bytes);
ovcp_result flushStore(Store& store);
// Checks the chain of certificate against the store (and the extra untrusted
// certificates) with the revocation lists of every issuer; answers a result code.
ovcp_result verifyChain(const Store& store, X509* certificate, const std::vector<X509*>& extra);

}  // namespace ovidat::crypto::provider
