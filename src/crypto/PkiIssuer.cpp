/*
 * Builds test PKI material with OpenSSL from scratch. Each certificate starts from blank, which
 * sets the serial, validity and public key; it then gets its names and extensions and is signed
 * with SHA-256 by the authority's key. The authority is passed around as Issued, a DER certificate
 * plus a PEM key, and every issuing call reads both again with readCert and readKey. Steps passed
 * to check throw Error when they fail, and owned certificates and keys sit in unique_ptr wrappers
 * so that a throw frees them.
 */
#include "crypto/PkiIssuer.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <memory>

#include "common/Errors.h"
#include "crypto/provider/OvidatCryptoProvider.h"

namespace ovidat::crypto {
namespace {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using CertPtr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

constexpr const char* kUnpRucOid = "1.2.112.1.2.1.1.1.1.2";
constexpr const char* kUnpMnsOid = "1.3.6.1.4.1.12656.106.101";

// The thrown text is "PKI: " plus what plus " failed", for example "PKI: signing the authority
// failed".
void check(bool ok, const char* what)
{
    if (!ok) throw Error(std::string("PKI: ") + what + " failed");
}

KeyPtr newKey()
{
    KeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

std::string keyPem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // With no cipher, PEM_write_bio_PrivateKey writes the key unencrypted in PKCS#8 form, which
    // matches readKey reading it without a password.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string text(data, std::size_t(size));
    BIO_free(bio);
    return text;
}

KeyPtr readKey(const std::string& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
    KeyPtr key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    check(key != nullptr, "reading the key");
    return key;
}

CertPtr readCert(const std::string& der)
{
    // d2i_X509 advances the pointer it is given, so a local copy is passed rather than the
    // string's data.
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    CertPtr certificate(d2i_X509(nullptr, &p, long(der.size())));
    check(certificate != nullptr, "reading the certificate");
    return certificate;
}

void addEntry(X509_NAME* name, const char* field, const std::string& value)
{
    // Empty values are left out of the name instead of being added as empty entries; the field may
    // be a short name or a dotted OID.
    if (value.empty()) return;
    check(X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.data()),
                                     int(value.size()), -1, 0) == 1,
          field);
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    // The context names both issuer and subject. "hash" is derived from the subject's public key,
    // so blank must set the key first, and "keyid" is taken from the issuer certificate.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr && X509_add_ext(certificate, extension, -1) == 1, value);
    X509_EXTENSION_free(extension);
}

void addTextExtension(X509* certificate, const char* oid, const std::string& text)
{
    // The value is DER-encoded as a UTF8String, and that encoding becomes the extension's octet
    // string, marked non-critical by the 0 flag.
    ASN1_UTF8STRING* value = ASN1_UTF8STRING_new();
    ASN1_STRING_set(value, text.data(), int(text.size()));
    unsigned char* der = nullptr;
    const int size = i2d_ASN1_UTF8STRING(value, &der);
    ASN1_OCTET_STRING* data = ASN1_OCTET_STRING_new();
    ASN1_OCTET_STRING_set(data, der, size);
    ASN1_OBJECT* object = OBJ_txt2obj(oid, 1);
    X509_EXTENSION* extension = X509_EXTENSION_create_by_OBJ(nullptr, object, 0, data);
    check(extension != nullptr && X509_add_ext(certificate, extension, -1) == 1, oid);
    X509_EXTENSION_free(extension);
    ASN1_OBJECT_free(object);
    ASN1_OCTET_STRING_free(data);
    OPENSSL_free(der);
    ASN1_UTF8STRING_free(value);
}

std::uint64_t randomSerial()
{
    std::uint64_t serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof(serial));
    // Shifting clears the top bit so the 64-bit value stays positive, and the OR makes it odd and
    // therefore never zero: all-zero bytes give 1, and all-one bytes give 0x7FFFFFFFFFFFFFFF.
    return (serial >> 1) | 1;
}

std::string der(X509* certificate)
{
    unsigned char* bytes = nullptr;
    const int size = i2d_X509(certificate, &bytes);
    std::string result(reinterpret_cast<char*>(bytes), size > 0 ? std::size_t(size) : 0);
    OPENSSL_free(bytes);
    return result;
}

