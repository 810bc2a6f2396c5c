#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "crypto/CryptoLibrary.h"

namespace ovidat::crypto {

// Registration-code ("УНП") object identifiers.
constexpr const char* kUnpRucOid = "1.2.112.1.2.1.1.1.1.2";
constexpr const char* kUnpMnsOid = "1.3.6.1.4.1.12656.106.101";
constexpr const char* kEmailOid = "1.2.840.113549.1.9.1";
constexpr const char* kOrganisationOid = "2.5.4.10";
constexpr const char* kTitleOid = "2.5.4.12";

// Who the logged-in signer is.
struct TSignPersonInfo {
    std::string OrgName, FirstName, LastName, Department, Position, PublicKey, CodeUNP, UNPOID, EMAIL, DNSIDAttr;
};

// Where the signer's registration code comes from.
enum class TUNPPublisherType { unpNotDefined, unpRUC, unpMNS, unpAttrCert };

struct TAttrCertValue {
    std::string AttrOID, AttrName, AttrValue;
};

// One attribute certificate with its provider handle (closed with the object).
struct TAttrCertInfo {
    explicit TAttrCertInfo(ProviderHandle handle) : CertHandle(std::move(handle)) {}
    ProviderHandle CertHandle;
    std::string SerialNum;
    std::int64_t ActiveFrom = 0;  // seconds since 1970, UTC
    std::int64_t ActiveTo = 0;
    std::map<std::string, TAttrCertValue> AttrValList;  // by OID

    std::string value(const std::string& oid) const
    {
        const auto found = AttrValList.find(oid);
        return found == AttrValList.end() ? std::string() : found->second.AttrValue;
    }
};

using TAttrCertList = std::map<std::string, std::unique_ptr<TAttrCertInfo>>;  // by serial number

struct SelectedAttributeCertificate {
    std::string unp;
    bool isSelected = false;  // false: use no attribute certificate
};

// Chooses an attribute certificate from the list; nothing when cancelled.
using TSelectCert = std::function<std::optional<SelectedAttributeCertificate>(TAttrCertList& list,
                                                                               bool allowToNotSelect)>;

// Asks for the personal key file (PKCS#12) and its password; false when cancelled.
class IKeyPrompt {
public:
    virtual ~IKeyPrompt() = default;
    virtual bool askKey(std::string& keyFile, std::string& password) = 0;
};

// Shows a message to the user (the session's one plain message).
using ShowMessage = std::function<void(const std::string& text)>;

}  // namespace ovidat::crypto
