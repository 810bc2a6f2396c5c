// The provider library through its C interface, loaded with dlopen as the session loads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CryptoTestPki.h"
#include "common/Errors.h"
#include "crypto/CryptoLibrary.h"
#include "crypto/ProviderCertificate.h"

namespace ovidat::crypto {
namespace {

namespace fs = std::filesystem;
using test::FixedKey;
using test::TestPki;

// Every test gets a freshly opened provider library whose store is initialised on the fixture's
// scratch PKI directory, and the store is released again afterwards.
class CryptoProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        // A failed open leaves library empty and puts the cause in reason, which the assertion
        // prints.
        library = CryptoLibrary::open(test::providerPath(), &reason);
        ASSERT_TRUE(library) << reason;
        ASSERT_EQ(api().init(pki.store().c_str(), OVCP_INIT), OVCP_OK);
    }
    void TearDown() override
    {
        // SetUp can stop before the library opens, so teardown touches the API only when the
        // library exists. The callback is cleared first so the provider cannot keep a pointer to a
        // FixedKey that has already gone.
        if (library) {
            api().setKeyCallback(nullptr, nullptr);
            api().init(nullptr, OVCP_RELEASE);
        }
    }
    const ProviderApi& api() const { return library->api(); }

    // A personal-key login with the key file of holder; answers the result code.
    ovcp_result login(const PkiIssuer::Issued& holder, ProviderHandle& context, const std::string& password = test::kPassword)
    {
        // The key object lives only for this call, and the callback is unregistered before
        // returning, so the provider never holds its address once the key is destroyed.
        FixedKey key(pki.keyFile(holder, "key"), password);
        setPrompt(key);
        const ovcp_result result = api().login(OVCP_LOGIN_PERSONAL_KEY, context.out());
        api().setKeyCallback(nullptr, nullptr);
        return result;
    }
    void setPrompt(FixedKey& key)
    {
        // A captureless lambda converts to the C callback type, and the FixedKey travels through
        // the user pointer. When askKey refuses, as a cancelling key does, the callback returns 1
        // and the login reports OVCP_E_CANCELLED. snprintf cuts each string to the buffer the
        // provider passes and always ends it with a terminator.
        api().setKeyCallback(
            [](void* user, char* file, size_t fileSize, char* password, size_t passwordSize) {
                std::string f, p;
                if (!static_cast<FixedKey*>(user)->askKey(f, p)) return 1;
                std::snprintf(file, fileSize, "%s", f.c_str());
                std::snprintf(password, passwordSize, "%s", p.c_str());
                return 0;
            },
            &key);
    }
    std::string sign(ovcp_handle context, const std::string& data, ovcp_result* result = nullptr)
    {
        std::uint8_t* bytes = nullptr;
        std::size_t size = 0;
        // The provider allocates the output buffer, and it is handed back through api().free only
        // when the call succeeded. A failure yields an empty string, and the code is passed out
        // only when the caller asks for it.
        const ovcp_result code = api().sign(context, data.data(), data.size(), &bytes, &size);
        if (result != nullptr) *result = code;
        std::string signature = code == OVCP_OK ? std::string(reinterpret_cast<char*>(bytes), size) : std::string();
        if (code == OVCP_OK) api().free(bytes);
        return signature;
    }
    ovcp_result verify(ovcp_handle context, const std::string& signature, const std::string& content)
    {
        // The signature is detached, so the content is attached to the opened message before
        // signer 0 is checked. The handle releases the message on every return path.
        ProviderHandle message(*library);
        ovcp_result result = api().openMsg(context, signature.data(), signature.size(), message.out(), OVCP_MSG_SIGNED);
        if (result != OVCP_OK) return result;
        if ((result = api().setMsgContent(message.get(), content.data(), content.size())) != OVCP_OK) return result;
        return api().msgVerifySignAtIndex(message.get(), 0);
    }

    TestPki pki;
    std::shared_ptr<CryptoLibrary> library;
};

