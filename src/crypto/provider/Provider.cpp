// The exported functions of the crypto provider (OvidatCryptoProvider.h) on OpenSSL 3.
#include <openssl/err.h>
#include <openssl/pkcs12.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "ProviderObjects.h"

#ifndef OVCP_VERSION_TEXT
// Can be set at build time; ovcp_version answers this text.
#define OVCP_VERSION_TEXT "4.0.0.0"
#endif

namespace ovidat::crypto::provider {

// Used by ovcp_init when no folder is given.
std::string storeFolderDefault();

namespace {

// Process-wide settings shared by every context: ovcp_init and ovcp_set_key_callback write them,
// logins and store loads and flushes read them.
struct ProcessState {
    bool initialised = false;
    std::string folder;
    ovcp_key_callback callback = nullptr;
    void* user = nullptr;
};

// Function-local static, built on first use, so it exists before any exported call reads it.
ProcessState& state()
{
    static ProcessState value;
    return value;
}

// Each handle is an ovcp_object; dynamic_cast answers null for a null handle or one of another
// kind, which every entry point turns into a bad-parameter code.
template <typename T>
T* as(ovcp_handle handle)
{
    return dynamic_cast<T*>(static_cast<ovcp_object*>(handle));
}

ovcp_handle handleOf(ovcp_object* object)
{
    return object;
}

// Copies bytes into a buffer the caller frees with ovcp_free.
ovcp_result giveBytes(const std::string& bytes, std::uint8_t** out, std::size_t* size)
{
    // Both outputs are required; at least one byte is allocated, so an empty result still gives a
    // non-null buffer for ovcp_free, with size 0.
    if (out == nullptr || size == nullptr) return OVCP_E_BAD_PARAMETER;
    *out = static_cast<std::uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (*out == nullptr) return OVCP_E_INTERNAL;
    std::memcpy(*out, bytes.data(), bytes.size());
    *size = bytes.size();
    return OVCP_OK;
}

// The two-pass getter: buffer null answers the length.
ovcp_result giveValue(const std::string& value, void* buffer, std::size_t* length, bool text)
{
    if (length == nullptr) return OVCP_E_BAD_PARAMETER;
    // Texts count their terminator: "abc" needs 4.
    const std::size_t needed = value.size() + (text ? 1 : 0);
    if (buffer == nullptr) {
        *length = needed;
        return OVCP_OK;
    }
    // A too-small buffer is left untouched while *length reports the need, so the caller can retry
    // with a larger one.
    if (*length < needed) {
        *length = needed;
        return OVCP_E_BAD_PARAMETER;
    }
    std::memcpy(buffer, value.data(), value.size());
    if (text) static_cast<char*>(buffer)[value.size()] = '\0';
    *length = needed;
    return OVCP_OK;
}

// The raw in-memory bytes of the value, host byte order, for the numeric attributes.
template <typename T>
std::string binary(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// timegm treats the broken-down time as UTC, so the local time zone plays no part.
std::int64_t secondsOf(const ASN1_TIME* time)
{
    struct tm parts {};
    ASN1_TIME_to_tm(time, &parts);
    return std::int64_t(timegm(&parts));
}

// Empty when encoding fails.
std::string cmsDer(CMS_ContentInfo* message)
{
    unsigned char* der = nullptr;
    const int size = i2d_CMS_ContentInfo(message, &der);
    std::string bytes(reinterpret_cast<char*>(der), size > 0 ? std::size_t(size) : 0);
    OPENSSL_free(der);
    return bytes;
}

// Read-only memory BIO over the caller's data; an empty input uses a literal, so the pointer is
// never null.
BIO* memoryOf(const void* data, std::size_t size)
{
    return BIO_new_mem_buf(size == 0 ? "" : data, int(size));
}

// Copies what was written into the memory BIO; the BIO still owns its storage.
std::string drain(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, size > 0 ? std::size_t(size) : 0);
}

// Asks the callback for the key file path and password in fixed buffers, reads the PKCS#12 file
// and fills the context's key and own certificate. With no callback the file counts as missing; a
// nonzero answer is a cancellation.
ovcp_result loadPersonalKey(Context& context)
{
    if (state().callback == nullptr) return OVCP_E_KEY_FILE;
    char keyFile[4096] = {};
    char password[1024] = {};
    if (state().callback(state().user, keyFile, sizeof(keyFile), password, sizeof(password)) != 0) {
        OPENSSL_cleanse(password, sizeof(password));
        return OVCP_E_CANCELLED;
    }
    // Forces termination even when the callback filled a buffer completely.
    keyFile[sizeof(keyFile) - 1] = password[sizeof(password) - 1] = '\0';
    FILE* file = std::fopen(keyFile, "rb");
    PKCS12* container = file ? d2i_PKCS12_fp(file, nullptr) : nullptr;
    if (file) std::fclose(file);
    ovcp_result result = OVCP_OK;
    EVP_PKEY* key = nullptr;
    X509* own = nullptr;
    if (container == nullptr) {
        result = OVCP_E_KEY_FILE;
    } else if (PKCS12_mac_present(container) && PKCS12_verify_mac(container, password, -1) != 1) {
        result = OVCP_E_WRONG_PASSWORD;
    } else if (PKCS12_parse(container, password, &key, &own, nullptr) != 1 || key == nullptr || own == nullptr) {
        result = OVCP_E_WRONG_PASSWORD;
    }
    // The password is wiped on every path after the container has been tried.
    OPENSSL_cleanse(password, sizeof(password));
    PKCS12_free(container);
    context.key.reset(key);
    context.own.reset(own);
    // Both are cleared on failure, so a context never holds only half of a key pair.
    if (result != OVCP_OK) {
        context.key.reset();
        context.own.reset();
    }
    // Leaves no OpenSSL errors queued for later calls.
    ERR_clear_error();
    return result;
}

// Subject and serial conditions skip attribute certificates; the attribute condition accepts only
// those whose holder serial equals the logged-in certificate's serial, and none without a personal
// key.
bool matches(Context& context, X509* certificate, const ovcp_condition& condition)
{
    bool found = false;
    switch (condition.type) {
        case OVCP_COND_SUBJECT_BY_OID:
            if (isAttributeCertificate(certificate) || condition.oid == nullptr || condition.value == nullptr)
                return false;
            // found keeps an absent entry from matching an empty value.
            return nameEntry(X509_get_subject_name(certificate), condition.oid, found) == condition.value && found;
        case OVCP_COND_SERIAL:
            return !isAttributeCertificate(certificate) && condition.value != nullptr &&
                   serialText(certificate) == condition.value;
        case OVCP_COND_ATTRIBUTE_CERTS:
            return isAttributeCertificate(certificate) && context.own &&
                   holderSerial(certificate) == serialText(context.own.get());
        default:
            return false;
    }
}

// Adds matches to the enumeration without duplicates (by full comparison), so several conditions
// union their results in the order found.
ovcp_result collect(Enumeration& enumeration, const ovcp_condition* condition)
{
    if (condition == nullptr) return OVCP_E_BAD_PARAMETER;
    auto add = [&enumeration](X509* certificate) {
        for (const CertPtr& known : enumeration.found) {
            if (X509_cmp(known.get(), certificate) == 0) return;
        }
        enumeration.found.push_back(shareCert(certificate));
    };
    // With a message, the attribute certificates come from those it carries, not from the store,
    // and their holder is not compared with the login.
    if (condition->type == OVCP_COND_ATTRIBUTE_CERTS && condition->message != nullptr) {
        Message* message = as<Message>(condition->message);
        if (message == nullptr || !message->cms) return OVCP_E_BAD_PARAMETER;
        STACK_OF(X509)* carried = CMS_get1_certs(message->cms.get());
        for (int i = 0; i < sk_X509_num(carried); ++i) {
            if (isAttributeCertificate(sk_X509_value(carried, i))) add(sk_X509_value(carried, i));
        }
        sk_X509_pop_free(carried, X509_free);
        return OVCP_OK;
    }
    // Store search; an attribute condition without a message is matched against the logged-in
    // certificate.
    if (condition->type != OVCP_COND_SUBJECT_BY_OID && condition->type != OVCP_COND_SERIAL &&
        condition->type != OVCP_COND_ATTRIBUTE_CERTS)
        return OVCP_E_NOT_SUPPORTED;
    for (const CertPtr& certificate : enumeration.context->store.certificates) {
        if (matches(*enumeration.context, certificate.get(), *condition)) add(certificate.get());
    }
    return OVCP_OK;
}

// owner receives a stack holding its own references; the raw pointers stay valid until the caller
// frees it with sk_X509_pop_free.
std::vector<X509*> carriedCertificates(CMS_ContentInfo* message, STACK_OF(X509)*& owner)
{
    owner = CMS_get1_certs(message);
    std::vector<X509*> certificates;
    for (int i = 0; i < sk_X509_num(owner); ++i) certificates.push_back(sk_X509_value(owner, i));
    return certificates;
}

// The signer certificates of the message resolved from the message and the store.
X509* signerAt(Message& message, std::uint32_t index)
{
    STACK_OF(X509)* known = sk_X509_new_null();
    for (const CertPtr& certificate : message.context->store.certificates) sk_X509_push(known, certificate.get());
    CMS_set1_signers_certs(message.cms.get(), known, 0);
    sk_X509_free(known);
    // Signers left unmatched queue errors; they are dropped because an unmatched signer shows up
    // as null below.
    ERR_clear_error();
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(message.cms.get());
    if (int(index) >= sk_CMS_SignerInfo_num(signers)) return nullptr;
    X509* signer = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signers, int(index)), nullptr, &signer, nullptr, nullptr);
    return signer;
}

