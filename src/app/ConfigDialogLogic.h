#pragma once

#include <functional>
#include <string>

// What the settings dialog decides, apart from drawing it: the values it edits, the
// defaults of each page, validation, the order of saving and the reset of the stored
// window layouts.
namespace ovidat::platform {
class IUserInteraction;
class TIniStorage;
}  // namespace ovidat::platform

namespace ovidat::app {


enum class ConfigPage { ReceivingCenter, Proxy, Database, Security, Crypto, Printing, Interface };

// The values the dialog edits.
struct ConfigValues {
    // "Принимающий центр"
    std::string host;
    int port = 0;
    std::string login;     // held without a control
    std::string password;  // held without a control
    bool loadOnStart = false;
    bool loadCrlOnStart = false;
    bool loadNewFormOnStart = false;
    bool loadUpdateFormOnStart = false;
    // "Прокси"
    std::string proxyLogin;
    std::string proxyPassword;
    // "БД"
    std::string dbName;
    // "Безопасность"
    bool initializedCryptoApiBeforeRun = false;
    // "ЭЦП"
    std::string cryptoDll;
    bool forceSelectAttributeCertificate = false;
    // "Печать"
    bool useOuterPreView = false;
    std::string outerPreViewExeName;
    // "Интерфейс"
    bool visibleCaptionButtons = false;
    bool askBeforeExitFromApp = false;
    bool checkPeriodIsActive = false;

    bool operator==(const ConfigValues&) const = default;
};

// Every value as stored now.
ConfigValues LoadConfigValues(const platform::TIniStorage& storage);

// "По умолчанию": resets the values of one page (the database and security pages have none).
void ApplyPageDefaults(ConfigValues& values, ConfigPage page, const platform::TIniStorage& storage);
// The "По умолчанию" button is hidden on the database page.
bool IsDefaultButtonVisible(ConfigPage page);

// The first failing check of "Ок", in the dialog's order; empty when all pass.
std::string FirstValidationFailure(const ConfigValues& values);
// "Ок": shows the first failure (caption "Ошибка"), then tests the database
// connection; true when the dialog may close and save.
bool ValidateConfig(const ConfigValues& values, platform::IUserInteraction& ui,
                    const std::function<bool(const std::string& dbName)>& testDatabase);

// Writes every value, in the order host, port, login, password, database, crypto library,
// captions, exit question, start-up crypto login, proxy login and password, printing
// mechanism and path, period warning, the four start-up options, attribute certificate.
void SaveConfigValues(const ConfigValues& values, platform::TIniStorage& storage);

// Closing without "Ок".
enum class CloseDecision { KeepOpen, Save, Discard };
CloseDecision DecideCloseWithoutOk(bool changed, platform::IUserInteraction& ui);

// "Сбросить настройки визуальных компонент": deletes every *.ini of the configuration
// folder except the settings file, tells how many; returns that number.
int ResetVisualSettings(platform::IUserInteraction& ui);

// Enabling rules and texts of the controls.
bool IsReceivingCenterTestEnabled(const std::string& hostText, const std::string& portText);
bool AreStartOptionsEnabled(bool loadOnStart);
bool IsDatabaseTestEnabled(const std::string& dbName);
// Typing in the port field: digits and Backspace only, at most five digits unless text is selected.
bool AcceptPortKey(const std::string& text, int selectionLength, char key);
// Caption of a printing option: "Внутренний (по умолчанию)" and the like.
std::string PrintingOptionCaption(bool external, bool chosen);

inline constexpr int kMaximumPort = 49151;

}  // namespace ovidat::app