TEST_F(CryptoProviderTest, SignatureVerifiesHereAndWithOpensslAndTamperingIsCaught)
{
    pki.fillUsualStore();
    ProviderHandle context(*library);
    ASSERT_EQ(login(pki.ruc, context), OVCP_OK);
    const std::string document = "<?xml version=\"1.0\"?><ROOT>данные</ROOT>";
    const std::string signature = sign(context.get(), document);
    ASSERT_FALSE(signature.empty());
    EXPECT_EQ(verify(context.get(), signature, document), OVCP_OK);
    // Adding one trailing space to the content must make the same signature fail.
    EXPECT_EQ(verify(context.get(), signature, document + " "), OVCP_E_SIGNATURE_INVALID);

    std::ofstream(pki.path("doc.xml"), std::ios::binary) << document;
    std::ofstream(pki.path("doc.p7s"), std::ios::binary) << signature;
    // The authority certificate is written in DER under a .pem name and then converted in place by
    // the openssl call below, because -CAfile reads PEM.
    std::ofstream(pki.path("ca.pem"), std::ios::binary) << pki.ca.certificate;
    const std::string command = "openssl cms -verify -binary -inform DER -in '" + pki.path("doc.p7s").string() +
                                "' -content '" + pki.path("doc.xml").string() + "' -CAfile '" +
                                pki.path("ca.pem").string() + "' -purpose any -out /dev/null 2>/dev/null";
    // -CAfile takes PEM; convert the DER authority first.
    ASSERT_EQ(std::system(("openssl x509 -inform DER -in '" + pki.path("ca.pem").string() + "' -out '" +
                           pki.path("ca.pem").string() + "'").c_str()),
              0);
    EXPECT_EQ(std::system(command.c_str()), 0);
    // Appending one byte to the content file must make openssl reject the signature it accepted
    // just before.
    std::ofstream(pki.path("doc.xml"), std::ios::binary | std::ios::app) << "x";
    EXPECT_NE(std::system(command.c_str()), 0);
}

TEST_F(CryptoProviderTest, ChainAndRevocationFailuresHaveTheirCodes)
{
    // The flag in each pair picks the entry kind: the "held" list marks the user certificate true
    // and the "revoked" list marks it false, and each maps to its own code below.
    const std::string held = PkiIssuer::revocationList(pki.ca, {{pki.ruc.certificate, true}});
    const std::string revoked = PkiIssuer::revocationList(pki.ca, {{pki.ruc.certificate, false}});
    struct Case {
        const char* name;
        std::vector<std::string> certificates, lists;
        ovcp_result expected;
    } cases[] = {
        {"valid", {pki.ca.certificate}, {PkiIssuer::revocationList(pki.ca, {{pki.mns.certificate, false}})}, OVCP_OK},
        {"revoked", {pki.ca.certificate}, {revoked}, OVCP_E_CERT_REVOKED},
        {"held", {pki.ca.certificate}, {held}, OVCP_E_CERT_HELD},
        {"no list", {pki.ca.certificate}, {}, OVCP_E_CRL_NOT_FOUND},
        {"no issuer", {pki.otherCa.certificate}, {PkiIssuer::revocationList(pki.otherCa, {})}, OVCP_E_ISSUER_NOT_FOUND},
        {"expired list", {pki.ca.certificate}, {PkiIssuer::revocationList(pki.ca, {}, -7200, -3600)},
         OVCP_E_CRL_NOT_FOUND},
    };
    // Each case is checked twice: once as a login under the case's store, and once by verifying a
    // signature that was made while the usual store was in place and is then checked after the
    // case's store is swapped back in. Both checks must give the same code.
    for (const Case& c : cases) {
        pki.fillStore(c.certificates, c.lists);
        ProviderHandle context(*library);
        EXPECT_EQ(login(pki.ruc, context), c.expected) << c.name;
        // A verifier with the same store sees the same code for a signature made earlier.
        pki.fillUsualStore();
        ProviderHandle signer(*library);
        ASSERT_EQ(login(pki.ruc, signer), OVCP_OK);
        const std::string signature = sign(signer.get(), "abc");
        pki.fillStore(c.certificates, c.lists);
        ProviderHandle verifier(*library);
        ASSERT_EQ(api().login(OVCP_LOGIN_NO_AUTHENTICATION, verifier.out()), OVCP_OK);
        EXPECT_EQ(verify(verifier.get(), signature, "abc"), c.expected) << c.name;
    }
}

