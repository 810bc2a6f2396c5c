/*
 * Declares the central data module. Most public methods forward to the crypto service, the centre
 * connection, the submission, the tickets or the application update. Members held by value are
 * built in declaration order, each taking references to those declared above it. The services
 * behind unique_ptr are created in the constructor body, so the forwarding methods are usable only
 * once construction has finished. Destruction runs in reverse order, so each service goes before
 * the members it refers to.
 */
#pragma once

#include <memory>
#include <string>

#include "access/AccessContext.h"
#include "access/AccessRights.h"
#include "app/ExceptionHandling.h"
#include "platform/SessionState.h"
#include "crypto/CryptoService.h"
#include "db/DatabaseService.h"
#include "db/FirebirdConnection.h"
#include "db/Transaction.h"
#include "exchange/CentreConnection.h"
#include "workflow/Coordination.h"
#include "workflow/PendingSubmissions.h"
#include "workflow/ReportSubmission.h"
#include "workflow/Tickets.h"
#include "workflow/sync/ActivePeriodCache.h"
#include "workflow/sync/ObjectCheck.h"
#include "workflow/sync/TemplateSync.h"
#include "workflow/update/ApplicationUpdate.h"
#include "reports/ReportStore.h"
#include "reports/TemplateList.h"

namespace ovidat::platform {
class DeploymentSettings;
class IUserInteraction;
}  // namespace ovidat::platform

namespace ovidat::app {

// The central data module: owns the database connection with its two
// transactions, the process-wide state and the error handler, and the
// services of the subsystems built on them.
class TDataBaseDataModule {
public:
    // ui must outlive the module: ui_ is a reference and many hooks reach it through this.
    TDataBaseDataModule(platform::IUserInteraction& ui, db::IDatabaseConfigDialog& databaseDialog);
    ~TDataBaseDataModule();
    // Copying is deleted because members and hooks hold this and references to sibling members, so
    // a copy would still point into the original.
    TDataBaseDataModule(const TDataBaseDataModule&) = delete;
    TDataBaseDataModule& operator=(const TDataBaseDataModule&) = delete;

    bool OpenDatabase();
    void CloseDataBase();
    bool IsIdentifiedUser(const std::string& aUserName, const std::string& aPassword);
    int GetVersionDB() { return databaseService_->GetVersionDB(); }

    // These accessors return references to owned members, which stay valid for the module's
    // lifetime.
    db::FirebirdConnection& DataBase() { return DataBase_; }
    db::Transaction& ReadTransaction() { return ReadTransaction_; }
    db::Transaction& WriteTransaction() { return WriteTransaction_; }
    platform::SessionState& session() { return session_; }
    ExceptionHandler& errorHandler() { return errorHandler_; }
    db::DatabaseService& databaseService() { return *databaseService_; }
    access::AccessContext& accessContext() { return accessContext_; }
    access::AccessRights& accessRights() { return accessRights_; }
    reports::TemplateList& templateList() { return templateList_; }
    reports::ReportStore& reportStore() { return reportStore_; }
    workflow::Coordination& coordination() { return coordination_; }

