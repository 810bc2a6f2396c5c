/*
 * Builds a throwaway PKI under a temporary folder for the crypto tests. The constructor issues two
 * authorities, the users and two attribute certificates in memory. keyFile and fillStore write
 * those to disk on demand, and each fillStore call replaces the provider store folder.
 * providerPath answers where the build placed the provider library.
 */
#include "CryptoTestPki.h"

#include <fstream>

namespace ovidat::crypto::test {

namespace fs = std::filesystem;

TestPki::TestPki()
{
    ca = PkiIssuer::createAuthority("Test Root CA", kRootEmail);
    otherCa = PkiIssuer::createAuthority("Other CA", "other@pc.test");
    centre = PkiIssuer::issue(ca, {"Receiving centre", kCentreEmail, "Centre", "", "", "", "", "", ""});
    ruc = PkiIssuer::issue(ca, {"Ivanov Ivan", "ivanov@org.test", "ООО Ромашка", "Отдел отчётности", "Бухгалтер",
                                "Иванов", "Иван Иванович", "", "100000001"});
    mns = PkiIssuer::issue(ca, {"Petrov", "petrov@org.test", "ОАО Лютик", "", "Экономист", "Петров", "Пётр", "200000002", ""});
    plain = PkiIssuer::issue(ca, {"Sidorov", "sidorov@org.test", "", "", "", "Сидоров", "Семён", "", ""});
    stranger = PkiIssuer::issue(otherCa, {"Stranger", "stranger@org.test", "Чужая", "", "", "", "", "", "300000003"});
    // Both attribute certificates are bound to plain's certificate; they differ only in
    // organisation, position and code.
    attrA = PkiIssuer::issueAttribute(ca, plain.certificate, "УП Альфа", "Директор", "190000001").certificate;
    attrB = PkiIssuer::issueAttribute(ca, plain.certificate, "УП Бета", "Главный бухгалтер", "190000002").certificate;
}

std::string TestPki::keyFile(const PkiIssuer::Issued& holder, const std::string& name) const
{
    // The file is named after name, so calling again with the same name overwrites it; tests pass
    // a new name, such as centre2, to get a separate file.
    const fs::path file = dir_.path() / (name + ".p12");
    std::ofstream(file, std::ios::binary) << PkiIssuer::pkcs12(holder, kPassword);
    return file.string();
}

void TestPki::fillStore(const std::vector<std::string>& certificates, const std::vector<std::string>& lists) const
{
    // Removing the whole folder first makes the store hold exactly the given files and nothing
    // left from a previous call.
    fs::remove_all(store());
    fs::create_directories(store() / "certs");
    fs::create_directories(store() / "crls");
    // One counter serves both loops, so names never collide: two certificates and one list give
    // 0.cer, 1.cer and 2.crl.
    int n = 0;
    for (const std::string& certificate : certificates)
        std::ofstream(store() / "certs" / (std::to_string(n++) + ".cer"), std::ios::binary) << certificate;
    for (const std::string& list : lists)
        std::ofstream(store() / "crls" / (std::to_string(n++) + ".crl"), std::ios::binary) << list;
}

void TestPki::fillUsualStore() const
{
    fillStore({ca.certificate, centre.certificate, attrA, attrB}, {PkiIssuer::revocationList(ca, {})});
}

std::string providerPath()
{
    // The path comes from a definition set by the build.
    return OVIDAT_CRYPTO_PROVIDER;
}

std::string providerPath(const std::string& version)
{
    // Older copies sit in one subfolder per version, e.g. "1.2" gives
    // <versions>/1.2/libovidat-crypto-provider.so.
    return std::string(OVIDAT_CRYPTO_PROVIDER_VERSIONS) + "/" + version + "/libovidat-crypto-provider.so";
}

}  // namespace ovidat::crypto::test