TEST_F(CryptoProviderTest, KeyFileProblemsAndCancelHaveTheirCodes)
{
    pki.fillUsualStore();
    ProviderHandle context(*library);
    // A wrong password must leave the handle empty as well as return the code.
    EXPECT_EQ(login(pki.ruc, context, "wrong"), OVCP_E_WRONG_PASSWORD);
    EXPECT_FALSE(context);

    // Raw key bytes are not a PKCS#12 container, and a missing file gives the same OVCP_E_KEY_FILE
    // code.
    std::ofstream(pki.path("not.p12"), std::ios::binary) << pki.ruc.key;
    FixedKey notPkcs12(pki.path("not.p12").string(), test::kPassword);
    setPrompt(notPkcs12);
    EXPECT_EQ(api().login(OVCP_LOGIN_PERSONAL_KEY, context.out()), OVCP_E_KEY_FILE);
    FixedKey missing(pki.path("absent.p12").string(), test::kPassword);
    setPrompt(missing);
    EXPECT_EQ(api().login(OVCP_LOGIN_PERSONAL_KEY, context.out()), OVCP_E_KEY_FILE);
    // The third argument makes the key's askKey refuse, which drives the callback's return-1 path.
    FixedKey cancel("", "", true);
    setPrompt(cancel);
    EXPECT_EQ(api().login(OVCP_LOGIN_PERSONAL_KEY, context.out()), OVCP_E_CANCELLED);

    // Without the key: the store opens, signing is refused.
    ASSERT_EQ(api().login(OVCP_LOGIN_NO_AUTHORIZATION, context.out()), OVCP_OK);
    ovcp_result result = OVCP_OK;
    sign(context.get(), "abc", &result);
    EXPECT_EQ(result, OVCP_E_NO_PERSONAL_KEY);
    // errorText maps a result code to the provider's own message text.
    EXPECT_EQ(library->errorText(OVCP_E_WRONG_PASSWORD), "Неверный пароль личного ключа.");
}

TEST_F(CryptoProviderTest, ImportIsKeptUntilFlushThenWrittenWholeAndDuplicatesAreRefused)
{
    pki.fillStore({}, {});
    ProviderHandle context(*library);
    ASSERT_EQ(api().login(OVCP_LOGIN_NO_AUTHORIZATION, context.out()), OVCP_OK);
    const std::string list = PkiIssuer::revocationList(pki.ca, {}, -120);
    EXPECT_EQ(api().import(context.get(), OVCP_IMPORT_CERTIFICATE, pki.ca.certificate.data(), pki.ca.certificate.size()), OVCP_OK);
    EXPECT_EQ(api().import(context.get(), OVCP_IMPORT_CRL, list.data(), list.size()), OVCP_OK);
    // Imports are only buffered in the session, so nothing reaches the store directory until
    // flush. After flush, exactly one certificate file and one list file must exist.
    EXPECT_TRUE(fs::is_empty(pki.store() / "certs"));
    ASSERT_EQ(api().flush(context.get()), OVCP_OK);
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(pki.store())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_TRUE(entry.path().extension() == ".cer" || entry.path().extension() == ".crl") << entry.path();
    }
    EXPECT_EQ(files, 2u);

    ProviderHandle again(*library);
    ASSERT_EQ(api().login(OVCP_LOGIN_NO_AUTHORIZATION, again.out()), OVCP_OK);
    // A fresh session sees what was flushed. The same certificate is refused as a duplicate, and
    // the same list is refused as not newer.
    EXPECT_EQ(api().import(again.get(), OVCP_IMPORT_CERTIFICATE, pki.ca.certificate.data(), pki.ca.certificate.size()),
              OVCP_E_ALREADY_STORED);
    EXPECT_EQ(api().import(again.get(), OVCP_IMPORT_CRL, list.data(), list.size()), OVCP_E_CRL_NOT_NEWER);
    // An offset of -10 against the earlier -120 gives this list a later issue time, so it is
    // accepted. It also revokes the user certificate, which the final login confirms.
    const std::string newer = PkiIssuer::revocationList(pki.ca, {{pki.ruc.certificate, false}}, -10);
    EXPECT_EQ(api().import(again.get(), OVCP_IMPORT_CRL, newer.data(), newer.size()), OVCP_OK);
    const std::string junk = "not a certificate";
    EXPECT_EQ(api().import(again.get(), OVCP_IMPORT_CERTIFICATE, junk.data(), junk.size()), OVCP_E_BAD_MESSAGE);
    ASSERT_EQ(api().flush(again.get()), OVCP_OK);
    // The newer list replaced the older one in place.
    std::size_t lists = 0;
    // Only one list file remains, so the newer list replaced the old one rather than being added
    // next to it.
    for (const auto& entry : fs::directory_iterator(pki.store() / "crls")) lists += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(lists, 1u);
    ProviderHandle user(*library);
    EXPECT_EQ(login(pki.ruc, user), OVCP_E_CERT_REVOKED);
}