// The signed attribute signingTime of signer index, as seconds since 1970 (UTC).
bool signingTimeOf(Message& message, std::uint32_t index, std::int64_t& seconds)
{
    // An out-of-range index gives a null info and false.
    CMS_SignerInfo* info = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(message.cms.get()), int(index));
    if (info == nullptr) return false;
    const int at = CMS_signed_get_attr_by_NID(info, NID_pkcs9_signingTime, -1);
    X509_ATTRIBUTE* attribute = at < 0 ? nullptr : CMS_signed_get_attr(info, at);
    ASN1_TYPE* value = attribute == nullptr ? nullptr : X509_ATTRIBUTE_get0_type(attribute, 0);
    // Only UTCTime and GeneralizedTime count; any other type is treated as no signing time.
    if (value == nullptr || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME)) return false;
    ASN1_TIME* time = value->type == V_ASN1_UTCTIME ? reinterpret_cast<ASN1_TIME*>(value->value.utctime)
                                                    : reinterpret_cast<ASN1_TIME*>(value->value.generalizedtime);
    struct tm parts {};
    if (ASN1_TIME_to_tm(time, &parts) != 1) return false;
    seconds = static_cast<std::int64_t>(timegm(&parts));
    return true;
}

// Detached binary CMS signature in DER by the context's key. The own certificate's chain, validity
// and lists are checked first, so failing these stops signing; carried certificates, such as
// attribute certificates, go into the message.
ovcp_result signContent(Context& context, const std::string& content, const std::vector<CertPtr>& carried,
                        std::string& der)
{
    if (!context.personal || !context.key) return OVCP_E_NO_PERSONAL_KEY;
    if (const ovcp_result chain = verifyChain(context.store, context.own.get(), {}); chain != OVCP_OK) return chain;
    STACK_OF(X509)* extra = sk_X509_new_null();
    for (const CertPtr& certificate : carried) sk_X509_push(extra, certificate.get());
    BIO* data = memoryOf(content.data(), content.size());
    CMS_ContentInfo* message =
        CMS_sign(context.own.get(), context.key.get(), extra, data, CMS_DETACHED | CMS_BINARY);
    BIO_free(data);
    sk_X509_free(extra);
    if (message == nullptr) {
        ERR_clear_error();
        return OVCP_E_INTERNAL;
    }
    der = cmsDer(message);
    CMS_ContentInfo_free(message);
    return OVCP_OK;
}

