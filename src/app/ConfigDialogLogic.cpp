/*
 * Holds the dialog-independent logic of the settings window. It copies settings between
 * TIniStorage and a ConfigValues snapshot, resets one page to its defaults, validates before
 * saving, and supplies small enable and key-accept rules for controls. The expected flow is:
 * LoadConfigValues, edits and ApplyPageDefaults on the snapshot, ValidateConfig, then
 * SaveConfigValues. DecideCloseWithoutOk covers closing the window without OK. ResetVisualSettings
 * works on the INI files next to the settings file rather than on the snapshot.
 */
#include "app/ConfigDialogLogic.h"

#include <filesystem>
#include <vector>

#include "platform/Folders.h"
#include "platform/IniStorage.h"
#include "platform/UserInteraction.h"

namespace ovidat::app {
namespace {

namespace fs = std::filesystem;

std::string upperAscii(std::string text)
{
    // Only ASCII letters are upper-cased and every other byte passes unchanged, which is enough to
    // compare an extension with ".INI".
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The file name of a path written with "/" or "\".
std::string fileNamePart(const std::string& path)
{
    // Both separators are accepted, so "C:\x\a.dll" and "x/a.dll" both give "a.dll". A path with
    // no separator is returned whole.
    std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool isIniFile(const fs::path& file)
{
    return upperAscii(file.extension().string()) == ".INI";
}

void defaultsOfReceivingCenter(ConfigValues& values, const platform::TIniStorage& storage)
{
    values.host = storage.DefaultReceivingCenterAddress();
    values.port = storage.DefaultReceivingCenterPort();
    values.login = storage.DefaultLoginUser();
    values.password = storage.DefaultDaVinci();
    // The four start flags get fixed values here instead of coming from the storage's defaults.
    values.loadOnStart = true;
    values.loadCrlOnStart = true;
    values.loadNewFormOnStart = false;
    values.loadUpdateFormOnStart = true;
}

}  // namespace

ConfigValues LoadConfigValues(const platform::TIniStorage& storage)
{
    ConfigValues values;
    values.host = storage.ReceivingCenterAddress();
    values.port = storage.ReceivingCenterPort();
    values.login = storage.LoginUser();
    values.password = storage.DaVinci();
    values.loadOnStart = storage.LoadOnStart();
    values.loadCrlOnStart = storage.LoadCrlOnStart();
    values.loadNewFormOnStart = storage.LoadNewFormOnStart();
    values.loadUpdateFormOnStart = storage.LoadUpdateFormOnStart();
    values.proxyLogin = storage.ProxyLoginUser();
    values.proxyPassword = storage.ProxyLoginPsw();
    values.dbName = storage.DBName();
    values.initializedCryptoApiBeforeRun = storage.InitializedCryptoApiBeforeRun();
    values.cryptoDll = storage.CryptoAPIDll();
    values.forceSelectAttributeCertificate = storage.ForceSelectAttributeCertificate();
    values.useOuterPreView = storage.UseOuterPreView();
    values.outerPreViewExeName = storage.OuterPreViewExeName();
    values.visibleCaptionButtons = storage.VisibleCaptionButtons();
    values.askBeforeExitFromApp = storage.AskBeforeExitFromApp();
    values.checkPeriodIsActive = storage.CheckPeriodIsActive();
    return values;
}

void ApplyPageDefaults(ConfigValues& values, ConfigPage page, const platform::TIniStorage& storage)
{
    switch (page) {
        case ConfigPage::ReceivingCenter:
            defaultsOfReceivingCenter(values, storage);
            break;
        case ConfigPage::Interface:
            // The Interface defaults turn all three options on.
            values.visibleCaptionButtons = values.askBeforeExitFromApp = values.checkPeriodIsActive = true;
            break;
        case ConfigPage::Crypto:
            values.cryptoDll = storage.DefaultCryptoAPIDll();
            values.forceSelectAttributeCertificate = storage.GetDefaultForceAttrCertSelection();
            break;
        case ConfigPage::Proxy:
            values.proxyLogin.clear();
            values.proxyPassword.clear();
            break;
        case ConfigPage::Printing:
            values.useOuterPreView = false;
            values.outerPreViewExeName = storage.DefaultOuterPreViewExeName();
            break;
        // The Database and Security pages have no defaults; the Database page also hides its
        // Default button.
        case ConfigPage::Database:
        case ConfigPage::Security:
            break;
    }
}

bool IsDefaultButtonVisible(ConfigPage page)
{
    return page != ConfigPage::Database;
}

std::string FirstValidationFailure(const ConfigValues& values)
{
    // The checks run in this order and only the first failure is returned, so an empty host hides
    // every later problem.
    if (values.host.empty()) return "Не указан адрес принимающего центра";
    if (values.port == 0) return "Не указан порт принимающего центра";
    if (values.dbName.empty()) return "Не указан файл базы данных";
    // Only the file-name part of the crypto DLL path is compared, exactly and with letter case.
    // The folder is not checked, and the file is not required to exist.
    if (fileNamePart(values.cryptoDll) != platform::TIniStorage::kCryptoProviderFileName) {
        return std::string("Неправильно указан путь к библиотеке криптопровайдера.\r\nУкажите путь к файлу ") +
               platform::TIniStorage::kCryptoProviderFileName;
    }
    std::error_code error;
    // The error_code form reports a missing or unreadable path as false instead of throwing. The
    // check applies only when the external preview is chosen.
    if (values.useOuterPreView && !fs::is_regular_file(values.outerPreViewExeName, error)) {
        return "Не найден файл приложения внешнего модуля просмотра отчета.\r\nУкажите правильный путь к файлу или "
               "выберите внутренний механизм просмотра отчета.";
    }
    return {};
}

bool ValidateConfig(const ConfigValues& values, platform::IUserInteraction& ui,
                    const std::function<bool(const std::string& dbName)>& testDatabase)
{
    std::string failure = FirstValidationFailure(values);
    if (!failure.empty()) {
        platform::showError(ui, failure);
        return false;
    }
    // The database test runs only after every field check passes, and its result becomes the
    // result of the validation.
    return testDatabase(values.dbName);
}

void SaveConfigValues(const ConfigValues& values, platform::TIniStorage& storage)
{
    storage.setReceivingCenterAddress(values.host);
    storage.setReceivingCenterPort(values.port);
    storage.setLoginUser(values.login);
    storage.setDaVinci(values.password);
    storage.setDBName(values.dbName);
    storage.setCryptoAPIDll(values.cryptoDll);
    storage.setVisibleCaptionButtons(values.visibleCaptionButtons);
    storage.setAskBeforeExitFromApp(values.askBeforeExitFromApp);
    storage.setInitializedCryptoApiBeforeRun(values.initializedCryptoApiBeforeRun);
    storage.setProxyLoginUser(values.proxyLogin);
    storage.setProxyLoginPsw(values.proxyPassword);
    storage.setUseOuterPreView(values.useOuterPreView);
    storage.setOuterPreViewExeName(values.outerPreViewExeName);
    storage.setCheckPeriodIsActive(values.checkPeriodIsActive);
    storage.setLoadOnStart(values.loadOnStart);
    storage.setLoadCrlOnStart(values.loadCrlOnStart);
    storage.setLoadNewFormOnStart(values.loadNewFormOnStart);
    storage.setLoadUpdateFormOnStart(values.loadUpdateFormOnStart);
    storage.setForceSelectAttributeCertificate(values.forceSelectAttributeCertificate);
}

CloseDecision DecideCloseWithoutOk(bool changed, platform::IUserInteraction& ui)
{
    if (!changed) return CloseDecision::Discard;
    // Any answer other than Yes or No, including closing the message box, keeps the window open.
    switch (ui.ask(platform::messageBoxText("Сохранить внесенные изменения?"), platform::kCaptionConfirm, platform::Buttons::YesNoCancel,
                   platform::MessageIcon::Question)) {
        case platform::Answer::Yes:
            return CloseDecision::Save;
        case platform::Answer::No:
            return CloseDecision::Discard;
        default:
            return CloseDecision::KeepOpen;
    }
}

int ResetVisualSettings(platform::IUserInteraction& ui)
{
    const fs::path settingsFile = platform::GetConfigFileName(platform::TIniStorage::kSettingsName, "ini", &ui);
    std::vector<fs::path> layouts;
    std::error_code error;
    // The error_code forms make a missing folder an empty loop instead of an exception. Paths are
    // collected first and removed after the loop, so the folder is not changed while it is being
    // iterated.
    for (const fs::directory_entry& entry : fs::directory_iterator(settingsFile.parent_path(), error)) {
        if (!entry.is_regular_file(error) || !isIniFile(entry.path())) continue;
        // Every other regular .ini file in the settings folder, with the extension compared
        // without regard to case, is removed; the settings file itself is kept.
        if (entry.path().filename() != settingsFile.filename()) layouts.push_back(entry.path());
    }
    int deleted = 0;
    for (const fs::path& layout : layouts) {
        // A file that cannot be removed is skipped without a message and not counted, so the count
        // covers only files actually deleted.
        if (fs::remove(layout, error)) ++deleted;
    }
    if (deleted > 0) {
        platform::showInformation(ui, "Удалено " + std::to_string(deleted) + " файлов конфигураций");
    } else {
        platform::showInformation(ui, "Файлов конфигураций не найдено");
    }
    return deleted;
}

bool IsReceivingCenterTestEnabled(const std::string& hostText, const std::string& portText)
{
    return !hostText.empty() && !portText.empty();
}

bool AreStartOptionsEnabled(bool loadOnStart)
{
    return loadOnStart;
}

bool IsDatabaseTestEnabled(const std::string& dbName)
{
    return !dbName.empty();
}

bool AcceptPortKey(const std::string& text, int selectionLength, char key)
{
    if (key == '\b') return true;
    if (key < '0' || key > '9') return false;
    // Backspace is always accepted. A digit is accepted while the text is shorter than five
    // characters, or when a selection exists for it to replace. For example, "8080" accepts '1',
    // while "65535" accepts a digit only with something selected.
    return text.size() < 5 || selectionLength > 0;
}

std::string PrintingOptionCaption(bool external, bool chosen)
{
    return std::string(external ? "(Устаревший) Внешний" : "Внутренний") + " (" +
           (chosen ? "по умолчанию" : "альтернативно с клавишей Shift") + ")";
}

}  // namespace ovidat::app
