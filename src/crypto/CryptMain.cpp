/*
 * Drives the crypto provider for the logged-in user. It initialises the provider on construction
 * and releases it on destruction, opens login contexts, and reads the user's certificate to settle
 * the registration codes. It also signs XML documents, checks and describes their signatures, and
 * encrypts, decrypts and imports data. context_, FIsLogged, FLoggedPersonInfo and
 * FLoggedCertExtInfo are shared state: Login with authentication fills them, and signature and
 * appendSignInfo depend on them. A signed document gets a SignInfo element whose SignData holds
 * the signature as hexadecimal text. Checking removes that element and verifies against the rest,
 * serialised the same way.
 */
#include "crypto/CryptMain.h"

#include <libxml/tree.h>

#include <cstring>

#include "common/Errors.h"
#include "common/XPath.h"
#include "crypto/ProviderCertificate.h"

namespace ovidat::crypto {
namespace {

// Key callback for the provider, where user carries the IKeyPrompt. It returns 1 when there is no
// prompt, when the user cancels, or when a value does not fit its buffer together with its
// terminating zero, so a size equal to the buffer fails. It returns 0 after copying both values.
int askKey(void* user, char* keyFile, std::size_t keyFileSize, char* password, std::size_t passwordSize)
{
    auto* prompt = static_cast<IKeyPrompt*>(user);
    std::string file, secret;
    if (prompt == nullptr || !prompt->askKey(file, secret)) return 1;
    if (file.size() >= keyFileSize || secret.size() >= passwordSize) return 1;
    std::memcpy(keyFile, file.c_str(), file.size() + 1);
    std::memcpy(password, secret.c_str(), secret.size() + 1);
    // The local copy of the password is overwritten with zeros before it is destroyed.
    std::fill(secret.begin(), secret.end(), '\0');
    return 0;
}

// Writes two uppercase digits per byte, high half first, so byte 58 becomes "3A".
std::string toUpperHex(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * bytes.size());
    for (unsigned char octet : bytes) {
        text += kDigits[octet >> 4];
        text += kDigits[octet & 15];
    }
    return text;
}

// Hexadecimal digits (spaces ignored) to bytes; a stray character ends in an empty result.
std::string fromHex(const std::string& text)
{
    // Tabs and line breaks are ignored as well as spaces. Digits are lowercased so only a to f
    // need checking, and an odd count also gives an empty string. Example: "3A 0f" becomes the
    // digits "3a0f" and the bytes 58 and 15.
    std::string digits;
    for (char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
        digits += char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (digits.size() % 2 != 0) return {};
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        int value = 0;
        for (char c : {digits[i], digits[i + 1]}) {
            if (c >= '0' && c <= '9') value = value * 16 + (c - '0');
            else if (c >= 'a' && c <= 'f') value = value * 16 + (c - 'a' + 10);
            else return {};
        }
        bytes += char(value);
    }
    return bytes;
}

// Copies a buffer the provider allocated and frees it with the provider's own free. The sign,
// message, encrypt and decrypt outputs all go through this.
std::string takeBytes(const CryptoLibrary& library, std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    library.api().free(data);
    return bytes;
}

// Maps five provider results from signature verification to the error codes
// CheckXMLDocSignCorrectly returns; any other result gives -1.
std::int16_t checkCodeOf(std::uint32_t result)
{
    switch (result) {
        case 0xE82A0127: return 102;
        case 0xE82A0130: return 103;
        case 0xE82A0132: return 105;
        case 0xE82A0146: return 412;
        case 0xE82A0147: return 104;
        default: return -1;
    }
}

// Splits on semicolons, trims spaces at both ends and drops empty pieces, so " a ; ;b" gives "a"
// and "b". Looping while start is at most the length also takes the piece after the last
// semicolon, and a missing semicolon makes find's npos clamp to the length.
std::vector<std::string> splitAddresses(const std::string& text)
{
    std::vector<std::string> addresses;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        std::string address = text.substr(start, end - start);
        while (!address.empty() && address.front() == ' ') address.erase(address.begin());
        while (!address.empty() && address.back() == ' ') address.pop_back();
        if (!address.empty()) addresses.push_back(address);
        start = end + 1;
    }
    return addresses;
}

}  // namespace