// Text for each provider code; ovcp_error_text answers an empty text for any other code.
const std::map<ovcp_result, const char*>& errorTexts()
{
    static const std::map<ovcp_result, const char*> texts = {
        {OVCP_E_NOT_FOUND, "Объект не найден."},
        {OVCP_E_NOT_SUPPORTED, "Операция не поддерживается криптопровайдером."},
        {OVCP_E_CRL_NOT_FOUND, "Не найден действующий список отозванных сертификатов издателя сертификата."},
        {OVCP_E_ISSUER_NOT_FOUND, "Не найден сертификат издателя сертификата."},
        {OVCP_E_SIGNATURE_INVALID, "Подпись не соответствует документу: документ изменён после подписания."},
        {OVCP_E_CERT_REVOKED, "Сертификат отозван."},
        {OVCP_E_CERT_EXPIRED, "Срок действия сертификата истёк или ещё не наступил."},
        {OVCP_E_CERT_UNTRUSTED, "Сертификат подписи не найден или ему нет доверия."},
        {OVCP_E_CERT_HELD, "Действие сертификата приостановлено."},
        {OVCP_E_CANCELLED, "Операция отменена пользователем."},
        {OVCP_E_ALREADY_STORED, "Сертификат уже есть в хранилище."},
        {OVCP_E_CRL_NOT_NEWER, "В хранилище уже есть этот или более новый список отозванных сертификатов."},
        {OVCP_E_BAD_PARAMETER, "Неверный параметр вызова криптопровайдера."},
        {OVCP_E_KEY_FILE, "Файл личного ключа не найден или не является контейнером PKCS#12."},
        {OVCP_E_WRONG_PASSWORD, "Неверный пароль личного ключа."},
        {OVCP_E_STORE_IO, "Не удалось записать хранилище сертификатов."},
        {OVCP_E_BAD_MESSAGE, "Данные не являются сообщением, сертификатом или списком отозванных сертификатов."},
        {OVCP_E_NO_PERSONAL_KEY, "Вход выполнен без личного ключа."},
        {OVCP_E_NOT_INITIALISED, "Криптопровайдер не инициализирован."},
        {OVCP_E_NO_RECIPIENT_KEY, "Сообщение зашифровано не для этого личного ключа."},
        {OVCP_E_INTERNAL, "Внутренняя ошибка криптопровайдера."},
    };
    return texts;
}

}  // namespace

