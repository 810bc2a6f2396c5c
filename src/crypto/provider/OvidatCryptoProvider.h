/* The crypto provider interface (docs/crypto-provider.md): a shared library loaded at run
   time by the crypto session. Plain C, so that another provider (for example one for the
   national algorithms) can be dropped in without touching the session. Every function
   answers a result code: 0 on success, OVCP_E_* otherwise; ovcp_error_text gives its text. */
#ifndef OVIDAT_CRYPTO_PROVIDER_H
#define OVIDAT_CRYPTO_PROVIDER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(OVCP_BUILDING)
#define OVCP_API __attribute__((visibility("default")))
#else
#define OVCP_API
#endif

typedef struct ovcp_object* ovcp_handle;
typedef uint32_t ovcp_result;

/* Result codes. */
#define OVCP_OK 0u
#define OVCP_E_NOT_FOUND 0xE82A0125u           /* end of enumeration, absent attribute */
#define OVCP_E_NOT_SUPPORTED 0xE82A0126u
#define OVCP_E_CRL_NOT_FOUND 0xE82A0117u        /* no revocation list of an issuer in the chain */
#define OVCP_E_ISSUER_NOT_FOUND 0xE82A010Fu     /* an issuer certificate of the chain is missing */
#define OVCP_E_SIGNATURE_INVALID 0xE82A0127u    /* the signature does not match the content */
#define OVCP_E_CERT_REVOKED 0xE82A0130u
#define OVCP_E_CERT_EXPIRED 0xE82A0132u         /* outside its validity period */
#define OVCP_E_CERT_UNTRUSTED 0xE82A0146u       /* the chain fails for another reason */
#define OVCP_E_CERT_HELD 0xE82A0147u            /* revoked with the reason certificateHold */
#define OVCP_E_CANCELLED 0xE82A0137u            /* the user cancelled the key dialog */
#define OVCP_E_ALREADY_STORED 0xE82A0142u       /* certificate already in the store */
#define OVCP_E_CRL_NOT_NEWER 0xE82A0145u        /* the store holds this or a newer list */
#define OVCP_E_BAD_PARAMETER 0xE82A0101u
#define OVCP_E_KEY_FILE 0xE82A0102u             /* key file missing or not PKCS#12 */
#define OVCP_E_WRONG_PASSWORD 0xE82A0103u
#define OVCP_E_STORE_IO 0xE82A0104u
#define OVCP_E_BAD_MESSAGE 0xE82A0105u          /* not a CMS message / certificate / list */
#define OVCP_E_NO_PERSONAL_KEY 0xE82A0106u      /* the context was opened without the key */
#define OVCP_E_NOT_INITIALISED 0xE82A0107u
#define OVCP_E_NO_RECIPIENT_KEY 0xE82A0108u     /* the message is not for this key */
#define OVCP_E_INTERNAL 0xE82A01FFu

/* Login flags. */
#define OVCP_LOGIN_PERSONAL_KEY 0u
#define OVCP_LOGIN_NO_AUTHENTICATION 4u
#define OVCP_LOGIN_NO_AUTHORIZATION 5u

/* Attribute ids of ovcp_get_cert_attr. */
#define OVCP_ATTR_SUBJECT_BY_OID 4125u      /* parameter: OID text; subject name entry */
#define OVCP_ATTR_EXTENSION_BY_OID 4132u    /* parameter: OID text; extension, then subject entry */
#define OVCP_ATTR_ISSUER_BY_OID 4146u       /* parameter: OID text; issuer name entry */
#define OVCP_ATTR_ISSUER 4109u              /* issuer name, one line */
#define OVCP_ATTR_SERIAL 4110u              /* serial number, uppercase hexadecimal */
#define OVCP_ATTR_HOLDER_SERIAL 4111u       /* attribute certificate: its holder's serial; else own */
#define OVCP_ATTR_NOT_USABLE 44u            /* uint32: 1 outside the validity period, else 0 */
#define OVCP_ATTR_NOT_BEFORE 26u            /* int64: seconds since 1970 (UTC) */
#define OVCP_ATTR_NOT_AFTER 27u             /* int64: seconds since 1970 (UTC) */
#define OVCP_ATTR_COUNT 804u                /* uint32: number of subject name entries */
#define OVCP_ATTR_OID_AT 4162u              /* parameter: index (decimal text) */
#define OVCP_ATTR_NAME_AT 4164u
#define OVCP_ATTR_VALUE_AT 4163u
#define OVCP_ATTR_CERTIFICATE 1u            /* the certificate, DER */

/* Enumeration condition types. */
#define OVCP_COND_SUBJECT_BY_OID 4125u      /* oid + value text: subject entry equals value */
#define OVCP_COND_SERIAL 4111u              /* value text: serial number (hexadecimal) */
#define OVCP_COND_ATTRIBUTE_CERTS 803u      /* message (or null: the logged-in user) */

#define OVCP_ENUM_FIRST 0x80u
#define OVCP_ENUM_NEXT 0x40u

