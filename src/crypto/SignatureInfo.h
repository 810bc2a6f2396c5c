#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ovidat::crypto {

// The window a dialog belongs to: the shell's own window object, opaque to the core.
using OwnerWindow = void*;

// What the signature dialog shows about the one signature of a document: the signer's
// certificate as the provider reads it, the signing time and the verdict.
struct SignatureInfo {
    std::string signer;            // surname and given names, else the common name
    std::string organisation;      // 2.5.4.10
    std::string department;        // 2.5.4.11
    std::string position;          // 1.2.112.1.2.1.1.5.1, else 2.5.4.12, else 1.3.6.1.4.1.12656.5.1
    std::string registrationCode;  // the УНП of the signer's certificate (either OID)
    std::string email;
    std::string issuer;            // the issuer's name, one line
    std::string serial;            // uppercase hexadecimal
    std::int64_t validFrom = 0;    // seconds since 1970, UTC
    std::int64_t validTo = 0;
    std::optional<std::int64_t> signingTime;  // absent when the signature carries none
    bool verified = false;         // checked against the content, the chain and the lists
};

// The dialog about a signature; the desktop implements it, it only draws what it is given.
class ISignatureDialog {
public:
    virtual ~ISignatureDialog() = default;
    virtual void showSignature(OwnerWindow owner, const SignatureInfo& info) = 0;
};

inline constexpr const char* kSignatureDialogTitle = "Сведения об ЭЦП";
inline constexpr const char* kSignatureVerified = "Подпись верна: документ не изменен, сертификат действителен.";
inline constexpr const char* kSignatureNotVerified = "Подпись не проверялась.";

// The dialog's lines, caption and value, in the order shown; empty values are left out
// and times are "dd.mm.yyyy hh:mm:ss UTC".
std::vector<std::pair<std::string, std::string>> SignatureInfoLines(const SignatureInfo& info);
std::string UtcTimeText(std::int64_t seconds);

}  // namespace ovidat::crypto
