// Reading certificates: names by OID, extensions, serial numbers, attribute certificates.
#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include "ProviderObjects.h"

namespace ovidat::crypto::provider {
namespace {

// Converts any ASN.1 string type to UTF-8; a failed conversion answers an empty string, which
// callers cannot tell from an empty value.
std::string utf8Of(const ASN1_STRING* value)
{
    unsigned char* text = nullptr;
    const int size = ASN1_STRING_to_UTF8(&text, value);
    if (size < 0) return {};
    std::string result(reinterpret_cast<char*>(text), std::size_t(size));
    OPENSSL_free(text);
    return result;
}

// The 1 accepts dotted numeric text only, not short or long names; the result is null on malformed
// text, and the caller frees it.
ASN1_OBJECT* objectOf(const std::string& oid)
{
    return OBJ_txt2obj(oid.c_str(), 1);
}

// Uppercase, two digits per octet, no separators: octets 0x0A 0xFF give "0AFF".
std::string hexOf(const unsigned char* data, int size)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < size; ++i) text += std::string{kDigits[data[i] >> 4], kDigits[data[i] & 15]};
    return text;
}

// The text of an extension value: a string type as UTF-8, the subject key identifier
// as hexadecimal, anything else as hexadecimal of its DER.
std::string extensionValue(const X509_EXTENSION* extension)
{
    const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(const_cast<X509_EXTENSION*>(extension));
    const unsigned char* p = ASN1_STRING_get0_data(data);
    const int nid = OBJ_obj2nid(X509_EXTENSION_get_object(const_cast<X509_EXTENSION*>(extension)));
    if (nid == NID_subject_key_identifier) {
        // The extension's octets wrap a DER OCTET STRING; only the inner key bytes are shown, not
        // the wrapper.
        ASN1_OCTET_STRING* key = d2i_ASN1_OCTET_STRING(nullptr, &p, ASN1_STRING_length(data));
        std::string text = key ? hexOf(ASN1_STRING_get0_data(key), ASN1_STRING_length(key)) : std::string();
        ASN1_OCTET_STRING_free(key);
        return text;
    }
    // Scalar string types come out as UTF-8; a failed parse or a sequence, set, OID, boolean or
    // null falls back to hexadecimal of the whole extension value.
    ASN1_TYPE* value = d2i_ASN1_TYPE(nullptr, &p, ASN1_STRING_length(data));
    std::string text;
    if (value != nullptr && value->type != V_ASN1_SEQUENCE && value->type != V_ASN1_SET &&
        value->type != V_ASN1_OBJECT && value->type != V_ASN1_BOOLEAN && value->type != V_ASN1_NULL) {
        text = utf8Of(value->value.asn1_string);
    } else {
        text = hexOf(ASN1_STRING_get0_data(data), ASN1_STRING_length(data));
    }
    ASN1_TYPE_free(value);
    return text;
}

}  // namespace

// Only the first entry with the OID counts; found tells an absent entry from one whose value is
// empty, and an unparsable OID leaves it false.
std::string nameEntry(X509_NAME* name, const std::string& oid, bool& found)
{
    found = false;
    ASN1_OBJECT* object = objectOf(oid);
    if (object == nullptr) return {};
    const int index = X509_NAME_get_index_by_OBJ(name, object, -1);
    ASN1_OBJECT_free(object);
    if (index < 0) return {};
    found = true;
    return utf8Of(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
}

// Same contract as nameEntry, but searched among the certificate's extensions and rendered by
// extensionValue.
std::string extensionText(X509* certificate, const std::string& oid, bool& found)
{
    found = false;
    ASN1_OBJECT* object = objectOf(oid);
    if (object == nullptr) return {};
    const int index = X509_get_ext_by_OBJ(certificate, object, -1);
    ASN1_OBJECT_free(object);
    if (index < 0) return {};
    found = true;
    return extensionValue(X509_get_ext(certificate, index));
}

// Empty when the serial cannot be converted; BN_bn2hex gives uppercase digits, matching the serial
// conditions of enumeration.
std::string serialText(X509* certificate)
{
    BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(certificate), nullptr);
    char* hex = number ? BN_bn2hex(number) : nullptr;
    std::string text = hex ? hex : "";
    OPENSSL_free(hex);
    BN_free(number);
    return text;
}

// Empty both when the extension is absent and when it holds an empty value.
std::string holderSerial(X509* certificate)
{
    bool found = false;
    std::string serial = extensionText(certificate, kHolderSerialOid, found);
    return found ? serial : std::string();
}

// Presence of the holder-serial extension alone decides; its value is read and discarded.
bool isAttributeCertificate(X509* certificate)
{
    bool found = false;
    extensionText(certificate, kHolderSerialOid, found);
    return found;
}

}  // namespace ovidat::crypto::provider
