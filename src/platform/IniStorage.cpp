/*
 * Maps each setting of the settings table onto a section and key of an INI file and turns stored
 * text into typed values, falling back to the table's defaults whenever a key is absent or does
 * not parse. Every typed read or write first checks the requested type against the setting's
 * descriptor, then goes through the inherited INI file calls. Protected strings pass through a
 * value protection object, which is created on first use from the deployment settings' pass
 * phrase; the deployment settings are themselves loaded lazily and kept for the object's lifetime.
 * On construction a missing settings file is seeded from the copy beside the executable.
 */
#include "platform/IniStorage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Folders.h"
#include "platform/InstalledLayout.h"
#include "common/AtomicFile.h"
#include "common/Errors.h"

namespace ovidat::platform {
namespace {

namespace fs = std::filesystem;

std::string str(std::string_view text)
{
    return std::string(text);
}

// A request for String also accepts a ProtectedString row, because both are text and readText and
// writeText handle the protection themselves. Any other mismatch throws, so readFlag on an Integer
// setting fails instead of reinterpreting the number.
void requireType(Setting setting, SettingType wanted)
{
    const SettingDescriptor& row = describe(setting);
    bool textual =
        wanted == SettingType::String && (row.type == SettingType::String || row.type == SettingType::ProtectedString);
    if (row.type != wanted && !textual) {
        throw Error("Параметр " + str(row.property) + " прочитан или записан не своим типом");
    }
}

// Copies the settings file from beside the executable when the configuration folder has none.
void copyInitialSettings(const std::string& target)
{
    std::error_code error;
    // An existing file, or one whose existence cannot be checked, is left alone.
    if (fs::exists(target, error)) return;
    fs::path source = GetApplicationFolder() + TIniStorage::kSettingsName + ".ini";
    if (!fs::is_regular_file(source, error)) return;
    std::ifstream in(source, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // A read failure skips the copy silently, so no partial content is ever written.
    if (!in) return;
    try {
        // Whole or not at all, and without overwrite: a file that another process has just created is kept.
        common::writeFileAtomically(target, content.str(), {.newFileMode = 0600, .keepExisting = true});
    } catch (const FileCreateError&) {
        // The defaults apply; the first write of a setting creates the file.
    }
}

}  // namespace

TIniStorage::TIniStorage(IUserInteraction* ui) : TIniFile(GetConfigFileName(kSettingsName, "ini", ui))
{
    // FileName() is the path that the base class resolved, so the copy lands exactly where later
    // reads and writes go.
    copyInitialSettings(FileName());
}

std::string TIniStorage::defaultCryptoLibraryPath()
{
    // Beside the executables; an installed program keeps it with its private libraries
    // (<prefix>/lib/ovidat, docs/installation.md).
    const std::string prefix = InstalledLayoutPrefix(GetExecutableFolder());
    // With an installed prefix such as "/usr" this gives
    // "/usr/lib/ovidat/libovidat-crypto-provider.so"; otherwise the name is joined to the
    // executable folder.
    if (!prefix.empty()) return prefix + "/lib/ovidat/" + kCryptoProviderFileName;
    return GetExecutableFolder() + "/" + kCryptoProviderFileName;
}

std::string TIniStorage::defaultText(Setting setting) const
{
    const SettingDescriptor& row = describe(setting);
    switch (row.source) {
        case DefaultSource::Fixed:
            // Boolean and Integer defaults live in the numeric field and come out as decimal text,
            // so a true flag gives "1"; other Fixed defaults are the literal text.
            return row.type == SettingType::Boolean || row.type == SettingType::Integer ? std::to_string(row.number)
                                                                                        : str(row.text);
        case DefaultSource::ApplicationFolder:
            return GetApplicationFolder() + str(row.text);
        case DefaultSource::DocumentsFolder:
            return GetDocumentsFolder();
        case DefaultSource::CryptoLibrary:
            return defaultCryptoLibraryPath();
        case DefaultSource::ZeroDateTime:
            return formatDateTime(zeroDateTime());
        case DefaultSource::DeploymentHost:
            return deployment().defaultHost();
        case DefaultSource::DeploymentServicePassword:
            return deployment().defaultServicePassword();
        case DefaultSource::DeploymentInstallationPassword:
            return deployment().installationPassword();
    }
    // Reached only when the source holds a value outside the listed cases.
    return {};
}

std::optional<std::string> TIniStorage::stored(Setting setting) const
{
    const SettingDescriptor& row = describe(setting);
    // An empty optional means the key is absent, which each typed reader treats as "use the
    // default".
    return ReadValue(str(row.section), str(row.key));
}

std::string TIniStorage::readText(Setting setting) const
{
    requireType(setting, SettingType::String);
    std::optional<std::string> value = stored(setting);
    // The default is returned as is, never unprotected, since defaultText is already plain text.
    if (!value) return defaultText(setting);
    if (describe(setting).type == SettingType::ProtectedString) return protection().unprotect(*value);
    return *value;
}

bool TIniStorage::readFlag(Setting setting) const
{
    requireType(setting, SettingType::Boolean);
    std::optional<std::string> value = stored(setting);
    std::optional<int> number = value ? parseIniInteger(*value) : std::nullopt;
    // Text that does not parse as an integer falls back to the table's number, just like a missing
    // key.
    return number ? *number != 0 : describe(setting).number != 0;
}

int TIniStorage::readNumber(Setting setting) const
{
    requireType(setting, SettingType::Integer);
    std::optional<std::string> value = stored(setting);
    std::optional<int> number = value ? parseIniInteger(*value) : std::nullopt;
    return number.value_or(describe(setting).number);
}

DateTime TIniStorage::readDateTime(Setting setting) const
{
    requireType(setting, SettingType::Timestamp);
    std::optional<std::string> value = stored(setting);
    std::optional<DateTime> time = value ? parseDateTime(*value) : std::nullopt;
    // An unparseable stored value falls back to the default text; if that does not parse either,
    // the zero date-time is returned.
    return time ? *time : parseDateTime(defaultText(setting)).value_or(zeroDateTime());
}

void TIniStorage::writeText(Setting setting, const std::string& value)
{
    requireType(setting, SettingType::String);
    const SettingDescriptor& row = describe(setting);
    if (row.type != SettingType::ProtectedString) {
        WriteString(str(row.section), str(row.key), value);
    } else if (value.empty()) {
        // An empty protected value is stored as no key at all, so the next readText gives the
        // default rather than unprotecting an empty string.
        deleteValue(setting);
    } else {
        WriteString(str(row.section), str(row.key), protection().protect(value));
    }
}

void TIniStorage::writeFlag(Setting setting, bool value)
{
    requireType(setting, SettingType::Boolean);
    WriteBool(str(describe(setting).section), str(describe(setting).key), value);
}

void TIniStorage::writeNumber(Setting setting, int value)
{
    requireType(setting, SettingType::Integer);
    WriteInteger(str(describe(setting).section), str(describe(setting).key), value);
}

void TIniStorage::writeDateTime(Setting setting, DateTime value)
{
    requireType(setting, SettingType::Timestamp);
    WriteDateTime(str(describe(setting).section), str(describe(setting).key), value);
}

void TIniStorage::deleteValue(Setting setting)
{
    DeleteKey(str(describe(setting).section), str(describe(setting).key));
}

std::string TIniStorage::ReceivingCenterAddress() const
{
    std::string host = readText(Setting::ReceivingCenterAddress);
    const std::string& former = deployment().formerAddress();
    // An empty former address disables the substitution; only an exact match is replaced, and the
    // file keeps the old text.
    if (!former.empty() && host == former) return DefaultReceivingCenterAddress();
    return host;
}

int TIniStorage::ReadLayoutVersion(const std::string& fileName)
{
    // Uses a separate INI file object on the given path, so the settings file itself is not
    // touched.
    return TIniFile(fileName).ReadInteger("Changes", "Number", 0);
}

void TIniStorage::WriteLayoutVersion(const std::string& fileName, int version)
{
    TIniFile(fileName).WriteInteger("Changes", "Number", version);
}

const DeploymentSettings& TIniStorage::deployment() const
{
    // Loaded once per storage object and kept in the mutable member, so const readers can fill it.
    if (!deployment_) deployment_ = DeploymentSettings::load();
    return *deployment_;
}

const ValueProtection& TIniStorage::protection() const
{
    if (!protection_) {
        // Depends on deployment(), which is why the pass phrase is loaded first; the result is
        // bound to the current machine identity.
        protection_ =
            std::make_unique<ValueProtection>(deployment().passPhrase(), ValueProtection::currentMachineIdentity());
    }
    return *protection_;
}

}  // namespace ovidat::platform
