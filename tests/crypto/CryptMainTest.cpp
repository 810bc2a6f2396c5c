// The crypto session over the real provider library and a test PKI.
#include <gtest/gtest.h>
#include <openssl/cms.h>
#include <openssl/pem.h>

#include <algorithm>
#include <ctime>

#include "CryptoTestPki.h"
#include "common/Errors.h"
#include "crypto/CryptMain.h"
#include "crypto/CryptoErrorMessages.h"

namespace ovidat::crypto {
namespace {

using test::FixedKey;
using test::TestPki;

// The sample document has a UTF-8 declaration and the value "12,5", which the tamper tests change
// to "12,6".
const char* kDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT><DATA VALUE=\"12,5\">отчёт</DATA></ROOT>\n";

class CryptMainTest : public ::testing::Test {
protected:
    // Each test opens the provider library and fills the test PKI's usual store. An ASSERT failure
    // in SetUp skips the test body when the library cannot be opened.
    void SetUp() override
    {
        library = CryptoLibrary::open(test::providerPath());
        ASSERT_TRUE(library);
        pki.fillUsualStore();
    }

    // Builds a session over the fixture library, or over the given one, bound to the test store
    // and the deployment addresses. Messages the session shows are collected in messages instead
    // of a window.
    std::unique_ptr<TCryptMain> session(const std::shared_ptr<CryptoLibrary>& from = nullptr)
    {
        auto created = std::make_unique<TCryptMain>(from ? from : library, pki.store().string(),
                                                    CryptoDeployment{test::kCentreEmail, test::kRootEmail});
        created->setShowMessage([this](const std::string& text) { messages.push_back(text); });
        return created;
    }
    // Logs holder in with a fresh session; the prompt must outlive the session's logins.
    std::unique_ptr<TCryptMain> loggedIn(const PkiIssuer::Issued& holder, bool force = false, bool* result = nullptr)
    {
        // The key lives in the fixture, not in a local, because the session keeps only the raw
        // pointer after this returns.
        key = std::make_unique<FixedKey>(pki.keyFile(holder, "user"), test::kPassword);
        auto created = session();
        created->setKeyPrompt(key.get());
        // Each chooser call is counted and its allowToNotSelect flag recorded; the decision itself
        // is left to the current choose function.
        created->setSelectCerts([this](TAttrCertList& list, bool allowToNotSelect) {
            ++chooserCalls;
            lastAllowToNotSelect = allowToNotSelect;
            return choose(list);
        });
        // The result is handed out only when result is given. The session is returned even after a
        // failed login, so callers can inspect it, unless Login throws.
        const bool ok = created->Login(true, force);
        if (result != nullptr) *result = ok;
        return created;
    }
    std::string sign(TCryptMain& signer, const char* text = kDocument)
    {
        common::XmlDocument document = common::XmlDocument::parse(text);
        std::string bytes, error;
        // On failure, the expectation prints the error text and whatever bytes were produced are
        // still returned.
        EXPECT_TRUE(signer.SignXMLDoc(document, "SignInfo", bytes, error)) << error;
        return bytes;
    }
    // Checks a signed text with a store-only session: the result, code, codes and message.
    struct Check {
        bool ok;
        std::int16_t code;
        std::string codes, message;
    };
    Check check(const std::string& signedText)
    {
        auto verifier = session();
        // Login(false, false) opens a session without a personal key, which is enough to verify
        // against the store.
        verifier->Login(false, false);
        common::XmlDocument document = common::XmlDocument::parse(signedText);
        Check result{};
        result.ok = verifier->CheckXMLDocSignCorrectly(document, result.code, result.codes, "/ROOT/SignInfo",
                                                       result.message);
        return result;
    }