TCryptMain::TCryptMain(std::shared_ptr<CryptoLibrary> library, const std::string& storeFolder,
                       CryptoDeployment deployment)
    : library_(std::move(library)), context_(*library_), FPathName(storeFolder), deployment_(std::move(deployment))
{
    // An empty folder is passed to the provider as null, and a failed start raises the library's
    // error.
    library_->check(library_->api().init(storeFolder.empty() ? nullptr : storeFolder.c_str(), OVCP_INIT));
}

TCryptMain::~TCryptMain()
{
    // Logs out while ignoring any error. The attribute certificates and the context are dropped
    // before the key callback is cleared and the provider is released, so no provider object held
    // here outlives the release.
    std::string ignored;
    Logout(ignored);
    FLoggedCertExtInfo.ClearAttrCertList();
    context_.reset();
    library_->api().setKeyCallback(nullptr, nullptr);
    library_->api().init(nullptr, OVCP_RELEASE);
}

void TCryptMain::setKeyPrompt(IKeyPrompt* prompt)
{
    // The prompt is passed as user data and read back in askKey, so it must stay alive until
    // another prompt or null replaces it.
    library_->api().setKeyCallback(prompt != nullptr ? &askKey : nullptr, prompt);
}

TUNPPublisherType TCryptMain::UNPPublisher() const
{
    // The publisher follows which OID supplied the user's code. With no login or no code, it is
    // undefined.
    if (!FIsLogged || FLoggedPersonInfo.CodeUNP.empty()) return TUNPPublisherType::unpNotDefined;
    return FLoggedPersonInfo.UNPOID == kUnpRucOid ? TUNPPublisherType::unpRUC : TUNPPublisherType::unpMNS;
}

bool TCryptMain::Login(bool needToAuth, bool forceAttributeCertSelection)
{
    if (FIsLogged) return true;
    if (!needToAuth) {
        // Without authentication, only a fresh context is opened: FIsLogged stays false and no
        // certificate is read.
        context_.reset();
        library_->check(library_->api().login(OVCP_LOGIN_NO_AUTHENTICATION, context_.out()));
        return true;
    }
    context_.reset();
    library_->check(library_->api().login(OVCP_LOGIN_PERSONAL_KEY, context_.out()));
    // FIsLogged is set before the certificate is read because ReadOwnCertificateInfo returns false
    // while it is clear. It stays set even when the code choice fails or throws.
    FIsLogged = true;
    return ReadOwnCertificateInfo(forceAttributeCertSelection);
}

void TCryptMain::LoginWithoutAuthorization()
{
    context_.reset();
    // Drops the context without a provider logout and marks the session as not logged in.
    FIsLogged = false;
    library_->check(library_->api().login(OVCP_LOGIN_NO_AUTHORIZATION, context_.out()));
}

bool TCryptMain::Logout(std::string& errMessage)
{
    errMessage.clear();
    // Codes and attribute certificates are cleared in every case, whether logged in or not.
    FLoggedCertExtInfo.ClearAttrCertList();
    FLoggedCertExtInfo.UNPList.clear();
    FLoggedCertExtInfo.UNPPublisherType = TUNPPublisherType::unpNotDefined;
    if (!FIsLogged) {
        context_.reset();
        return true;
    }
    try {
        // State is cleared before the provider call, so a failed logout still leaves this object
        // logged out. release hands the context to logout instead of letting its holder free it.
        FIsLogged = false;
        FLoggedPersonInfo = {};
        library_->check(library_->api().logout(context_.release()));
        return true;
    } catch (const std::exception& error) {
        errMessage = error.what();
        return false;
    }
}

