// The receiving centre's side: open a submitted document and sign a ticket.
#include <gtest/gtest.h>

#include "CryptoTestPki.h"
#include "crypto/ReceivedDocument.h"

namespace ovidat::crypto {
namespace {

using test::FixedKey;
using test::TestPki;

// Every test gets a freshly opened provider library and the usual store. The ASSERT in SetUp ends
// the test before its body if the library cannot be opened.
class ReceivedDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = CryptoLibrary::open(test::providerPath());
        ASSERT_TRUE(library);
        pki.fillUsualStore();
    }
    std::unique_ptr<TCryptMain> login([[maybe_unused]] const PkiIssuer::Issued& holder, FixedKey& key)
    {
        // Each session shares the fixture's library and names the centre and the root authority as
        // its deployment.
        auto session = std::make_unique<TCryptMain>(library, pki.store().string(),
                                                    CryptoDeployment{test::kCentreEmail, test::kRootEmail});
        // The session keeps a pointer to key, which therefore has to live as long as the session
        // that may prompt with it.
        session->setKeyPrompt(&key);
        // The centre's certificate carries no registration code: the login answers false
        // for signing reports, but the key is open.
        session->Login(true, false);
        EXPECT_TRUE(session->IsLogged());
        return session;
    }
    // What a workstation sends: the report signed by ruc, enveloped for the centre.
    std::string submitted(const char* text)
    {
        FixedKey key(pki.keyFile(pki.ruc, "ruc"), test::kPassword);
        auto user = login(pki.ruc, key);
        common::XmlDocument document = common::XmlDocument::parse(text);
        std::string bytes, error;
        // Signing comes before encryption, so the signature travels inside the envelope and the
        // centre must decrypt before it can verify.
        EXPECT_TRUE(user->SignXMLDoc(document, "SignInfo", bytes, error)) << error;
        EXPECT_TRUE(user->EncryptText(bytes, error)) << error;
        return bytes;
    }

    TestPki pki;
    std::shared_ptr<CryptoLibrary> library;
};

TEST_F(ReceivedDocumentTest, CentreOpensGoodDocumentsAndNamesTheReasonForBadOnes)
{
    const std::string good = submitted("<REPORT_ROOT><V>1</V></REPORT_ROOT>");
    FixedKey centreKey(pki.keyFile(pki.centre, "centre"), test::kPassword);
    auto centre = login(pki.centre, centreKey);
    // The XPath names the root element of the submitted text and the SignInfo element that
    // SignXMLDoc was asked to create.
    const ReceivedDocument opened = OpenReceivedDocument(*centre, good, "/REPORT_ROOT/SignInfo");
    EXPECT_TRUE(opened.accepted) << opened.reason;
    EXPECT_EQ(opened.codes, "100000001");
    EXPECT_NE(opened.document.find("<V>1</V>"), std::string::npos);

    const ReceivedDocument junk = OpenReceivedDocument(*centre, "not enveloped", "/REPORT_ROOT/SignInfo");
    EXPECT_FALSE(junk.accepted);
    // rfind(prefix, 0) == 0 checks that the reason starts with the decryption-failure text.
    EXPECT_EQ(junk.reason.rfind("Документ не удалось расшифровать: ", 0), 0u) << junk.reason;
    // Damaged in transit: it never counts as accepted, whichever step notices.
    std::string damaged = good;
    // XOR with 0x55 flips four bits of the middle byte. That byte may belong to the envelope or to
    // the signed content, so only a non-empty reason is required.
    damaged[damaged.size() / 2] ^= 0x55;
    const ReceivedDocument broken = OpenReceivedDocument(*centre, damaged, "/REPORT_ROOT/SignInfo");
    EXPECT_FALSE(broken.accepted);
    EXPECT_FALSE(broken.reason.empty());

    // Signed for the centre, but the signer's certificate is revoked by the time it arrives.
    pki.fillStore({pki.ca.certificate, pki.centre.certificate},
                  {PkiIssuer::revocationList(pki.ca, {{pki.ruc.certificate, false}})});
    FixedKey againKey(pki.keyFile(pki.centre, "centre2"), test::kPassword);
    auto later = login(pki.centre, againKey);
    const ReceivedDocument revoked = OpenReceivedDocument(*later, good, "/REPORT_ROOT/SignInfo");
    EXPECT_FALSE(revoked.accepted);
    EXPECT_EQ(revoked.errorCode, 103);
    EXPECT_EQ(revoked.reason, "Подпись документа не прошла проверку: Сертификат отозван.");
}

TEST_F(ReceivedDocumentTest, TicketsSignedByTheCentreCheckOnTheWorkstation)
{
    FixedKey centreKey(pki.keyFile(pki.centre, "centre"), test::kPassword);
    auto centre = login(pki.centre, centreKey);
    common::XmlDocument ticket = common::XmlDocument::parse("<ROOT><TicketRoot RESULT=\"1\"/></ROOT>");
    std::string bytes, error;
    // The centre signs the ticket with its own key; the result is the signed XML text in bytes.
    ASSERT_TRUE(SignIssuedDocument(*centre, ticket, bytes, error)) << error;

    // The workstation has an empty deployment and no key prompt. Its check of the ticket passes
    // against the usual store, which holds the centre's certificate.
    auto workstation = std::make_unique<TCryptMain>(library, pki.store().string(), CryptoDeployment{});
    workstation->Login(false, false);
    common::XmlDocument received = common::XmlDocument::parse(bytes);
    std::int16_t code = 0;
    std::string codes;
    EXPECT_TRUE(workstation->CheckXMLDocSignCorrectly(received, code, codes, "/ROOT/SignInfo", error)) << error;
}

}  // namespace
}  // namespace ovidat::crypto
