// The crypto operations of the data module over the real provider library.
#include <gtest/gtest.h>

#include "CryptoTestPki.h"
#include "common/Errors.h"
#include "crypto/CryptoErrorMessages.h"
#include "crypto/CryptoService.h"

namespace ovidat::crypto {
namespace {

using test::FixedKey;
using test::TestPki;

// The centre's certificate list held in memory, counting the downloads.
class ListedCertificates : public ICertificateSource {
public:
    // Answers the digest without downloading; only GetCertFiles counts, so a test can tell a
    // digest comparison from a real download.
    std::string GetCertFilesHash() override { return hash; }
    std::vector<CertData> GetCertFiles() override
    {
        ++downloads;
        return files;
    }
    // Compared with the digest the service remembers through setCertHash; changing it makes the
    // list look new again.
    std::string hash = "digest-1";
    std::vector<CertData> files;
    int downloads = 0;
};

class CryptoServiceTest : public ::testing::Test {
protected:
    CryptoServiceTest()
    {
        // The lambda reads libraryPath each time it is called, so a test that reassigns the field
        // before building the service is seen by it.
        environment.cryptoApiPath = [this] { return libraryPath; };
        environment.forceSelectAttributeCertificate = [] { return false; };
        environment.certHash = [this] { return certHash; };
        // Lets the tests read back in certHash the digest the service stores after a successful
        // import.
        environment.setCertHash = [this](const std::string& value) { certHash = value; };
        // Crypto errors are turned into their translated text and any other error keeps what().
        // The message is recorded in shown only when show is set, so tests can count what reached
        // the user.
        environment.handleError = [this](const std::exception& error, std::string& message, bool show) {
            message = error.what();
            if (const auto* crypto = dynamic_cast<const CryptoError*>(&error))
                message = CryptoErrorMessages([] {}).translateCrypto(*crypto).text;
            if (show) shown.push_back(message);
        };
        environment.showError = [this](const std::string& text) { shown.push_back(text); };
        environment.showMessage = [this](const std::string& text) { shown.push_back(text); };
        // Each test fills this folder itself through fillStore or fillUsualStore before logging
        // in.
        environment.storeFolder = pki.store().string();
        environment.deployment = {test::kCentreEmail, test::kRootEmail};
    }

