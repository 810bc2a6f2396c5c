#pragma once

#include <string>
#include <vector>

// The deployment values of this installation: they are read from the file
// ovidat-deployment.ini, never built into the program.
//
// The file is looked up in this order:
//   1. the file named by the environment variable OVIDAT_DEPLOYMENT_FILE (when set,
//      it is the only place looked at);
//   2. beside the executable;
//   3. <prefix>/share/ovidat/, where <prefix> is the parent of the executable's folder;
//   4. /etc/ovidat/.
namespace ovidat::platform {

class DeploymentSettings {
public:
    // Reads the file; raises ovidat::Error when no file is found or a value is missing.
    static DeploymentSettings load();
    // Reads the given file; raises ovidat::Error when it does not exist or a value is missing.
    static DeploymentSettings loadFile(const std::string& fileName);
    // The places looked at, in order.
    static std::vector<std::string> candidateFiles();

    const std::string& fileName() const { return fileName_; }
    // Host name of the receiving centre.
    const std::string& defaultHost() const { return defaultHost_; }
    // The centre's former IPv4 address (may be empty: no former address).
    const std::string& formerAddress() const { return formerAddress_; }
    // The receiving centre's service password.
    const std::string& defaultServicePassword() const { return defaultServicePassword_; }
    // Password of the database user given at installation.
    const std::string& installationPassword() const { return installationPassword_; }
    // Pass phrase mixed into every protected settings value.
    const std::string& passPhrase() const { return passPhrase_; }
    // [Crypto]: the start vector of the document digest as 64 hexadecimal digits
    // (the octets in digest order), the receiving centre's recipient certificate
    // addresses (";"-separated) and the root certification authority's address.
    // Empty when the file has none; the crypto operations that need them say so.
    const std::string& documentHashStartVector() const { return documentHashStartVector_; }
    const std::string& recipientEmails() const { return recipientEmails_; }
    const std::string& rootAuthorityEmail() const { return rootAuthorityEmail_; }
    // The receiving centre is reached over https ("CentreScheme=https"; http by default).
    bool centreHttps() const { return centreHttps_; }
    // A CA certificate file to verify an https centre with instead of the system store (may be empty).
    const std::string& centreCaFile() const { return centreCaFile_; }

    static constexpr const char* kFileName = "ovidat-deployment.ini";
    static constexpr const char* kMissingFile = "Не найден файл параметров установки: %s";
    static constexpr const char* kMissingValue = "В файле параметров установки %s не задано значение %s";

private:
    std::string fileName_;
    std::string defaultHost_;
    std::string formerAddress_;
    std::string defaultServicePassword_;
    std::string installationPassword_;
    std::string passPhrase_;
    std::string documentHashStartVector_;
    std::string recipientEmails_;
    std::string rootAuthorityEmail_;
    bool centreHttps_ = false;
    std::string centreCaFile_;
};

}  // namespace ovidat::platform