bool TCryptMain::ReadOwnCertificateInfo(bool force)
{
    if (!FIsLogged) return false;
    ProviderHandle own(*library_);
    library_->check(library_->api().getOwnCertificate(context_.get(), own.out()));
    const ProviderCertificate certificate(*library_, own.get());
    TSignPersonInfo& info = FLoggedPersonInfo;
    info.LastName = certificate.byOid(false, "2.5.4.4");
    info.FirstName = certificate.byOid(false, "2.5.4.41");
    info.OrgName = certificate.byOid(false, kOrganisationOid);
    info.Department = certificate.byOid(false, "2.5.4.11");
    // Position tries three attributes in turn until one of them is non-empty.
    info.Position = certificate.byOid(false, "1.2.112.1.2.1.1.5.1");
    if (info.Position.empty()) info.Position = certificate.byOid(false, kTitleOid);
    if (info.Position.empty()) info.Position = certificate.byOid(false, "1.3.6.1.4.1.12656.5.1");
    info.PublicKey = certificate.byOid(false, "2.5.29.14");
    info.EMAIL = certificate.byOid(false, kEmailOid);
    info.DNSIDAttr = certificate.byOid(false, "2.5.4.3");
    // The code comes first from kUnpRucOid read with the true flag, or else from kUnpMnsOid.
    // UNPOID records which one supplied it, and UNPPublisher derives the publisher from that.
    info.CodeUNP = certificate.byOid(true, kUnpRucOid);
    info.UNPOID = kUnpRucOid;
    if (info.CodeUNP.empty()) {
        info.CodeUNP = certificate.byOid(false, kUnpMnsOid);
        info.UNPOID = kUnpMnsOid;
    }
    const TUNPPublisherType publisher = UNPPublisher();
    // When the user's certificate has no code of its own, the user's attribute certificates
    // decide.
    if (publisher == TUNPPublisherType::unpNotDefined)
        return FLoggedCertExtInfo.ChooseAttributeCertificate(*library_, context_.get(), force, showMessage_);
    FLoggedCertExtInfo.SetSingleCode(info.CodeUNP, publisher);
    // When there is a code, a forced selection still runs the chooser, which may switch signing to
    // an attribute certificate's code.
    if (!force) return true;
    return FLoggedCertExtInfo.ChooseAttributeCertificate(*library_, context_.get(), force, showMessage_);
}

std::string TCryptMain::GetXMLDocAsStreamWithEncoding(const common::XmlDocument& document)
{
    xmlDocPtr doc = document.handle();
    if (doc == nullptr) return {};
    // Serialises in the document's own declared encoding, or UTF-8 when it declares none. A
    // document without a tree gives an empty string, and a failed dump raises Error.
    const char* encoding = doc->encoding != nullptr ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &text, &size, encoding);
    if (text == nullptr) throw Error(std::string("Cannot write the document in the encoding ") + encoding);
    std::string bytes(reinterpret_cast<const char*>(text), std::size_t(size));
    xmlFree(text);
    return bytes;
}

std::string TCryptMain::signature(const std::string& bytes)
{
    const CryptoLibrary& library = *library_;
    // Without an attribute-certificate publisher, the bytes are signed directly in the login
    // context.
    if (FLoggedCertExtInfo.UNPPublisherType != TUNPPublisherType::unpAttrCert) {
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
        library.check(library.api().sign(context_.get(), bytes.data(), bytes.size(), &data, &size));
        return takeBytes(library, data, size);
    }
    ProviderHandle message(library);
    library.check(library.api().openMsg(context_.get(), bytes.data(), bytes.size(), message.out(), OVCP_MSG_NEW));
    // Each code in UNPList that has a certificate in the attribute list attaches that certificate
    // to the message; codes without one are skipped.
    for (const std::string& code : FLoggedCertExtInfo.UNPList) {
        if (ovcp_handle attribute = FLoggedCertExtInfo.GetCertByCodeUNP(code))
            library.check(library.msgSetAttribute(message.get(), OVCP_MSG_ATTR_ATTRIBUTE_CERT, attribute));
    }
    library.check(library.api().msgSign(message.get()));
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    library.check(library.api().getMsg(message.get(), &data, &size));
    return takeBytes(library, data, size);
}

void TCryptMain::appendSignInfo(common::XmlDocument& document, const std::string& signatureBytes) const
{
    std::string orgName = FLoggedPersonInfo.OrgName;
    std::string department = FLoggedPersonInfo.Department;
    std::string position = FLoggedPersonInfo.Position;
    // When attribute certificates are listed, the last entry supplies organisation and position,
    // and both are required. Department is then left empty. Otherwise all three come from the
    // user's certificate.
    if (!FLoggedCertExtInfo.AttrCertList.empty()) {
        const TAttrCertInfo& last = *FLoggedCertExtInfo.AttrCertList.rbegin()->second;
        if (!last.AttrValList.contains(kOrganisationOid) || !last.AttrValList.contains(kTitleOid))
            throw Error("Атрибутный сертификат " + last.SerialNum + " не содержит организации или должности.");
        orgName = last.value(kOrganisationOid);
        position = last.value(kTitleOid);
        department.clear();
    }
    common::XmlNode signInfo = document.root().appendChild("SignInfo");
    signInfo.setAttribute("OrgName", orgName);
    signInfo.setAttribute("Department", department);
    signInfo.setAttribute("Position", position);
    signInfo.setAttribute("FirstName", FLoggedPersonInfo.FirstName);
    signInfo.setAttribute("LastName", FLoggedPersonInfo.LastName);
    common::XmlNode signData = signInfo.appendChild("SignData");
    // The signature goes in as uppercase hexadecimal inside a CDATA block, which fromHex reads
    // back when checking.
    const std::string hex = toUpperHex(signatureBytes);
    xmlAddChild(reinterpret_cast<xmlNodePtr>(signData.handle()),
                xmlNewCDataBlock(document.handle(), reinterpret_cast<const xmlChar*>(hex.data()), int(hex.size())));
}

