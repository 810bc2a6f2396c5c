/*
 * Locates the installation's deployment file and reads it into a DeploymentSettings. load tries
 * each path from candidateFiles in order and hands the first one that exists to loadFile. loadFile
 * demands the connection, database and protection values and throws ovidat::Error naming the file
 * and key when one is absent. The crypto values and the centre's scheme and CA file are optional.
 */
#include "platform/DeploymentSettings.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>

#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "common/Errors.h"

namespace ovidat::platform {
namespace {

namespace fs = std::filesystem;

// Puts the arguments in place of the "%s" of the pattern, one after another.
std::string fill(std::string pattern, std::initializer_list<std::string> arguments)
{
    std::size_t position = 0;
    for (const std::string& argument : arguments) {
        // Moving past the inserted text means an argument that itself contains "%s" is never
        // filled in turn. Arguments beyond the last placeholder are dropped.
        position = pattern.find("%s", position);
        if (position == std::string::npos) break;
        pattern.replace(position, 2, argument);
        position += argument.size();
    }
    return pattern;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    // Joins with ", ", so {"a", "b"} gives "a, b".
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::string requiredValue(const TIniFile& file, const char* section, const char* key, bool mayBeEmpty = false)
{
    std::optional<std::string> value = file.ReadValue(section, key);
    // A key with an empty value counts as missing unless mayBeEmpty is set.
    if (!value || (value->empty() && !mayBeEmpty)) {
        // The error names the key as "section/key", for example "Database/InstallationPassword".
        throw Error(fill(DeploymentSettings::kMissingValue, {file.FileName(), std::string(section) + "/" + key}));
    }
    return *value;
}

}  // namespace

std::vector<std::string> DeploymentSettings::candidateFiles()
{
    const char* explicitFile = std::getenv("OVIDAT_DEPLOYMENT_FILE");
    // An empty variable counts as unset, so the default places are searched instead.
    if (explicitFile != nullptr && *explicitFile != '\0') return {explicitFile};
    fs::path executableFolder = fs::path(GetExecutableFolder()).parent_path();
    // An administrator's file in /etc/ovidat comes before the defaults an installation
    // ships in <prefix>/share/ovidat (which a package upgrade replaces).
    return {
        (executableFolder / kFileName).string(),
        (fs::path("/etc/ovidat") / kFileName).string(),
        (executableFolder.parent_path() / "share" / "ovidat" / kFileName).string(),
    };
}

DeploymentSettings DeploymentSettings::load()
{
    std::vector<std::string> candidates = candidateFiles();
    for (const std::string& candidate : candidates) {
        std::error_code error;
        // The error_code overload keeps an unreadable path from throwing; it just counts as not
        // found and the search goes on.
        if (fs::is_regular_file(candidate, error)) return loadFile(candidate);
    }
    // The message lists every path that was tried.
    throw Error(fill(kMissingFile, {joined(candidates)}));
}

DeploymentSettings DeploymentSettings::loadFile(const std::string& fileName)
{
    std::error_code error;
    if (!fs::is_regular_file(fileName, error)) throw Error(fill(kMissingFile, {fileName}));
    TIniFile file(fileName);
    DeploymentSettings settings;
    settings.fileName_ = fileName;
    settings.defaultHost_ = requiredValue(file, "ReceivingCenter", "DefaultHost");
    settings.formerAddress_ = requiredValue(file, "ReceivingCenter", "FormerAddress", true);
    settings.defaultServicePassword_ = requiredValue(file, "ReceivingCenter", "DefaultServicePassword");
    settings.installationPassword_ = requiredValue(file, "Database", "InstallationPassword");
    settings.passPhrase_ = requiredValue(file, "Protection", "PassPhrase");
    settings.documentHashStartVector_ = file.ReadValue("Crypto", "DocumentHashStartVector").value_or("");
    settings.recipientEmails_ = file.ReadValue("Crypto", "RecipientEmails").value_or("");
    settings.rootAuthorityEmail_ = file.ReadValue("Crypto", "RootAuthorityEmail").value_or("");
    // The scheme must be exactly lowercase http or https; http is used when the key is absent.
    const std::string scheme = file.ReadString("ReceivingCenter", "CentreScheme", "http");
    if (scheme != "http" && scheme != "https")
        throw Error("В файле параметров установки " + fileName + " значение CentreScheme должно быть http или https");
    settings.centreHttps_ = scheme == "https";
    settings.centreCaFile_ = file.ReadString("ReceivingCenter", "CentreCaFile", "");
    return settings;
}

}  // namespace ovidat::platform
