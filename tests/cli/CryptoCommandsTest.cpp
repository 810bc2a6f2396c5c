/*
 * Runs the sign, verify and encrypt commands against a test PKI and crypto provider. Each test
 * gets a fresh TestPki with its usual certificate store filled and a small report written; every
 * command line ends with the shared provider and store options. Key passwords reach the sign
 * command through a pipe descriptor, and the encrypted output is checked by decrypting it with the
 * openssl command-line tool.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "CliRun.h"
#include "SettingsEnvironment.h"
#include "../crypto/CryptoTestPki.h"
#include "cli/CliApplication.h"
#include "cli/CryptoCommands.h"

namespace ovidat::cli {
namespace {

using crypto::test::TestPki;

using test::CliRun;

// Registers only the three crypto commands for each run.
CliRun run(const std::vector<std::string>& args)
{
    return test::runCommands<SignCommand, VerifyCommand, EncryptCommand>(args);
}

// A pipe whose read end yields the password line.
struct PasswordPipe {
    // The line is written and the write end closed before any reader exists; a short line fits the
    // pipe buffer so the write does not block, and the reader sees end of file after it.
    explicit PasswordPipe(const std::string& password)
    {
        EXPECT_EQ(::pipe(fds), 0);
        const std::string line = password + "\n";
        EXPECT_EQ(::write(fds[1], line.data(), line.size()), ssize_t(line.size()));
        ::close(fds[1]);
    }
    // The read end stays open until destruction, so the descriptor number is still valid while the
    // command runs.
    ~PasswordPipe() { ::close(fds[0]); }
    // The descriptor is passed to --password-fd as decimal text.
    std::string fd() const { return std::to_string(fds[0]); }
    int fds[2];
};

class CryptoCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pki.fillUsualStore();
        // The value 42 is what the tamper step later changes.
        std::ofstream(pki.path("report.xml"), std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT><V>42</V></ROOT>\n";
        // with appends these after each command's own arguments.
        common = {"--provider", crypto::test::providerPath(), "--store", pki.store().string()};
    }
    std::vector<std::string> with(std::vector<std::string> args) const
    {
        args.insert(args.end(), common.begin(), common.end());
        return args;
    }
    TestPki pki;
    std::vector<std::string> common;
};

TEST_F(CryptoCommandsTest, SignThenVerifyAndTamperedDocumentsFail)
{
    const std::string key = pki.keyFile(pki.ruc, "ruc");
    const std::string signedFile = pki.path("signed.xml").string();
    PasswordPipe password(crypto::test::kPassword);
    const CliRun sign = run(with({"sign", pki.path("report.xml").string(), "--key", key, "--password-fd",
                                  password.fd(), "--out", signedFile}));
    ASSERT_EQ(sign.code, kExitSuccess) << sign.err;

    const CliRun verify = run(with({"verify", signedFile}));
    EXPECT_EQ(verify.code, kExitSuccess) << verify.err;
    EXPECT_EQ(verify.out, "Подпись верна. УНП: 100000001\n");

    // Changing 42 to 43 inside the signed file must break the signature, reported with code (102)
    // in err.
    std::string text = ovidat::test::readFile(signedFile);
    text.replace(text.find("<V>42"), 5, "<V>43");
    ovidat::test::writeFile(pki.path("tampered.xml"), text);
    const CliRun tampered = run(with({"verify", pki.path("tampered.xml").string()}));
    EXPECT_EQ(tampered.code, kExitFailed);
    EXPECT_NE(tampered.err.find("(102)"), std::string::npos) << tampered.err;

    // A file that was never signed fails with the no-signature message.
    const CliRun unsignedRun = run(with({"verify", pki.path("report.xml").string()}));
    EXPECT_EQ(unsignedRun.code, kExitFailed);
    EXPECT_NE(unsignedRun.err.find("Документ не содержит ЭЦП."), std::string::npos);

    // A wrong key password ends in kExitUsage rather than kExitFailed, and no output file is
    // created.
    PasswordPipe wrong("wrong");
    const CliRun refused = run(with({"sign", pki.path("report.xml").string(), "--key", key, "--password-fd", wrong.fd(),
                                     "--out", pki.path("never.xml").string()}));
    EXPECT_EQ(refused.code, kExitUsage);
    EXPECT_NE(refused.err.find("Неверный пароль личного ключа."), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(pki.path("never.xml")));
}

TEST_F(CryptoCommandsTest, EncryptedFileOpensWithTheCentreKeyInOpenssl)
{
    test::SettingsEnvironment env;
    // Appends the recipient and root authority addresses to the deployment settings so encrypt can
    // pick the centre's certificate from the store.
    std::ofstream(env.deploymentFile(), std::ios::app) << "[Crypto]\nRecipientEmails=" << crypto::test::kCentreEmail
                                                       << "\nRootAuthorityEmail=" << crypto::test::kRootEmail << "\n";
    const std::string out = pki.path("report.p7m").string();
    const CliRun encrypt = run(with({"encrypt", pki.path("report.xml").string(), "--out", out}));
    ASSERT_EQ(encrypt.code, kExitSuccess) << encrypt.err;
    // The centre's key and DER certificate are written out so openssl can convert the certificate
    // to PEM and decrypt; the result must equal the original report byte for byte.
    ovidat::test::writeFile(pki.path("centre.key"), pki.centre.key);
    std::ofstream(pki.path("centre.der"), std::ios::binary) << pki.centre.certificate;
    const std::string command = "openssl x509 -inform DER -in '" + pki.path("centre.der").string() + "' -out '" +
                                pki.path("centre.pem").string() + "' && openssl cms -decrypt -binary -inform DER -in '" +
                                out + "' -inkey '" + pki.path("centre.key").string() + "' -recip '" +
                                pki.path("centre.pem").string() + "' -out '" + pki.path("opened.xml").string() + "'";
    // Needs openssl on the PATH; the single quotes keep temporary paths with spaces intact.
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ovidat::test::readFile(pki.path("opened.xml")), ovidat::test::readFile(pki.path("report.xml")));

    // Refilling the store with only the CA certificate leaves no recipient certificates, so
    // encrypt fails with kExitFailed.
    pki.fillStore({pki.ca.certificate}, {});
    const CliRun none = run(with({"encrypt", pki.path("report.xml").string(), "--out", out}));
    EXPECT_EQ(none.code, kExitFailed);
    EXPECT_NE(none.err.find("не найдены сертификаты получателей"), std::string::npos);
}

}  // namespace
}  // namespace ovidat::cli
