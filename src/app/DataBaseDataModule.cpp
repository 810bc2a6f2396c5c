/*
 * Builds and wires the central data module. The constructor reads the deployment settings once and
 * creates the services in dependency order: the database service, then the error branches of the
 * handler, the crypto service, the centre connection and the services built on it, the
 * pending-submission file, the submission and the tickets. Many lambdas capture this and read
 * settings through a fresh TIniStorage on each call, so stored values are read when the hook runs
 * rather than when it is made. Exceptions raised by the services come back to the shared
 * errorHandler_, which turns them into text and may show it.
 */
#include "app/DataBaseDataModule.h"

#include <cstdlib>
#include <filesystem>

#include "platform/DeploymentSettings.h"
#include "platform/EventSubscriber.h"
#include "platform/FileDigest.h"
#include "app/EnvironmentChecks.h"
#include "platform/Folders.h"
#include "platform/IniStorage.h"
#include "platform/UserInteraction.h"
#include "crypto/CentreCertificateSource.h"
#include "crypto/CryptoErrorMessages.h"
#include "crypto/XmlDocumentDigest.h"
#include "db/DatabaseErrorBranch.h"
#include "exchange/RemoteErrorMessages.h"
#include "db/UserIdentification.h"
#include "workflow/SubmissionReconciliation.h"
#include "workflow/TemplateAtCentre.h"

namespace ovidat::app {

namespace {

// The database's settings in the settings file, read afresh at every access.
class IniDatabaseSettings : public db::IDatabaseSettings {
public:
    // Each accessor builds its own TIniStorage, so nothing is cached between calls and every read
    // sees the last value written.
    explicit IniDatabaseSettings(platform::IUserInteraction& ui) : ui_(ui) {}
    std::string databaseName() override { return platform::TIniStorage(&ui_).DBName(); }
    void setDatabaseName(const std::string& name) override { platform::TIniStorage(&ui_).setDBName(name); }
    std::string databasePassword() override { return platform::TIniStorage(&ui_).Taimyr(); }
    void setDatabasePassword(const std::string& password) override
    {
        platform::TIniStorage storage(&ui_);
        // An empty password deletes the stored key rather than storing an empty value.
        if (password.empty()) {
            storage.deleteValue(platform::Setting::Taimyr);
        } else {
            storage.setTaimyr(password);
        }
    }
    void setInitializedCryptoApiBeforeRun(bool value) override
    {
        platform::TIniStorage(&ui_).setInitializedCryptoApiBeforeRun(value);
    }
    std::string updateFolder() override { return platform::TIniStorage(&ui_).UpdateDirName(); }

private:
    platform::IUserInteraction& ui_;
};

}  // namespace

// Uses XDG_DATA_HOME when it is set and non-empty, else HOME plus ".local/share", else the system
// temporary folder, and then appends TAVRO/Ovidat. For example, with HOME=/home/u and no
// XDG_DATA_HOME the result is /home/u/.local/share/TAVRO/Ovidat.
std::string TDataBaseDataModule::fallbackDatabaseFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base = dataHome != nullptr && *dataHome != '\0' ? std::filesystem::path(dataHome)
                                 : home != nullptr                        ? std::filesystem::path(home) / ".local/share"
                                                                          : std::filesystem::temp_directory_path();
    return (base / "TAVRO" / "Ovidat").string();
}

TDataBaseDataModule::TDataBaseDataModule(platform::IUserInteraction& ui, db::IDatabaseConfigDialog& databaseDialog)
    : ui_(ui), errorHandler_(ui), databaseSettings_(std::make_unique<IniDatabaseSettings>(ui))
{
    // The deployment values are read once here and handed to the services that need them.
    const platform::DeploymentSettings deployment = platform::DeploymentSettings::load();
    // The application folder fills two positions of the environment. The embedded flag is probed
    // from the engine plugin folders once, at construction.
    db::DatabaseEnvironment environment{platform::GetApplicationFolder(), fallbackDatabaseFolder(),
                                        deployment.installationPassword(), platform::GetApplicationFolder(),
                                        IsEmbeddedServer()};
    databaseService_ = std::make_unique<db::DatabaseService>(
        DataBase_, ReadTransaction_, *databaseSettings_, ui, databaseDialog, std::move(environment),
        [this](const std::exception& error, bool show) {
            std::string text;
            errorHandler_.ExceptionHandling(error, text, show);
            return text;
        });
    // The branch gets a getter rather than a reference, so it inspects whichever database the
    // service holds when the error happens.
    errorHandler_.addBranch(std::make_unique<db::DatabaseErrorBranch>(
        [this] { return &databaseService_->currentDataBase(); }));
    errorHandler_.addBranch(std::make_unique<exchange::RemoteErrorMessages>());
    errorHandler_.addBranch(std::make_unique<crypto::CryptoErrorMessages>());
    // The crypto service must exist before createCentreConnection, because the object check and
    // the application update it builds take *crypto_.
    crypto_ = std::make_unique<crypto::CryptoService>(cryptoEnvironment(deployment));
    // This also builds templateSync_, objectCheck_ and applicationUpdate_, which the submission
    // hooks below call later through this.
    createCentreConnection(deployment);
    pendingSubmissions_ = std::make_unique<workflow::PendingSubmissions>(
        platform::GetConfigFileName(workflow::PendingSubmissions::kFileName, workflow::PendingSubmissions::kExtension, &ui_));
    // The submission binds to the crypto service, the centre connection and the pending
    // submissions, so all three must already exist.
    submission_ = std::make_unique<workflow::ReportSubmission>(reportStore_, *crypto_, *centre_, *pendingSubmissions_,
                                                               submissionHooks(deployment));
    tickets_ = std::make_unique<workflow::Tickets>(reportStore_, *centre_);
    tickets_->setCrypto(crypto_.get());
    // A ticket can only be matched once its document is recorded in the report row.
    tickets_->setBeforePass([this] { workflow::ReconcilePendingSubmissions(reportStore_, *pendingSubmissions_); });
}