    // The document signed by two signers over the same bytes, built with OpenSSL directly.
    std::string twoSignerDocument()
    {
        auto first = loggedIn(pki.ruc);
        const std::string signedText = sign(*first);
        common::XmlDocument document = common::XmlDocument::parse(signedText);
        // The signature element is removed so both signers sign exactly the bytes the checker
        // rebuilds from the unsigned document.
        document.root().firstChild("SignInfo").remove();
        const std::string bytes = TCryptMain::GetXMLDocAsStreamWithEncoding(document);
        auto loadCert = [](const std::string& der) {
            const auto* p = reinterpret_cast<const unsigned char*>(der.data());
            return d2i_X509(nullptr, &p, long(der.size()));
        };
        auto loadKey = [](const std::string& pem) {
            BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
            EVP_PKEY* privateKey = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
            BIO_free(bio);
            return privateKey;
        };
        X509* c1 = loadCert(pki.ruc.certificate);
        X509* c2 = loadCert(pki.mns.certificate);
        EVP_PKEY* k1 = loadKey(pki.ruc.key);
        EVP_PKEY* k2 = loadKey(pki.mns.key);
        // CMS_PARTIAL lets both signers be added before CMS_final computes the detached SHA-256
        // signatures over the content.
        CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, nullptr, nullptr, CMS_DETACHED | CMS_BINARY | CMS_PARTIAL);
        CMS_add1_signer(cms, c1, k1, EVP_sha256(), 0);
        CMS_add1_signer(cms, c2, k2, EVP_sha256(), 0);
        BIO* content = BIO_new_mem_buf(bytes.data(), int(bytes.size()));
        EXPECT_EQ(CMS_final(cms, content, nullptr, CMS_DETACHED | CMS_BINARY), 1);
        unsigned char* der = nullptr;
        const int size = i2d_CMS_ContentInfo(cms, &der);
        std::string hex;
        // The DER is written as uppercase hex, two characters per byte, for the SignData element.
        for (int i = 0; i < size; ++i) {
            char two[3];
            std::snprintf(two, sizeof(two), "%02X", der[i]);
            hex += two;
        }
        OPENSSL_free(der);
        BIO_free(content);
        CMS_ContentInfo_free(cms);
        X509_free(c1);
        X509_free(c2);
        EVP_PKEY_free(k1);
        EVP_PKEY_free(k2);

        common::XmlNode signInfo = document.root().appendChild("SignInfo");
        signInfo.appendChild("SignData", hex);
        return document.toString();
    }

    TestPki pki;
    std::shared_ptr<CryptoLibrary> library;
    std::unique_ptr<FixedKey> key;
    std::vector<std::string> messages;
    // The default chooser cancels; tests that need a selection replace it before calling loggedIn.
    std::function<std::optional<SelectedAttributeCertificate>(TAttrCertList&)> choose =
        [](TAttrCertList&) { return std::nullopt; };
    int chooserCalls = 0;
    bool lastAllowToNotSelect = false;
};

TEST_F(CryptMainTest, SignerWithOwnCodeSignsAndTheCheckFindsTheCode)
{
    auto signer = loggedIn(pki.ruc);
    ASSERT_TRUE(signer->IsLogged());
    const TSignPersonInfo& info = signer->LoggedPersonInfo();
    EXPECT_EQ(info.LastName, "Иванов");
    EXPECT_EQ(info.FirstName, "Иван Иванович");
    EXPECT_EQ(info.OrgName, "ООО Ромашка");
    EXPECT_EQ(info.Position, "Бухгалтер");
    EXPECT_EQ(info.EMAIL, "ivanov@org.test");
    EXPECT_EQ(info.CodeUNP, "100000001");
    // The holder's certificate carries its own code, so the publisher is the own-code kind and the
    // chooser is never called.
    EXPECT_EQ(signer->UNPPublisher(), TUNPPublisherType::unpRUC);
    EXPECT_EQ(signer->LoggedCertExtInfo().UNPList, std::vector<std::string>{"100000001"});
    EXPECT_EQ(chooserCalls, 0);

    const std::string signedText = sign(*signer);
    common::XmlDocument parsed = common::XmlDocument::parse(signedText);
    const common::XmlNode signInfo = parsed.root().firstChild("SignInfo");
    ASSERT_TRUE(signInfo);
    EXPECT_EQ(signInfo.attribute("OrgName", "?"), "ООО Ромашка");
    EXPECT_EQ(signInfo.attribute("Department", "?"), "Отдел отчётности");
    EXPECT_EQ(signInfo.attribute("LastName", "?"), "Иванов");
    EXPECT_NE(signedText.find("<SignData><![CDATA["), std::string::npos);
    // OrgName must be written before LastName in the signature element.
    EXPECT_LT(signedText.find("OrgName"), signedText.find("LastName"));

    const Check good = check(signedText);
    EXPECT_TRUE(good.ok) << good.message;
    EXPECT_EQ(good.codes, "100000001");

    // Changing one character of the signed content must fail verification with code 102 and the
    // provider's invalid-signature text.
    std::string tampered = signedText;
    tampered.replace(tampered.find("12,5"), 4, "12,6");
    const Check bad = check(tampered);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.code, 102);
    EXPECT_EQ(bad.message, library->errorText(OVCP_E_SIGNATURE_INVALID));