bool TCryptMain::SignXMLDoc(common::XmlDocument& document, const std::string& signInfoNodePath, std::string& outBytes,
                            std::string& errMessage)
{
    outBytes.clear();
    errMessage.clear();
    try {
        if (!document.root()) throw Error("Документ пуст.");
        // An earlier node at signInfoNodePath is removed before the bytes are taken, so an old
        // signature is not itself signed. Checking removes the node at its path the same way, so
        // the bytes match when that path selects the SignInfo appended here.
        if (common::XmlNode old = common::XPath(document.root()).selectNode(signInfoNodePath)) old.remove();
        const std::string bytes = GetXMLDocAsStreamWithEncoding(document);
        appendSignInfo(document, signature(bytes));
        // The document keeps the new SignInfo, and outBytes is the document serialised again with
        // it.
        outBytes = GetXMLDocAsStreamWithEncoding(document);
        return true;
    } catch (const std::exception& error) {
        errMessage = error.what();
        return false;
    }
}

std::vector<ProviderHandle> TCryptMain::recipients()
{
    const CryptoLibrary& library = *library_;
    // Lists every certificate of an enumeration, starting again from the first on each call.
    auto collect = [&library](ovcp_handle enumeration) {
        std::vector<ProviderHandle> found;
        for (std::uint32_t flag = OVCP_ENUM_FIRST;; flag = OVCP_ENUM_NEXT) {
            ProviderHandle certificate(library);
            const ovcp_result result = library.api().enumGet(enumeration, certificate.out(), flag);
            if (result == OVCP_E_NOT_FOUND) break;
            library.check(result);
            found.push_back(std::move(certificate));
        }
        return found;
    };
    ProviderHandle byAddress(library);
    // One enumeration gathers the certificates for all recipient addresses: the first address
    // opens it and each further address adds a condition. With no addresses, nothing is returned.
    for (const std::string& address : splitAddresses(deployment_.recipientEmails)) {
        ovcp_condition condition{OVCP_COND_SUBJECT_BY_OID, kEmailOid, address.c_str(), nullptr};
        library.check(byAddress ? library.enumAdd(byAddress.get(), &condition)
                                : library.openCertEnum(context_.get(), &condition, byAddress.out()));
    }
    if (!byAddress) return {};
    ProviderHandle byIssuer(library);
    for (ProviderHandle& certificate : collect(byAddress.get())) {
        const ProviderCertificate reader(library, certificate.get());
        // Only certificates whose issuer email equals rootAuthorityEmail are kept, and each one is
        // looked up again by its holder serial. When none is kept, the certificates found by
        // address are returned instead.
        if (reader.text(OVCP_ATTR_ISSUER_BY_OID, kEmailOid) != deployment_.rootAuthorityEmail) continue;
        const std::string serial = reader.text(OVCP_ATTR_HOLDER_SERIAL);
        ovcp_condition condition{OVCP_COND_SERIAL, nullptr, serial.c_str(), nullptr};
        library.check(byIssuer ? library.enumAdd(byIssuer.get(), &condition)
                               : library.openCertEnum(context_.get(), &condition, byIssuer.out()));
    }
    return collect(byIssuer ? byIssuer.get() : byAddress.get());
}

bool TCryptMain::EncryptText(std::string& text, std::string& errMessage)
{
    errMessage.clear();
    std::vector<ProviderHandle> certificates = recipients();
    // Only an empty recipient list is reported through errMessage; provider errors leave as
    // exceptions. The vector certificates keeps the handles alive during the call.
    if (certificates.empty()) {
        errMessage = kNoRecipients;
        return false;
    }
    std::vector<ovcp_handle> handles;
    for (const ProviderHandle& certificate : certificates) handles.push_back(certificate.get());
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    library_->check(
        library_->api().encrypt(context_.get(), text.data(), text.size(), handles.size(), handles.data(), &data, &size));
    text = takeBytes(*library_, data, size);
    return true;
}

