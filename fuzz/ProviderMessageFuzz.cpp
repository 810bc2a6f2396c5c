// Feeds arbitrary bytes to the provider's parsers: a signed message (open, content,
// signer count, verification, signer certificate), enveloped data, and the import of a
// certificate or a revocation list. Nothing may crash, leak or hang.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "crypto/provider/OvidatCryptoProvider.h"

namespace {

ovcp_handle context()
{
    static ovcp_handle value = [] {
        const std::string folder = (std::filesystem::temp_directory_path() / "ovidat-fuzz-store").string();
        ovcp_init(folder.c_str(), OVCP_INIT);
        ovcp_handle created = nullptr;
        ovcp_login(OVCP_LOGIN_NO_AUTHORIZATION, &created);
        return created;
    }();
    return value;
}

void signedMessage(const std::uint8_t* data, std::size_t size)
{
    ovcp_handle message = nullptr;
    if (ovcp_open_msg(context(), data, size, &message, OVCP_MSG_SIGNED) != OVCP_OK) return;
    const char content[] = "<ROOT/>";
    ovcp_set_msg_content(message, content, sizeof(content) - 1);
    std::uint32_t count = 0;
    ovcp_get_msg_param(message, OVCP_MSG_PARAM_SIGNER_COUNT, &count);
    ovcp_msg_verify_sign_at_index(message, 0);
    ovcp_handle signature = nullptr;
    if (ovcp_get_msg_sign(message, 0, &signature) == OVCP_OK) {
        ovcp_handle certificate = nullptr;
        if (ovcp_find_cert_by_sign(signature, &certificate) == OVCP_OK) {
            std::size_t length = 0;
            ovcp_get_cert_attr(certificate, OVCP_ATTR_COUNT, nullptr, nullptr, &length);
            ovcp_close_handle(certificate);
        }
        ovcp_close_handle(signature);
    }
    ovcp_condition carried{OVCP_COND_ATTRIBUTE_CERTS, nullptr, nullptr, message};
    ovcp_handle enumeration = nullptr;
    if (ovcp_open_cert_enum(context(), &carried, &enumeration) == OVCP_OK) ovcp_close_handle(enumeration);
    ovcp_close_handle(message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the parser, the rest is its input.
    const std::uint8_t kind = data[0] % 4;
    ++data, --size;
    if (kind == 0) {
        signedMessage(data, size);
    } else if (kind == 1) {
        std::uint8_t* out = nullptr;
        std::size_t outSize = 0;
        if (ovcp_decrypt(context(), data, size, &out, &outSize) == OVCP_OK) ovcp_free(out);
    } else {
        // Imports stay in memory: no flush, so the store folder is never written.
        ovcp_handle store = nullptr;
        if (ovcp_login(OVCP_LOGIN_NO_AUTHORIZATION, &store) != OVCP_OK) return 0;
        ovcp_import(store, kind == 2 ? OVCP_IMPORT_CERTIFICATE : OVCP_IMPORT_CRL, data, size);
        ovcp_logout(store);
    }
    return 0;
}