TEST_F(CryptoProviderTest, EnvelopedDataOpensOnlyWithARecipientKey)
{
    pki.fillUsualStore();
    ProviderHandle context(*library);
    ASSERT_EQ(api().login(OVCP_LOGIN_NO_AUTHORIZATION, context.out()), OVCP_OK);
    // The condition selects certificates by the PKCS#9 email address in the subject. Exactly one
    // must match, because OVCP_ENUM_NEXT then reports not found.
    ovcp_condition byAddress{OVCP_COND_SUBJECT_BY_OID, "1.2.840.113549.1.9.1", test::kCentreEmail, nullptr};
    ProviderHandle enumeration(*library), centre(*library), none(*library);
    ASSERT_EQ(library->openCertEnum(context.get(), &byAddress, enumeration.out()), OVCP_OK);
    ASSERT_EQ(api().enumGet(enumeration.get(), centre.out(), OVCP_ENUM_FIRST), OVCP_OK);
    EXPECT_EQ(api().enumGet(enumeration.get(), none.out(), OVCP_ENUM_NEXT), OVCP_E_NOT_FOUND);

    const std::string plain(100000, 'x');
    ovcp_handle recipients[] = {centre.get()};
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(api().encrypt(context.get(), plain.data(), plain.size(), 1, recipients, &data, &size), OVCP_OK);
    const std::string enveloped(reinterpret_cast<char*>(data), size);
    api().free(data);
    // With 100000 identical bytes, any eight-byte run of the plaintext in the output would show
    // that it was not encrypted.
    EXPECT_EQ(enveloped.find("xxxxxxxx"), std::string::npos);

    ProviderHandle centreLogin(*library), userLogin(*library);
    ASSERT_EQ(login(pki.centre, centreLogin), OVCP_OK);
    ASSERT_EQ(api().decrypt(centreLogin.get(), enveloped.data(), enveloped.size(), &data, &size), OVCP_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), plain);
    api().free(data);
    ASSERT_EQ(login(pki.ruc, userLogin), OVCP_OK);
    // The user is not a recipient, so decryption fails for lack of a key. Bytes that are not a
    // message fail earlier as malformed.
    EXPECT_EQ(api().decrypt(userLogin.get(), enveloped.data(), enveloped.size(), &data, &size), OVCP_E_NO_RECIPIENT_KEY);
    EXPECT_EQ(api().decrypt(userLogin.get(), "junk", 4, &data, &size), OVCP_E_BAD_MESSAGE);
}

