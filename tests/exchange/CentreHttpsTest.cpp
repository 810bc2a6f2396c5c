// The channel over https against a real tavro-centre serving https on loopback, with a
// certification authority made by the test. Certificates are always verified: trusted
// through the configured file or a hashed folder, refused otherwise with a clear message.
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "CentreProcess.h"
#include "PemCertificate.h"
#include "ScriptedInteraction.h"
#include "app/ExceptionHandling.h"
#include "crypto/PkiIssuer.h"
#include "exchange/CentreConnection.h"
#include "exchange/RemoteErrorMessages.h"

namespace ovidat::exchange {
namespace {

namespace fs = std::filesystem;
using crypto::PkiIssuer;
using test::CentreProcess;

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

// Wraps d2i_X509 so the certificate is freed by X509_free when the pointer goes out of scope.
// d2i_X509 moves the pointer it is given past the bytes it read, so a local copy is passed and der
// itself is not touched. On bytes that do not parse, d2i_X509 returns null and the returned
// pointer holds null.
X509Ptr parseDer(const std::string& der)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    return X509Ptr(d2i_X509(nullptr, &bytes, static_cast<long>(der.size())), &X509_free);
}

// The file name under which OpenSSL looks a certificate up in a hashed folder.
std::string hashedName(const std::string& der)
{
    // Eight zero-padded hex digits, the ".0" suffix and the terminator take 11 of the 16 bytes.
    // For example, a hash of 0x1a2b gives "00001a2b.0". The ".0" marks the first certificate with
    // that subject hash, which is the name OpenSSL looks for in a hashed folder.
    char name[16];
    std::snprintf(name, sizeof name, "%08lx.0", X509_subject_name_hash(parseDer(der).get()));
    return name;
}

PkiIssuer::Issued serverCertificate(const PkiIssuer::Issued& authority, const std::string& altName)
{
    PkiIssuer::Subject subject;
    subject.commonName = "tavro-centre";
    return PkiIssuer::issue(authority, subject, {}, 0, altName);
}

class CentreHttpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pki_ = new test::TempDir();
        authority_ = new PkiIssuer::Issued(PkiIssuer::createAuthority("Ovidat test CA", "ca@example.org"));
        test::writeFile(pki_->path() / "ca.pem", test::pemCertificate(authority_->certificate));
        fs::create_directory(pki_->path() / "hashed");
        test::writeFile(pki_->path() / "hashed" / hashedName(authority_->certificate), test::pemCertificate(authority_->certificate));
        const auto other = PkiIssuer::createAuthority("Another CA", "other@example.org");
        test::writeFile(pki_->path() / "other-ca.pem", test::pemCertificate(other.certificate));
        // The centre object must exist before serve, which writes into its data folder.
        centre_ = new CentreProcess();
        serve(serverCertificate(*authority_, "IP:127.0.0.1,DNS:localhost"));
    }
    static void TearDownTestSuite()
    {
        // Stops the centre before its authority and the temporary PKI folder are removed.
        delete centre_;
        delete authority_;
        delete pki_;
    }

    // (Re)starts the centre with this certificate and key.
    static void serve(const PkiIssuer::Issued& certificate)
    {
        // Writes the pair into the centre's tls folder, then points the settings at these paths,
        // which are relative to the data folder. Tests that swap certificates call serve again
        // with the default certificate at their end, so later tests find the centre as
        // SetUpTestSuite left it.
        test::writeFile(centre_->dataFolder() / "tls" / "centre.pem", test::pemCertificate(certificate.certificate));
        test::writeFile(centre_->dataFolder() / "tls" / "centre.key", certificate.key);
        centre_->setSetting("Tls", "CertificateFile", "tls/centre.pem");
        centre_->setSetting("Tls", "KeyFile", "tls/centre.key");
        centre_->start();
    }

    // Returns a connection that has not yet called the centre; the first service call makes the
    // connection. caFile selects the trusted authorities. An empty caFile leaves only the system
    // store, and https false selects plain http.
    std::unique_ptr<CentreConnection> connect(const std::string& caFile, bool https = true)
    {
        ConnectionHooks hooks;
        // The hook captures this, so a connection must not outlive the fixture that made it.
        // Errors go through the same handler_ that failureOf uses, so both paths produce the same
        // user text.
        hooks.handleError = [this](const std::exception& error, bool show) {
            std::string text;
            handler_.ExceptionHandling(error, text, show);
            return text;
        };
        auto connection = std::make_unique<CentreConnection>(std::move(hooks), nullptr, CentreEndpoint{https, caFile});
        TConnectParams params;
        params.Host = "127.0.0.1";
        params.Port = centre_->port();
        params.Login = CentreProcess::kLogin;
        params.Password = CentreProcess::kPassword;
        connection->setConnectParams(params);
        return connection;
    }

    // The user's text of the error a call raises.
    std::string failureOf(CentreConnection& connection)
    {
        // Expects the call to throw and returns the text the user would see for that error. If the
        // call succeeds, the test is marked failed and an empty string is returned, which also
        // makes the caller's text checks fail.
        try {
            connection.ReceiveService().GetServerUTCTime();
        } catch (const std::exception& error) {
            return handler_.translate(error).text;
        }
        ADD_FAILURE() << "the call succeeded";
        return {};
    }

    static test::TempDir* pki_;
    static PkiIssuer::Issued* authority_;
    static CentreProcess* centre_;
    // Without the RemoteErrorMessages branch, translate would not produce the user texts that the
    // tests compare against.
    void SetUp() override { handler_.addBranch(std::make_unique<RemoteErrorMessages>()); }

    test::ScriptedInteraction ui_;
    // Declared after ui_, so ui_ is already constructed when the handler is built from it.
    app::ExceptionHandler handler_{ui_};
};

