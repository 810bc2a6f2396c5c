/*
 * Reads attribute certificates from the crypto provider into AttrCertList, keyed by serial number,
 * and derives the registration codes in UNPList and their publisher type.
 * LoadAttributeCertificates enumerates and filters the certificates, and ReadAttributeCertificate
 * reads each one. ChooseAttributeCertificate settles the codes the logged-in user signs with, and
 * CollectAttributeCertificateCodes gathers them for a signer being checked. Code lookups scan the
 * list in its own order.
 */
#include "crypto/CertExtInfo.h"

#include "crypto/ProviderCertificate.h"

namespace ovidat::crypto {

std::unique_ptr<TAttrCertInfo> ReadAttributeCertificate(const CryptoLibrary& library, ProviderHandle handle)
{
    // The handle moves into the new record first, and every read below goes through the record's
    // handle.
    auto info = std::make_unique<TAttrCertInfo>(std::move(handle));
    const ProviderCertificate certificate(library, info->CertHandle.get());
    info->SerialNum = certificate.text(OVCP_ATTR_SERIAL);
    info->ActiveFrom = certificate.time(OVCP_ATTR_NOT_BEFORE);
    info->ActiveTo = certificate.time(OVCP_ATTR_NOT_AFTER);
    const std::uint32_t count = certificate.number(OVCP_ATTR_COUNT);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string index = std::to_string(i);
        TAttrCertValue value;
        // Attributes are addressed by their index as decimal text, from 0 to count-1.
        value.AttrValue = certificate.text(OVCP_ATTR_VALUE_AT, index);
        value.AttrName = certificate.text(OVCP_ATTR_NAME_AT, index);
        value.AttrOID = certificate.text(OVCP_ATTR_OID_AT, index);
        // A repeated OID keeps the last value read.
        info->AttrValList[value.AttrOID] = value;
    }
    return info;
}

// serial is a copy, so it stays valid after clear even when it was taken from a key of the list.
// The code is read before chosen is moved back in.
std::optional<SelectedAttributeCertificate> TCertExtInfo::KeepOnly(TAttrCertList& list, std::string serial)
{
    const auto found = list.find(serial);
    if (found == list.end()) return std::nullopt;
    std::unique_ptr<TAttrCertInfo> chosen = std::move(found->second);
    list.clear();
    const std::string code = chosen->value(kUnpRucOid);
    list[serial] = std::move(chosen);
    return SelectedAttributeCertificate{code, true};
}

ovcp_handle TCertExtInfo::GetCertByCodeUNP(const std::string& code) const
{
    for (const auto& [serial, info] : AttrCertList) {
        // The first entry in list order that has this code wins.
        if (info->value(kUnpRucOid) == code) return info->CertHandle.get();
    }
    return nullptr;
}

std::string TCertExtInfo::GetSNByCodeUNP(const std::string& code) const
{
    for (const auto& [serial, info] : AttrCertList) {
        if (info->value(kUnpRucOid) == code) return serial;
    }
    return {};
}

void TCertExtInfo::SetSingleCode(const std::string& code, TUNPPublisherType publisher)
{
    UNPList = {code};
    UNPPublisherType = publisher;
}

void TCertExtInfo::LoadAttributeCertificates(const CryptoLibrary& library, ovcp_handle context, ovcp_handle message,
                                             const std::string& holderSerial)
{
    ovcp_condition condition{OVCP_COND_ATTRIBUTE_CERTS, nullptr, nullptr, message};
    ProviderHandle enumeration(library);
    library.check(library.openCertEnum(context, &condition, enumeration.out()));
    // Enumeration starts with the first flag and goes on with the next flag until the provider
    // answers not found.
    for (std::uint32_t flag = OVCP_ENUM_FIRST;; flag = OVCP_ENUM_NEXT) {
        ProviderHandle handle(library);
        const ovcp_result result = library.api().enumGet(enumeration.get(), handle.out(), flag);
        if (result == OVCP_E_NOT_FOUND) break;
        library.check(result);
        const ProviderCertificate certificate(library, handle.get());
        // Unusable certificates are skipped, and with a holderSerial only those held by that
        // serial are kept. Entries are added to whatever the list already holds, and a repeated
        // serial replaces the earlier entry.
        if (certificate.number(OVCP_ATTR_NOT_USABLE) != 0) continue;
        if (!holderSerial.empty() && certificate.text(OVCP_ATTR_HOLDER_SERIAL) != holderSerial) continue;
        std::unique_ptr<TAttrCertInfo> info = ReadAttributeCertificate(library, std::move(handle));
        const std::string serial = info->SerialNum;
        AttrCertList[serial] = std::move(info);
    }
}

bool TCertExtInfo::ChooseAttributeCertificate(const CryptoLibrary& library, ovcp_handle context, bool force,
                                              const ShowMessage& showMessage)
{
    // The list is rebuilt from the user's certificates on each call.
    ClearAttrCertList();
    LoadAttributeCertificates(library, context, nullptr);
    if (AttrCertList.empty()) {
        // With no attribute certificates, the call succeeds only when a publisher type is already
        // set.
        if (UNPPublisherType != TUNPPublisherType::unpNotDefined) return true;
        if (showMessage) showMessage(kNoCodeFound);
        return false;
    }
    // Several certificates, or a forced choice, go to SelectCerts. With no chooser or a cancelled
    // choice, the publisher resets and false is returned. A choice that selects nothing clears the
    // list but keeps the codes already set.
    if (AttrCertList.size() > 1 || force) {
        std::optional<SelectedAttributeCertificate> chosen;
        if (SelectCerts) chosen = SelectCerts(AttrCertList, force);
        if (!chosen) {
            UNPPublisherType = TUNPPublisherType::unpNotDefined;
            return false;
        }
        if (chosen->isSelected) SetSingleCode(chosen->unp, TUNPPublisherType::unpAttrCert);
        else ClearAttrCertList();
        return true;
    }
    SetSingleCode(AttrCertList.begin()->second->value(kUnpRucOid), TUNPPublisherType::unpAttrCert);
    return true;
}

void TCertExtInfo::CollectAttributeCertificateCodes(const CryptoLibrary& library, ovcp_handle context,
                                                    ovcp_handle signer, ovcp_handle message)
{
    const ProviderCertificate certificate(library, signer);
    if (certificate.number(OVCP_ATTR_NOT_USABLE) != 0) return;
    const std::string own = certificate.byOid(true, kUnpRucOid);
    // A code in the signer's own certificate becomes the only code.
    if (!own.empty()) {
        UNPList = {own};
        return;
    }
    // Otherwise the message's attribute certificates held by the signer add their non-empty codes
    // to UNPList.
    LoadAttributeCertificates(library, context, message, certificate.text(OVCP_ATTR_SERIAL));
    for (const auto& [serial, info] : AttrCertList) {
        const std::string code = info->value(kUnpRucOid);
        if (!code.empty()) UNPList.push_back(code);
    }
}

}  // namespace ovidat::crypto