std::string serialText(X509* certificate)
{
    BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr);
    char* hex = number ? BN_bn2hex(number) : nullptr;
    // Upper-case hex of the serial without a prefix, so 255 gives "FF"; the result is an empty
    // string if the conversion fails.
    std::string text = hex ? hex : "";
    OPENSSL_free(hex);
    BN_free(number);
    return text;
}

CertPtr blank(EVP_PKEY* key, std::uint64_t serial, const PkiIssuer::Validity& validity)
{
    CertPtr certificate(X509_new());
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate.get()), serial);
    // Offsets are seconds relative to now: the default validity runs from one day ago to 3*365
    // days ahead.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), long(validity.notBeforeOffset));
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), long(validity.notAfterOffset));
    X509_set_pubkey(certificate.get(), key);
    return certificate;
}

void fillSubject(X509_NAME* name, const PkiIssuer::Subject& subject)
{
    addEntry(name, "CN", subject.commonName);
    addEntry(name, "O", subject.organisation);
    addEntry(name, "OU", subject.department);
    addEntry(name, "title", subject.title);
    addEntry(name, "SN", subject.surname);
    addEntry(name, "name", subject.givenName);
    addEntry(name, "emailAddress", subject.email);
    addEntry(name, kUnpMnsOid, subject.unpMns);
}

}  // namespace

PkiIssuer::Issued PkiIssuer::createAuthority(const std::string& commonName, const std::string& email)
{
    KeyPtr key = newKey();
    // The authority is valid from one day ago for ten years of 365 days each.
    CertPtr certificate = blank(key.get(), randomSerial(), {-86400, 10 * 365 * 86400});
    X509_NAME* name = X509_get_subject_name(certificate.get());
    addEntry(name, "CN", commonName);
    addEntry(name, "emailAddress", email);
    // Setting the issuer to its own subject, and signing with its own key, makes the authority
    // self-signed.
    X509_set_issuer_name(certificate.get(), name);
    // Extension contexts use the certificate as its own issuer; the subject key identifier added
    // here is what issued certificates refer to through keyid.
    addExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signing the authority");
    return {der(certificate.get()), keyPem(key.get())};
}

PkiIssuer::Issued PkiIssuer::issue(const Issued& authority, const Subject& subject, const Validity& validity,
                                   std::uint64_t serial, const std::string& subjectAltName)
{
    CertPtr issuer = readCert(authority.certificate);
    KeyPtr issuerKey = readKey(authority.key);
    KeyPtr key = newKey();
    // A zero serial draws a random one; a nonzero one is written unchanged.
    CertPtr certificate = blank(key.get(), serial != 0 ? serial : randomSerial(), validity);
    fillSubject(X509_get_subject_name(certificate.get()), subject);
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(issuer.get()));
    addExtension(certificate.get(), issuer.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), issuer.get(), NID_key_usage,
                 "critical,digitalSignature,nonRepudiation,keyEncipherment,keyAgreement");
    addExtension(certificate.get(), issuer.get(), NID_subject_key_identifier, "hash");
    addExtension(certificate.get(), issuer.get(), NID_authority_key_identifier, "keyid");
    // The registration code goes in as a text extension rather than a name entry, and only when it
    // is given; unpMns goes into the subject name instead.
    if (!subject.unpRuc.empty()) addTextExtension(certificate.get(), kUnpRucOid, subject.unpRuc);
    if (!subjectAltName.empty())
        addExtension(certificate.get(), issuer.get(), NID_subject_alt_name, subjectAltName.c_str());
    check(X509_sign(certificate.get(), issuerKey.get(), EVP_sha256()) > 0, "signing the certificate");
    return {der(certificate.get()), keyPem(key.get())};
}

