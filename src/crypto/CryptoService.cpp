/*
 * Wraps the provider library and one lazily created TCryptMain session behind the data module's
 * crypto calls. EnsureCryptoApi is the gate: it checks the library through the configured path,
 * then builds the session and hands it the hooks stored here. Login, the store refresh, the
 * signed-text check and the signature dialog all pass through it. DestroyCryptoAPI drops the
 * session, and the next call rebuilds it.
 */
#include "crypto/CryptoService.h"

#include "common/Errors.h"
#include "reports/ReportValidation.h"

namespace ovidat::crypto {

CryptoService::CryptoService(CryptoEnvironment environment) : environment_(std::move(environment)) {}

CryptoService::~CryptoService() = default;

void CryptoService::setKeyPrompt(IKeyPrompt* prompt)
{
    // Stored as well as forwarded, so a session that EnsureCryptoApi creates later still receives
    // it; the dialog setter works the same way.
    keyPrompt_ = prompt;
    if (session_) session_->setKeyPrompt(prompt);
}

void CryptoService::setSignatureDialog(ISignatureDialog* dialog)
{
    signatureDialog_ = dialog;
    if (session_) session_->setSignatureDialog(dialog);
}

bool CryptoService::CheckInstallAvestDll(std::string& fullNameDll, bool showMessage)
{
    fullNameDll = environment_.cryptoApiPath ? environment_.cryptoApiPath() : std::string();
    if (CryptoLibrary::CheckInstallAvestDll(fullNameDll)) return true;
    if (showMessage && environment_.showError) environment_.showError(kLibraryNotFound);
    return false;
}

bool CryptoService::EnsureCryptoApi(bool showMessage)
{
    if (session_) return true;
    std::string fullNameDll;
    if (!CheckInstallAvestDll(fullNameDll, showMessage)) return false;
    // Built only after the library check passes, then given the hooks that the setters stored
    // while no session existed.
    session_ = std::make_unique<TCryptMain>(CryptoLibrary::process(), environment_.storeFolder,
                                            environment_.deployment);
    session_->setKeyPrompt(keyPrompt_);
    session_->setShowMessage(environment_.showMessage);
    session_->setSignatureDialog(signatureDialog_);
    return true;
}

std::optional<SelectedAttributeCertificate> CryptoService::SelectAttributeCertificate(TAttrCertList& list,
                                                                                      bool allowToNotSelect)
{
    if (chooser_ == nullptr) return std::nullopt;
    return chooser_->choose(list, allowToNotSelect);
}

bool CryptoService::LoginCrypto(std::string& errorMsg, bool showMessage, bool needToAuth)
{
    errorMsg.clear();
    if (!EnsureCryptoApi(showMessage)) return false;
    // The callback reads chooser_ when the session invokes it, so the chooser that is current at
    // that moment decides.
    session_->setSelectCerts(
        [this](TAttrCertList& list, bool allow) { return SelectAttributeCertificate(list, allow); });
    const bool force = environment_.forceSelectAttributeCertificate && environment_.forceSelectAttributeCertificate();
    bool result = false;
    try {
        result = session_->Login(needToAuth, force);
    } catch (const std::exception& error) {
        if (environment_.handleError) environment_.handleError(error, errorMsg, showMessage);
        else errorMsg = error.what();
        result = false;
    }
    // Only an authorizing login is judged by its outcome; with needToAuth false the answer is true
    // once the session exists, even if Login threw and errorMsg holds text.
    return needToAuth ? result && IsLoggedCrypto() : true;
}

bool CryptoService::LogoutCrypto()
{
    if (!IsLoggedCrypto()) return true;
    std::string message;
    if (session_->Logout(message)) return true;
    if (!message.empty() && environment_.showMessage) environment_.showMessage(message);
    return false;
}

std::uint8_t CryptoService::RefreshCertificateStore(ICertificateSource& storage, bool force, bool showMessage,
                                                    bool apply, std::string& message)
{
    message.clear();
    const std::string hash = storage.GetCertFilesHash();
    // Without a certHash callback the comparison is skipped and the update goes on as if forced;
    // apply false then only reports 1 with kNewListAvailable.
    if (!force && environment_.certHash && hash == environment_.certHash()) {
        message = kNoUpdateNeeded;
        return 0;
    }
    if (!apply) {
        message = kNewListAvailable;
        return 1;
    }
    const std::vector<CertData> files = storage.GetCertFiles();
    if (!EnsureCryptoApi(showMessage)) {
        message = kLibraryNotFound;
        return 255;
    }
    int imported = 0;
    try {
        session_->LoginWithoutAuthorization();
        for (const CertData& file : files) {
            if (file.FileType != 0 && file.FileType != 1) continue;
            try {
                if (file.FileType == 0) session_->ImportCERInRepository(file.FileBody);
                else session_->ImportCRLInRepository(file.FileBody);
                ++imported;
            } catch (const CryptoError& error) {
                // A certificate already stored, or a revocation list no newer than the stored one,
                // is skipped without counting; any other provider error aborts the whole import.
                const bool skipped = error.resultCode() == OVCP_E_ALREADY_STORED ||
                                     (file.FileType == 1 && error.resultCode() == OVCP_E_CRL_NOT_NEWER);
                if (!skipped) throw;
            }
        }
    } catch (...) {
        // Logging out before rethrowing leaves no session open; the stored hash stays unchanged,
        // so the next refresh tries again.
        LogoutCrypto();
        throw;
    }
    LogoutCrypto();
    if (environment_.setCertHash) environment_.setCertHash(hash);
    message = kUpdateDone;
    // The hash is saved even when nothing was new: three files that are all already stored give 0
    // with kUpdateDone.
    return imported > 0 ? 1 : 0;
}

bool CryptoService::CheckSignedXmlText(const std::string& text, std::string& errMessage)
{
    errMessage.clear();
    try {
        if (!LoginCrypto(errMessage, false, false)) return false;
        common::XmlDocument document = common::XmlDocument::parse(text);
        std::int16_t code = 0;
        std::string codes;
        // The check's code and the signer codes are discarded; only the verdict and errMessage
        // reach the caller.
        return session_->CheckXMLDocSignCorrectly(document, code, codes, "/ROOT/SignInfo", errMessage);
    } catch (const std::exception& error) {
        errMessage = error.what();
        return false;
    }
}

}  // namespace ovidat::crypto

namespace ovidat::crypto {

void CryptoService::ShowSignatureOfBlob(OwnerWindow owner, const std::string& schemaName, const std::string& blob,
                                        const std::string& path)
{
    common::XmlDocument document = common::XmlDocument::parse(blob);
    // Validation runs before login, so an invalid document raises without opening the session; an
    // empty schemaFolder selects the overload without a folder.
    if (environment_.schemaFolder.empty()) reports::ValidateReportXML(document, schemaName);
    else reports::ValidateReportXML(document, schemaName, environment_.schemaFolder);
    std::string error;
    if (!LoginCrypto(error, true, false)) return;
    session_->ShowDlgAboutObject(document, path, owner, true);
}

}  // namespace ovidat::crypto