// The folder set by ovcp_init; empty before the first initialisation.
std::string storeFolder()
{
    return state().folder;
}

}  // namespace ovidat::crypto::provider

using namespace ovidat::crypto::provider;

extern "C" {

const char* ovcp_version(void)
{
    return OVCP_VERSION_TEXT;
}

// Release only lowers the flag; folder and callback stay. Init with a null or empty folder picks
// the default, and a repeated init changes the folder for every later store load and flush.
ovcp_result ovcp_init(const char* folder, uint32_t mode)
{
    if (mode == OVCP_RELEASE) {
        state().initialised = false;
        return OVCP_OK;
    }
    if (mode != OVCP_INIT) return OVCP_E_BAD_PARAMETER;
    state().folder = folder != nullptr && *folder != '\0' ? folder : storeFolderDefault();
    state().initialised = true;
    return OVCP_OK;
}

// Process-wide: replaces any earlier callback for every later personal-key login.
void ovcp_set_key_callback(ovcp_key_callback callback, void* user)
{
    state().callback = callback;
    state().user = user;
}

// A personal-key login asks for the key before loading the store, then fails unless the own
// certificate verifies against that store; the other two flags open a context without a key. The
// handle is given out only on full success.
ovcp_result ovcp_login(uint32_t flags, ovcp_handle* context)
{
    if (context == nullptr) return OVCP_E_BAD_PARAMETER;
    *context = nullptr;
    if (!state().initialised) return OVCP_E_NOT_INITIALISED;
    if (flags != OVCP_LOGIN_PERSONAL_KEY && flags != OVCP_LOGIN_NO_AUTHENTICATION &&
        flags != OVCP_LOGIN_NO_AUTHORIZATION)
        return OVCP_E_BAD_PARAMETER;
    // The unique_ptr frees the context on every early return.
    auto created = std::make_unique<Context>();
    if (flags == OVCP_LOGIN_PERSONAL_KEY) {
        if (const ovcp_result result = loadPersonalKey(*created); result != OVCP_OK) return result;
        created->personal = true;
    }
    loadStore(created->store);
    if (created->personal) {
        // The personal certificate must be usable now: its chain, validity and revocation.
        if (const ovcp_result chain = verifyChain(created->store, created->own.get(), {}); chain != OVCP_OK)
            return chain;
    }
    *context = handleOf(created.release());
    return OVCP_OK;
}

ovcp_result ovcp_logout(ovcp_handle context)
{
    // Only a context is accepted here, while ovcp_close_handle deletes any kind of handle.
    if (as<Context>(context) == nullptr) return OVCP_E_BAD_PARAMETER;
    delete static_cast<ovcp_object*>(context);
    return OVCP_OK;
}

ovcp_result ovcp_close_handle(ovcp_handle handle)
{
    // Deletes whatever object the handle names; only null is refused.
    if (handle == nullptr) return OVCP_E_BAD_PARAMETER;
    delete static_cast<ovcp_object*>(handle);
    return OVCP_OK;
}

void ovcp_free(void* buffer)
{
    std::free(buffer);
}

// Unknown codes, OVCP_OK included, answer an empty text of length 1.
ovcp_result ovcp_error_text(ovcp_result code, char* buffer, size_t* length)
{
    const auto& texts = errorTexts();
    const auto found = texts.find(code);
    return giveValue(found == texts.end() ? std::string() : found->second, buffer, length, true);
}

// Each call makes a new Certificate handle sharing the same X509; the caller closes it with
// ovcp_close_handle.
ovcp_result ovcp_get_own_certificate(ovcp_handle context, ovcp_handle* certificate)
{
    Context* owner = as<Context>(context);
    if (owner == nullptr || certificate == nullptr) return OVCP_E_BAD_PARAMETER;
    if (!owner->own) return OVCP_E_NO_PERSONAL_KEY;
    *certificate = handleOf(new Certificate(shareCert(owner->own.get())));
    return OVCP_OK;
}

// Two passes as in giveValue: text attributes end with a terminator, numeric ones are raw
// host-order integers. An absent entry answers not found before anything is copied.
ovcp_result ovcp_get_cert_attr(ovcp_handle certificate, uint32_t id, const char* parameter, void* buffer,
                               size_t* length)
{
    Certificate* object = as<Certificate>(certificate);
    if (object == nullptr) return OVCP_E_BAD_PARAMETER;
    X509* cert = object->cert.get();
    const std::string text = parameter != nullptr ? parameter : "";
    bool found = true;
    std::string value;
    bool isText = true;
    X509_NAME* subject = X509_get_subject_name(cert);
    switch (id) {
        case OVCP_ATTR_SUBJECT_BY_OID:
            // The subject key identifier's OID is read from the extensions, since it is never a
            // subject name entry.
            value = text == "2.5.29.14" ? extensionText(cert, text, found) : nameEntry(subject, text, found);
            break;
        case OVCP_ATTR_EXTENSION_BY_OID:
            value = extensionText(cert, text, found);
            // Falls back to the subject name when no extension has the OID.
            if (!found) value = nameEntry(subject, text, found);
            break;
        case OVCP_ATTR_ISSUER_BY_OID:
            value = nameEntry(X509_get_issuer_name(cert), text, found);
            break;
        case OVCP_ATTR_ISSUER: {
            // OpenSSL's one-line form of the issuer name.
            char* line = X509_NAME_oneline(X509_get_issuer_name(cert), nullptr, 0);
            value = line != nullptr ? line : "";
            OPENSSL_free(line);
            break;
        }
        case OVCP_ATTR_SERIAL:
            value = serialText(cert);
            break;
        case OVCP_ATTR_HOLDER_SERIAL:
            value = isAttributeCertificate(cert) ? holderSerial(cert) : serialText(cert);
            break;
        case OVCP_ATTR_NOT_USABLE:
            // 1 when the current time is before notBefore or after notAfter, else 0.
            value = binary<std::uint32_t>(X509_cmp_current_time(X509_get0_notBefore(cert)) > 0 ||
                                          X509_cmp_current_time(X509_get0_notAfter(cert)) < 0);
            isText = false;
            break;
        case OVCP_ATTR_NOT_BEFORE:
        case OVCP_ATTR_NOT_AFTER:
            value = binary<std::int64_t>(
                secondsOf(id == OVCP_ATTR_NOT_BEFORE ? X509_get0_notBefore(cert) : X509_get0_notAfter(cert)));
            isText = false;
            break;
        case OVCP_ATTR_COUNT:
            value = binary<std::uint32_t>(std::uint32_t(X509_NAME_entry_count(subject)));
            isText = false;
            break;
        case OVCP_ATTR_OID_AT:
        case OVCP_ATTR_NAME_AT:
        case OVCP_ATTR_VALUE_AT: {
            char* end = nullptr;
            // The index must be whole decimal text within the entry count: "3" works, while "3a",
            // "" or "-1" answer not found.
            const long index = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || index < 0 || index >= X509_NAME_entry_count(subject))
                return OVCP_E_NOT_FOUND;
            X509_NAME_ENTRY* entry = X509_NAME_get_entry(subject, int(index));
            const ASN1_OBJECT* entryObject = X509_NAME_ENTRY_get_object(entry);
            char oid[128] = {};
            OBJ_obj2txt(oid, sizeof(oid), entryObject, 1);
            if (id == OVCP_ATTR_OID_AT) {
                value = oid;
            } else if (id == OVCP_ATTR_NAME_AT) {
                const int nid = OBJ_obj2nid(entryObject);
                // Long name for OIDs OpenSSL knows, else the dotted text.
                value = nid != NID_undef ? OBJ_nid2ln(nid) : oid;
            } else {
                unsigned char* utf8 = nullptr;
                const int size = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
                value = size >= 0 ? std::string(reinterpret_cast<char*>(utf8), std::size_t(size)) : std::string();
                OPENSSL_free(utf8);
            }
            break;
        }
        case OVCP_ATTR_CERTIFICATE:
            value = toDer(cert);
            isText = false;
            break;
        default:
            return OVCP_E_NOT_SUPPORTED;
    }
    if (!found) return OVCP_E_NOT_FOUND;
    return giveValue(value, buffer, length, isText);
}

