#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "crypto/provider/OvidatCryptoProvider.h"

namespace ovidat::crypto {

// The entry points of a loaded crypto provider (docs/crypto-provider.md).
struct ProviderApi {
    decltype(&ovcp_version) version = nullptr;
    decltype(&ovcp_init) init = nullptr;
    decltype(&ovcp_set_key_callback) setKeyCallback = nullptr;
    decltype(&ovcp_login) login = nullptr;
    decltype(&ovcp_logout) logout = nullptr;
    decltype(&ovcp_close_handle) closeHandle = nullptr;
    decltype(&ovcp_free) free = nullptr;
    decltype(&ovcp_error_text) errorText = nullptr;
    decltype(&ovcp_get_own_certificate) getOwnCertificate = nullptr;
    decltype(&ovcp_get_cert_attr) getCertAttr = nullptr;
    decltype(&ovcp_open_cert_enum) openCertEnum = nullptr;
    decltype(&ovcp_enum_add) enumAdd = nullptr;
    decltype(&ovcp_enum_get) enumGet = nullptr;
    decltype(&ovcp_sign) sign = nullptr;
    decltype(&ovcp_open_msg) openMsg = nullptr;
    decltype(&ovcp_msg_set_attribute) msgSetAttribute = nullptr;  // optional
    decltype(&ovcp_msg_sign) msgSign = nullptr;
    decltype(&ovcp_get_msg) getMsg = nullptr;
    decltype(&ovcp_set_msg_content) setMsgContent = nullptr;
    decltype(&ovcp_get_msg_param) getMsgParam = nullptr;
    decltype(&ovcp_msg_verify_sign_at_index) msgVerifySignAtIndex = nullptr;
    decltype(&ovcp_get_msg_sign) getMsgSign = nullptr;
    decltype(&ovcp_find_cert_by_sign) findCertBySign = nullptr;
    decltype(&ovcp_get_sign_time) getSignTime = nullptr;  // optional
    decltype(&ovcp_encrypt) encrypt = nullptr;
    decltype(&ovcp_decrypt) decrypt = nullptr;  // optional
    decltype(&ovcp_import) import = nullptr;
    decltype(&ovcp_flush) flush = nullptr;
};

// A crypto provider library loaded with dlopen from the folder of the configured path
// (setting CryptoAPIPath) and the fixed file name kFileName. Optional entries are gated by
// the provider's version text, compared as text: attaching an attribute certificate to a
// message only above "3.3.3", enumerating attribute certificates only above "3.4.0";
// a gated or missing entry answers OVCP_E_NOT_SUPPORTED.
class CryptoLibrary {
public:
    static constexpr const char* kFileName = "libovidat-crypto-provider.so";

    // The library file for a configured path: its folder plus kFileName (an empty path: kFileName).
    static std::string libraryFile(const std::string& configuredPath);
    // Loads the library; nullptr when it cannot be loaded or lacks a required entry
    // (reason: the loader's text).
    static std::shared_ptr<CryptoLibrary> open(const std::string& configuredPath, std::string* reason = nullptr);

    // The process-wide library: loaded by the first successful call, kept until the process ends.
    static bool CheckInstallAvestDll(const std::string& configuredPath);
    static std::shared_ptr<CryptoLibrary> process();

    ~CryptoLibrary();
    CryptoLibrary(const CryptoLibrary&) = delete;
    CryptoLibrary& operator=(const CryptoLibrary&) = delete;

    const std::string& version() const { return version_; }
    const std::string& fileName() const { return fileName_; }
    const ProviderApi& api() const { return api_; }

    ovcp_result msgSetAttribute(ovcp_handle message, std::uint32_t id, ovcp_handle certificate) const;
    ovcp_result openCertEnum(ovcp_handle context, const ovcp_condition* condition, ovcp_handle* enumeration) const;
    ovcp_result enumAdd(ovcp_handle enumeration, const ovcp_condition* condition) const;

    // The provider's text for a result code (empty when it has none).
    std::string errorText(ovcp_result code) const;
    // 0 passes; any other code raises CryptoError with the provider's text, or with
    // "Ошибка AvCryptMail. Код ошибки: %d" (the code as signed decimal) when it has none.
    void check(ovcp_result code) const;

private:
    CryptoLibrary() = default;
    bool attributeCertificatesEnabled() const;

    void* module_ = nullptr;
    std::string fileName_;
    std::string version_ = "0.0.0.0";
    ProviderApi api_;
};

// Closes a provider handle when it goes out of scope; errors while closing are ignored.
class ProviderHandle {
public:
    ProviderHandle() = default;  // no library: never holds a handle
    ProviderHandle(const CryptoLibrary& library) : library_(&library) {}
    ProviderHandle(const CryptoLibrary& library, ovcp_handle handle) : library_(&library), handle_(handle) {}
    ~ProviderHandle() { reset(); }
    ProviderHandle(ProviderHandle&& other) noexcept : library_(other.library_), handle_(other.release()) {}
    ProviderHandle& operator=(ProviderHandle&& other) noexcept;
    ProviderHandle(const ProviderHandle&) = delete;
    ProviderHandle& operator=(const ProviderHandle&) = delete;

    ovcp_handle get() const { return handle_; }
    ovcp_handle* out()
    {
        reset();
        return &handle_;
    }
    ovcp_handle release()
    {
        ovcp_handle handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void reset();
    explicit operator bool() const { return handle_ != nullptr; }

private:
    const CryptoLibrary* library_ = nullptr;
    ovcp_handle handle_ = nullptr;
};

}  // namespace ovidat::crypto
