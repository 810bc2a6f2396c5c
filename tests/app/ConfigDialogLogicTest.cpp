/*
 * Tests the settings dialog's logic functions without a window: validation order, the OK path with
 * an injected database check, per-page defaults, saving to ini storage, the close question,
 * resetting saved visual settings and the rules for enabling controls and accepting keys.
 * SettingsEnvironment supplies a temporary root and config folder, and ScriptedInteraction records
 * messages and questions and returns preset answers. validValues builds a set that passes
 * validation, and each case changes one or two fields of it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptedInteraction.h"
#include "SettingsEnvironment.h"
#include "app/ConfigDialogLogic.h"
#include "platform/Folders.h"
#include "platform/IniStorage.h"

namespace ovidat::app {
namespace {

namespace fs = std::filesystem;
using test::SettingsEnvironment;

// Builds a set that passes validation: the database lies under the test root and the crypto
// library path ends in the expected file name.
ConfigValues validValues(const SettingsEnvironment& env)
{
    ConfigValues values;
    values.host = "centre";
    values.port = 8020;
    values.dbName = (env.root() / "Ovidat.fdb").string();
    values.cryptoDll = "/opt/ovidat/libovidat-crypto-provider.so";
    return values;
}

TEST(ConfigDialogLogicTest, ValidationReportsTheFirstFailureInOrder)
{
    SettingsEnvironment env;
    const std::string external = (env.root() / "viewer").string();
    // Writes a file so that the "viewer present" case has a path that exists.
    test::writeFile(external, "#!/bin/sh\n");
    struct Case {
        const char* what;
        std::function<void(ConfigValues&)> change;
        std::string message;
    };
    const std::string cryptoMessage =
        "Неправильно указан путь к библиотеке криптопровайдера.\r\nУкажите путь к файлу "
        "libovidat-crypto-provider.so";
    const std::string viewerMessage =
        "Не найден файл приложения внешнего модуля просмотра отчета.\r\nУкажите правильный путь к файлу или выберите "
        "внутренний механизм просмотра отчета.";
    // Order shown by the cases: host before port, database before crypto library. The library name
    // must match exactly, so a different case or a trailing slash fails, while a bare file name
    // passes. The viewer path is checked only when the outer viewer is chosen.
    const Case cases[] = {
        {"valid", [](ConfigValues&) {}, ""},
        {"no host", [](ConfigValues& v) { v.host.clear(); }, "Не указан адрес принимающего центра"},
        {"no host and port", [](ConfigValues& v) { v.host.clear(), v.port = 0; },
         "Не указан адрес принимающего центра"},
        {"no port", [](ConfigValues& v) { v.port = 0; }, "Не указан порт принимающего центра"},
        {"no database", [](ConfigValues& v) { v.dbName.clear(), v.cryptoDll.clear(); }, "Не указан файл базы данных"},
        {"other library", [](ConfigValues& v) { v.cryptoDll = "/opt/avest/AVCRYPTMAIL.DLL"; }, cryptoMessage},
        {"other case", [](ConfigValues& v) { v.cryptoDll = "/opt/LIBOVIDAT-CRYPTO-PROVIDER.SO"; }, cryptoMessage},
        {"library folder only", [](ConfigValues& v) { v.cryptoDll = "/opt/libovidat-crypto-provider.so/"; },
         cryptoMessage},
        {"bare file name", [](ConfigValues& v) { v.cryptoDll = "libovidat-crypto-provider.so"; }, ""},
        {"viewer missing", [](ConfigValues& v) { v.useOuterPreView = true; }, viewerMessage},
        {"viewer present", [&](ConfigValues& v) { v.useOuterPreView = true, v.outerPreViewExeName = external; }, ""},
        {"viewer path unused", [](ConfigValues& v) { v.outerPreViewExeName = "/missing"; }, ""},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh valid set so earlier changes do not carry over.
        ConfigValues values = validValues(env);
        c.change(values);
        EXPECT_EQ(FirstValidationFailure(values), c.message) << c.what;
    }
}

TEST(ConfigDialogLogicTest, OkShowsTheFailureOrTestsTheDatabase)
{
    SettingsEnvironment env;
    test::ScriptedInteraction ui;
    std::vector<std::string> tested;
    // A fake database check that records each name it gets and passes only names containing
    // "good".
    auto testDatabase = [&](const std::string& name) {
        tested.push_back(name);
        return name.find("good") != std::string::npos;
    };
    ConfigValues values = validValues(env);
    values.port = 0;
    // A validation failure is shown with two spaces appended and caption "Ошибка", and the
    // database check is never reached.
    EXPECT_FALSE(ValidateConfig(values, ui, testDatabase));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Не указан порт принимающего центра  ");
    EXPECT_EQ(ui.messages()[0].caption, "Ошибка");
    EXPECT_TRUE(tested.empty());

    values.port = 8020;
    // Once validation passes, the result is the database check's; a failed check adds no message
    // here, so the count stays at 1.
    values.dbName = "server:/db/good.fdb";
    EXPECT_TRUE(ValidateConfig(values, ui, testDatabase));
    values.dbName = "server:/db/bad.fdb";
    EXPECT_FALSE(ValidateConfig(values, ui, testDatabase));
    EXPECT_EQ(tested, (std::vector<std::string>{"server:/db/good.fdb", "server:/db/bad.fdb"}));
    EXPECT_EQ(ui.messages().size(), 1u);
}

TEST(ConfigDialogLogicTest, DefaultsResetOnlyTheCurrentPage)
{
    SettingsEnvironment env;
    // Sets a non-default value for every setting so that each page's reset can be seen.
    platform::TIniStorage storage;
    storage.setReceivingCenterAddress("old-host");
    storage.setReceivingCenterPort(1);
    storage.setLoginUser("someone");
    storage.setDaVinci("secret");
    storage.setLoadOnStart(false);
    storage.setLoadCrlOnStart(false);
    storage.setLoadUpdateFormOnStart(false);
    storage.setProxyLoginUser("proxy");
    storage.setProxyLoginPsw("proxy secret");
    storage.setCryptoAPIDll("/x/AVCRYPTMAIL.DLL");
    storage.setForceSelectAttributeCertificate(true);
    storage.setUseOuterPreView(true);
    storage.setOuterPreViewExeName("/x/viewer");
    storage.setVisibleCaptionButtons(false);
    storage.setAskBeforeExitFromApp(false);
    storage.setCheckPeriodIsActive(false);
    storage.setDBName("/x/db.fdb");
    const ConfigValues stored = LoadConfigValues(storage);
    // A key that was never written loads as true.
    EXPECT_TRUE(stored.loadNewFormOnStart);  // absent: true

    ConfigValues values = stored;
    // The receiving-centre page resets host, port 8020, login, password and the start flags, with
    // loadNewFormOnStart set to false; every other field stays as stored.
    ApplyPageDefaults(values, ConfigPage::ReceivingCenter, storage);
    ConfigValues expected = stored;
    expected.host = SettingsEnvironment::kHost;
    expected.port = 8020;
    expected.login = "Kalm4";
    expected.password = SettingsEnvironment::kServicePassword;
    expected.loadOnStart = expected.loadCrlOnStart = expected.loadUpdateFormOnStart = true;
    expected.loadNewFormOnStart = false;  // unlike the absent key
    EXPECT_EQ(values, expected);

    // The database page has no defaults, so dbName is kept and its Default button is hidden.
    ApplyPageDefaults(values, ConfigPage::Proxy, storage);
    ApplyPageDefaults(values, ConfigPage::Crypto, storage);
    ApplyPageDefaults(values, ConfigPage::Printing, storage);
    ApplyPageDefaults(values, ConfigPage::Interface, storage);
    ApplyPageDefaults(values, ConfigPage::Database, storage);
    expected.proxyLogin = expected.proxyPassword = "";
    // The default crypto library lies in the executable's folder.
    expected.cryptoDll = platform::GetExecutableFolder() + "/libovidat-crypto-provider.so";
    expected.forceSelectAttributeCertificate = false;
    expected.useOuterPreView = false;
    expected.outerPreViewExeName = "";
    expected.visibleCaptionButtons = expected.askBeforeExitFromApp = expected.checkPeriodIsActive = true;
    EXPECT_EQ(values, expected);
    EXPECT_EQ(values.dbName, "/x/db.fdb");
    EXPECT_FALSE(IsDefaultButtonVisible(ConfigPage::Database));
    EXPECT_TRUE(IsDefaultButtonVisible(ConfigPage::Printing));
}

TEST(ConfigDialogLogicTest, SavingWritesEveryValueInTheDialogOrder)
{
    SettingsEnvironment env;
    platform::TIniStorage storage;
    ConfigValues values = validValues(env);
    values.login = "user";
    values.password = "пароль";
    values.proxyLogin = "proxy";
    values.proxyPassword = "";
    values.loadOnStart = values.loadUpdateFormOnStart = values.checkPeriodIsActive = true;
    values.outerPreViewExeName = "/x/viewer";
    SaveConfigValues(values, storage);
    // Saving and loading again gives back equal values.
    EXPECT_EQ(LoadConfigValues(storage), values);

    // A fresh file shows the order of the writes: sections in order of their first key.
    EXPECT_EQ(storage.ReadSections(), (std::vector<std::string>{"ReceivingCenter", "Checksum", "Common", "CryptoApi",
                                                                "Face", "ProxyConnection", "Plugins"}));
    EXPECT_EQ(storage.ReadSection("ReceivingCenter"), (std::vector<std::string>{"Host", "Port", "Login"}));
    EXPECT_EQ(storage.ReadSection("Common"),
              (std::vector<std::string>{"DatabaseName", "LoadOnStart", "LoadNewFormOnStart", "LoadUpdateFormOnStart"}));
    EXPECT_EQ(storage.ReadSection("CryptoApi"),
              (std::vector<std::string>{"CryptoAPIPath", "InitializedCryptoApiBeforeRun", "LoadCrlOnStart",
                                        "ForceSelectAttributeCertificate"}));
    EXPECT_EQ(storage.ReadSection("Face"),
              (std::vector<std::string>{"VisibleCaptionButtons", "AskBeforeExit", "CheckPeriodIsActive"}));
    // An empty proxy password writes no key, so only Login is in the section.
    EXPECT_EQ(storage.ReadSection("ProxyConnection"), (std::vector<std::string>{"Login"}));  // empty password: no key
    EXPECT_EQ(storage.ReadSection("Plugins"), (std::vector<std::string>{"UseOuterPreView", "OuterPreViewPlugin"}));
}

TEST(ConfigDialogLogicTest, ClosingWithoutOkAsksOnlyWhenSomethingChanged)
{
    test::ScriptedInteraction ui;
    // With nothing changed, closing discards without a question.
    EXPECT_EQ(DecideCloseWithoutOk(false, ui), CloseDecision::Discard);
    EXPECT_TRUE(ui.questions().empty());
    // With changes, Yes saves, No discards and Cancel keeps the dialog open, one question per
    // call.
    const std::pair<platform::Answer, CloseDecision> cases[] = {
        {platform::Answer::Yes, CloseDecision::Save},
        {platform::Answer::No, CloseDecision::Discard},
        {platform::Answer::Cancel, CloseDecision::KeepOpen},
    };
    for (const auto& [answer, decision] : cases) {
        ui.setNextAnswer(answer);
        EXPECT_EQ(DecideCloseWithoutOk(true, ui), decision);
    }
    ASSERT_EQ(ui.questions().size(), 3u);
    EXPECT_EQ(ui.questions()[0].text, "Сохранить внесенные изменения?  ");
    EXPECT_EQ(ui.questions()[0].caption, "Подтверждение");
}

TEST(ConfigDialogLogicTest, ResetOfVisualSettingsKeepsTheSettingsFileAndCountsDeletions)
{
    SettingsEnvironment env;
    const fs::path folder = env.configFolder();
    // The folder holds the settings file, a form's .ini, an upper-case .INI, a .cds data file and
    // a directory named like an .ini.
    test::writeFile(folder / "Ovidat.ini", "[Common]\nLogin=x\n");
    test::writeFile(folder / "frmTemplateList.ini", "[x]\n");
    test::writeFile(folder / "tbl17.INI", "[Changes]\nNumber=3\n");
    test::writeFile(folder / "UL123456789012.cds", "data");
    fs::create_directories(folder / "folder.ini");
    test::ScriptedInteraction ui;
    // Only the two plain .ini files other than Ovidat.ini are deleted, with the extension matched
    // in any case; the directory and the .cds file stay.
    EXPECT_EQ(ResetVisualSettings(ui), 2);
    EXPECT_TRUE(fs::exists(folder / "Ovidat.ini"));
    EXPECT_TRUE(fs::exists(folder / "UL123456789012.cds"));
    EXPECT_TRUE(fs::exists(folder / "folder.ini"));
    EXPECT_FALSE(fs::exists(folder / "frmTemplateList.ini"));
    EXPECT_FALSE(fs::exists(folder / "tbl17.INI"));
    // A second run finds nothing, returns 0 and shows a different message.
    EXPECT_EQ(ResetVisualSettings(ui), 0);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].text, "Удалено 2 файлов конфигураций  ");
    EXPECT_EQ(ui.messages()[0].caption, "Сообщение");
    EXPECT_EQ(ui.messages()[1].text, "Файлов конфигураций не найдено  ");
}

TEST(ConfigDialogLogicTest, ControlRules)
{
    // The receiving-centre test needs both host and port text.
    EXPECT_TRUE(IsReceivingCenterTestEnabled("host", "8020"));
    EXPECT_FALSE(IsReceivingCenterTestEnabled("", "8020"));
    EXPECT_FALSE(IsReceivingCenterTestEnabled("host", ""));
    EXPECT_TRUE(AreStartOptionsEnabled(true));
    EXPECT_FALSE(AreStartOptionsEnabled(false));
    EXPECT_FALSE(IsDatabaseTestEnabled(""));

    struct Key {
        const char* text;
        int selection;
        char key;
        bool accepted;
    };
    // Digits are accepted into an empty or short port, but one more digit after "49151" is refused
    // unless a selection of 2 is given. Backspace passes even then; letters, minus and space are
    // refused.
    const Key keys[] = {
        {"", 0, '8', true},       {"8020", 0, '1', true}, {"49151", 0, '1', false}, {"49151", 2, '1', true},
        {"49151", 0, '\b', true}, {"80", 0, 'a', false},  {"80", 0, '-', false},    {"80", 0, ' ', false},
    };
    for (const Key& k : keys) EXPECT_EQ(AcceptPortKey(k.text, k.selection, k.key), k.accepted) << k.text << k.key;

    // The first flag chooses the external caption with its "(Устаревший)" prefix, and the second
    // chooses the default suffix over the Shift one.
    EXPECT_EQ(PrintingOptionCaption(false, true), "Внутренний (по умолчанию)");
    EXPECT_EQ(PrintingOptionCaption(false, false), "Внутренний (альтернативно с клавишей Shift)");
    EXPECT_EQ(PrintingOptionCaption(true, true), "(Устаревший) Внешний (по умолчанию)");
    EXPECT_EQ(PrintingOptionCaption(true, false), "(Устаревший) Внешний (альтернативно с клавишей Shift)");
}

}  // namespace
}  // namespace ovidat::app
