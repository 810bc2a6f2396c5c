// The certificate store folder of the provider: certs/*.cer and crls/*.crl (DER),
// imports written atomically by flush, and the chain and revocation check.
#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ProviderObjects.h"

namespace ovidat::crypto::provider {
namespace {

namespace fs = std::filesystem;

// An unreadable or missing file answers an empty string, the same as an empty file.
std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    if (file) bytes << file.rdbuf();
    return bytes.str();
}

// Tries DER first and PEM second, so both encodings are accepted on import and on load; null when
// neither decodes, and the caller owns the result.
template <typename T>
T* parse(const std::string& bytes, T* (*fromDer)(T**, const unsigned char**, long),
         T* (*fromPem)(BIO*, T**, pem_password_cb*, void*))
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (T* value = fromDer(nullptr, &data, long(bytes.size()))) return value;
    // Read-only BIO over the same bytes; nothing is copied.
    BIO* bio = BIO_new_mem_buf(bytes.data(), int(bytes.size()));
    T* value = fromPem(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return value;
}

// Empty when encoding fails.
std::string crlDer(X509_CRL* list)
{
    unsigned char* der = nullptr;
    const int size = i2d_X509_CRL(list, &der);
    std::string bytes(reinterpret_cast<char*>(der), size > 0 ? std::size_t(size) : 0);
    OPENSSL_free(der);
    return bytes;
}

// Lowercase here, unlike serial numbers, because it only forms file names.
std::string hexOf(const unsigned char* data, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += std::string{kDigits[data[i] >> 4], kDigits[data[i] & 15]};
    return text;
}

// Names the file by the first 16 of SHA-256's 32 octets, as 32 lowercase digits, so the same
// certificate always maps to the same file.
std::string certificateFileName(X509* certificate)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    X509_digest(certificate, EVP_sha256(), digest, &size);
    return "certs/" + hexOf(digest, 16) + ".cer";
}

// Named by the issuer name, not the list's content, so a newer list from the same issuer
// overwrites the older file.
std::string listFileName(X509_CRL* list)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    unsigned char* der = nullptr;
    const int length = i2d_X509_NAME(X509_CRL_get_issuer(list), &der);
    EVP_Digest(der, std::size_t(length), digest, &size, EVP_sha256(), nullptr);
    OPENSSL_free(der);
    return "crls/" + hexOf(digest, 16) + ".crl";
}

// Writes bytes to path through a unique temporary file in the same folder: data and
// folder synced, then renamed over the old file, so the file is whole or untouched.
bool writeAtomically(const fs::path& path, const std::string& bytes)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    // mkstemp replaces the six X's in place; the temporary lies beside the target, so the rename
    // stays on one filesystem.
    std::string temporary = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0644);
    std::size_t written = 0;
    // write may store fewer bytes than asked, hence the loop; an error or a zero write stops it,
    // and the size check below then fails.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += std::size_t(n);
    }
    // The data must reach disk before the rename makes it visible under the real name.
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    // On any failure the temporary is removed and the old file is left as it was.
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable; a failure here still answers true.
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Pending writes are keyed by file name: a later import to the same name replaces the earlier
// bytes, so flush writes each file once.
void replacePending(Store& store, StoreFile file)
{
    for (StoreFile& pending : store.pending) {
        if (pending.name == file.name) {
            pending = std::move(file);
            return;
        }
    }
    store.pending.push_back(std::move(file));
}

ovcp_result importCertificate(Store& store, const std::string& bytes)
{
    // Duplicates are found by full comparison against every certificate held in memory, whether
    // loaded or imported earlier.
    CertPtr certificate(parse<X509>(bytes, d2i_X509, PEM_read_bio_X509));
    if (!certificate) return OVCP_E_BAD_MESSAGE;
    for (const CertPtr& stored : store.certificates) {
        if (X509_cmp(stored.get(), certificate.get()) == 0) return OVCP_E_ALREADY_STORED;
    }
    // The certificate is usable at once from memory; it reaches disk only when flushStore runs.
    replacePending(store, {certificateFileName(certificate.get()), toDer(certificate.get())});
    store.certificates.push_back(std::move(certificate));
    return OVCP_OK;
}

