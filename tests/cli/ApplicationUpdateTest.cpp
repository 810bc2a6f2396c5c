// The application update end to end: the workstation's data module over an embedded
// database, the real tavro-centre (with its own key, so that it signs the update
// description) publishing a newer package on loopback, the download with its interruption
// and resumption, the storage in UPDATE_BODY and the installation into a temporary
// installation folder whose tiny program reports that it started.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "../crypto/CryptoTestPki.h"
#include "../workflow/update/PublishedUpdate.h"
#include "CentreProcess.h"
#include "TempDir.h"
#include "RefusingConnectionDialog.h"
#include "ScriptedInteraction.h"
#include "SettingsEnvironment.h"
#include "CliRun.h"
#include "LoopbackFileServer.h"
#include "PemCertificate.h"
#include "app/DataBaseDataModule.h"
#include "cli/StartCommand.h"
#include "cli/StartDatabase.h"
#include "db/Statement.h"
#include "platform/EventSubscriber.h"
#include "platform/FileDigest.h"
#include "platform/IniStorage.h"
#include "platform/ResourceFiles.h"
#include "workflow/update/UpdatePackage.h"

namespace ovidat::workflow {
namespace {

namespace fs = std::filesystem;
using crypto::PkiIssuer;
using crypto::test::TestPki;

using ovidat::test::readFile;
using ovidat::test::writeFile;

// Records the download's progress events; cancels once bytes arrived while interrupt is on.
struct ProgressWatch : platform::IUserEventHandler {
    platform::SessionState* session = nullptr;
    bool interrupt = false;
    std::vector<platform::TUserEvent> starts;
    std::int64_t last = 0;
    const void* update = nullptr;  // the download's own events only, not the centre channel's
    void HandleUserEvent(int, const platform::TUserEvent& event, bool&) override
    {
        if (event.Sender != update) return;
        if (event.ThirdParam == platform::kDownloadStart) starts.push_back(event);
        last = event.FirstParam;
        if (interrupt && event.ThirdParam == platform::kDownloadProgress && event.FirstParam > 0)
            session->FAbortProcessNeed = true;
    }
};

class ApplicationUpdateTest : public ::testing::Test {
protected:
    TestPki pki;
    ovidat::test::CentreProcess centre;
    ovidat::test::SettingsEnvironment environment;
    ovidat::test::TempDir workstationStore;
    ovidat::test::ScopedEnvironment storeVariable{"OVIDAT_CERT_STORE", workstationStore.path().string()};
    ovidat::test::TempDir install;
    ovidat::test::ScriptedInteraction ui;
    ovidat::test::RefusingConnectionDialog dialog;
    std::unique_ptr<app::TDataBaseDataModule> module;
    ProgressWatch watch;
    fs::path root = install.path() / "opt" / "ovidat";
    fs::path started = install.path() / "started.txt";
    fs::path downloadFile = install.path() / "cache" / "OV_Update.part";
    std::string message;

    void SetUp() override
    {
        signingCentre();
        std::ofstream(environment.deploymentFile(), std::ios::app)
            << "[Crypto]\nRecipientEmails=" << crypto::test::kCentreEmail
            << "\nRootAuthorityEmail=" << crypto::test::kRootEmail << "\n";
        platform::TIniStorage settings(&ui);
        settings.setDBName((environment.root() / "Ovidat.fdb").string());
        settings.setReceivingCenterAddress("127.0.0.1");
        settings.setReceivingCenterPort(centre.port());
        settings.setLoginUser(ovidat::test::CentreProcess::kLogin);
        settings.setDaVinci(ovidat::test::CentreProcess::kPassword);
        settings.setCryptoAPIDll(crypto::test::providerPath());
        module = std::make_unique<app::TDataBaseDataModule>(ui, dialog);
        ASSERT_TRUE(platform::LayOutWorkingFiles(ui, environment.applicationFolder()));
        ASSERT_TRUE(module->OpenDatabase());
        ASSERT_TRUE(module->IsIdentifiedUser({}, {}));
        module->session().FVersionSoftware = "1.0.0.0";
        module->session().FHashSoftware = "0123456789ABCDEF0123456789ABCDEF";
        auto& update = module->applicationUpdate().environment();
        update.installationRoot = root;
        update.downloadFile = downloadFile;
        update.arguments = [] { return std::vector<std::string>{"-CU", "-au"}; };
        test::makeInstallationTree(root, "1.0.0.0", 16);
        ::setenv("OVIDAT_TEST_STARTED", started.c_str(), 1);
        // The centre's certificates, so that its signature can be checked.
        ASSERT_EQ(module->objectCheck().CheckAndUpdateObjectFromRecivingCenter(coCertificates, true, false, true, message),
                  kCheckAvailable)
            << message;
        watch.session = &module->session();
        watch.update = &module->applicationUpdate();
        platform::EventSubscriber().RegisterEventHandler(platform::kEventDownloadProgress, &watch);
    }
    void TearDown() override
    {
        platform::EventSubscriber().UnRegisterEventHandler(platform::kEventDownloadProgress, &watch);
        module.reset();
    }

