#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ovidat::crypto {

struct PkiValidity {
    std::int64_t notBeforeOffset = -86400;  // seconds from now
    std::int64_t notAfterOffset = 3 * 365 * 86400;
};


// Issues test and demonstration PKI material with OpenSSL: a certification authority,
// certificates for users and for the receiving centre, attribute certificates (the
// provider's stand-in, docs/crypto-provider.md), revocation lists and PKCS#12 key files.
// Keys are EC P-256. Certificates and lists are DER; keys are unencrypted PKCS#8 PEM.
class PkiIssuer {
public:
    using Validity = PkiValidity;
    struct Issued {
        std::string certificate;  // DER
        std::string key;          // PEM, PKCS#8
    };

    struct Subject {
        std::string commonName;
        std::string email;
        std::string organisation;   // 2.5.4.10
        std::string department;     // 2.5.4.11
        std::string title;          // 2.5.4.12
        std::string surname;        // 2.5.4.4
        std::string givenName;      // 2.5.4.41 (name)
        std::string unpMns;         // subject entry 1.3.6.1.4.1.12656.106.101
        std::string unpRuc;         // extension 1.2.112.1.2.1.1.1.1.2
    };

    struct Revocation {
        std::string certificate;  // DER of the revoked certificate
        bool hold = false;        // reason certificateHold instead of keyCompromise
    };

    static Issued createAuthority(const std::string& commonName, const std::string& email);
    // A certificate issued by the authority; serial 0 draws a random one. A server's
    // certificate names its addresses in subjectAltName ("IP:127.0.0.1,DNS:localhost").
    static Issued issue(const Issued& authority, const Subject& subject, const Validity& validity = {},
                        std::uint64_t serial = 0, const std::string& subjectAltName = {});
    // An attribute certificate for the holder's certificate: the subject carries the
    // organisation, position and registration code (1.2.112.1.2.1.1.1.1.2).
    static Issued issueAttribute(const Issued& authority, const std::string& holderCertificate,
                                 const std::string& organisation, const std::string& title, const std::string& unp,
                                 const Validity& validity = {});
    // A revocation list of the authority; lastUpdateOffset in seconds from now.
    static std::string revocationList(const Issued& authority, const std::vector<Revocation>& revoked,
                                      std::int64_t lastUpdateOffset = -60, std::int64_t nextUpdateOffset = 30 * 86400);
    // A PKCS#12 file of the certificate and key under the password.
    static std::string pkcs12(const Issued& holder, const std::string& password);
};

}  // namespace ovidat::crypto