ovcp_result importList(Store& store, const std::string& bytes)
{
    CrlPtr list(parse<X509_CRL>(bytes, d2i_X509_CRL, PEM_read_bio_X509_CRL));
    if (!list) return OVCP_E_BAD_MESSAGE;
    // At most one list per issuer is kept in memory: an equal or older lastUpdate is refused, a
    // newer one replaces the stored list.
    for (auto stored = store.lists.begin(); stored != store.lists.end(); ++stored) {
        if (X509_NAME_cmp(X509_CRL_get_issuer(stored->get()), X509_CRL_get_issuer(list.get())) != 0) continue;
        if (ASN1_TIME_compare(X509_CRL_get0_lastUpdate(stored->get()), X509_CRL_get0_lastUpdate(list.get())) >= 0)
            return OVCP_E_CRL_NOT_NEWER;
        store.lists.erase(stored);
        break;
    }
    replacePending(store, {listFileName(list.get()), crlDer(list.get())});
    store.lists.push_back(std::move(list));
    return OVCP_OK;
}

// EXFLAG_SS is OpenSSL's cached self-signed flag; these certificates become trust anchors in
// verifyChain.
bool selfSigned(X509* certificate)
{
    return (X509_get_extension_flags(certificate) & EXFLAG_SS) != 0;
}

// Reached only after the verifier reported revocation; the entry's reason tells a hold from other
// revocations, and a missing reason (-1) or no matching list still answers revoked.
ovcp_result revocationCode(const Store& store, X509* certificate)
{
    for (const CrlPtr& list : store.lists) {
        X509_REVOKED* entry = nullptr;
        if (X509_CRL_get0_by_cert(list.get(), &entry, certificate) <= 0 || entry == nullptr) continue;
        auto* reason = static_cast<ASN1_ENUMERATED*>(X509_REVOKED_get_ext_d2i(entry, NID_crl_reason, nullptr, nullptr));
        const long value = reason != nullptr ? ASN1_ENUMERATED_get(reason) : -1;
        ASN1_ENUMERATED_free(reason);
        return value == CRL_REASON_CERTIFICATE_HOLD ? OVCP_E_CERT_HELD : OVCP_E_CERT_REVOKED;
    }
    return OVCP_E_CERT_REVOKED;
}

// An expired list counts as a missing one; every error not listed here becomes untrusted.
ovcp_result codeOf(int error, const Store& store, X509* failing)
{
    switch (error) {
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
            return OVCP_E_ISSUER_NOT_FOUND;
        case X509_V_ERR_UNABLE_TO_GET_CRL:
        case X509_V_ERR_CRL_HAS_EXPIRED:
        case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER:
            return OVCP_E_CRL_NOT_FOUND;
        case X509_V_ERR_CERT_REVOKED:
            return revocationCode(store, failing);
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return OVCP_E_CERT_EXPIRED;
        default:
            return OVCP_E_CERT_UNTRUSTED;
    }
}

}  // namespace

// Takes an extra reference, so the returned owner and the original holder each free their own;
// null stays null.
CertPtr shareCert(X509* certificate)
{
    if (certificate != nullptr) X509_up_ref(certificate);
    return CertPtr(certificate);
}

// Empty when encoding fails.
std::string toDer(X509* certificate)
{
    unsigned char* der = nullptr;
    const int size = i2d_X509(certificate, &der);
    std::string bytes(reinterpret_cast<char*>(der), size > 0 ? std::size_t(size) : 0);
    OPENSSL_free(der);
    return bytes;
}