bool TCryptMain::CheckXMLDocSignCorrectly(common::XmlDocument& document, std::int16_t& errorCode, std::string& codes,
                                          const std::string& path, std::string& errMessage)
{
    errorCode = 0;
    codes.clear();
    errMessage.clear();
    const CryptoLibrary& library = *library_;
    try {
        if (!document.root()) throw Error(kNoSignature);
        common::XPath xpath(document.root());
        const common::XmlNode signData = xpath.selectNode(path + "/SignData");
        if (!signData) {
            errMessage = kNoSignature;
            return false;
        }
        // A malformed hexadecimal text decodes to an empty signature, which is then passed to the
        // provider unchanged.
        const std::string signatureBytes = fromHex(signData.text());
        // The SignInfo node is removed and not restored, so the document is left without its
        // signature.
        if (common::XmlNode signInfo = xpath.selectNode(path)) signInfo.remove();
        const std::string bytes = GetXMLDocAsStreamWithEncoding(document);
        ProviderHandle message(library);
        library.check(library.api().openMsg(context_.get(), signatureBytes.data(), signatureBytes.size(),
                                            message.out(), OVCP_MSG_SIGNED));
        library.check(library.api().setMsgContent(message.get(), bytes.data(), bytes.size()));
        std::uint32_t count = 0;
        library.check(library.api().getMsgParam(message.get(), OVCP_MSG_PARAM_SIGNER_COUNT, &count));
        // Exactly one signer is accepted; any other count gives error code 102.
        if (count != 1) {
            errorCode = 102;
            errMessage = kOneSignerOnly + std::to_string(count);
            return false;
        }
        // Only a CryptoError from verification sets errorCode, through checkCodeOf, so an unlisted
        // result gives -1. Failures at other steps return false with errorCode 0.
        try {
            library.check(library.api().msgVerifySignAtIndex(message.get(), 0));
        } catch (const CryptoError& error) {
            errorCode = checkCodeOf(error.resultCode());
            errMessage = error.what();
            return false;
        }
        ProviderHandle signature(library), signer(library);
        library.check(library.api().getMsgSign(message.get(), 0, signature.out()));
        library.check(library.api().findCertBySign(signature.get(), signer.out()));
        const ProviderCertificate certificate(library, signer.get());
        // The codes come from kUnpMnsOid read with the true flag, then from kUnpRucOid read with
        // the false flag. When both are empty, they come from the message's attribute
        // certificates, joined with semicolons.
        codes = certificate.byOid(true, kUnpMnsOid);
        if (codes.empty()) codes = certificate.byOid(false, kUnpRucOid);
        if (codes.empty()) {
            TCertExtInfo collected;
            collected.CollectAttributeCertificateCodes(library, context_.get(), signer.get(), message.get());
            for (const std::string& code : collected.UNPList) codes += (codes.empty() ? "" : ";") + code;
        }
        return true;
    } catch (const std::exception& error) {
        errMessage = error.what();
        return false;
    }
}

namespace {

// The signer's certificate as the signature dialog shows it.
void readSigner(const ProviderCertificate& certificate, SignatureInfo& info)
{
    const std::string surname = certificate.byOid(false, "2.5.4.4");
    const std::string names = certificate.byOid(false, "2.5.4.41");
    // Surname and names are joined with one space only when both are present. When both are empty,
    // a third attribute is used.
    info.signer = surname + (!surname.empty() && !names.empty() ? " " : "") + names;
    if (info.signer.empty()) info.signer = certificate.byOid(false, "2.5.4.3");
    info.organisation = certificate.byOid(false, kOrganisationOid);
    info.department = certificate.byOid(false, "2.5.4.11");
    info.position = certificate.byOid(false, "1.2.112.1.2.1.1.5.1");
    if (info.position.empty()) info.position = certificate.byOid(false, kTitleOid);
    if (info.position.empty()) info.position = certificate.byOid(false, "1.3.6.1.4.1.12656.5.1");
    info.registrationCode = certificate.byOid(true, kUnpRucOid);
    if (info.registrationCode.empty()) info.registrationCode = certificate.byOid(false, kUnpMnsOid);
    info.email = certificate.byOid(false, kEmailOid);
    info.issuer = certificate.text(OVCP_ATTR_ISSUER);
    info.serial = certificate.text(OVCP_ATTR_SERIAL);
    info.validFrom = certificate.time(OVCP_ATTR_NOT_BEFORE);
    info.validTo = certificate.time(OVCP_ATTR_NOT_AFTER);
}

}  // namespace