    // Signing again replaces the old signature element.
    common::XmlDocument again = common::XmlDocument::parse(signedText);
    std::string bytes, error;
    ASSERT_TRUE(signer->SignXMLDoc(again, "SignInfo", bytes, error)) << error;
    // count_if with an always-true predicate counts the SignInfo children; exactly one must
    // remain.
    EXPECT_EQ(std::count_if(again.root().children("SignInfo").begin(), again.root().children("SignInfo").end(),
                            [](auto) { return true; }),
              1);
    EXPECT_TRUE(check(bytes).ok);
}

TEST_F(CryptMainTest, CheckNeedsExactlyOneSignatureAndRemovesTheElement)
{
    auto verifier = session();
    verifier->Login(false, false);
    common::XmlDocument unsigned_ = common::XmlDocument::parse(kDocument);
    std::int16_t code = 0;
    std::string codes, message;
    // An unsigned document fails with kNoSignature.
    EXPECT_FALSE(verifier->CheckXMLDocSignCorrectly(unsigned_, code, codes, "/ROOT/SignInfo", message));
    EXPECT_EQ(message, TCryptMain::kNoSignature);

    const std::string twoSigners = twoSignerDocument();
    common::XmlDocument document = common::XmlDocument::parse(twoSigners);
    const Check two = check(document.toString());
    EXPECT_FALSE(two.ok);
    EXPECT_EQ(two.code, 102);
    // The number of signers found is appended to kOneSignerOnly, giving "2" here.
    EXPECT_EQ(two.message, std::string(TCryptMain::kOneSignerOnly) + "2");

    // The caller's document loses its signature element even when the check fails.
    common::XmlDocument checked = common::XmlDocument::parse(document.toString());
    verifier->CheckXMLDocSignCorrectly(checked, code, codes, "/ROOT/SignInfo", message);
    EXPECT_FALSE(checked.root().firstChild("SignInfo"));
}

TEST_F(CryptMainTest, RevokedHeldAndMissingListsGiveTheirCodesAndTexts)
{
    auto signer = loggedIn(pki.ruc);
    const std::string signedText = sign(*signer);
    // The signer is released before each case refills the store.
    signer.reset();
    const CryptoErrorMessages texts([] {});
    struct Case {
        const char* name;
        std::vector<std::string> lists;
        std::vector<std::string> certificates;
        std::int16_t checkCode;
        std::uint32_t loginCode;
        const char* userText;
    } cases[] = {
        {"revoked", {PkiIssuer::revocationList(pki.ca, {{pki.ruc.certificate, false}})}, {pki.ca.certificate}, 103,
         0xE82A0130, "Используемый Вами сертификат отозван удостоверяющим центром."},
        {"held", {PkiIssuer::revocationList(pki.ca, {{pki.ruc.certificate, true}})}, {pki.ca.certificate}, 104,
         0xE82A0147, "Используемый Вами сертификат временно приостановлен"},
        {"no list", {}, {pki.ca.certificate}, -1, 0xE82A0117, "Не найден список отозванных сертификатов (СОС)."},
        {"no issuer", {}, {}, -1, 0xE82A010F, "Не найден сертификат открытого ключа (СОК) издателя"},
    };
    // Each case refills the store with a list that revokes or holds the holder's certificate, with
    // no list, or without the issuer certificate. The check then reports the case's code, -1 for
    // the last two cases, with the provider's text. A later login throws a CryptoError whose code
    // matches and whose translated text begins with the user text.
    for (const Case& c : cases) {
        pki.fillStore(c.certificates, c.lists);
        const Check result = check(signedText);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.code, c.checkCode) << c.name;
        EXPECT_EQ(result.message, library->errorText(c.loginCode)) << c.name;
        try {
            loggedIn(pki.ruc);
            ADD_FAILURE() << c.name << ": login succeeded";
        } catch (const CryptoError& error) {
            EXPECT_EQ(error.resultCode(), c.loginCode) << c.name;
            // rfind at position 0 tests that the translated text starts with the user text.
            EXPECT_EQ(texts.translateCrypto(error).text.rfind(c.userText, 0), 0u) << c.name;
        }
    }
}