// The enumeration keeps the context pointer, so it relies on the context while it is used; a
// failed first condition creates no handle.
ovcp_result ovcp_open_cert_enum(ovcp_handle context, const ovcp_condition* condition, ovcp_handle* enumeration)
{
    Context* owner = as<Context>(context);
    if (owner == nullptr || enumeration == nullptr) return OVCP_E_BAD_PARAMETER;
    auto created = std::make_unique<Enumeration>();
    created->context = owner;
    if (const ovcp_result result = collect(*created, condition); result != OVCP_OK) return result;
    *enumeration = handleOf(created.release());
    return OVCP_OK;
}

// Further conditions widen the set already found; the cursor is left where it was.
ovcp_result ovcp_enum_add(ovcp_handle enumeration, const ovcp_condition* condition)
{
    Enumeration* object = as<Enumeration>(enumeration);
    if (object == nullptr) return OVCP_E_BAD_PARAMETER;
    return collect(*object, condition);
}

// FIRST rewinds and NEXT continues: with two found, FIRST gives the first, NEXT the second, and
// the next NEXT answers not found. Every certificate given out is a new handle to close.
ovcp_result ovcp_enum_get(ovcp_handle enumeration, ovcp_handle* certificate, uint32_t flag)
{
    Enumeration* object = as<Enumeration>(enumeration);
    if (object == nullptr || certificate == nullptr) return OVCP_E_BAD_PARAMETER;
    if (flag == OVCP_ENUM_FIRST) object->next = 0;
    else if (flag != OVCP_ENUM_NEXT) return OVCP_E_BAD_PARAMETER;
    if (object->next >= object->found.size()) return OVCP_E_NOT_FOUND;
    *certificate = handleOf(new Certificate(shareCert(object->found[object->next++].get())));
    return OVCP_OK;
}

