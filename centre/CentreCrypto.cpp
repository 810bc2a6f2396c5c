/*
 * Builds the centre's crypto session from the [Crypto] section of centre.ini and uses it around
 * document processing. loadCentreCryptoSettings resolves the paths; the CentreCrypto constructor
 * loads the provider library, reads the key password and logs in through a one-shot key prompt.
 * SignedDocumentProcessor opens each incoming document before the inner processor judges it, and
 * SigningTicketFinisher signs outgoing documents; both hold the session's mutex only while calling
 * into the session.
 */
#include "CentreCrypto.h"

#include <fstream>

#include "common/Errors.h"
#include "common/SecretString.h"
#include "crypto/ReceivedDocument.h"
#include "platform/IniFile.h"

namespace ovidat::centre {
namespace fs = std::filesystem;
namespace {

// An empty value stays empty (unset); absolute paths are kept as given, relative ones are joined
// to the data folder.
fs::path inFolder(const fs::path& folder, const std::string& value)
{
    if (value.empty()) return {};
    const fs::path path(value);
    return path.is_absolute() ? path : folder / path;
}

// Uses the Linux /proc/self/exe link; when it cannot be read the result is empty, and the default
// provider path becomes the bare library file name.
fs::path executableFolder()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

// Only the first line counts; a trailing CR from a CRLF file is dropped, and an empty file gives
// an empty password.
std::string readPassword(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("centre.ini: the key password file " + file.string() + " cannot be read");
    std::string password;
    std::getline(in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

// Hands the centre's key file and password to the provider's login.
class KeyFromSettings : public crypto::IKeyPrompt {
public:
    KeyFromSettings(std::string file, std::string password) : file_(std::move(file)), password_(std::move(password)) {}
    // The stored password is wiped on destruction; copying is deleted so no second object holds
    // it.
    ~KeyFromSettings() override { common::wipe(password_); }
    KeyFromSettings(const KeyFromSettings&) = delete;
    KeyFromSettings& operator=(const KeyFromSettings&) = delete;
    // Answers every request with the configured pair and never declines.
    bool askKey(std::string& file, std::string& password) override
    {
        file = file_;
        password = password_;
        return true;
    }

private:
    std::string file_;
    std::string password_;
};

}  // namespace

CentreCryptoSettings loadCentreCryptoSettings(const fs::path& dataFolder)
{
    const platform::TIniFile ini((dataFolder / "centre.ini").string());
    CentreCryptoSettings settings;
    settings.provider = inFolder(dataFolder, ini.ReadString("Crypto", "Provider", "")).string();
    if (settings.provider.empty()) settings.provider = (executableFolder() / crypto::CryptoLibrary::kFileName).string();
    // The store defaults to crypto-store in the data folder; an empty key file leaves enabled()
    // false.
    settings.store = inFolder(dataFolder, ini.ReadString("Crypto", "Store", "crypto-store"));
    settings.keyFile = inFolder(dataFolder, ini.ReadString("Crypto", "KeyFile", ""));
    settings.passwordFile = inFolder(dataFolder, ini.ReadString("Crypto", "KeyPasswordFile", ""));
    return settings;
}

CentreCrypto::CentreCrypto(const CentreCryptoSettings& settings)
{
    std::string reason;
    // The library is loaded before the password file is checked, so a bad provider is reported
    // first.
    auto library = crypto::CryptoLibrary::open(settings.provider, &reason);
    if (!library) throw Error("The crypto provider " + settings.provider + " cannot be loaded: " + reason);
    if (settings.passwordFile.empty()) throw Error("centre.ini: [Crypto] KeyPasswordFile is missing");
    std::string password = readPassword(settings.passwordFile);
    // key keeps its own copy of the password, wiped when the constructor ends; the local copy is
    // wiped at once.
    KeyFromSettings key(settings.keyFile.string(), password);
    common::wipe(password);
    session_ = std::make_unique<crypto::TCryptMain>(library, settings.store.string(), crypto::CryptoDeployment{});
    session_->setKeyPrompt(&key);
    // The centre's certificate carries no registration code, so the login answers false
    // for signing reports; what counts is that the key is open.
    session_->Login(true, false);
    // The prompt points at a stack object, so it is cleared before the constructor returns and the
    // session keeps no pointer to it.
    session_->setKeyPrompt(nullptr);
    if (!session_->IsLogged())
        throw Error("The centre's key " + settings.keyFile.string() + " cannot be opened (file or password)");
}

CentreCrypto::~CentreCrypto() = default;

// Only the opening runs under the session's mutex; the inner processor runs after the lock is
// released.
DocumentVerdict SignedDocumentProcessor::process(const std::string& documentBody, const CentreSettings& settings)
{
    crypto::ReceivedDocument opened;
    {
        std::lock_guard lock(crypto_->mutex());
        opened = crypto::OpenReceivedDocument(crypto_->session(), documentBody, "/REPORT_ROOT/SignInfo");
    }
    if (opened.accepted) return inner_->process(opened.document, settings);
    // The ticket still names the report when the document could be read.
    DocumentVerdict verdict = opened.document.empty() ? DocumentVerdict{} : inner_->process(opened.document, settings);
    verdict.accepted = false;
    verdict.reasons = verdict.reasons.empty() ? opened.reason : opened.reason + "\n" + verdict.reasons;
    return verdict;
}

std::string SigningTicketFinisher::finish(std::string ticketDocument)
{
    // The document is parsed before the lock is taken, so only the signing itself holds the
    // session.
    common::XmlDocument document = common::XmlDocument::parse(ticketDocument);
    std::string bytes, error;
    std::lock_guard lock(crypto_->mutex());
    if (!crypto::SignIssuedDocument(crypto_->session(), document, bytes, error))
        throw Error("The ticket cannot be signed: " + error);
    return bytes;
}

}  // namespace ovidat::centre
