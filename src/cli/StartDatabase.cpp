#include "cli/StartDatabase.h"

#include <cstdlib>
#include <ostream>

#include "app/DeploymentSettings.h"
#include "app/ExceptionHandling.h"
#include "app/Folders.h"
#include "app/IniStorage.h"
#include "app/SessionState.h"
#include "common/Errors.h"
#include "db/DatabaseErrorMessages.h"
#include "db/DatabaseService.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"
#include "db/UserIdentification.h"

namespace ovidat::cli {
namespace {

// The database settings of the settings file, read and written at every access.
class IniDatabaseSettings : public db::IDatabaseSettings {
public:
    explicit IniDatabaseSettings(app::IUserInteraction& ui) : ui_(ui) {}
    std::string databaseName() override { return app::TIniStorage(&ui_).DBName(); }
    void setDatabaseName(const std::string& name) override { app::TIniStorage(&ui_).setDBName(name); }
    std::string databasePassword() override { return app::TIniStorage(&ui_).Taimyr(); }
    void setDatabasePassword(const std::string& password) override { app::TIniStorage(&ui_).setTaimyr(password); }
    void setInitializedCryptoApiBeforeRun(bool value) override
    {
        app::TIniStorage(&ui_).setInitializedCryptoApiBeforeRun(value);
    }
    std::string updateFolder() override { return app::TIniStorage(&ui_).UpdateDirName(); }

private:
    app::IUserInteraction& ui_;
};

// A run without windows cannot ask for another database.
class NoConnectionDialog : public db::IDatabaseConfigDialog {
public:
    explicit NoConnectionDialog(app::IUserInteraction& ui) : ui_(ui) {}
    bool Execute(const std::string& defaultPath, const std::string& errorMessage) override
    {
        app::showError(ui_, errorMessage + "\r\nБаза данных: " + defaultPath);
        return false;
    }
    std::string databaseName() const override { return {}; }
    std::string password() const override { return {}; }

private:
    app::IUserInteraction& ui_;
};

// The database branch of the error handler.
std::optional<app::ErrorTranslation> databaseBranch(const std::exception& error)
{
    app::ErrorTranslation translation;
    try {
        const auto text = db::databaseErrorMessage(error);
        if (!text) return std::nullopt;
        translation.text = *text;
    } catch (const Error& general) {
        translation.text = general.what();
        translation.raiseInstead = true;
    }
    return translation;
}

std::string perUserDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data == '/') return std::string(data) + "/TAVRO/Ovidat";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/TAVRO/Ovidat";
}

class SettingsDatabase : public IStartDatabase {
public:
    bool OpenDatabase(app::IUserInteraction& ui, app::SessionState& state) override
    {
        state_ = &state;
        handler_ = std::make_unique<app::ExceptionHandler>(ui);
        handler_->addBranch(databaseBranch);
        settings_ = std::make_unique<IniDatabaseSettings>(ui);
        dialog_ = std::make_unique<NoConnectionDialog>(ui);
        const std::string application = app::GetApplicationFolder();
        service_ = std::make_unique<db::DatabaseService>(
            connection_, read_, *settings_, ui, *dialog_,
            db::DatabaseEnvironment{application, perUserDataFolder(),
                                    app::DeploymentSettings::load().installationPassword(), application},
            [this](const std::exception& error, bool show) {
                std::string text;
                handler_->ExceptionHandling(error, text, show);
                return text;
            });
        const bool open = service_->OpenDatabase(state.FNeedClearAppUpdate);
        state.FIsPersonalMode = open && service_->isPersonalMode();
        return open;
    }

    int GetVersionDB() override { return service_ ? service_->GetVersionDB() : -1; }

    bool IsIdentifiedUser(const std::string& userName, const std::string& password) override
    {
        return state_ != nullptr && db::IsIdentifiedUser(connection_, *state_, userName, password);
    }

    ~SettingsDatabase() override
    {
        if (service_) service_->CloseDataBase();
    }

private:
    db::FirebirdConnection connection_;
    db::Transaction read_{connection_, db::kReadTransactionParams};
    app::SessionState* state_ = nullptr;
    std::unique_ptr<app::ExceptionHandler> handler_;
    std::unique_ptr<IniDatabaseSettings> settings_;
    std::unique_ptr<NoConnectionDialog> dialog_;
    std::unique_ptr<db::DatabaseService> service_;
};

}  // namespace

StartDatabaseFactory DefaultStartDatabase()
{
    return [] { return std::make_unique<SettingsDatabase>(); };
}

}  // namespace ovidat::cli