// Detached signature of raw bytes with no message handle; needs a personal-key context.
ovcp_result ovcp_sign(ovcp_handle context, const void* data, size_t size, uint8_t** signature, size_t* signatureSize)
{
    Context* owner = as<Context>(context);
    if (owner == nullptr || (data == nullptr && size > 0)) return OVCP_E_BAD_PARAMETER;
    std::string der;
    const std::string content(static_cast<const char*>(data), size);
    if (const ovcp_result result = signContent(*owner, content, {}, der); result != OVCP_OK) return result;
    return giveBytes(der, signature, signatureSize);
}

// NEW keeps the content for ovcp_msg_sign; SIGNED parses a detached signed message whose content
// comes later. Any other flag is refused.
ovcp_result ovcp_open_msg(ovcp_handle context, const void* bytes, size_t size, ovcp_handle* message, uint32_t flags)
{
    Context* owner = as<Context>(context);
    if (owner == nullptr || message == nullptr || (bytes == nullptr && size > 0)) return OVCP_E_BAD_PARAMETER;
    auto created = std::make_unique<Message>();
    created->context = owner;
    if (flags == OVCP_MSG_NEW) {
        created->isNew = true;
        created->content.assign(static_cast<const char*>(bytes), size);
        created->hasContent = true;
    } else if (flags == OVCP_MSG_SIGNED) {
        const auto* der = static_cast<const unsigned char*>(bytes);
        created->cms.reset(d2i_CMS_ContentInfo(nullptr, &der, long(size)));
        // The input must be exactly one DER SignedData, detached: trailing bytes after it are
        // refused.
        ERR_clear_error();
        // A signed message is detached: its content is set with ovcp_set_msg_content.
        if (!created->cms || OBJ_obj2nid(CMS_get0_type(created->cms.get())) != NID_pkcs7_signed ||
            der != static_cast<const unsigned char*>(bytes) + size || CMS_is_detached(created->cms.get()) != 1)
            return OVCP_E_BAD_MESSAGE;
    } else {
        return OVCP_E_BAD_PARAMETER;
    }
    *message = handleOf(created.release());
    return OVCP_OK;
}