test::TempDir* CentreHttpsTest::pki_ = nullptr;
PkiIssuer::Issued* CentreHttpsTest::authority_ = nullptr;
CentreProcess* CentreHttpsTest::centre_ = nullptr;

TEST_F(CentreHttpsTest, CallsGoThroughWhenTheAuthorityIsTrusted)
{
    // The same checks run once with the authority file and once with the hashed folder.
    for (const fs::path& trusted : {pki_->path() / "ca.pem", pki_->path() / "hashed"}) {
        SCOPED_TRACE(trusted);
        auto connection = connect(trusted.string());
        // A time different from the default value shows that a real answer arrived over https.
        EXPECT_NE(connection->ReceiveService().GetServerUTCTime(), ContractDateTime{});
        EXPECT_TRUE(connection->ROWinInetHTTPChannel().connected());
        EXPECT_EQ(connection->ReceiveService().GetTemplateBodyByID(1101),
                  test::readFile(centre_->dataFolder() / "templates" / "1101.xml"));
        EXPECT_TRUE(connection->TestConnectToReceivingCenter(connection->ConnectParams(), false));
    }
}

TEST_F(CentreHttpsTest, UntrustedCertificatesAreRefusedWithAClearMessage)
{
    // The refused text is followed by " (" and a detail. Each check uses rfind with position 0,
    // which holds only when the failure text starts with this prefix.
    const std::string refused = std::string("При подключении к серверу возникла следующая ошибка: \"") +
                                kCertificateRefusedMessage + " (";
    // Only the system store: the test authority is not in it.
    EXPECT_EQ(failureOf(*connect("")).rfind(refused, 0), 0u);
    // The file of another authority.
    EXPECT_EQ(failureOf(*connect((pki_->path() / "other-ca.pem").string())).rfind(refused, 0), 0u);
    // An unreadable certificate file.
    EXPECT_NE(failureOf(*connect((pki_->path() / "missing.pem").string())).find(kCaFileUnreadableMessage),
              std::string::npos);
    // Plain http against the https centre never gets an answer it takes for one.
    EXPECT_FALSE(failureOf(*connect("", false)).empty());
}

TEST_F(CentreHttpsTest, SelfSignedOrMisnamedCentresAreRefusedEvenWithTheRightAuthority)
{
    const std::string trusted = (pki_->path() / "ca.pem").string();
    struct Case {
        const char* name;
        PkiIssuer::Issued certificate;
        const char* detail;
    };
    const Case cases[] = {
        {"self-signed", PkiIssuer::createAuthority("tavro-centre", "centre@example.org"), "self-signed"},
        {"another name", serverCertificate(*authority_, "DNS:centre.example.org"), "127.0.0.1"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // Restarts the centre with the case's certificate before connecting.
        serve(item.certificate);
        const std::string text = failureOf(*connect(trusted));
        EXPECT_NE(text.find(kCertificateRefusedMessage), std::string::npos) << text;
        EXPECT_NE(text.find(item.detail), std::string::npos) << text;
    }
    // Restores the default certificate so that later tests see a working centre, and checks that a
    // call goes through again.
    serve(serverCertificate(*authority_, "IP:127.0.0.1,DNS:localhost"));
    EXPECT_NO_THROW(connect(trusted)->ReceiveService().GetServerUTCTime());
}

TEST_F(CentreHttpsTest, CentreRefusesToStartWithAKeyOfAnotherCertificate)
{
    // The two certificates come from the same authority with the same name, but each has its own
    // key, so the second key does not belong to the first certificate.
    const auto first = serverCertificate(*authority_, "IP:127.0.0.1");
    const auto second = serverCertificate(*authority_, "IP:127.0.0.1");
    test::writeFile(centre_->dataFolder() / "tls" / "centre.pem", test::pemCertificate(first.certificate));
    test::writeFile(centre_->dataFolder() / "tls" / "centre.key", second.key);
    // Only the files are written here, not the settings. start throws when it finds a key that
    // does not match the certificate.
    EXPECT_THROW(centre_->start(), std::runtime_error);
    // serve rewrites both files and starts the centre again, which must now succeed.
    serve(serverCertificate(*authority_, "IP:127.0.0.1,DNS:localhost"));
    EXPECT_TRUE(centre_->running());
}

}  // namespace
}  // namespace ovidat::exchange