    TestPki pki;
    std::string libraryPath = test::providerPath();
    std::string certHash;
    std::vector<std::string> shown;
    CryptoEnvironment environment;
};

// With an unreachable library path, CheckInstallAvestDll(dll, false) returns the path it looked at
// but shows nothing. EnsureCryptoApi(true) shows kLibraryNotFound exactly once. Login then fails,
// while LogoutCrypto still succeeds with no session open.
TEST_F(CryptoServiceTest, MissingLibraryShowsItsMessageOnlyWhenAsked)
{
    libraryPath = pki.path("nowhere/libovidat-crypto-provider.so").string();
    CryptoService service(environment);
    std::string dll;
    EXPECT_FALSE(service.CheckInstallAvestDll(dll, false));
    EXPECT_EQ(dll, libraryPath);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(service.EnsureCryptoApi(true));
    EXPECT_EQ(shown, std::vector<std::string>{CryptoService::kLibraryNotFound});
    std::string message;
    EXPECT_FALSE(service.LoginCrypto(message, false, true));
    EXPECT_TRUE(service.LogoutCrypto());
}

TEST_F(CryptoServiceTest, RefreshImportsTheCentreListOnceAndRemembersItsDigest)
{
    // Starts from an empty store, so every certificate and list in the centre's answer is new to
    // it.
    pki.fillStore({}, {});
    ListedCertificates centre;
    // The list holds a duplicate ca.cer, a text file of type 7 that is not a certificate, and a
    // revocation list of type 1; the refresh must cope with all three in one answer.
    centre.files = {{"ca.cer", pki.ca.certificate, 0},
                    {"centre.cer", pki.centre.certificate, 0},
                    {"ca.cer", pki.ca.certificate, 0},
                    {"readme.txt", "ignored", 7},
                    {"ca.crl", PkiIssuer::revocationList(pki.ca, {}), 1}};
    CryptoService service(environment);
    std::string message;
    // With the fourth argument false, the refresh only reports that a new list exists: it returns
    // 1 with kNewListAvailable, and downloads stays 0.
    EXPECT_EQ(service.RefreshCertificateStore(centre, false, false, false, message), 1);
    EXPECT_EQ(message, CryptoService::kNewListAvailable);
    EXPECT_EQ(centre.downloads, 0);

    EXPECT_EQ(service.RefreshCertificateStore(centre, false, false, true, message), 1);
    EXPECT_EQ(message, CryptoService::kUpdateDone);
    EXPECT_EQ(certHash, "digest-1");

    // The digest now matches certHash, so this returns 0 without calling GetCertFiles; downloads
    // stays at 1.
    EXPECT_EQ(service.RefreshCertificateStore(centre, false, false, true, message), 0);
    EXPECT_EQ(message, CryptoService::kNoUpdateNeeded);
    EXPECT_EQ(centre.downloads, 1);
    // Forced: everything is already there, so nothing is imported.
    EXPECT_EQ(service.RefreshCertificateStore(centre, true, false, true, message), 0);
    EXPECT_EQ(message, CryptoService::kUpdateDone);

    // The refreshed store serves a login and the encryption for the centre.
    FixedKey key(pki.keyFile(pki.ruc, "ruc"), test::kPassword);
    // The service keeps a pointer to key, so key must outlive every login that may prompt.
    service.setKeyPrompt(&key);
    ASSERT_TRUE(service.LoginCrypto(message, false, true)) << message;
    std::string text = "report", error;
    EXPECT_TRUE(service.CryptoApi()->EncryptText(text, error)) << error;

    // A broken file ends the refresh with its error; the digest stays.
    centre.hash = "digest-2";
    centre.files = {{"bad.cer", "garbage", 0}};
    EXPECT_THROW(service.RefreshCertificateStore(centre, false, false, true, message), CryptoError);
    EXPECT_EQ(certHash, "digest-1");
}

TEST_F(CryptoServiceTest, LoginErrorsGoToTheErrorHandlerAndSignedTextsAreChecked)
{
    // The store holds only the authority and a list that revokes ruc's certificate, so this login
    // must fail on revocation.
    pki.fillStore({pki.ca.certificate}, {PkiIssuer::revocationList(pki.ca, {{pki.ruc.certificate, false}})});
    FixedKey key(pki.keyFile(pki.ruc, "ruc"), test::kPassword);
    CryptoService service(environment);
    service.setKeyPrompt(&key);
    std::string message;
    EXPECT_FALSE(service.LoginCrypto(message, true, true));
    // rfind(prefix, 0) == 0 is a starts-with test: the translated text must begin with the
    // revocation message.
    EXPECT_EQ(message.rfind("Используемый Вами сертификат отозван", 0), 0u) << message;
    // The second argument true sends the error through handleError with show set, which adds
    // exactly one entry.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_FALSE(service.IsLoggedCrypto());

    // The same service logs in again after the store is refilled; the key prompt set earlier is
    // still in use.
    pki.fillUsualStore();
    ASSERT_TRUE(service.LoginCrypto(message, false, true)) << message;
    common::XmlDocument document = common::XmlDocument::parse("<ROOT><A>1</A></ROOT>");
    std::string bytes, error;
    ASSERT_TRUE(service.CryptoApi()->SignXMLDoc(document, "SignInfo", bytes, error)) << error;
    EXPECT_TRUE(service.CheckSignedXmlText(bytes, error)) << error;
    // Changes one character of the signed content, so the signature must no longer verify.
    bytes.replace(bytes.find("<A>1"), 4, "<A>2");
    EXPECT_FALSE(service.CheckSignedXmlText(bytes, error));
    // Text that does not parse as XML also fails, and it fills error.
    EXPECT_FALSE(service.CheckSignedXmlText("<ROOT>", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(service.LogoutCrypto());
    EXPECT_FALSE(service.IsLoggedCrypto());
}

}  // namespace
}  // namespace ovidat::crypto