// Only for new messages; the certificate must carry the holder-serial extension and is placed in
// the message when it is signed.
ovcp_result ovcp_msg_set_attribute(ovcp_handle message, uint32_t id, ovcp_handle certificate)
{
    Message* object = as<Message>(message);
    Certificate* attribute = as<Certificate>(certificate);
    if (object == nullptr || attribute == nullptr || !object->isNew) return OVCP_E_BAD_PARAMETER;
    if (id != OVCP_MSG_ATTR_ATTRIBUTE_CERT) return OVCP_E_NOT_SUPPORTED;
    if (!isAttributeCertificate(attribute->cert.get())) return OVCP_E_BAD_PARAMETER;
    object->attached.push_back(shareCert(attribute->cert.get()));
    return OVCP_OK;
}

// Signs the kept content and replaces any earlier signature; the DER is parsed back, so
// ovcp_get_msg and the signer getters work on it as on a received message.
ovcp_result ovcp_msg_sign(ovcp_handle message)
{
    Message* object = as<Message>(message);
    if (object == nullptr || !object->isNew) return OVCP_E_BAD_PARAMETER;
    std::string der;
    if (const ovcp_result result = signContent(*object->context, object->content, object->attached, der);
        result != OVCP_OK)
        return result;
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    object->cms.reset(d2i_CMS_ContentInfo(nullptr, &p, long(der.size())));
    return object->cms ? OVCP_OK : OVCP_E_INTERNAL;
}

// Needs a signed or parsed message; a new message has none until ovcp_msg_sign.
ovcp_result ovcp_get_msg(ovcp_handle message, uint8_t** bytes, size_t* size)
{
    Message* object = as<Message>(message);
    if (object == nullptr || !object->cms) return OVCP_E_BAD_PARAMETER;
    return giveBytes(cmsDer(object->cms.get()), bytes, size);
}

// Accepted on any message; for a new one it replaces the content to be signed.
ovcp_result ovcp_set_msg_content(ovcp_handle message, const void* content, size_t size)
{
    Message* object = as<Message>(message);
    if (object == nullptr || (content == nullptr && size > 0)) return OVCP_E_BAD_PARAMETER;
    object->content.assign(static_cast<const char*>(content), size);
    object->hasContent = true;
    return OVCP_OK;
}

ovcp_result ovcp_get_msg_param(ovcp_handle message, uint32_t id, uint32_t* value)
{
    Message* object = as<Message>(message);
    if (object == nullptr || !object->cms || value == nullptr) return OVCP_E_BAD_PARAMETER;
    if (id != OVCP_MSG_PARAM_SIGNER_COUNT) return OVCP_E_NOT_SUPPORTED;
    *value = std::uint32_t(sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(object->cms.get())));
    return OVCP_OK;
}

// Two steps: the content against every signer info with certificate checks off, then signer
// index's chain against the store plus certificates the message carries. An unknown signer answers
// untrusted, a content mismatch answers invalid before any chain error.
ovcp_result ovcp_msg_verify_sign_at_index(ovcp_handle message, uint32_t index)
{
    Message* object = as<Message>(message);
    if (object == nullptr || !object->cms || !object->hasContent) return OVCP_E_BAD_PARAMETER;
    X509* signer = signerAt(*object, index);
    if (signer == nullptr) return OVCP_E_CERT_UNTRUSTED;
    // The content goes in behind a buffer BIO: CMS_verify copies a bare memory BIO and
    // loses that copy when the message names an unknown digest (OpenSSL 3.0).
    BIO* content = BIO_push(BIO_new(BIO_f_buffer()), memoryOf(object->content.data(), object->content.size()));
    const int verified = CMS_verify(object->cms.get(), nullptr, nullptr, content, nullptr,
                                    CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY);
    BIO_free_all(content);
    ERR_clear_error();
    if (verified != 1) return OVCP_E_SIGNATURE_INVALID;
    // The carried certificates stay referenced until the chain check is done, then are freed.
    STACK_OF(X509)* owner = nullptr;
    const std::vector<X509*> carried = carriedCertificates(object->cms.get(), owner);
    const ovcp_result chain = verifyChain(object->context->store, signer, carried);
    sk_X509_pop_free(owner, X509_free);
    return chain;
}

// The handle takes its own reference to the signer, null when no certificate matched, and reads
// the signing time now.
ovcp_result ovcp_get_msg_sign(ovcp_handle message, uint32_t index, ovcp_handle* signature)
{
    Message* object = as<Message>(message);
    if (object == nullptr || !object->cms || signature == nullptr) return OVCP_E_BAD_PARAMETER;
    if (int(index) >= sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(object->cms.get()))) return OVCP_E_NOT_FOUND;
    auto created = std::make_unique<Signature>();
    created->signer = shareCert(signerAt(*object, index));
    created->hasSigningTime = signingTimeOf(*object, index, created->signingTime);
    *signature = handleOf(created.release());
    return OVCP_OK;
}

