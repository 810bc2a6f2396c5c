#pragma once

#include <string>
#include <vector>

#include "crypto/CryptTypes.h"

namespace ovidat::crypto {

// The registration codes a signature will carry and the attribute certificates they
// come from; owned by the crypto session.
class TCertExtInfo {
public:
    static constexpr const char* kNoCodeFound =
        "В сертификате не найден УНП, также не найдено атрибутных сертификатов.\r\nОтправка отчёта отменена.";

    TUNPPublisherType UNPPublisherType = TUNPPublisherType::unpNotDefined;
    std::vector<std::string> UNPList;
    TAttrCertList AttrCertList;
    TSelectCert SelectCerts;

    void ClearAttrCertList() { AttrCertList.clear(); }
    // The choice "Выбрать" of the chooser: removes every other certificate from the list
    // and answers the chosen one's registration code (nothing when serial is not listed).
    static std::optional<SelectedAttributeCertificate> KeepOnly(TAttrCertList& list, std::string serial);
    // Handle of the attribute certificate whose registration code is code (none: null).
    ovcp_handle GetCertByCodeUNP(const std::string& code) const;
    std::string GetSNByCodeUNP(const std::string& code) const;

    void SetSingleCode(const std::string& code, TUNPPublisherType publisher);
    // Loads the user's attribute certificates and applies the choice rules; false when
    // no code results or the choice was cancelled. showMessage gets the "no code" text.
    bool ChooseAttributeCertificate(const CryptoLibrary& library, ovcp_handle context, bool force,
                                    const ShowMessage& showMessage);
    // The codes of the signer of a checked message: its own registration code, or those
    // of the attribute certificates the message carries for it.
    void CollectAttributeCertificateCodes(const CryptoLibrary& library, ovcp_handle context, ovcp_handle signer,
                                          ovcp_handle message);

    // Reads the attribute certificates of the condition {803, message} (null: the user's).
    void LoadAttributeCertificates(const CryptoLibrary& library, ovcp_handle context, ovcp_handle message,
                                   const std::string& holderSerial = {});
};

// Reads one attribute certificate into a TAttrCertInfo.
std::unique_ptr<TAttrCertInfo> ReadAttributeCertificate(const CryptoLibrary& library, ProviderHandle handle);

}  // namespace ovidat::crypto