// The checks of a submission against the centre.
workflow::SubmissionHooks TDataBaseDataModule::submissionHooks(const platform::DeploymentSettings& deployment)
{
    workflow::SubmissionHooks hooks;
    // The && stops early, so no apply is attempted when no update is waiting.
    hooks.applyWaitingUpdate = [this] { return ExistsUpdateApplication() && ApplyUpdateApplication(); };
    hooks.checkApplication = [this](std::string& message) {
        return objectCheck_->CheckAndUpdateObjectFromRecivingCenter(workflow::coApplication, false, true, false,
                                                                    message);
    };
    hooks.checkCertificates = [this](std::string& message) -> std::uint8_t {
        // An exception while refreshing certificates is shown through the handler and becomes the
        // code 254 instead of leaving the hook.
        try {
            crypto::CentreCertificateSource source(centre_->ReceiveService());
            return crypto_->RefreshCertificateStore(source, false, true, true, message);
        } catch (const std::exception& error) {
            errorHandler_.ExceptionHandling(error, message, true);
            return 254;
        }
    };
    hooks.checkTemplate = [this](std::int64_t idFT) {
        return workflow::CheckTemplateAtCentre(*centre_, templateList_, ui_, idFT);
    };
    // The setting is read again at each send, so a changed setting applies without rebuilding the
    // hooks.
    hooks.ignoreStatusOnSend = [this] { return platform::TIniStorage(&ui_).IgnoreStatusOnReportSend(); };
    // The digest is built once here, from the start vector of the deployment settings.
    hooks.digest = crypto::MakeXmlDocumentDigest(deployment.documentHashStartVector());
    return hooks;
}

crypto::CryptoEnvironment TDataBaseDataModule::cryptoEnvironment(const platform::DeploymentSettings& deployment)
{
    crypto::CryptoEnvironment environment;
    // Each setting is a lambda over a fresh TIniStorage, so its value is the one stored when the
    // crypto service calls it.
    environment.cryptoApiPath = [this] { return platform::TIniStorage(&ui_).CryptoAPIDll(); };
    environment.forceSelectAttributeCertificate = [this] { return platform::TIniStorage(&ui_).ForceSelectAttributeCertificate(); };
    environment.certHash = [this] { return platform::TIniStorage(&ui_).CertHash(); };
    environment.setCertHash = [this](const std::string& value) { platform::TIniStorage(&ui_).setCertHash(value); };
    environment.handleError = [this](const std::exception& error, std::string& message, bool show) {
        errorHandler_.ExceptionHandling(error, message, show);
    };
    environment.showError = [this](const std::string& text) { platform::showError(ui_, text); };
    // Plain messages are shown with an empty caption and no icon.
    environment.showMessage = [this](const std::string& text) { ui_.showMessage(text, "", platform::MessageIcon::None); };
    environment.deployment = {deployment.recipientEmails(), deployment.rootAuthorityEmail()};
    return environment;
}