// A signature without a resolved signer answers not found.
ovcp_result ovcp_find_cert_by_sign(ovcp_handle signature, ovcp_handle* certificate)
{
    Signature* object = as<Signature>(signature);
    if (object == nullptr || certificate == nullptr) return OVCP_E_BAD_PARAMETER;
    if (!object->signer) return OVCP_E_NOT_FOUND;
    *certificate = handleOf(new Certificate(shareCert(object->signer.get())));
    return OVCP_OK;
}

ovcp_result ovcp_get_sign_time(ovcp_handle signature, int64_t* seconds)
{
    Signature* object = as<Signature>(signature);
    if (object == nullptr || seconds == nullptr) return OVCP_E_BAD_PARAMETER;
    if (!object->hasSigningTime) return OVCP_E_NOT_FOUND;
    *seconds = object->signingTime;
    return OVCP_OK;
}

// Encrypts for each given certificate with AES-256-CBC and needs no personal key; one handle that
// is not a certificate refuses the whole call.
ovcp_result ovcp_encrypt(ovcp_handle context, const void* data, size_t size, size_t count,
                         const ovcp_handle* certificates, uint8_t** out, size_t* outSize)
{
    if (as<Context>(context) == nullptr || (data == nullptr && size > 0) || count == 0 || certificates == nullptr)
        return OVCP_E_BAD_PARAMETER;
    STACK_OF(X509)* recipients = sk_X509_new_null();
    for (std::size_t i = 0; i < count; ++i) {
        Certificate* recipient = as<Certificate>(certificates[i]);
        if (recipient == nullptr) {
            sk_X509_free(recipients);
            return OVCP_E_BAD_PARAMETER;
        }
        sk_X509_push(recipients, recipient->cert.get());
    }
    BIO* input = memoryOf(data, size);
    CMS_ContentInfo* message = CMS_encrypt(recipients, input, EVP_aes_256_cbc(), CMS_BINARY);
    BIO_free(input);
    sk_X509_free(recipients);
    ERR_clear_error();
    if (message == nullptr) return OVCP_E_INTERNAL;
    const std::string der = cmsDer(message);
    CMS_ContentInfo_free(message);
    return giveBytes(der, out, outSize);
}

// Needs the personal key and an EnvelopedData message; CMS_DEBUG_DECRYPT makes a key that matches
// no recipient fail instead of giving random bytes, so any failure is reported as not for this
// key.
ovcp_result ovcp_decrypt(ovcp_handle context, const void* data, size_t size, uint8_t** out, size_t* outSize)
{
    Context* owner = as<Context>(context);
    if (owner == nullptr || (data == nullptr && size > 0)) return OVCP_E_BAD_PARAMETER;
    if (!owner->personal || !owner->key) return OVCP_E_NO_PERSONAL_KEY;
    const auto* der = static_cast<const unsigned char*>(data);
    CmsPtr message(d2i_CMS_ContentInfo(nullptr, &der, long(size)));
    if (!message || OBJ_obj2nid(CMS_get0_type(message.get())) != NID_pkcs7_enveloped) {
        ERR_clear_error();
        return OVCP_E_BAD_MESSAGE;
    }
    BIO* plain = BIO_new(BIO_s_mem());
    const int decrypted = CMS_decrypt(message.get(), owner->key.get(), owner->own.get(), nullptr, plain,
                                      CMS_BINARY | CMS_DEBUG_DECRYPT);
    ERR_clear_error();
    const std::string bytes = decrypted == 1 ? drain(plain) : std::string();
    BIO_free(plain);
    if (decrypted != 1) return OVCP_E_NO_RECIPIENT_KEY;
    return giveBytes(bytes, out, outSize);
}

// Null data is refused even with size zero; an import stays in memory until ovcp_flush writes it.
ovcp_result ovcp_import(ovcp_handle context, uint32_t type, const void* data, size_t size)
{
    Context* owner = as<Context>(context);
    if (owner == nullptr || data == nullptr) return OVCP_E_BAD_PARAMETER;
    const ovcp_result result = importBytes(owner->store, type, std::string(static_cast<const char*>(data), size));
    ERR_clear_error();
    return result;
}

// Writes this context's pending imports to the folder current at flush time.
ovcp_result ovcp_flush(ovcp_handle context)
{
    Context* owner = as<Context>(context);
    if (owner == nullptr) return OVCP_E_BAD_PARAMETER;
    return flushStore(owner->store);
}

}  // extern "C"