// Appends to the store's vectors without clearing them; a missing subfolder or directory error
// ends that scan quietly and undecodable files are skipped. Only the extension decides the kind,
// whichever subfolder a file is in.
void loadStore(Store& store)
{
    const fs::path folder = storeFolder();
    std::error_code error;
    for (const char* sub : {"certs", "crls"}) {
        for (fs::directory_iterator it(folder / sub, error), end; !error && it != end; it.increment(error)) {
            const fs::path path = it->path();
            if (path.extension() == ".cer") {
                if (X509* certificate = parse<X509>(readFile(path), d2i_X509, PEM_read_bio_X509))
                    store.certificates.emplace_back(certificate);
            } else if (path.extension() == ".crl") {
                if (X509_CRL* list = parse<X509_CRL>(readFile(path), d2i_X509_CRL, PEM_read_bio_X509_CRL))
                    store.lists.emplace_back(list);
            }
        }
    }
}

// Any other type answers a bad parameter without touching the store.
ovcp_result importBytes(Store& store, std::uint32_t type, const std::string& bytes)
{
    if (type == OVCP_IMPORT_CERTIFICATE) return importCertificate(store, bytes);
    if (type == OVCP_IMPORT_CRL) return importList(store, bytes);
    return OVCP_E_BAD_PARAMETER;
}

// Writes pending files in order and drops each only after it succeeded; on failure the rest stay
// pending, so a later flush retries them.
ovcp_result flushStore(Store& store)
{
    const fs::path folder = storeFolder();
    while (!store.pending.empty()) {
        if (!writeAtomically(folder / store.pending.front().name, store.pending.front().bytes)) return OVCP_E_STORE_IO;
        store.pending.erase(store.pending.begin());
    }
    return OVCP_OK;
}

ovcp_result verifyChain(const Store& store, X509* certificate, const std::vector<X509*>& extra)
{
    // A fresh verifier per call: self-signed store certificates become anchors, the others
    // intermediates, and attribute certificates serve as neither.
    X509_STORE* trusted = X509_STORE_new();
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    for (const CertPtr& stored : store.certificates) {
        if (isAttributeCertificate(stored.get())) continue;
        if (selfSigned(stored.get())) {
            X509_STORE_add_cert(trusted, stored.get());
        } else {
            sk_X509_push(untrusted, stored.get());
        }
    }
    // Certificates carried in a message may only serve as intermediates, never as anchors.
    for (X509* more : extra) {
        if (!isAttributeCertificate(more) && !selfSigned(more)) sk_X509_push(untrusted, more);
    }
    // With CRL_CHECK_ALL each certificate of the chain needs a current list from its issuer, not
    // only the leaf; a missing one fails the check.
    for (const CrlPtr& list : store.lists) X509_STORE_add_crl(trusted, list.get());
    X509_STORE_set_flags(trusted, X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
    X509_STORE_CTX* check = X509_STORE_CTX_new();
    ovcp_result result = OVCP_E_INTERNAL;
    if (check != nullptr && X509_STORE_CTX_init(check, trusted, certificate, untrusted) == 1) {
        if (X509_verify_cert(check) == 1) {
            result = OVCP_OK;
        } else {
            // The certificate where verification stopped, so a revoked intermediate is the one
            // looked up in the lists, not the leaf.
            X509* failing = X509_STORE_CTX_get_current_cert(check);
            result = codeOf(X509_STORE_CTX_get_error(check), store, failing != nullptr ? failing : certificate);
        }
    }
    // The stack only borrows its certificates and the verifier holds its own references, so
    // freeing both leaves the store intact.
    X509_STORE_CTX_free(check);
    sk_X509_free(untrusted);
    X509_STORE_free(trusted);
    return result;
}

// OVIDAT_CERT_STORE if set and non-empty, else XDG_DATA_HOME, else HOME plus /.local/share, else
// ./.local/share; HOME=/home/u gives /home/u/.local/share/TAVRO/Ovidat/CertStore.
std::string storeFolderDefault()
{
    if (const char* explicitFolder = std::getenv("OVIDAT_CERT_STORE"); explicitFolder && *explicitFolder)
        return explicitFolder;
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string base = data && *data ? data : std::string(std::getenv("HOME") ? std::getenv("HOME") : ".") + "/.local/share";
    return base + "/TAVRO/Ovidat/CertStore";
}

}  // namespace ovidat::crypto::provider
