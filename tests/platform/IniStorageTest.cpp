/*
 * Checks TIniStorage, the typed accessor over the application's settings file, against a table of
 * documented sections, keys, types and defaults. Each test creates a SettingsEnvironment; its
 * folders, settings file path and constants are what the expectations are built from. TIniFile and
 * readFile then inspect what landed on disk. Covered are: defaults that never create the file,
 * per-property reads and writes to distinct keys, protected values stored as hex and removed when
 * set empty, one-time copying of a settings file found beside the executable, fallbacks for
 * unusable text, the layout-version helpers, and failures when deployment values are missing.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SettingsEnvironment.h"
#include "platform/Folders.h"
#include "platform/IniStorage.h"
#include "common/Errors.h"

namespace ovidat::platform {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::ScopedEnvironment;
using test::SettingsEnvironment;
using test::writeFile;
using T = SettingType;

// One row of the expected settings table; defaultValue is in the text form readAsText produces, so
// the two compare as plain strings.
struct Documented {
    std::string property;
    std::string section;
    std::string key;
    SettingType type;
    std::string defaultValue;  // as text: "1"/"0" for booleans, ISO text for date-times
};

// The settings file as documented for users and administrators (docs/settings.md).
std::vector<Documented> documentedSettings(const SettingsEnvironment& env)
{
    // Path defaults are built from the environment's folders, so the expected rows depend on the
    // SettingsEnvironment passed in.
    const std::string application = env.applicationFolder().string() + "/";
    const std::string documents = (env.home() / "Documents").string() + "/";
    const std::string provider = GetExecutableFolder() + "/libovidat-crypto-provider.so";
    // Rows are in the same order as kSettingsTable, because the table test compares them by index.
    // Keys such as Login and Data repeat across sections, so only section plus key identifies a
    // setting.
    return {
        {"DBName", "Common", "DatabaseName", T::String, application + "Ovidat.fdb"},
        {"ApplicationLoginUser", "Common", "Login", T::String, "Kalm4"},
        {"ApplicationDaVinci", "Common", "Data", T::ProtectedString, ""},
        {"RunAsUpdateService", "Common", "RunAsUpdateService", T::Boolean, "0"},
        {"UpdateDirName", "Common", "UpdateDirName", T::String, application + "Updates"},
        {"LastNotificationDate", "Common", "LastNotificationDate", T::Timestamp, "1899-12-30T00:00:00"},
        {"LoadOnStart", "Common", "LoadOnStart", T::Boolean, "1"},
        {"LoadNewFormOnStart", "Common", "LoadNewFormOnStart", T::Boolean, "1"},
        {"LoadUpdateFormOnStart", "Common", "LoadUpdateFormOnStart", T::Boolean, "1"},
        {"IgnoreStatusOnReportSend", "Common", "IgnoreStatusOnReportSend", T::Boolean, "1"},
        {"CertHash", "Common", "CertHash", T::String, ""},
        {"AskBeforeExitFromApp", "Face", "AskBeforeExit", T::Boolean, "1"},
        {"CheckPeriodIsActive", "Face", "CheckPeriodIsActive", T::Boolean, "1"},
        {"VisibleCaptionButtons", "Face", "VisibleCaptionButtons", T::Boolean, "1"},
        {"LiveControl", "Face", "LiveControl", T::Boolean, "1"},
        {"InitializedCryptoApiBeforeRun", "CryptoApi", "InitializedCryptoApiBeforeRun", T::Boolean, "0"},
        {"LoadCrlOnStart", "CryptoApi", "LoadCrlOnStart", T::Boolean, "1"},
        {"ForceSelectAttributeCertificate", "CryptoApi", "ForceSelectAttributeCertificate", T::Boolean, "0"},
        {"CryptoAPIDll", "CryptoApi", "CryptoAPIPath", T::String, provider},
        {"ReceivingCenterAddress", "ReceivingCenter", "Host", T::String, SettingsEnvironment::kHost},
        {"ReceivingCenterPort", "ReceivingCenter", "Port", T::Integer, "8020"},
        {"LoginUser", "ReceivingCenter", "Login", T::String, "Kalm4"},
        {"DaVinci", "Checksum", "kq7zt", T::ProtectedString, SettingsEnvironment::kServicePassword},
        {"Taimyr", "Checksum", "Data", T::ProtectedString, SettingsEnvironment::kInstallationPassword},
        {"HashApplicationUpdate", "Checksum", "HAU", T::String, ""},
        {"PathNameExportReport", "Export", "PathExportReport", T::String, documents},
        {"PathNameExportTicket", "Export", "PathExportTicket", T::String, documents},
        {"PathNameExportFormTemplate", "Export", "PathExportFormTemplate", T::String, documents},
        {"ProxyLoginUser", "ProxyConnection", "Login", T::String, ""},
        {"ProxyLoginPsw", "ProxyConnection", "Data", T::ProtectedString, ""},
        {"UseOuterPreView", "Plugins", "UseOuterPreView", T::Boolean, "0"},
        {"OuterPreViewExeName", "Plugins", "OuterPreViewPlugin", T::String, ""},
    };
}

// Looks up a row by property name; an unknown name throws logic_error, so a misspelt name in a
// test fails loudly instead of comparing against nothing.
const Documented& documented(const std::vector<Documented>& table, const std::string& property)
{
    for (const Documented& row : table) {
        if (row.property == property) return row;
    }
    throw std::logic_error("undocumented property " + property);
}

// Reads a setting through the getter matching its declared type and renders it as text: booleans
// as 1 or 0, integers in decimal, date-times in ISO form, and anything else as the stored text.
std::string readAsText(const TIniStorage& storage, Setting setting)
{
    switch (describe(setting).type) {
        case T::Boolean:
            return storage.readFlag(setting) ? "1" : "0";
        case T::Integer:
            return std::to_string(storage.readNumber(setting));
        case T::Timestamp:
            return formatDateTime(storage.readDateTime(setting));
        default:
            return storage.readText(setting);
    }
}

// Protection keyed to this computer with the environment's pass phrase. Tests use it to unprotect
// what TIniStorage wrote, which works only if the storage protects with the same phrase and
// identity.
ValueProtection thisComputer()
{
    return ValueProtection(SettingsEnvironment::kPassPhrase, ValueProtection::currentMachineIdentity());
}

TEST(IniStorageTest, SettingsTableMatchesTheDocumentedKeysAndDefaults)
{
    SettingsEnvironment env;
    const std::vector<Documented> expected = documentedSettings(env);
    // Stops before the loop if the counts differ, since indexing would otherwise run past
    // kSettingsTable.
    ASSERT_EQ(kSettingsTable.size(), expected.size());
    TIniStorage storage;
    // A default-constructed storage resolves its file name to the environment's settings file.
    EXPECT_EQ(storage.FileName(), env.settingsFile().string());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SettingDescriptor& row = kSettingsTable[i];
        SCOPED_TRACE(expected[i].property);
        EXPECT_EQ(row.property, expected[i].property);
        EXPECT_EQ(row.section, expected[i].section);
        EXPECT_EQ(row.key, expected[i].key);
        EXPECT_EQ(row.type, expected[i].type);
        // Both the typed read and defaultText must equal the documented default while the file is
        // absent.
        EXPECT_EQ(readAsText(storage, row.setting), expected[i].defaultValue);
        EXPECT_EQ(storage.defaultText(row.setting), expected[i].defaultValue);
    }
    EXPECT_FALSE(fs::exists(env.settingsFile()));  // reading never creates the file
    // The first write creates the file holding only the written key; no defaults are written
    // alongside it.
    storage.setLoginUser("first");
    EXPECT_EQ(readFile(env.settingsFile()), "[ReceivingCenter]\nLogin=first\n");
}

TEST(IniStorageTest, DefaultPropertiesReturnTheTableDefaults)
{
    SettingsEnvironment env;
    TIniStorage storage;
    EXPECT_EQ(storage.DefaultDBName(), env.applicationFolder().string() + "/Ovidat.fdb");
    EXPECT_EQ(storage.DefaultLoginUser(), "Kalm4");
    EXPECT_EQ(storage.DefaultReceivingCenterAddress(), SettingsEnvironment::kHost);
    EXPECT_EQ(storage.DefaultReceivingCenterPort(), 8020);
    EXPECT_EQ(storage.DefaultOuterPreViewExeName(), "");
    EXPECT_EQ(storage.DefaultDaVinci(), SettingsEnvironment::kServicePassword);
    EXPECT_FALSE(storage.GetDefaultForceAttrCertSelection());
    EXPECT_EQ(storage.DefaultCryptoAPIDll(), GetExecutableFolder() + "/libovidat-crypto-provider.so");
    // Changing the stored value leaves the Default accessor returning the table default.
    storage.setDBName("/data/other.fdb");
    EXPECT_EQ(storage.DefaultDBName(), env.applicationFolder().string() + "/Ovidat.fdb");
}

TEST(IniStorageTest, EveryPropertyReadsAndWritesItsOwnKey)
{
    using namespace std::chrono;
    SettingsEnvironment env;
    const std::vector<Documented> table = documentedSettings(env);
    TIniStorage storage;
    // Getter and setter member pointers per property let one loop drive every string property; the
    // Integer and Timestamp properties are checked by hand after the loops.
    struct TextProperty {
        const char* name;
        std::string (TIniStorage::*get)() const;
        void (TIniStorage::*set)(const std::string&);
    };
    const TextProperty texts[] = {
        {"DBName", &TIniStorage::DBName, &TIniStorage::setDBName},
        {"ApplicationLoginUser", &TIniStorage::ApplicationLoginUser, &TIniStorage::setApplicationLoginUser},
        {"ApplicationDaVinci", &TIniStorage::ApplicationDaVinci, &TIniStorage::setApplicationDaVinci},
        {"UpdateDirName", &TIniStorage::UpdateDirName, &TIniStorage::setUpdateDirName},
        {"CertHash", &TIniStorage::CertHash, &TIniStorage::setCertHash},
        {"CryptoAPIDll", &TIniStorage::CryptoAPIDll, &TIniStorage::setCryptoAPIDll},
        {"ReceivingCenterAddress", &TIniStorage::ReceivingCenterAddress, &TIniStorage::setReceivingCenterAddress},
        {"LoginUser", &TIniStorage::LoginUser, &TIniStorage::setLoginUser},
        {"DaVinci", &TIniStorage::DaVinci, &TIniStorage::setDaVinci},
        {"Taimyr", &TIniStorage::Taimyr, &TIniStorage::setTaimyr},
        {"HashApplicationUpdate", &TIniStorage::HashApplicationUpdate, &TIniStorage::setHashApplicationUpdate},
        {"PathNameExportReport", &TIniStorage::PathNameExportReport, &TIniStorage::setPathNameExportReport},
        {"PathNameExportTicket", &TIniStorage::PathNameExportTicket, &TIniStorage::setPathNameExportTicket},
        {"PathNameExportFormTemplate", &TIniStorage::PathNameExportFormTemplate,
         &TIniStorage::setPathNameExportFormTemplate},
        {"ProxyLoginUser", &TIniStorage::ProxyLoginUser, &TIniStorage::setProxyLoginUser},
        {"ProxyLoginPsw", &TIniStorage::ProxyLoginPsw, &TIniStorage::setProxyLoginPsw},
        {"OuterPreViewExeName", &TIniStorage::OuterPreViewExeName, &TIniStorage::setOuterPreViewExeName},
    };
    struct FlagProperty {
        const char* name;
        bool (TIniStorage::*get)() const;
        void (TIniStorage::*set)(bool);
    };
    const FlagProperty flags[] = {
        {"RunAsUpdateService", &TIniStorage::RunAsUpdateService, &TIniStorage::setRunAsUpdateService},
        {"LoadOnStart", &TIniStorage::LoadOnStart, &TIniStorage::setLoadOnStart},
        {"LoadNewFormOnStart", &TIniStorage::LoadNewFormOnStart, &TIniStorage::setLoadNewFormOnStart},
        {"LoadUpdateFormOnStart", &TIniStorage::LoadUpdateFormOnStart, &TIniStorage::setLoadUpdateFormOnStart},
        {"IgnoreStatusOnReportSend", &TIniStorage::IgnoreStatusOnReportSend, &TIniStorage::setIgnoreStatusOnReportSend},
        {"AskBeforeExitFromApp", &TIniStorage::AskBeforeExitFromApp, &TIniStorage::setAskBeforeExitFromApp},
        {"CheckPeriodIsActive", &TIniStorage::CheckPeriodIsActive, &TIniStorage::setCheckPeriodIsActive},
        {"VisibleCaptionButtons", &TIniStorage::VisibleCaptionButtons, &TIniStorage::setVisibleCaptionButtons},
        {"LiveControl", &TIniStorage::LiveControl, &TIniStorage::setLiveControl},
        {"InitializedCryptoApiBeforeRun", &TIniStorage::InitializedCryptoApiBeforeRun,
         &TIniStorage::setInitializedCryptoApiBeforeRun},
        {"LoadCrlOnStart", &TIniStorage::LoadCrlOnStart, &TIniStorage::setLoadCrlOnStart},
        {"ForceSelectAttributeCertificate", &TIniStorage::ForceSelectAttributeCertificate,
         &TIniStorage::setForceSelectAttributeCertificate},
        {"UseOuterPreView", &TIniStorage::UseOuterPreView, &TIniStorage::setUseOuterPreView},
    };
    // 17 string and 13 flag properties, plus the port and the notification date, account for all
    // 32 documented rows.
    ASSERT_EQ(std::size(texts) + std::size(flags) + 2, table.size());

    // One flag at a time off its default: every other flag must keep reading its own default.
    for (const FlagProperty& p : flags) {
        (storage.*p.set)(documented(table, p.name).defaultValue == "0");
        for (const FlagProperty& q : flags) {
            bool changed = &p == &q;
            // For the changed flag the expected read is the flipped value; every other flag must
            // read its default. For LoadOnStart, with default 1, the changed read is (false) ==
            // true, which is false; unchanged it is (false) == false, which is true.
            EXPECT_EQ((storage.*q.get)(), (documented(table, q.name).defaultValue == "0") == changed)
                << p.name << " changed, " << q.name << " read";
        }
        (storage.*p.set)(documented(table, p.name).defaultValue == "1");
    }
    // Each text property gets a distinct value and each flag its non-default, so two properties
    // sharing a key would leave one reading the other's value.
    for (const TextProperty& p : texts) (storage.*p.set)(std::string("value of ") + p.name);
    for (const FlagProperty& p : flags) (storage.*p.set)(documented(table, p.name).defaultValue == "0");
    storage.setReceivingCenterPort(9000);
    const DateTime moment = local_days(year(2023) / May / 1) + hours(12);
    storage.setLastNotificationDate(moment);

    // Checked after every write, so that two properties sharing a key would show.
    TIniFile file(env.settingsFile().string());
    for (const TextProperty& p : texts) {
        const Documented& row = documented(table, p.name);
        EXPECT_EQ((storage.*p.get)(), std::string("value of ") + p.name);
        std::string stored = file.ReadString(row.section, row.key, "");
        // Protected entries hold protected text, so they are unprotected with this computer's
        // protection before comparing.
        if (row.type == T::ProtectedString) stored = thisComputer().unprotect(stored);
        EXPECT_EQ(stored, std::string("value of ") + p.name) << p.name;
    }
    for (const FlagProperty& p : flags) {
        const Documented& row = documented(table, p.name);
        EXPECT_EQ((storage.*p.get)(), row.defaultValue == "0") << p.name;
        // Flags are stored as the text 1 or 0.
        EXPECT_EQ(file.ReadString(row.section, row.key, ""), row.defaultValue == "0" ? "1" : "0") << p.name;
    }
    EXPECT_EQ(storage.ReceivingCenterPort(), 9000);
    EXPECT_EQ(file.ReadString("ReceivingCenter", "Port", ""), "9000");
    EXPECT_EQ(storage.LastNotificationDate(), moment);
    EXPECT_EQ(file.ReadString("Common", "LastNotificationDate", ""), "2023-05-01T12:00:00");
}

TEST(IniStorageTest, ProtectedValuesAreStoredAsHexAndEmptyDeletesTheKey)
{
    SettingsEnvironment env;
    TIniStorage storage;
    // Cyrillic plaintext makes it easy to confirm that no plaintext reaches the file.
    storage.setTaimyr("пароль БД");
    storage.setDaVinci("сервис");
    storage.setProxyLoginPsw("прокси");
    storage.setApplicationDaVinci("вход");
    const std::string content = readFile(env.settingsFile());
    EXPECT_EQ(content.find("пароль"), std::string::npos);
    std::string hex = TIniFile(env.settingsFile().string()).ReadString("Checksum", "Data", "");
    // The stored form contains only upper-case hex digits.
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(storage.Taimyr(), "пароль БД");
    EXPECT_EQ(TIniStorage().DaVinci(), "сервис");  // a new accessor reads the file again

    // Setting a protected value to empty deletes its key rather than storing protected empty text.
    // Each read then falls back to the table default: the deployment passwords for Taimyr and
    // DaVinci, and empty text for the other two.
    storage.setTaimyr("");
    storage.setDaVinci("");
    storage.setProxyLoginPsw("");
    storage.setApplicationDaVinci("");
    TIniFile file(env.settingsFile().string());
    EXPECT_FALSE(file.ValueExists("Checksum", "Data"));
    EXPECT_FALSE(file.ValueExists("Checksum", "kq7zt"));
    EXPECT_FALSE(file.ValueExists("ProxyConnection", "Data"));
    EXPECT_FALSE(file.ValueExists("Common", "Data"));
    EXPECT_EQ(storage.Taimyr(), SettingsEnvironment::kInstallationPassword);
    EXPECT_EQ(storage.DaVinci(), SettingsEnvironment::kServicePassword);
    EXPECT_EQ(storage.ProxyLoginPsw(), "");
    EXPECT_EQ(storage.ApplicationDaVinci(), "");
}

TEST(IniStorageTest, ValueProtectedOnAnotherComputerFailsClearlyWhenRead)
{
    SettingsEnvironment env;
    // Same pass phrase but a different machine identity, so this computer cannot unprotect the
    // value.
    ValueProtection elsewhere(SettingsEnvironment::kPassPhrase, "another-computer");
    // Common/Data holds hex that was never protected, to show that damaged text also throws.
    writeFile(env.settingsFile(), "[Checksum]\nData=" + elsewhere.protect("dbpw") + "\nHAU=abc\n[Common]\nData=12AB\n");
    TIniStorage storage;
    try {
        (void)storage.Taimyr();
        ADD_FAILURE() << "a foreign value was unprotected";
    } catch (const Error& error) {
        // The error text is exactly the shared unprotect-failure message.
        EXPECT_STREQ(error.what(), ValueProtection::kUnprotectFailure);
    }
    EXPECT_THROW((void)storage.ApplicationDaVinci(), Error);  // damaged text
    EXPECT_EQ(storage.HashApplicationUpdate(), "abc");        // the rest of the file stays readable
    storage.setTaimyr("new");                                 // the user re-enters the value
    EXPECT_EQ(storage.Taimyr(), "new");
}

TEST(IniStorageTest, SettingsBesideTheExecutableAreCopiedOnceAndNeverWrittenBack)
{
    SettingsEnvironment env;
    // A settings file placed in the application folder.
    const fs::path beside = env.applicationFolder() / "Ovidat.ini";
    writeFile(beside, "; installed\n[Common]\nLogin=Ivanov\n");
    {
        // Constructing the storage copies that file byte for byte, comment included, to the
        // settings file when none exists yet.
        TIniStorage storage;
        EXPECT_EQ(readFile(env.settingsFile()), "; installed\n[Common]\nLogin=Ivanov\n");
        EXPECT_EQ(storage.ApplicationLoginUser(), "Ivanov");
        storage.setApplicationLoginUser("Petrov");
    }
    // The write went to the settings file; the copy in the application folder is untouched.
    EXPECT_EQ(readFile(beside), "; installed\n[Common]\nLogin=Ivanov\n");
    writeFile(beside, "[Common]\nLogin=Sidorov\n");
    // The settings file now exists, so a later change in the application folder is not copied
    // again, and the new storage reads the value written earlier.
    EXPECT_EQ(TIniStorage().ApplicationLoginUser(), "Petrov");
    EXPECT_EQ(readFile(env.settingsFile()), "; installed\n[Common]\nLogin=Petrov\n");
}

TEST(IniStorageTest, FormerCentreAddressReadsAsTheDefaultHostButStaysInTheFile)
{
    SettingsEnvironment env;
    writeFile(env.settingsFile(), std::string("[ReceivingCenter]\nHost=") + SettingsEnvironment::kFormerAddress + "\n");
    TIniStorage storage;
    // The former address maps to kHost on read only; the file keeps the old text.
    EXPECT_EQ(storage.ReceivingCenterAddress(), SettingsEnvironment::kHost);
    EXPECT_EQ(readFile(env.settingsFile()),
              std::string("[ReceivingCenter]\nHost=") + SettingsEnvironment::kFormerAddress + "\n");
    // Any other address is returned as stored.
    storage.setReceivingCenterAddress("192.0.2.18");
    EXPECT_EQ(storage.ReceivingCenterAddress(), "192.0.2.18");
}

TEST(IniStorageTest, BooleansAndIntegersFallBackToTheirDefaults)
{
    SettingsEnvironment env;
    TIniStorage storage;
    // The file is written after the storage was built, and the reads below still see this text.
    writeFile(env.settingsFile(), "[Common]\nLoadOnStart=0\n[ReceivingCenter]\nPort=0x1F5C\n");
    EXPECT_TRUE(storage.LoadNewFormOnStart());  // absent
    EXPECT_FALSE(storage.LoadOnStart());
    // Hex is accepted for integers: 0x1F5C is 1×4096 + 15×256 + 5×16 + 12 = 8028.
    EXPECT_EQ(storage.ReceivingCenterPort(), 8028);
    writeFile(env.settingsFile(),
              "[Common]\nLoadNewFormOnStart=ja\nLoadOnStart=\nLastNotificationDate=вчера\n"
              "[ReceivingCenter]\nPort=80a\n");
    // Text that is not an integer, an empty value and an unparsable date each give the table
    // default: true, true, 8020 and the zero date-time.
    EXPECT_TRUE(storage.LoadNewFormOnStart());
    EXPECT_TRUE(storage.LoadOnStart());
    EXPECT_EQ(storage.ReceivingCenterPort(), 8020);
    EXPECT_EQ(storage.LastNotificationDate(), zeroDateTime());
}

TEST(IniStorageTest, LayoutVersionOfAnyIniFile)
{
    SettingsEnvironment env;
    // Any ini file path works, not only the settings file; here it is a file in the config folder.
    const std::string layout = (env.configFolder() / "tbl17.ini").string();
    // A missing file, or a file without the version key, reads as 0.
    EXPECT_EQ(TIniStorage::ReadLayoutVersion(layout), 0);
    writeFile(layout, "[cxGrid]\nWidth=120\n");
    EXPECT_EQ(TIniStorage::ReadLayoutVersion(layout), 0);
    TIniStorage::WriteLayoutVersion(layout, 42);
    EXPECT_EQ(TIniStorage::ReadLayoutVersion(layout), 42);
    // The version goes to Number in a Changes section appended after a blank line, and the
    // existing content is left as it was.
    EXPECT_EQ(readFile(layout), "[cxGrid]\nWidth=120\n\n[Changes]\nNumber=42\n");
}

TEST(IniStorageTest, MissingDeploymentFileFailsOnlyTheValuesThatNeedIt)
{
    SettingsEnvironment env;
    const std::string missing = (env.root() / "none.ini").string();
    // Points the deployment-file variable at a path that does not exist, for the scope of this
    // test.
    ScopedEnvironment variable("OVIDAT_DEPLOYMENT_FILE", missing);
    TIniStorage storage;
    // Defaults that do not come from deployment values, and ordinary writes and reads, keep
    // working.
    EXPECT_EQ(storage.DBName(), env.applicationFolder().string() + "/Ovidat.fdb");
    storage.setLoadOnStart(false);
    EXPECT_FALSE(storage.LoadOnStart());
    try {
        (void)storage.Taimyr();
        ADD_FAILURE() << "no error without deployment values";
    } catch (const Error& error) {
        // The message names the missing deployment file's path.
        EXPECT_EQ(std::string(error.what()), "Не найден файл параметров установки: " + missing);
    }
    // The receiving-centre address default also depends on the deployment file, so reading it
    // throws too.
    EXPECT_THROW((void)storage.ReceivingCenterAddress(), Error);
}

}  // namespace
}  // namespace ovidat::platform
