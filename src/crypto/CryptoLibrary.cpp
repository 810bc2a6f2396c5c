/*
 * Loads the crypto provider shared library and binds its entry points by name. open builds the
 * file name from the configured path, loads it with dlopen, fills ProviderApi through resolveAll
 * and reads the version text. CheckInstallAvestDll keeps one such library per process behind a
 * mutex, and process hands it out. The wrappers gate optional entries on the version text and turn
 * result codes into CryptoError through check. ProviderHandle closes each handle through the
 * library it was given.
 */
#include "crypto/CryptoLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "common/Errors.h"

namespace ovidat::crypto {
namespace {

// A missing optional entry stays nullptr but still counts as success, so callers must test
// optional pointers before calling them.
template <typename Function>
bool resolve(void* module, const char* name, Function& entry, bool required)
{
    entry = reinterpret_cast<Function>(::dlsym(module, name));
    return entry != nullptr || !required;
}

bool resolveAll(void* module, ProviderApi& api, std::string& missing)
{
    bool ok = true;
    // Collects every missing required name, comma-separated, e.g. "ovcp_init, ovcp_sign", instead
    // of stopping at the first.
    auto need = [&](const char* name, auto& entry, bool required = true) {
        if (!resolve(module, name, entry, required)) {
            ok = false;
            missing += std::string(missing.empty() ? "" : ", ") + name;
        }
    };
    need("ovcp_version", api.version, false);
    need("ovcp_init", api.init);
    need("ovcp_set_key_callback", api.setKeyCallback);
    need("ovcp_login", api.login);
    need("ovcp_logout", api.logout);
    need("ovcp_close_handle", api.closeHandle);
    need("ovcp_free", api.free);
    need("ovcp_error_text", api.errorText);
    need("ovcp_get_own_certificate", api.getOwnCertificate);
    need("ovcp_get_cert_attr", api.getCertAttr);
    need("ovcp_open_cert_enum", api.openCertEnum);
    need("ovcp_enum_add", api.enumAdd);
    need("ovcp_enum_get", api.enumGet);
    need("ovcp_sign", api.sign);
    need("ovcp_open_msg", api.openMsg);
    need("ovcp_msg_set_attribute", api.msgSetAttribute, false);
    need("ovcp_msg_sign", api.msgSign);
    need("ovcp_get_msg", api.getMsg);
    need("ovcp_set_msg_content", api.setMsgContent);
    need("ovcp_get_msg_param", api.getMsgParam);
    need("ovcp_msg_verify_sign_at_index", api.msgVerifySignAtIndex);
    need("ovcp_get_msg_sign", api.getMsgSign);
    need("ovcp_find_cert_by_sign", api.findCertBySign);
    need("ovcp_get_sign_time", api.getSignTime, false);
    need("ovcp_encrypt", api.encrypt);
    need("ovcp_decrypt", api.decrypt, false);
    need("ovcp_import", api.import);
    need("ovcp_flush", api.flush);
    return ok;
}

struct ProcessLibrary {
    std::mutex mutex;
    std::shared_ptr<CryptoLibrary> library;
};

ProcessLibrary& processLibrary()
{
    // A function-local static is initialised once, even with several threads, and lives until the
    // process exits.
    static ProcessLibrary value;
    return value;
}

}  // namespace

std::string CryptoLibrary::libraryFile(const std::string& configuredPath)
{
    // For "/opt/a/x.so" this gives "/opt/a/libovidat-crypto-provider.so"; for "x.so" the parent is
    // empty and the bare kFileName goes to dlopen's usual search. The configured file name itself
    // is never used.
    if (configuredPath.empty()) return kFileName;
    const std::filesystem::path folder = std::filesystem::path(configuredPath).parent_path();
    return folder.empty() ? std::string(kFileName) : (folder / kFileName).string();
}

std::shared_ptr<CryptoLibrary> CryptoLibrary::open(const std::string& configuredPath, std::string* reason)
{
    // The constructor is private, so make_shared cannot be used here.
    std::shared_ptr<CryptoLibrary> library(new CryptoLibrary);
    library->fileName_ = libraryFile(configuredPath);
    // RTLD_NOW makes dlopen itself fail on unresolved symbols; RTLD_LOCAL keeps the provider's
    // symbols out of the global namespace.
    library->module_ = ::dlopen(library->fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library->module_ == nullptr) {
        if (reason != nullptr) *reason = ::dlerror();
        return nullptr;
    }
    std::string missing;
    // Returning nullptr destroys the local shared_ptr, whose destructor closes the module again.
    if (!resolveAll(library->module_, library->api_, missing)) {
        if (reason != nullptr) *reason = library->fileName_ + ": missing " + missing;
        return nullptr;
    }
    // A null version text is skipped because assigning a null char pointer to std::string is
    // undefined.
    if (library->api_.version != nullptr && library->api_.version() != nullptr)
        library->version_ = library->api_.version();
    return library;
}

bool CryptoLibrary::CheckInstallAvestDll(const std::string& configuredPath)
{
    ProcessLibrary& process = processLibrary();
    std::lock_guard lock(process.mutex);
    // Only a successful load is kept. After a failure the next call tries again, but once a
    // library is loaded, later paths are ignored.
    if (!process.library) process.library = open(configuredPath);
    return process.library != nullptr;
}

std::shared_ptr<CryptoLibrary> CryptoLibrary::process()
{
    ProcessLibrary& process = processLibrary();
    std::lock_guard lock(process.mutex);
    return process.library;
}

CryptoLibrary::~CryptoLibrary()
{
    if (module_ != nullptr) ::dlclose(module_);
}

bool CryptoLibrary::attributeCertificatesEnabled() const
{
    return version_ > "3.4.0";
}

ovcp_result CryptoLibrary::msgSetAttribute(ovcp_handle message, std::uint32_t id, ovcp_handle certificate) const
{
    if (api_.msgSetAttribute == nullptr || !(version_ > "3.3.3")) return OVCP_E_NOT_SUPPORTED;
    return api_.msgSetAttribute(message, id, certificate);
}

ovcp_result CryptoLibrary::openCertEnum(ovcp_handle context, const ovcp_condition* condition,
                                        ovcp_handle* enumeration) const
{
    // Only the attribute-certificate condition is gated; every other condition goes straight to
    // the provider.
    if (condition != nullptr && condition->type == OVCP_COND_ATTRIBUTE_CERTS && !attributeCertificatesEnabled())
        return OVCP_E_NOT_SUPPORTED;
    return api_.openCertEnum(context, condition, enumeration);
}

ovcp_result CryptoLibrary::enumAdd(ovcp_handle enumeration, const ovcp_condition* condition) const
{
    return api_.enumAdd(enumeration, condition);
}

std::string CryptoLibrary::errorText(ovcp_result code) const
{
    std::size_t length = 0;
    // The first call asks only for the length, including the terminator; a length of 0 or 1 means
    // there is no text.
    if (api_.errorText(code, nullptr, &length) != OVCP_OK || length <= 1) return {};
    std::vector<char> buffer(length);
    if (api_.errorText(code, buffer.data(), &length) != OVCP_OK) return {};
    return std::string(buffer.data());
}

void CryptoLibrary::check(ovcp_result code) const
{
    if (code == OVCP_OK) return;
    std::string text = errorText(code);
    // The signed cast makes codes with the high bit set print as negative numbers.
    if (text.empty()) text = "Ошибка AvCryptMail. Код ошибки: " + std::to_string(static_cast<std::int32_t>(code));
    throw CryptoError(code, text);
}

ProviderHandle& ProviderHandle::operator=(ProviderHandle&& other) noexcept
{
    // Without the self-check, reset would close the very handle about to be taken over.
    if (this != &other) {
        reset();
        library_ = other.library_;
        handle_ = other.release();
    }
    return *this;
}

void ProviderHandle::reset()
{
    // A handle with no library is only forgotten, and the result of closeHandle is ignored.
    if (handle_ != nullptr && library_ != nullptr) library_->api().closeHandle(handle_);
    handle_ = nullptr;
}

}  // namespace ovidat::crypto
