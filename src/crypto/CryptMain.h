#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/XmlDocument.h"
#include "crypto/CertExtInfo.h"
#include "crypto/CryptTypes.h"
#include "crypto/SignatureInfo.h"

namespace ovidat::crypto {

// Values of the installation that the session needs (deployment file, [Crypto]).
struct CryptoDeployment {
    std::string recipientEmails;     // ";"-separated addresses of the centre's certificates
    std::string rootAuthorityEmail;  // address of the root authority that issues them
};

// The crypto session of the workstation: one provider context, the signer who logged in,
// the registration codes the signature carries; signs, encrypts and checks documents.
class TCryptMain {
public:
    static constexpr const char* kNoSignature = "Документ не содержит ЭЦП.";
    static constexpr const char* kOneSignerOnly =
        "Отчет должен быть подписан только одним сертификатом. Найдено в документе: ";
    static constexpr const char* kNoRecipients =
        "В списке действующих сертификатов не найдены сертификаты получателей статистической отчетности в "
        "электронном формате\r\n(возможно не установлено доверие УЦ).\r\nПроверьте и при необходимости поместите "
        "сертификат УЦ в справочник доверенных УЦ\r\n(в персональном менеджере сертификатов Авест)\r\nи обновите "
        "список действующих сертификатов.";

    // storeFolder: the provider's certificate store (empty: the provider's default).
    TCryptMain(std::shared_ptr<CryptoLibrary> library, const std::string& storeFolder, CryptoDeployment deployment);
    ~TCryptMain();
    TCryptMain(const TCryptMain&) = delete;
    TCryptMain& operator=(const TCryptMain&) = delete;

    void setKeyPrompt(IKeyPrompt* prompt);
    void setShowMessage(ShowMessage showMessage) { showMessage_ = std::move(showMessage); }
    void setSelectCerts(TSelectCert select) { FLoggedCertExtInfo.SelectCerts = std::move(select); }
    void setSignatureDialog(ISignatureDialog* dialog) { signatureDialog_ = dialog; }

    bool IsLogged() const { return FIsLogged; }
    const TSignPersonInfo& LoggedPersonInfo() const { return FLoggedPersonInfo; }
    TCertExtInfo& LoggedCertExtInfo() { return FLoggedCertExtInfo; }
    const std::string& AvestDLLVersion() const { return library_->version(); }
    TUNPPublisherType UNPPublisher() const;
    const CryptoLibrary& library() const { return *library_; }
    ovcp_handle context() const { return context_.get(); }

    bool Login(bool needToAuth, bool forceAttributeCertSelection);
    void LoginWithoutAuthorization();
    bool Logout(std::string& errMessage);

    bool SignXMLDoc(common::XmlDocument& document, const std::string& signInfoNodePath, std::string& outBytes,
                    std::string& errMessage);
    bool EncryptText(std::string& text, std::string& errMessage);
    bool CheckXMLDocSignCorrectly(common::XmlDocument& document, std::int16_t& errorCode, std::string& codes,
                                  const std::string& path, std::string& errMessage);
    // What the dialog about the document's signature at path shows. A missing or empty
    // SignData raises kNoSignature, a count other than one the count message; with verify
    // set signature 0 is checked and an invalid one raises the provider's error. The
    // signature element is removed from the document (as the check does).
    SignatureInfo ReadSignatureInfo(common::XmlDocument& document, const std::string& path, bool verify);
    // The dialog about signature 0 of the document (ReadSignatureInfo, then the dialog).
    void ShowDlgAboutObject(common::XmlDocument& document, const std::string& path, OwnerWindow owner, bool verify);
    // Opens enveloped data with the personal key (the receiving centre's side).
    bool DecryptText(std::string& text, std::string& errMessage);
    bool TestSign(std::string& errMessage);
    void ImportCERInRepository(const std::string& bytes);
    void ImportCRLInRepository(const std::string& bytes);

    // The document as bytes in its declared encoding (UTF-8 when none is declared).
    static std::string GetXMLDocAsStreamWithEncoding(const common::XmlDocument& document);

private:
    bool ReadOwnCertificateInfo(bool force);
    std::string signature(const std::string& bytes);
    void appendSignInfo(common::XmlDocument& document, const std::string& signature) const;
    std::vector<ProviderHandle> recipients();
    void import(std::uint32_t type, const std::string& bytes);

    std::shared_ptr<CryptoLibrary> library_;
    ProviderHandle context_;
    bool FIsLogged = false;
    TSignPersonInfo FLoggedPersonInfo;
    std::string FPathName;
    TCertExtInfo FLoggedCertExtInfo;
    CryptoDeployment deployment_;
    ShowMessage showMessage_;
    ISignatureDialog* signatureDialog_ = nullptr;
};

}  // namespace ovidat::crypto