TEST_F(CryptMainTest, EncryptsForTheCentreCertificatesOfTheRootAuthorityOnly)
{
    // A second certificate under the centre's address from another authority is left out.
    const PkiIssuer::Issued impostor =
        PkiIssuer::issue(pki.otherCa, {"Impostor", test::kCentreEmail, "", "", "", "", "", "", ""});
    // The store holds the root authority, the centre certificate, the impostor's certificate and
    // an empty revocation list.
    pki.fillStore({pki.ca.certificate, pki.centre.certificate, impostor.certificate},
                  {PkiIssuer::revocationList(pki.ca, {})});
    auto signer = loggedIn(pki.ruc);
    std::string text = sign(*signer);
    const std::string original = text;
    std::string error;
    ASSERT_TRUE(signer->EncryptText(text, error)) << error;
    EXPECT_NE(text, original);

    // Decrypts the text through the provider API with the holder's centre key. A failed decrypt
    // gives empty text, and the output the provider allocated is released through the API's free.
    auto open = [&](const PkiIssuer::Issued& holder) {
        FixedKey centreKey(pki.keyFile(holder, "centre"), test::kPassword);
        auto centre = session();
        centre->setKeyPrompt(&centreKey);
        ProviderHandle context(*library);
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
        library->api().login(OVCP_LOGIN_PERSONAL_KEY, context.out());
        const ovcp_result result = library->api().decrypt(context.get(), text.data(), text.size(), &data, &size);
        std::string plain = result == OVCP_OK ? std::string(reinterpret_cast<char*>(data), size) : std::string();
        if (data != nullptr) library->api().free(data);
        return plain;
    };
    EXPECT_EQ(open(pki.centre), original);
    // The impostor's key cannot open the text because its certificate was not made a recipient.
    EXPECT_TRUE(open(impostor).empty());

    // With only the root authority in the store, there is no recipient: encryption fails with
    // kNoRecipients and leaves the text unchanged.
    pki.fillStore({pki.ca.certificate}, {PkiIssuer::revocationList(pki.ca, {})});
    auto alone = loggedIn(pki.ruc);
    std::string nothing = "data";
    EXPECT_FALSE(alone->EncryptText(nothing, error));
    EXPECT_EQ(error, TCryptMain::kNoRecipients);
    EXPECT_EQ(nothing, "data");
}