// Every failure here raises an exception. A missing SignData, or text that does not decode, counts
// as no signature.
SignatureInfo TCryptMain::ReadSignatureInfo(common::XmlDocument& document, const std::string& path, bool verify)
{
    const CryptoLibrary& library = *library_;
    if (!document.root()) throw Error(kNoSignature);
    common::XPath xpath(document.root());
    const common::XmlNode signData = xpath.selectNode(path + "/SignData");
    const std::string signatureBytes = signData ? fromHex(signData.text()) : std::string();
    if (signatureBytes.empty()) throw Error(kNoSignature);
    // The signature element is removed from the document and not restored.
    if (common::XmlNode signInfo = xpath.selectNode(path)) signInfo.remove();
    const std::string bytes = GetXMLDocAsStreamWithEncoding(document);
    ProviderHandle message(library);
    library.check(library.api().openMsg(context_.get(), signatureBytes.data(), signatureBytes.size(), message.out(),
                                        OVCP_MSG_SIGNED));
    library.check(library.api().setMsgContent(message.get(), bytes.data(), bytes.size()));
    std::uint32_t count = 0;
    library.check(library.api().getMsgParam(message.get(), OVCP_MSG_PARAM_SIGNER_COUNT, &count));
    if (count != 1) throw Error(kOneSignerOnly + std::to_string(count));
    SignatureInfo info;
    // verified is set only after a requested verification succeeds.
    if (verify) {
        library.check(library.api().msgVerifySignAtIndex(message.get(), 0));
        info.verified = true;
    }
    ProviderHandle signature(library), signer(library);
    library.check(library.api().getMsgSign(message.get(), 0, signature.out()));
    // The signing time is optional: the provider may lack getSignTime, and a not-found answer
    // leaves signingTime unset, while other errors raise.
    if (library.api().getSignTime != nullptr) {
        std::int64_t seconds = 0;
        const ovcp_result result = library.api().getSignTime(signature.get(), &seconds);
        if (result == OVCP_OK) info.signingTime = seconds;
        else if (result != OVCP_E_NOT_FOUND) library.check(result);
    }
    library.check(library.api().findCertBySign(signature.get(), signer.out()));
    readSigner(ProviderCertificate(library, signer.get()), info);
    return info;
}

void TCryptMain::ShowDlgAboutObject(common::XmlDocument& document, const std::string& path, OwnerWindow owner,
                                    bool verify)
{
    const SignatureInfo info = ReadSignatureInfo(document, path, verify);
    // Read errors propagate. Without a dialog, the signature is read and then discarded.
    if (signatureDialog_ != nullptr) signatureDialog_->showSignature(owner, info);
}

bool TCryptMain::DecryptText(std::string& text, std::string& errMessage)
{
    errMessage.clear();
    try {
        // A provider without decrypt is reported as not supported, through the same error path as
        // a failed decryption.
        if (library_->api().decrypt == nullptr) library_->check(OVCP_E_NOT_SUPPORTED);
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
        library_->check(library_->api().decrypt(context_.get(), text.data(), text.size(), &data, &size));
        text = takeBytes(*library_, data, size);
        return true;
    } catch (const std::exception& error) {
        errMessage = error.what();
        return false;
    }
}

bool TCryptMain::TestSign(std::string& errMessage)
{
    errMessage.clear();
    try {
        // Signs a fixed text in the current context and discards the result, only to learn whether
        // signing works. It signs directly and never attaches attribute certificates.
        const std::string probe = "Ovidat test signature";
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
        library_->check(library_->api().sign(context_.get(), probe.data(), probe.size(), &data, &size));
        library_->api().free(data);
        return true;
    } catch (const std::exception& error) {
        errMessage = error.what();
        return false;
    }
}

void TCryptMain::import(std::uint32_t type, const std::string& bytes)
{
    // Each import is followed by a flush of the same context.
    library_->check(library_->api().import(context_.get(), type, bytes.data(), bytes.size()));
    library_->check(library_->api().flush(context_.get()));
}

void TCryptMain::ImportCERInRepository(const std::string& bytes)
{
    import(OVCP_IMPORT_CERTIFICATE, bytes);
}

void TCryptMain::ImportCRLInRepository(const std::string& bytes)
{
    import(OVCP_IMPORT_CRL, bytes);
}

}  // namespace ovidat::crypto