    void signingCentre()
    {
        const fs::path data = centre.dataFolder();
        fs::create_directories(data / "certificates");
        std::ofstream(data / "certificates" / "ca.cer", std::ios::binary) << pki.ca.certificate;
        std::ofstream(data / "certificates" / "centre.cer", std::ios::binary) << pki.centre.certificate;
        std::ofstream(data / "certificates" / "ca.crl", std::ios::binary) << PkiIssuer::revocationList(pki.ca, {});
        const fs::path store = data / "crypto-store";
        fs::create_directories(store / "certs");
        fs::create_directories(store / "crls");
        std::ofstream(store / "certs" / "ca.cer", std::ios::binary) << pki.ca.certificate;
        std::ofstream(store / "certs" / "centre.cer", std::ios::binary) << pki.centre.certificate;
        std::ofstream(store / "crls" / "ca.crl", std::ios::binary) << PkiIssuer::revocationList(pki.ca, {});
        std::ofstream(data / "key-password", std::ios::binary) << crypto::test::kPassword << "\n";
        centre.setSetting("Crypto", "Provider", crypto::test::providerPath());
        centre.setSetting("Crypto", "KeyFile", pki.keyFile(pki.centre, "centre-key"));
        centre.setSetting("Crypto", "KeyPasswordFile", "key-password");
        centre.start();
    }

    // Publishes the package of that version; answers its digest. signedDigest: what the
    // description names (empty: the package's); presigned: a SignInfo the centre keeps.
    std::string publish(const std::string& version, const std::string& signedDigest = {},
                        const std::string& presigned = {})
    {
        const std::string digest = test::publishUpdate(
            centre, install.path(), version, [this](const std::string& name) { return sources(name); }, signedDigest,
            presigned);
        module->centre().ReceiveService().UpdateARMInfo();
        return digest;
    }
    // The SERVER_INFO items of the package: the centre's own http address, or those of
    // sourceFolders (FTP or HTTPS servers of the folder the centre publishes from).
    std::vector<std::string> sourceFolders;
    std::string sources(const std::string& name)
    {
        if (sourceFolders.empty()) return test::centreSource(centre, name);
        std::string items;
        for (const std::string& url : sourceFolders) {
            const std::string protocol = url.rfind("ftp", 0) == 0 ? "FTP" : "HTTP";
            items += "<SERVER_INFO ProtocolType=\"" + protocol + "\" FileURL=\"" + url + name + "\"/>";
        }
        return items;
    }
    fs::path published(const std::string& version)
    {
        return test::publishedFolder(centre) / ("ovidat-" + version + ".tar.gz");
    }

