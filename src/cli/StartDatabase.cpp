/*
 * Supplies the default database layer for the start command: each call of the factory yields a
 * SettingsDatabase that builds the central data module inside OpenDatabase, wired to a dialog that
 * only reports errors and to a wait notice on stderr. OpenDatabase has to come first, because
 * until a module exists the other methods answer -1, false, "not installed" or an empty version.
 * Session flags go from the caller's state into the module before opening, and personal mode and
 * the current user are copied back afterwards, since the module keeps its own session.
 */
#include "cli/StartDatabase.h"

#include <iostream>
#include <memory>
#include <string>

#include "app/DataBaseDataModule.h"
#include "platform/SessionState.h"
#include "platform/UserInteraction.h"
#include "cli/ConsoleWaitNotice.h"
#include "db/DatabaseService.h"
#include "workflow/update/InstallationSwap.h"

namespace ovidat::cli {
namespace {

// A run without windows cannot ask for another database.
class NoConnectionDialog : public db::IDatabaseConfigDialog {
public:
    explicit NoConnectionDialog(platform::IUserInteraction& ui) : ui_(ui) {}
    // Shows the error together with the database path and answers false, so the module receives no
    // new connection settings and the database stays closed.
    bool Execute(const std::string& defaultPath, const std::string& errorMessage) override
    {
        platform::showError(ui_, errorMessage + "\r\nБаза данных: " + defaultPath);
        return false;
    }
    std::string databaseName() const override { return {}; }
    std::string password() const override { return {}; }

private:
    platform::IUserInteraction& ui_;
};

// The central data module behind the start-up's database hooks; the start-up
// keeps its own session state, so the results are copied across.
class SettingsDatabase : public IStartDatabase {
public:
    explicit SettingsDatabase(std::function<void(workflow::UpdateEnvironment&)> configureUpdate)
        : configureUpdate_(std::move(configureUpdate))
    {
    }

    bool OpenDatabase(platform::IUserInteraction& ui, platform::SessionState& state) override
    {
        // Kept so IsIdentifiedUser can later copy the logged-in user into the caller's state, so
        // that state has to outlive this object.
        state_ = &state;
        // A fresh dialog and module are made on every call; the dialog comes first because the
        // module's constructor is handed it by reference.
        dialog_ = std::make_unique<NoConnectionDialog>(ui);
        module_ = std::make_unique<app::TDataBaseDataModule>(ui, *dialog_);
        module_->DataBase().params().waitObserver = &notice_;
        module_->session().FNeedClearAppUpdate = state.FNeedClearAppUpdate;
        module_->session().FRunAsUpdateService = state.FRunAsUpdateService;
        module_->session().FVersionSoftware = state.FVersionSoftware;
        auto& update = module_->applicationUpdate().environment();
        // Cleared before configureUpdate_ runs, so an installed update starts no program unless
        // the hook turns it back on.
        update.restart = false;
        if (configureUpdate_) configureUpdate_(update);
        const bool open = module_->OpenDatabase();
        // Personal mode is reported only after a successful open; a failed open writes false into
        // the caller's state.
        state.FIsPersonalMode = open && module_->session().FIsPersonalMode;
        return open;
    }

    int GetVersionDB() override { return module_ ? module_->GetVersionDB() : -1; }

    bool IsIdentifiedUser(const std::string& userName, const std::string& password) override
    {
        if (state_ == nullptr || !module_) return false;
        const bool identified = module_->IsIdentifiedUser(userName, password);
        // The module's user is copied whether or not identification succeeded, so the state always
        // matches the module after this call.
        state_->FCurrentUserId = module_->session().FCurrentUserId;
        state_->FCurrentUserLogin = module_->session().FCurrentUserLogin;
        return identified;
    }

    std::string NewerStoredUpdate() override
    {
        if (!module_ || !module_->ExistsUpdateApplication()) return {};
        return module_->applicationUpdate().store().GetVersionApplicationFromDB();
    }

    bool ApplyUpdateApplication(std::string& report) override
    {
        if (!module_ || !module_->ApplyUpdateApplication()) {
            report = "not installed";
            return false;
        }
        auto& update = module_->applicationUpdate();
        // Read after ApplyUpdateApplication succeeded, so the report names the root the
        // installation actually used.
        const auto root = update.environment().installationRoot;
        report = "version " + update.installed().Version + " installed in " + root.string() +
                 " (the previous installation is kept as " + workflow::BackupFolderOf(root).string() +
                 " until the next start); start the program again to run it";
        return true;
    }

    int TemplateCount() override
    {
        if (!module_ || !module_->DataBase().isOpen()) return -1;
        auto& templates = module_->templateList();
        templates.RefreshLocalFTList(module_->ReadTransaction(), false);
        return static_cast<int>(templates.items().size());
    }

private:
    std::function<void(workflow::UpdateEnvironment&)> configureUpdate_;
    ConsoleWaitNotice notice_{std::cerr};
    platform::SessionState* state_ = nullptr;
    std::unique_ptr<NoConnectionDialog> dialog_;
    // Declared last, so it is destroyed before dialog_ and notice_, which it was given during
    // OpenDatabase.
    std::unique_ptr<app::TDataBaseDataModule> module_;
};

}  // namespace

StartDatabaseFactory DefaultStartDatabase(std::function<void(workflow::UpdateEnvironment&)> configureUpdate)
{
    // The lambda copies configureUpdate, and each SettingsDatabase it makes gets its own copy of
    // it.
    return [configureUpdate] { return std::make_unique<SettingsDatabase>(configureUpdate); };
}

}  // namespace ovidat::cli