    // The crypto operations (docs/crypto.md); the data module only owns the service.
    crypto::CryptoService& crypto() { return *crypto_; }
    bool CheckInstallAvestDll(std::string& fullNameDll, bool showMessage)
    {
        return crypto_->CheckInstallAvestDll(fullNameDll, showMessage);
    }
    bool EnsureCryptoApi(bool showMessage) { return crypto_->EnsureCryptoApi(showMessage); }
    bool LoginCrypto(std::string& errorMsg, bool showMessage, bool needToAuth)
    {
        return crypto_->LoginCrypto(errorMsg, showMessage, needToAuth);
    }
    bool LogoutCrypto() { return crypto_->LogoutCrypto(); }
    bool IsLoggedCrypto() const { return crypto_->IsLoggedCrypto(); }
    void DestroyCryptoAPI() { crypto_->DestroyCryptoAPI(); }
    std::uint8_t RefreshCertificateStore(crypto::ICertificateSource& storage, bool force, bool showMessage, bool apply,
                                         std::string& message)
    {
        return crypto_->RefreshCertificateStore(storage, force, showMessage, apply, message);
    }
    bool CheckSignedXmlText(const std::string& text, std::string& errMessage)
    {
        return crypto_->CheckSignedXmlText(text, errMessage);
    }
    // The pointer comes from the crypto service and is not owned by the caller.
    crypto::TCryptMain* CryptoApi() { return crypto_->CryptoApi(); }
    void ShowSignatureOfBlob(crypto::OwnerWindow owner, const std::string& schemaName, const std::string& blob,
                             const std::string& path)
    {
        crypto_->ShowSignatureOfBlob(owner, schemaName, blob, path);
    }
    // The receiving centre (the connection's logic lives in exchange::CentreConnection).
    const exchange::TConnectParams& ConnectParams() const { return centre_->ConnectParams(); }
    void setConnectParams(const exchange::TConnectParams& params) { centre_->setConnectParams(params); }
    void RestoreConnectParamsFromStorage();
    bool TestConnectToReceivingCenter(const exchange::TConnectParams& AConnectParams, bool AShowMessage)
    {
        return centre_->TestConnectToReceivingCenter(AConnectParams, AShowMessage);
    }
    void DisconnectFromReceivingCenter(bool AShowMessage) { centre_->DisconnectFromReceivingCenter(AShowMessage); }
    exchange::CentreConnection& centre() { return *centre_; }
    // Report submission (docs/submission.md).
    workflow::SubmissionResult SendCurrentReport() { return submission_->SendCurrentReport(); }
    workflow::ReportSubmission& submission() { return *submission_; }
    workflow::PendingSubmissions& pendingSubmissions() { return *pendingSubmissions_; }
    // Tickets of sent reports.
    workflow::Tickets& tickets() { return *tickets_; }
    std::uint8_t LoadTickets(const std::string& identifier, bool show) { return tickets_->LoadTickets(identifier, show); }
    void ShowDlgAboutSignTicket(crypto::OwnerWindow owner) { tickets_->ShowDlgAboutSignTicket(owner); }
    // Template and period synchronisation, and the object checks (docs/sync.md).
    workflow::TemplateSync& templateSync() { return *templateSync_; }
    workflow::ObjectCheck& objectCheck() { return *objectCheck_; }
    workflow::ActivePeriodCache& ActiveTemplatePeriods() { return activePeriods_; }
    // The application update (docs/update.md).
    workflow::ApplicationUpdate& applicationUpdate() { return *applicationUpdate_; }
    bool ExistsUpdateApplication() { return applicationUpdate_->ExistsUpdateApplication(); }
    bool ApplyUpdateApplication() { return applicationUpdate_->ApplyUpdateApplication(); }
    // Where the update package is downloaded to; the root of the running installation.
    static std::filesystem::path updateDownloadFile();
    static std::filesystem::path installationRoot();
    // The answer comes from the local template list, without asking the centre.
    bool IsDeletedFTFromRCById(std::int64_t AIdFT) const { return templateList_.isWithdrawn(AIdFT); }
    // The connection parameters the settings file holds now.
    exchange::TConnectParams storedConnectParams() const;

    // Where new databases are made when the configured folder is unusable.
    static std::string fallbackDatabaseFolder();

private:
    crypto::CryptoEnvironment cryptoEnvironment(const platform::DeploymentSettings& deployment);
    void createCentreConnection(const platform::DeploymentSettings& deployment);
    workflow::SubmissionHooks submissionHooks(const platform::DeploymentSettings& deployment);

    // ui_ is declared first because the later initialisers, such as accessContext_, pass it on.
    platform::IUserInteraction& ui_;
    db::FirebirdConnection DataBase_;
    // Both transactions are declared after DataBase_ because they bind to it in their
    // initialisers.
    db::Transaction ReadTransaction_{DataBase_, db::kReadTransactionParams};
    db::Transaction WriteTransaction_{DataBase_, db::kWriteTransactionParams};
    platform::SessionState session_;
    ExceptionHandler errorHandler_;
    // The access context needs the connection, both transactions, the session, ui_ and the
    // handler, so it is declared after all of them.
    access::AccessContext accessContext_{DataBase_, ReadTransaction_, WriteTransaction_, session_, ui_, errorHandler_};
    access::AccessRights accessRights_{accessContext_};
    reports::TemplateList templateList_;
    reports::ReportStore reportStore_{accessContext_, accessRights_, templateList_};
    workflow::Coordination coordination_{reportStore_};
    // The owned services come after the members they reference and are destroyed before them.
    std::unique_ptr<db::IDatabaseSettings> databaseSettings_;
    std::unique_ptr<db::DatabaseService> databaseService_;
    std::unique_ptr<crypto::CryptoService> crypto_;
    std::unique_ptr<exchange::CentreConnection> centre_;
    std::unique_ptr<workflow::PendingSubmissions> pendingSubmissions_;
    std::unique_ptr<workflow::ReportSubmission> submission_;
    std::unique_ptr<workflow::Tickets> tickets_;
    // activePeriods_ and systemClock_ are declared before templateSync_ and objectCheck_, which
    // take references to them.
    workflow::ActivePeriodCache activePeriods_;
    workflow::SystemClock systemClock_;
    std::unique_ptr<workflow::TemplateSync> templateSync_;
    std::unique_ptr<workflow::ObjectCheck> objectCheck_;
    std::unique_ptr<workflow::ApplicationUpdate> applicationUpdate_;
};

}  // namespace ovidat::app