    std::uint8_t check()
    {
        module->session().FAbortProcessNeed = false;
        const std::uint8_t result =
            module->objectCheck().CheckAndUpdateObjectFromRecivingCenter(coApplication, false, false, true, message);
        module->session().FAbortProcessNeed = false;
        return result;
    }
    // Changes the stored package's bytes as someone with write access to the table could.
    void tamperStoredBody(const std::function<void(std::string&)>& change)
    {
        db::WriteTransactionGuard guard(module->WriteTransaction());
        auto rows = db::Statement(module->WriteTransaction(), "SELECT BODY FROM UPDATE_BODY").open();
        ASSERT_TRUE(rows.next());
        std::string body = rows.blob("BODY");
        change(body);
        db::Statement(module->WriteTransaction(), "UPDATE UPDATE_BODY SET BODY = :BODY").setBlob("BODY", body).execute();
        guard.commit();
    }
    // "ovidat-cli start" of this installation, with the program's own arguments.
    ovidat::test::CliRun startCommand(const std::vector<std::string>& arguments)
    {
        const fs::path download = downloadFile;
        auto command = std::make_unique<cli::StartCommand>(cli::DefaultStartDatabase(
            [this, download](UpdateEnvironment& update) {
                update.installationRoot = root;
                update.downloadFile = download;
            }));
        command->setInstallationRoot(root);
        cli::CliApplication application;
        application.add(std::move(command));
        std::vector<std::string> all{"start", "--"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return ovidat::test::runApplication(application, all);
    }
    std::string startedProgram()
    {
        for (int i = 0; i < 200 && !fs::exists(started); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return readFile(started);
    }
};

TEST_F(ApplicationUpdateTest, AnInterruptedDownloadResumesIsStoredAndTheNewVersionStarts)
{
    publish("2.0.0.0");
    watch.interrupt = true;
    EXPECT_EQ(check(), kCheckAvailable);
    EXPECT_EQ(message, "Действие отменено пользователем.");
    const fs::path part = module->applicationUpdate().environment().downloadFile;
    ASSERT_TRUE(fs::exists(part));
    const auto partSize = fs::file_size(part);
    EXPECT_GT(partSize, 0U);
    EXPECT_LT(partSize, fs::file_size(published("2.0.0.0")));
    EXPECT_FALSE(module->ExistsUpdateApplication());

    watch.interrupt = false;
    watch.starts.clear();
    EXPECT_EQ(check(), kCheckDownloaded) << message;
    EXPECT_EQ(message, "Загрузка завершена.");
    ASSERT_EQ(watch.starts.size(), 1U);
    EXPECT_EQ(watch.starts[0].FirstParam, static_cast<std::int64_t>(partSize));  // resumed from the part
    EXPECT_EQ(std::get<std::string>(watch.starts[0].DopParam), "Загрузка файла с ресурса http://127.0.0.1");
    EXPECT_EQ(watch.last, static_cast<std::int64_t>(fs::file_size(published("2.0.0.0"))));
    EXPECT_FALSE(fs::exists(part));
    EXPECT_EQ(module->applicationUpdate().store().GetVersionApplicationFromDB(), "2.0.0.0");
    EXPECT_TRUE(module->ExistsUpdateApplication());

    ASSERT_TRUE(module->ApplyUpdateApplication()) << (ui.messages().empty() ? "" : ui.messages().back().text);
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().text.rfind("Загружена новая версия ПО \"АРМ \"Ovidat\"\".", 0), 0U);
    EXPECT_EQ(startedProgram(), "2.0.0.0 -au\n");  // every "-cu" removed
    EXPECT_EQ(ParseUpdateManifest(readFile(root / kManifestName)).Version, "2.0.0.0");
    // The stored row stays; it is no longer newer than the program that runs now.
    module->session().FVersionSoftware = "2.0.0.0";
    EXPECT_FALSE(module->ExistsUpdateApplication());
    EXPECT_TRUE(module->applicationUpdate().store().ClearUpdateBody());
    EXPECT_EQ(module->applicationUpdate().store().GetVersionApplicationFromDB(), "");
}

TEST_F(ApplicationUpdateTest, APartialFileIsDiscardedWhenTheExpectedDigestChanged)
{
    publish("2.0.0.0");
    watch.interrupt = true;
    EXPECT_EQ(check(), kCheckAvailable);
    EXPECT_TRUE(fs::exists(module->applicationUpdate().environment().downloadFile));
    publish("2.0.0.1");
    watch.interrupt = false;
    watch.starts.clear();
    EXPECT_EQ(check(), kCheckDownloaded) << message;
    ASSERT_EQ(watch.starts.size(), 1U);
    EXPECT_EQ(watch.starts[0].FirstParam, 0);  // started afresh
    EXPECT_EQ(module->applicationUpdate().store().GetVersionApplicationFromDB(), "2.0.0.1");
}

TEST_F(ApplicationUpdateTest, ATamperedPackageOrDescriptionIsNeverStored)
{
    // The file at the source is not the one whose digest the centre publishes.
    publish("2.0.0.0");
    std::string bytes = readFile(published("2.0.0.0"));
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    writeFile(published("2.0.0.0"), bytes);
    EXPECT_EQ(check(), kCheckFailedStop);
    EXPECT_EQ(message, kMsgDigestMismatch);
    EXPECT_FALSE(module->ExistsUpdateApplication());
    EXPECT_FALSE(fs::exists(module->applicationUpdate().environment().downloadFile));

    // A signed description naming another digest than the centre's call.
    publish("2.0.0.1", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
    EXPECT_EQ(check(), kCheckFailedStop);
    EXPECT_EQ(message, kMsgDescriptionDigestDiffers);

    // A description whose signature does not verify: the user is asked, No by default.
    publish("2.0.0.2", {}, "<SignInfo><SignData>00AA</SignData></SignInfo>");
    ui.setNextAnswer(platform::Answer::No);
    EXPECT_EQ(check(), kCheckAvailable);
    EXPECT_EQ(message, "Действие отменено пользователем.");
    ASSERT_EQ(ui.questions().size(), 1U);
    EXPECT_EQ(ui.questions()[0].text.rfind(kMsgDescriptionNotVerified, 0), 0U) << ui.questions()[0].text;
    EXPECT_EQ(ui.questions()[0].caption, "Подтверждение");
    // The unattended station does not ask and does not install.
    module->session().FRunAsUpdateService = true;
    EXPECT_EQ(check(), kCheckAvailable);
    EXPECT_EQ(ui.questions().size(), 1U);
    EXPECT_FALSE(module->ExistsUpdateApplication());
}

TEST_F(ApplicationUpdateTest, AnApplyThatFailsMidwayLeavesTheOldInstallationWorking)
{
    publish("2.0.0.0");
    ASSERT_EQ(check(), kCheckDownloaded) << message;
    auto& options = module->applicationUpdate().environment().install;
    options.useExchange = false;
    options.afterStep = [](const std::string& step) {
        if (step == "moved-aside") throw Error("injected failure");
    };
    EXPECT_FALSE(module->ApplyUpdateApplication());
    ASSERT_EQ(ui.messages().size(), 2U);  // the warning, then the failure
    EXPECT_EQ(ui.messages()[1].text.rfind(kMsgApplyFailed, 0), 0U) << ui.messages()[1].text;
    EXPECT_NE(ui.messages()[1].text.find("injected failure"), std::string::npos);
    EXPECT_EQ(ui.messages()[1].caption, "Ошибка");
    // The unattended station shows nothing; the failure is kept for its window.
    module->session().FRunAsUpdateService = true;
    EXPECT_FALSE(module->ApplyUpdateApplication());
    EXPECT_EQ(ui.messages().size(), 2U);
    EXPECT_NE(module->applicationUpdate().lastApplyError().find("injected failure"), std::string::npos);
    EXPECT_EQ(ParseUpdateManifest(readFile(root / kManifestName)).Version, "1.0.0.0");
    StartInstalledProgram(root, ParseUpdateManifest(readFile(root / kManifestName)), {});
    EXPECT_EQ(startedProgram(), "1.0.0.0 \n");
}

TEST_F(ApplicationUpdateTest, AStoredPackageChangedInTheDatabaseIsRefusedAndRemoved)
{
    publish("2.0.0.0");
    ASSERT_EQ(check(), kCheckDownloaded) << message;
    // The same length, one byte changed: the size alone would not show it.
    tamperStoredBody([](std::string& body) { body[body.size() / 3] = static_cast<char>(body[body.size() / 3] ^ 1); });
    EXPECT_FALSE(module->ApplyUpdateApplication());
    ASSERT_EQ(ui.messages().size(), 2U);
    EXPECT_EQ(ui.messages()[1].text.rfind(kMsgApplyFailed, 0), 0U);
    EXPECT_NE(ui.messages()[1].text.find(kMsgStoredDigestDiffers), std::string::npos) << ui.messages()[1].text;
    EXPECT_EQ(ParseUpdateManifest(readFile(root / kManifestName)).Version, "1.0.0.0");
    EXPECT_FALSE(fs::exists(BackupFolderOf(root)));
    EXPECT_FALSE(fs::exists(started));
    // Removed, so that the next check downloads it again instead of each start failing on it.
    EXPECT_EQ(module->applicationUpdate().store().GetVersionApplicationFromDB(), "");
    EXPECT_FALSE(fs::exists(module->applicationUpdate().environment().downloadFile.parent_path() / kStoredPackageName));

    // A row stored without its digest (by a program before the digest was kept) is refused too.
    ASSERT_EQ(check(), kCheckDownloaded) << message;
    {
        db::WriteTransactionGuard guard(module->WriteTransaction());
        db::Statement(module->WriteTransaction(), "UPDATE UPDATE_BODY SET DIGEST = NULL").execute();
        guard.commit();
    }
    EXPECT_FALSE(module->ApplyUpdateApplication());
    EXPECT_NE(ui.messages().back().text.find(kMsgStoredDigestDiffers), std::string::npos);
    EXPECT_EQ(ParseUpdateManifest(readFile(root / kManifestName)).Version, "1.0.0.0");
}

TEST_F(ApplicationUpdateTest, TheConsoleStartInstallsAStoredUpdateAndSaysSo)
{
    publish("2.0.0.0");
    ASSERT_EQ(check(), kCheckDownloaded) << message;
    module.reset();

    const auto installed = startCommand({"-au"});
    EXPECT_EQ(installed.code, 0) << installed.out << installed.err;
    EXPECT_NE(installed.out.find("Application update: the stored update 2.0.0.0 is newer than the program"),
              std::string::npos)
        << installed.out;
    EXPECT_NE(installed.out.find("Application update: version 2.0.0.0 installed in " + root.string()),
              std::string::npos)
        << installed.out;
    EXPECT_EQ(installed.out.find("Login:"), std::string::npos);  // the run ends after installing
    EXPECT_EQ(ParseUpdateManifest(readFile(root / kManifestName)).Version, "2.0.0.0");
    EXPECT_TRUE(fs::exists(BackupFolderOf(root)));
    EXPECT_FALSE(fs::exists(started));  // no program is started from the console

    // The next start removes the previous installation; "-cu" empties the stored update, so
    // this build's program (older than the package) goes on to the login.
    const auto next = startCommand({"-cu"});
    EXPECT_EQ(next.code, 0) << next.out << next.err;
    EXPECT_FALSE(fs::exists(BackupFolderOf(root)));
    EXPECT_EQ(next.out.find("Application update:"), std::string::npos) << next.out;
    EXPECT_NE(next.out.find("Login: ID_USER 0"), std::string::npos) << next.out;

    // A failed installation fails the run.
    fs::remove_all(root);
    module = std::make_unique<app::TDataBaseDataModule>(ui, dialog);
    ASSERT_TRUE(module->OpenDatabase());
    ASSERT_TRUE(module->IsIdentifiedUser({}, {}));
    module->applicationUpdate().environment().downloadFile = downloadFile;
    module->session().FVersionSoftware = "1.0.0.0";
    ASSERT_EQ(check(), kCheckDownloaded) << message;
    module.reset();
    const auto failed = startCommand({});
    EXPECT_EQ(failed.code, 1) << failed.out;
    EXPECT_NE(failed.err.find("Не удалось применить обновление приложения"), std::string::npos) << failed.err;
    EXPECT_NE(failed.out.find("Application update: not installed"), std::string::npos) << failed.out;
}

// Over FTP (a real FTP server on loopback): the transfer is interrupted and resumes from
// the partial file (SIZE, then REST at its size); a changed file at the source is refused.
TEST_F(ApplicationUpdateTest, OverFtpAnInterruptedDownloadResumesFromThePartialFile)
{
    const fs::path files = test::publishedFolder(centre);
    fs::create_directories(files);
    auto ftp = ovidat::test::LoopbackFileServer::ftp(files);
    sourceFolders = {ftp.url()};
    publish("2.0.0.0");
    const auto full = static_cast<std::int64_t>(fs::file_size(published("2.0.0.0")));
    watch.interrupt = true;
    EXPECT_EQ(check(), kCheckAvailable);
    EXPECT_EQ(message, kMsgUserCancelled);
    const fs::path part = module->applicationUpdate().environment().downloadFile;
    ASSERT_TRUE(fs::exists(part));
    const auto partSize = static_cast<std::int64_t>(fs::file_size(part));
    EXPECT_GT(partSize, 0);
    EXPECT_LT(partSize, full);

    watch.interrupt = false;
    watch.starts.clear();
    EXPECT_EQ(check(), kCheckDownloaded) << message;
    ASSERT_EQ(watch.starts.size(), 1U);
    EXPECT_EQ(watch.starts[0].FirstParam, partSize);
    EXPECT_EQ(watch.starts[0].SecondParam, full);
    EXPECT_EQ(std::get<std::string>(watch.starts[0].DopParam), "Загрузка файла с ресурса ftp://127.0.0.1");
    EXPECT_EQ(watch.last, full);
    EXPECT_EQ(module->applicationUpdate().store().GetVersionApplicationFromDB(), "2.0.0.0");
    EXPECT_FALSE(fs::exists(part));

    publish("2.0.0.1");
    std::string bytes = readFile(published("2.0.0.1"));
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    writeFile(published("2.0.0.1"), bytes);
    EXPECT_EQ(check(), kCheckFailedStop);
    EXPECT_EQ(message, kMsgDigestMismatch);
    EXPECT_EQ(module->applicationUpdate().store().GetVersionApplicationFromDB(), "2.0.0.0");
}

// Over HTTPS (a TLS server on loopback with a certificate of a test authority): the
// certificate is verified, trusted through the centre's CentreCaFile; a download always
// starts afresh.
TEST_F(ApplicationUpdateTest, OverHttpsThePackageComesAfreshFromATrustedServerOnly)
{
    const fs::path files = test::publishedFolder(centre);
    fs::create_directories(files);
    const auto authority = PkiIssuer::createAuthority("Ovidat update test CA", "ca@example.org");
    PkiIssuer::Subject subject;
    subject.commonName = "update-server";
    const auto server = PkiIssuer::issue(authority, subject, {}, 0, "IP:127.0.0.1,DNS:localhost");
    const fs::path tls = install.path() / "tls";
    writeFile(tls / "ca.pem", ovidat::test::pemCertificate(authority.certificate));
    writeFile(tls / "server.pem", ovidat::test::pemCertificate(server.certificate));
    writeFile(tls / "server.key", server.key);
    auto https = ovidat::test::LoopbackFileServer::https(files, tls / "server.pem", tls / "server.key");
    sourceFolders = {https.url()};
    publish("2.0.0.0");

    // The system's store alone does not trust it: the source is dropped, nothing stored.
    EXPECT_EQ(check(), kCheckFailedStop);
    EXPECT_EQ(message, kMsgNoResources);
    EXPECT_FALSE(module->ExistsUpdateApplication());

    module->applicationUpdate().environment().caFile = (tls / "ca.pem").string();
    watch.interrupt = true;
    EXPECT_EQ(check(), kCheckAvailable);
    EXPECT_EQ(message, kMsgUserCancelled);
    watch.interrupt = false;
    watch.starts.clear();
    EXPECT_EQ(check(), kCheckDownloaded) << message;
    ASSERT_EQ(watch.starts.size(), 1U);
    EXPECT_EQ(watch.starts[0].FirstParam, 0);  // not resumed
    EXPECT_EQ(std::get<std::string>(watch.starts[0].DopParam), "Загрузка файла с ресурса https://127.0.0.1");
    EXPECT_EQ(watch.last, static_cast<std::int64_t>(fs::file_size(published("2.0.0.0"))));
    EXPECT_EQ(module->applicationUpdate().store().GetVersionApplicationFromDB(), "2.0.0.0");
}

}  // namespace
}  // namespace ovidat::workflow