#define OVCP_MSG_NEW 0x100u
#define OVCP_MSG_SIGNED 0x200u
#define OVCP_MSG_PARAM_SIGNER_COUNT 263u
#define OVCP_MSG_ATTR_ATTRIBUTE_CERT 803u

#define OVCP_IMPORT_CERTIFICATE 1u
#define OVCP_IMPORT_CRL 2u

#define OVCP_INIT 1u
#define OVCP_RELEASE 2u

/* The private extension that makes an X.509 certificate an attribute certificate of
   this provider: a UTF8String with the serial number (uppercase hexadecimal) of the
   holder's certificate. */
#define OVCP_HOLDER_SERIAL_OID "2.25.211179617328479427451108823469437478051.1"

typedef struct ovcp_condition {
    uint32_t type;
    const char* oid;       /* OVCP_COND_SUBJECT_BY_OID */
    const char* value;     /* OVCP_COND_SUBJECT_BY_OID, OVCP_COND_SERIAL */
    ovcp_handle message;   /* OVCP_COND_ATTRIBUTE_CERTS */
} ovcp_condition;

/* Asked by a personal-key login for the key file (PKCS#12) and its password; both
   are NUL-terminated texts written into the buffers. Answers 0, or nonzero to cancel. */
typedef int (*ovcp_key_callback)(void* user, char* keyFile, size_t keyFileSize, char* password,
                                 size_t passwordSize);

OVCP_API const char* ovcp_version(void);
OVCP_API ovcp_result ovcp_init(const char* storeFolder, uint32_t mode);
OVCP_API void ovcp_set_key_callback(ovcp_key_callback callback, void* user);
OVCP_API ovcp_result ovcp_login(uint32_t flags, ovcp_handle* context);
OVCP_API ovcp_result ovcp_logout(ovcp_handle context);
OVCP_API ovcp_result ovcp_close_handle(ovcp_handle handle);
OVCP_API void ovcp_free(void* buffer);
OVCP_API ovcp_result ovcp_error_text(ovcp_result code, char* buffer, size_t* length);

OVCP_API ovcp_result ovcp_get_own_certificate(ovcp_handle context, ovcp_handle* certificate);
/* Two passes: buffer NULL answers the length (terminator included for texts). */
OVCP_API ovcp_result ovcp_get_cert_attr(ovcp_handle certificate, uint32_t id, const char* parameter,
                                        void* buffer, size_t* length);

OVCP_API ovcp_result ovcp_open_cert_enum(ovcp_handle context, const ovcp_condition* condition,
                                         ovcp_handle* enumeration);
OVCP_API ovcp_result ovcp_enum_add(ovcp_handle enumeration, const ovcp_condition* condition);
OVCP_API ovcp_result ovcp_enum_get(ovcp_handle enumeration, ovcp_handle* certificate, uint32_t flag);

/* Detached CMS signature of data by the personal key; *signature freed with ovcp_free. */
OVCP_API ovcp_result ovcp_sign(ovcp_handle context, const void* data, size_t size, uint8_t** signature,
                               size_t* signatureSize);
OVCP_API ovcp_result ovcp_open_msg(ovcp_handle context, const void* bytes, size_t size, ovcp_handle* message,
                                   uint32_t flags);
OVCP_API ovcp_result ovcp_msg_set_attribute(ovcp_handle message, uint32_t id, ovcp_handle certificate);
OVCP_API ovcp_result ovcp_msg_sign(ovcp_handle message);
OVCP_API ovcp_result ovcp_get_msg(ovcp_handle message, uint8_t** bytes, size_t* size);
OVCP_API ovcp_result ovcp_set_msg_content(ovcp_handle message, const void* content, size_t size);
OVCP_API ovcp_result ovcp_get_msg_param(ovcp_handle message, uint32_t id, uint32_t* value);
OVCP_API ovcp_result ovcp_msg_verify_sign_at_index(ovcp_handle message, uint32_t index);
OVCP_API ovcp_result ovcp_get_msg_sign(ovcp_handle message, uint32_t index, ovcp_handle* signature);
OVCP_API ovcp_result ovcp_find_cert_by_sign(ovcp_handle signature, ovcp_handle* certificate);
/* Optional: the signing time the signer put into the signature (seconds since 1970, UTC);
   OVCP_E_NOT_FOUND when the signature carries none. */
OVCP_API ovcp_result ovcp_get_sign_time(ovcp_handle signature, int64_t* seconds);

OVCP_API ovcp_result ovcp_encrypt(ovcp_handle context, const void* data, size_t size, size_t count,
                                  const ovcp_handle* certificates, uint8_t** out, size_t* outSize);
OVCP_API ovcp_result ovcp_decrypt(ovcp_handle context, const void* data, size_t size, uint8_t** out,
                                  size_t* outSize);

OVCP_API ovcp_result ovcp_import(ovcp_handle context, uint32_t type, const void* data, size_t size);
OVCP_API ovcp_result ovcp_flush(ovcp_handle context);

#ifdef __cplusplus
}
#endif

#endif
