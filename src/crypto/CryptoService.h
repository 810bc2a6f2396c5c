#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crypto/CryptMain.h"

namespace ovidat::crypto {

// One file of the centre's certificate list.
struct CertData {
    std::string FileName;
    std::string FileBody;
    int FileType = 0;  // 0 certificate, 1 revocation list
};

// The centre's certificate files and their digest; the exchange channel implements it.
class ICertificateSource {
public:
    virtual ~ICertificateSource() = default;
    virtual std::string GetCertFilesHash() = 0;
    virtual std::vector<CertData> GetCertFiles() = 0;
};

// The attribute-certificate choice dialog; the GUI implements it.
class IAttributeCertificateChooser {
public:
    virtual ~IAttributeCertificateChooser() = default;
    virtual std::optional<SelectedAttributeCertificate> choose(TAttrCertList& list, bool allowToNotSelect) = 0;
};

// What the crypto operations of the data module need from the layers around them.
struct CryptoEnvironment {
    std::function<std::string()> cryptoApiPath;  // setting CryptoAPIPath
    std::function<bool()> forceSelectAttributeCertificate;
    std::function<std::string()> certHash;  // setting CertHash
    std::function<void(const std::string&)> setCertHash;
    // The central error handler: fills the message and shows it when asked.
    std::function<void(const std::exception&, std::string&, bool)> handleError;
    std::function<void(const std::string&)> showError;    // message box "Ошибка", error icon
    std::function<void(const std::string&)> showMessage;  // plain message box
    std::string storeFolder;                              // empty: the provider's default
    std::string schemaFolder;                             // empty: Schemata of the application folder
    CryptoDeployment deployment;
};

// The crypto operations of the central data module: the process-wide provider library,
// the one crypto session (created on first need), login, the certificate store refresh
// and the check of signed texts. The data module owns one and forwards to it.
class CryptoService {
public:
    static constexpr const char* kLibraryNotFound =
        "Не найдена библиотека криптопровайдера для работы с ЭЦП.\r\nВозможно не установлен программный комплекс "
        "«Персональный менеджер сертификатов АВЕСТ»\r\nили неправильно указан путь к библиотеке криптопровайдера в "
        "настройках программы.";
    static constexpr const char* kNoUpdateNeeded = "Обновление не требуется.";
    static constexpr const char* kNewListAvailable = "На принимающем центре доступен новый список сертификатов.";
    static constexpr const char* kUpdateDone = "Обновление успешно завершено.";

    explicit CryptoService(CryptoEnvironment environment);
    ~CryptoService();

    void setKeyPrompt(IKeyPrompt* prompt);
    void setChooser(IAttributeCertificateChooser* chooser) { chooser_ = chooser; }
    void setSignatureDialog(ISignatureDialog* dialog);

    bool CheckInstallAvestDll(std::string& fullNameDll, bool showMessage);
    bool EnsureCryptoApi(bool showMessage);
    bool LoginCrypto(std::string& errorMsg, bool showMessage, bool needToAuth);
    bool LogoutCrypto();
    bool IsLoggedCrypto() const { return session_ && session_->IsLogged(); }
    void DestroyCryptoAPI() { session_.reset(); }
    std::optional<SelectedAttributeCertificate> SelectAttributeCertificate(TAttrCertList& list, bool allowToNotSelect);
    // Result byte: 0 nothing to do, 1 done or available, 255 the provider is missing.
    std::uint8_t RefreshCertificateStore(ICertificateSource& storage, bool force, bool showMessage, bool apply,
                                         std::string& message);
    bool CheckSignedXmlText(const std::string& text, std::string& errMessage);
    // The signature of a stored document (UTF-8 bytes): parsed, validated against the named
    // schema, the session opened without the personal key, signature 0 verified and shown
    // in the signature dialog. Raises the parser's, the schema's or the provider's error; a
    // refused login ends it after its own message.
    void ShowSignatureOfBlob(OwnerWindow owner, const std::string& schemaName, const std::string& blob,
                             const std::string& path);

    TCryptMain* CryptoApi() { return session_.get(); }

private:
    CryptoEnvironment environment_;
    std::unique_ptr<TCryptMain> session_;
    IKeyPrompt* keyPrompt_ = nullptr;
    IAttributeCertificateChooser* chooser_ = nullptr;
    ISignatureDialog* signatureDialog_ = nullptr;
};

}  // namespace ovidat::crypto