void TDataBaseDataModule::createCentreConnection(const platform::DeploymentSettings& deployment)
{
    exchange::ConnectionHooks hooks;
    // This is the same error path as the database service: exception to text through the handler,
    // shown on request, and the text is returned.
    hooks.handleError = [this](const std::exception& error, bool show) {
        std::string text;
        errorHandler_.ExceptionHandling(error, text, show);
        return text;
    };
    hooks.inform = [this](const std::string& text, const std::string& caption) {
        platform::showInformation(ui_, text, caption);
    };
    exchange::CentreEndpoint endpoint;
    endpoint.https = deployment.centreHttps();
    endpoint.caFile = deployment.centreCaFile();
    // The centre keeps a pointer to session_.FAbortProcessNeed, so setting that session flag is
    // seen by a running transfer.
    centre_ = std::make_unique<exchange::CentreConnection>(std::move(hooks), &session_.FAbortProcessNeed,
                                                          std::move(endpoint));
    // Nothing is fired unless the session asks for load progress. Otherwise the bytes received,
    // the total and the stage go into the three event parameters, with this module as sender.
    centre_->setProgressSink([this](std::int64_t received, std::int64_t total, exchange::TransferStage stage) {
        if (!session_.FShowLoadProgress) return;
        platform::TUserEvent event;
        event.FirstParam = received;
        event.SecondParam = total;
        event.ThirdParam = static_cast<std::int64_t>(stage);
        event.Sender = this;
        platform::EventSubscriber().FireEvent(platform::kEventDownloadProgress, event);
    });
    // The stored host, port and credentials are restored before the services that share the centre
    // are created.
    RestoreConnectParamsFromStorage();
    templateSync_ = std::make_unique<workflow::TemplateSync>(accessContext_, accessRights_, reportStore_, templateList_,
                                                             *centre_, activePeriods_);
    objectCheck_ = std::make_unique<workflow::ObjectCheck>(*centre_, *crypto_, session_, errorHandler_, systemClock_);
    workflow::UpdateEnvironment update;
    update.downloadFile = updateDownloadFile();
    update.installationRoot = installationRoot();
    update.caFile = deployment.centreCaFile();
    applicationUpdate_ =
        std::make_unique<workflow::ApplicationUpdate>(accessContext_, *centre_, *crypto_, std::move(update));
    // objectCheck_ is built before applicationUpdate_, so this hook reaches applicationUpdate_
    // through this only at call time.
    objectCheck_->setDownload([this](const std::string& expected, std::string& message) {
        return applicationUpdate_->DownloadApplicationUpdate(expected, message);
    });
    // The database service can ask for the stored update body to be cleared without knowing the
    // update service.
    databaseService_->setClearAppUpdate([this] { applicationUpdate_->store().ClearUpdateBody(); });
    // A synchronisation run also fetches the tickets of the reports sent, without messages.
    // The hook reloadCurrentTemplate stays unset: no object holds a template document
    // between commands (the editor, the new-report dialog, the submission and the ticket
    // window read the stored template when they start, and the only holder, the modal
    // report editor, cannot be open during a synchronisation run).
    templateSync_->hooks().loadTickets = [this] {
        // The call uses an empty identifier and no messages. The hook reports success only when
        // LoadTickets returns kTicketsStored.
        return tickets_->LoadTickets(std::string(), false) == workflow::kTicketsStored;
    };
}

std::filesystem::path TDataBaseDataModule::updateDownloadFile()
{
    const char* cacheHome = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    // This follows the same fallback as the database folder, but for cache. For example, with no
    // XDG_CACHE_HOME and HOME=/home/u the result is
    // /home/u/.cache/TAVRO/Ovidat/update/OV_Update.part.
    std::filesystem::path base = cacheHome != nullptr && *cacheHome != '\0' ? std::filesystem::path(cacheHome)
                                 : home != nullptr ? std::filesystem::path(home) / ".cache"
                                                   : std::filesystem::temp_directory_path();
    return base / "TAVRO" / "Ovidat" / "update" / "OV_Update.part";
}

std::filesystem::path TDataBaseDataModule::installationRoot()
{
    return workflow::FindInstallationRoot(platform::RunningExecutable());
}

exchange::TConnectParams TDataBaseDataModule::storedConnectParams() const
{
    // Every call reads the settings file afresh, so the result reflects edits saved since the
    // module started.
    const platform::TIniStorage storage(&ui_);
    exchange::TConnectParams params;
    params.Host = storage.ReceivingCenterAddress();
    params.Port = storage.ReceivingCenterPort();
    params.Login = storage.LoginUser();
    params.Password = storage.DaVinci();
    params.ProxyLogin = storage.ProxyLoginUser();
    params.ProxyPassword = storage.ProxyLoginPsw();
    return params;
}

void TDataBaseDataModule::RestoreConnectParamsFromStorage()
{
    // A function is passed rather than values, so the centre reads the settings file at the moment
    // it restores.
    centre_->RestoreConnectParamsFromStorage([this] { return storedConnectParams(); });
}

TDataBaseDataModule::~TDataBaseDataModule()
{
    // The crypto API is released first. The database is closed only when it is still open, so a
    // module that never opened one skips CloseDataBase.
    crypto_->DestroyCryptoAPI();
    if (DataBase_.isOpen()) CloseDataBase();
}

bool TDataBaseDataModule::OpenDatabase()
{
    const bool opened = databaseService_->OpenDatabase(session_.FNeedClearAppUpdate);
    // The personal-mode flag is copied only after a successful open. On failure the session keeps
    // its earlier value.
    if (opened) session_.FIsPersonalMode = databaseService_->isPersonalMode();
    return opened;
}

void TDataBaseDataModule::CloseDataBase()
{
    // An unfinished write transaction is rolled back before the connection is closed, so its
    // changes are discarded.
    WriteTransaction_.rollbackQuietly();
    databaseService_->CloseDataBase();
}

bool TDataBaseDataModule::IsIdentifiedUser(const std::string& aUserName, const std::string& aPassword)
{
    try {
        // Any exception is shown, resets the session's user id to -1 and returns false, so callers
        // treat a failure like an unknown user.
        return db::IsIdentifiedUser(DataBase_, session_, aUserName, aPassword);
    } catch (const std::exception& error) {
        std::string text;
        errorHandler_.ExceptionHandling(error, text, true);
        session_.FCurrentUserId = -1;
        return false;
    }
}

}  // namespace ovidat::app