TEST_F(CryptMainTest, AttributeCertificateChoiceRules)
{
    // Two attribute certificates: the chooser decides, without "do not use".
    choose = [](TAttrCertList& list) -> std::optional<SelectedAttributeCertificate> {
        // Returns the selection that KeepOnly builds from the list and the serial of the
        // certificate whose code is 190000002, or cancels if no certificate has that code.
        for (const auto& [serial, info] : list) {
            if (info->value(kUnpRucOid) == "190000002") return TCertExtInfo::KeepOnly(list, std::string(serial));
        }
        return std::nullopt;
    };
    bool ok = false;
    auto two = loggedIn(pki.plain, false, &ok);
    EXPECT_TRUE(ok);
    // With two attribute certificates, the chooser is asked once and is not offered "do not use".
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_FALSE(lastAllowToNotSelect);
    EXPECT_EQ(two->LoggedCertExtInfo().UNPPublisherType, TUNPPublisherType::unpAttrCert);
    EXPECT_EQ(two->LoggedCertExtInfo().UNPList, std::vector<std::string>{"190000002"});
    const std::string signedText = sign(*two);
    common::XmlDocument parsed = common::XmlDocument::parse(signedText);
    // The signature takes its organisation and position from the chosen attribute certificate and
    // leaves Department empty.
    EXPECT_EQ(parsed.root().firstChild("SignInfo").attribute("OrgName", "?"), "УП Бета");
    EXPECT_EQ(parsed.root().firstChild("SignInfo").attribute("Position", "?"), "Главный бухгалтер");
    EXPECT_EQ(parsed.root().firstChild("SignInfo").attribute("Department", "?"), "");
    const Check checked = check(signedText);
    EXPECT_TRUE(checked.ok) << checked.message;
    EXPECT_EQ(checked.codes, "190000002");

    // Cancelled: no code, login answers false.
    choose = [](TAttrCertList&) { return std::nullopt; };
    auto cancelled = loggedIn(pki.plain, false, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(cancelled->LoggedCertExtInfo().UNPPublisherType, TUNPPublisherType::unpNotDefined);

    // Exactly one: taken without asking.
    pki.fillStore({pki.ca.certificate, pki.attrA}, {PkiIssuer::revocationList(pki.ca, {})});
    chooserCalls = 0;
    auto one = loggedIn(pki.plain, false, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_EQ(one->LoggedCertExtInfo().UNPList, std::vector<std::string>{"190000001"});

    // Forced choice for a signer with its own code: "do not use" keeps the own code.
    choose = [](TAttrCertList&) { return SelectedAttributeCertificate{"", false}; };
    const PkiIssuer::Issued rucWithAttr = pki.ruc;
    pki.fillStore({pki.ca.certificate, PkiIssuer::issueAttribute(pki.ca, pki.ruc.certificate, "Org", "Pos", "5").certificate},
                  {PkiIssuer::revocationList(pki.ca, {})});
    auto forced = loggedIn(rucWithAttr, true, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(lastAllowToNotSelect);
    EXPECT_EQ(forced->LoggedCertExtInfo().UNPPublisherType, TUNPPublisherType::unpRUC);
    EXPECT_EQ(forced->LoggedCertExtInfo().UNPList, std::vector<std::string>{"100000001"});
    EXPECT_EQ(common::XmlDocument::parse(sign(*forced)).root().firstChild("SignInfo").attribute("OrgName", "?"),
              "ООО Ромашка");

    // No code anywhere: the message, and login answers false.
    pki.fillStore({pki.ca.certificate}, {PkiIssuer::revocationList(pki.ca, {})});
    loggedIn(pki.plain, false, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(messages, std::vector<std::string>{TCertExtInfo::kNoCodeFound});
}

TEST_F(CryptMainTest, LoginFailuresVersionGateAndTestSign)
{
    // A wrong password makes Login throw OVCP_E_WRONG_PASSWORD and leaves the session logged out.
    // TestSign then fails and fills the message.
    key = std::make_unique<FixedKey>(pki.keyFile(pki.ruc, "user"), "wrong");
    auto wrong = session();
    wrong->setKeyPrompt(key.get());
    try {
        wrong->Login(true, false);
        ADD_FAILURE() << "wrong password accepted";
    } catch (const CryptoError& error) {
        EXPECT_EQ(error.resultCode(), OVCP_E_WRONG_PASSWORD);
    }
    EXPECT_FALSE(wrong->IsLogged());
    std::string message;
    EXPECT_FALSE(wrong->TestSign(message));
    EXPECT_FALSE(message.empty());

    // A provider opened with that version text refuses to read attribute certificates during
    // login, failing with OVCP_E_NOT_SUPPORTED.
    auto older = CryptoLibrary::open(test::providerPath("10.0.0.0"));
    ASSERT_TRUE(older);
    FixedKey plainKey(pki.keyFile(pki.plain, "plain"), test::kPassword);
    auto gated = session(older);
    gated->setKeyPrompt(&plainKey);
    try {
        gated->Login(true, false);
        ADD_FAILURE() << "attribute certificates read from an old provider";
    } catch (const CryptoError& error) {
        EXPECT_EQ(error.resultCode(), OVCP_E_NOT_SUPPORTED);
    }

    auto good = loggedIn(pki.mns);
    EXPECT_EQ(good->UNPPublisher(), TUNPPublisherType::unpMNS);
    EXPECT_TRUE(good->TestSign(message)) << message;
    // Logout clears both the logged state and the code list.
    EXPECT_TRUE(good->Logout(message));
    EXPECT_FALSE(good->IsLogged());
    EXPECT_TRUE(good->LoggedCertExtInfo().UNPList.empty());
}

TEST_F(CryptMainTest, DocumentsInADeclaredEncodingAreSignedInThatEncoding)
{
    // The bytes after the declaration are single-byte text in that encoding, and serialization
    // must keep them unchanged.
    const std::string cp1251 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ROOT><A>\xEE\xF2\xF7\xB8\xF2</A></ROOT>\n";
    common::XmlDocument document = common::XmlDocument::parse(cp1251);
    EXPECT_EQ(TCryptMain::GetXMLDocAsStreamWithEncoding(document), cp1251);
    auto signer = loggedIn(pki.ruc);
    std::string bytes, error;
    ASSERT_TRUE(signer->SignXMLDoc(document, "SignInfo", bytes, error)) << error;
    // The signed output keeps the original bytes instead of converting them, and it still
    // verifies.
    EXPECT_NE(bytes.find("\xEE\xF2\xF7\xB8\xF2"), std::string::npos);
    EXPECT_TRUE(check(bytes).ok);
}

// Records what the signature dialog was asked to show.
class RecordingSignatureDialog : public ISignatureDialog {
public:
    void showSignature(OwnerWindow owner, const SignatureInfo& info) override
    {
        owners.push_back(owner);
        shown.push_back(info);
    }
    std::vector<OwnerWindow> owners;
    std::vector<SignatureInfo> shown;
};

TEST_F(CryptMainTest, SignatureDialogShowsTheSignerAndRefusesBrokenSignatures)
{
    auto signer = loggedIn(pki.ruc);
    // Five seconds before now, as slack for the time checks below.
    const std::int64_t before = std::int64_t(std::time(nullptr)) - 5;
    const std::string signedText = sign(*signer);
    auto viewer = session();
    viewer->Login(false, false);
    RecordingSignatureDialog dialog;
    viewer->setSignatureDialog(&dialog);
    // The address of owner is passed as the owner window and must reach the dialog unchanged.
    int owner = 0;
    auto show = [&](const std::string& text, bool verify) {
        common::XmlDocument document = common::XmlDocument::parse(text);
        viewer->ShowDlgAboutObject(document, "/ROOT/SignInfo", &owner, verify);
    };

    show(signedText, true);
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.owners[0], &owner);
    const SignatureInfo& info = dialog.shown[0];
    EXPECT_EQ(info.signer, "Иванов Иван Иванович");
    EXPECT_EQ(info.organisation, "ООО Ромашка");
    EXPECT_EQ(info.department, "Отдел отчётности");
    EXPECT_EQ(info.position, "Бухгалтер");
    EXPECT_EQ(info.registrationCode, "100000001");
    EXPECT_EQ(info.email, "ivanov@org.test");
    EXPECT_FALSE(info.issuer.empty());
    EXPECT_FALSE(info.serial.empty());
    // The certificate's validity must start no later than shortly after signing and end after it.
    EXPECT_LT(info.validFrom, before + 10);
    EXPECT_GT(info.validTo, before);
    ASSERT_TRUE(info.signingTime.has_value());
    EXPECT_GE(*info.signingTime, before);
    EXPECT_LE(*info.signingTime, std::int64_t(std::time(nullptr)) + 5);
    EXPECT_TRUE(info.verified);
    const auto lines = SignatureInfoLines(info);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), (std::pair<std::string, std::string>{"Подписал", "Иванов Иван Иванович"}));
    EXPECT_EQ(lines.back(), (std::pair<std::string, std::string>{"Результат проверки", kSignatureVerified}));
    // Seconds since the epoch are formatted as day.month.year hours:minutes:seconds followed by
    // UTC.
    EXPECT_EQ(UtcTimeText(0), "01.01.1970 00:00:00 UTC");

    // A changed document: verified, it raises the provider's error and shows nothing;
    // unverified, the dialog shows it with the verdict "not checked".
    std::string tampered = signedText;
    tampered.replace(tampered.find("12,5"), 4, "12,6");
    try {
        show(tampered, true);
        ADD_FAILURE() << "an invalid signature was shown";
    } catch (const CryptoError& error) {
        EXPECT_EQ(error.resultCode(), OVCP_E_SIGNATURE_INVALID);
    }
    EXPECT_EQ(dialog.shown.size(), 1u);
    show(tampered, false);
    ASSERT_EQ(dialog.shown.size(), 2u);
    EXPECT_FALSE(dialog.shown[1].verified);
    EXPECT_EQ(SignatureInfoLines(dialog.shown[1]).back().second, kSignatureNotVerified);

    // No signature, an empty one, two signatures: their messages, no dialog.
    std::string empty = signedText;
    // Erases the CDATA content to leave an empty signature; the 9 skips the length of "<![CDATA[".
    const auto from = empty.find("<![CDATA[") + 9;
    empty.erase(from, empty.find("]]>") - from);
    // Each case throws with its message and opens no dialog. The error is caught as std::exception
    // because the thrown types differ, and the dialog count stays at 2.
    for (const auto& [text, message] : std::vector<std::pair<std::string, std::string>>{
             {kDocument, TCryptMain::kNoSignature},
             {empty, TCryptMain::kNoSignature},
             {twoSignerDocument(), std::string(TCryptMain::kOneSignerOnly) + "2"}}) {
        try {
            show(text, true);
            ADD_FAILURE() << "shown: " << message;
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    EXPECT_EQ(dialog.shown.size(), 2u);
}

}  // namespace
}  // namespace ovidat::crypto