PkiIssuer::Issued PkiIssuer::issueAttribute(const Issued& authority, const std::string& holderCertificate,
                                            const std::string& organisation, const std::string& title,
                                            const std::string& unp, const Validity& validity)
{
    // The holder certificate is read only for its serial, which links the attribute certificate to
    // it through the OVCP_HOLDER_SERIAL_OID extension as hex text.
    CertPtr holder = readCert(holderCertificate);
    CertPtr issuer = readCert(authority.certificate);
    KeyPtr issuerKey = readKey(authority.key);
    KeyPtr key = newKey();
    // A key of its own is generated and returned, and the serial is always random.
    CertPtr certificate = blank(key.get(), randomSerial(), validity);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    addEntry(name, "O", organisation);
    addEntry(name, "title", title);
    addEntry(name, kUnpRucOid, unp);
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(issuer.get()));
    addExtension(certificate.get(), issuer.get(), NID_basic_constraints, "critical,CA:FALSE");
    addTextExtension(certificate.get(), OVCP_HOLDER_SERIAL_OID, serialText(holder.get()));
    check(X509_sign(certificate.get(), issuerKey.get(), EVP_sha256()) > 0, "signing the attribute certificate");
    return {der(certificate.get()), keyPem(key.get())};
}

std::string PkiIssuer::revocationList(const Issued& authority, const std::vector<Revocation>& revoked,
                                      std::int64_t lastUpdateOffset, std::int64_t nextUpdateOffset)
{
    CertPtr issuer = readCert(authority.certificate);
    KeyPtr issuerKey = readKey(authority.key);
    std::unique_ptr<X509_CRL, decltype(&X509_CRL_free)> list(X509_CRL_new(), X509_CRL_free);
    // Version value 1 denotes a v2 list, which is needed for entry extensions such as the reason
    // code.
    X509_CRL_set_version(list.get(), 1);
    X509_CRL_set_issuer_name(list.get(), X509_get_subject_name(issuer.get()));
    // Both times are computed once; each entry's revocation date reuses last, so all entries share
    // the list's lastUpdate.
    ASN1_TIME* last = X509_gmtime_adj(nullptr, long(lastUpdateOffset));
    ASN1_TIME* next = X509_gmtime_adj(nullptr, long(nextUpdateOffset));
    X509_CRL_set1_lastUpdate(list.get(), last);
    X509_CRL_set1_nextUpdate(list.get(), next);
    for (const Revocation& entry : revoked) {
        CertPtr certificate = readCert(entry.certificate);
        X509_REVOKED* item = X509_REVOKED_new();
        X509_REVOKED_set_serialNumber(item, X509_get_serialNumber(certificate.get()));
        X509_REVOKED_set_revocationDate(item, last);
        ASN1_ENUMERATED* reason = ASN1_ENUMERATED_new();
        ASN1_ENUMERATED_set(reason, entry.hold ? CRL_REASON_CERTIFICATE_HOLD : CRL_REASON_KEY_COMPROMISE);
        // add1 stores a copy of the reason, so the local one is freed; add0 then hands the entry
        // itself to the list, which frees it.
        X509_REVOKED_add1_ext_i2d(item, NID_crl_reason, reason, 0, 0);
        ASN1_ENUMERATED_free(reason);
        X509_CRL_add0_revoked(list.get(), item);
    }
    ASN1_TIME_free(last);
    ASN1_TIME_free(next);
    // Sorting by serial must come before signing, because it reorders the entries that the
    // signature covers.
    X509_CRL_sort(list.get());
    check(X509_CRL_sign(list.get(), issuerKey.get(), EVP_sha256()) > 0, "signing the revocation list");
    unsigned char* der = nullptr;
    const int size = i2d_X509_CRL(list.get(), &der);
    std::string bytes(reinterpret_cast<char*>(der), std::size_t(size));
    OPENSSL_free(der);
    return bytes;
}

std::string PkiIssuer::pkcs12(const Issued& holder, const std::string& password)
{
    CertPtr certificate = readCert(holder.certificate);
    KeyPtr key = readKey(holder.key);
    PKCS12* container =
        PKCS12_create(password.c_str(), "ovidat", key.get(), certificate.get(), nullptr, 0, 0, 0, 0, 0);
    check(container != nullptr, "building PKCS#12");
    unsigned char* der = nullptr;
    const int size = i2d_PKCS12(container, &der);
    std::string bytes(reinterpret_cast<char*>(der), std::size_t(size));
    OPENSSL_free(der);
    PKCS12_free(container);
    return bytes;
}

}  // namespace ovidat::crypto