TEST_F(CryptoProviderTest, AttributesReadByIdAndAttributeCertificatesNameTheirHolder)
{
    pki.fillUsualStore();
    ProviderHandle context(*library), own(*library);
    ASSERT_EQ(login(pki.plain, context), OVCP_OK);
    ASSERT_EQ(api().getOwnCertificate(context.get(), own.out()), OVCP_OK);
    const ProviderCertificate user(*library, own.get());
    // Attributes are read by OID. The optional third argument is returned when the attribute is
    // absent.
    EXPECT_EQ(user.text(OVCP_ATTR_SUBJECT_BY_OID, "2.5.4.4"), "Сидоров");
    EXPECT_EQ(user.text(OVCP_ATTR_ISSUER_BY_OID, "1.2.840.113549.1.9.1"), test::kRootEmail);
    EXPECT_EQ(user.text(OVCP_ATTR_SUBJECT_BY_OID, "2.5.4.10", "absent"), "absent");
    EXPECT_EQ(user.number(OVCP_ATTR_NOT_USABLE), 0u);
    EXPECT_LT(user.time(OVCP_ATTR_NOT_BEFORE), user.time(OVCP_ATTR_NOT_AFTER));
    const std::string serial = user.text(OVCP_ATTR_SERIAL);
    // The holder-serial attribute of the user's own certificate equals its serial, which is the
    // link the attribute certificates below must carry.
    EXPECT_EQ(user.text(OVCP_ATTR_HOLDER_SERIAL), serial);

    ovcp_condition attributeCerts{OVCP_COND_ATTRIBUTE_CERTS, nullptr, nullptr, nullptr};
    ProviderHandle enumeration(*library);
    ASSERT_EQ(library->openCertEnum(context.get(), &attributeCerts, enumeration.out()), OVCP_OK);
    std::vector<std::string> codes;
    // Enumeration starts with OVCP_ENUM_FIRST and continues with OVCP_ENUM_NEXT until any non-OK
    // result. A fresh handle per pass releases each certificate.
    for (std::uint32_t flag = OVCP_ENUM_FIRST;; flag = OVCP_ENUM_NEXT) {
        ProviderHandle attribute(*library);
        if (api().enumGet(enumeration.get(), attribute.out(), flag) != OVCP_OK) break;
        const ProviderCertificate reader(*library, attribute.get());
        EXPECT_EQ(reader.text(OVCP_ATTR_HOLDER_SERIAL), serial);
        ASSERT_EQ(reader.number(OVCP_ATTR_COUNT), 3u);
        EXPECT_EQ(reader.text(OVCP_ATTR_OID_AT, "2"), "1.2.112.1.2.1.1.1.1.2");
        EXPECT_EQ(reader.text(OVCP_ATTR_NAME_AT, "0"), "organizationName");
        // Collected values are sorted before comparison, so the test does not depend on
        // enumeration order. Index 3 is past the three attributes and returns the default.
        codes.push_back(reader.text(OVCP_ATTR_VALUE_AT, "2"));
        EXPECT_EQ(reader.text(OVCP_ATTR_VALUE_AT, "3", "none"), "none");
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"190000001", "190000002"}));
}

TEST_F(CryptoProviderTest, OlderVersionsRefuseAttributeCertificateEntries)
{
    pki.fillUsualStore();
    ovcp_condition attributeCerts{OVCP_COND_ATTRIBUTE_CERTS, nullptr, nullptr, nullptr};
    // Both older builds refuse attribute-certificate features with OVCP_E_NOT_SUPPORTED before
    // looking at the null arguments.
    for (const char* version : {"3.3.3", "10.0.0.0"}) {
        std::string reason;
        auto older = CryptoLibrary::open(test::providerPath(version), &reason);
        ASSERT_TRUE(older) << reason;
        EXPECT_EQ(older->version(), version);
        ASSERT_EQ(older->api().init(pki.store().c_str(), OVCP_INIT), OVCP_OK);
        ProviderHandle context(*older), enumeration(*older);
        ASSERT_EQ(older->api().login(OVCP_LOGIN_NO_AUTHORIZATION, context.out()), OVCP_OK);
        EXPECT_EQ(older->openCertEnum(context.get(), &attributeCerts, enumeration.out()), OVCP_E_NOT_SUPPORTED);
        // Compared as text, "10.0.0.0" is not above "3.3.3" either.
        EXPECT_EQ(older->msgSetAttribute(nullptr, OVCP_MSG_ATTR_ATTRIBUTE_CERT, nullptr), OVCP_E_NOT_SUPPORTED);
    }
    EXPECT_EQ(library->version(), "4.0.0.0");
    // The current version passes the version gate, so the same null call is now rejected as a bad
    // parameter.
    EXPECT_EQ(library->msgSetAttribute(nullptr, OVCP_MSG_ATTR_ATTRIBUTE_CERT, nullptr), OVCP_E_BAD_PARAMETER);
    std::string reason;
    // Opening a path that does not exist must fail and also fill in a reason.
    EXPECT_FALSE(CryptoLibrary::open(pki.path("nowhere/provider.so").string(), &reason));
    EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace ovidat::crypto
