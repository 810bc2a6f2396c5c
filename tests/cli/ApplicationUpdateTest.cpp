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
#include "../workflow/update/TestInstallation.h"
#include "CentreProcess.h"
#include "TempDir.h"
#include "ScriptedInteraction.h"
#include "SettingsEnvironment.h"
#include "app/DataBaseDataModule.h"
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

// An installed tree of the version: its program writes "<version> <arguments>" to the
// file named by OVIDAT_TEST_STARTED; a data file of random bytes makes the package big
// enough to be interrupted.
void makeTree(const fs::path& root, const std::string& version, std::size_t dataBytes)
{
    test::writeStartingProgram(root, version);
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(version)));
    std::string data(dataBytes, '\0');
    for (char& c : data) c = static_cast<char>(random());
    writeFile(root / "share" / "data.bin", data);
}

class RefusingDialog : public db::IDatabaseConfigDialog {
public:
    bool Execute(const std::string&, const std::string&) override { return false; }
    std::string databaseName() const override { return {}; }
    std::string password() const override { return {}; }
};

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
    RefusingDialog dialog;
    std::unique_ptr<app::TDataBaseDataModule> module;
    ProgressWatch watch;
    fs::path root = install.path() / "opt" / "ovidat";
    fs::path started = install.path() / "started.txt";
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
        update.downloadFile = install.path() / "cache" / "OV_Update.part";
        update.arguments = [] { return std::vector<std::string>{"-CU", "-au"}; };
        makeTree(root, "1.0.0.0", 16);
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
        const fs::path tree = install.path() / ("tree-" + version);
        makeTree(tree, version, 3 << 20);
        const std::string name = "ovidat-" + version + ".tar.gz";
        const fs::path package = centre.dataFolder() / "application" / "files" / name;
        fs::create_directories(package.parent_path());
        WriteUpdatePackage(tree, package);
        const std::string digest = platform::Md5FileDigest(package);
        writeFile(centre.dataFolder() / "application" / "update.xml",
                  "<ROOT><ARM_UPDATE_INFO VersionOriginalFile=\"" + version + "\" HashOriginalFile=\"" +
                      (signedDigest.empty() ? digest : signedDigest) + "\" OriginalFileName=\"" + name +
                      "\"><SERVER_INFO ProtocolType=\"HTTP\" FileURL=\"http://127.0.0.1:" +
                      std::to_string(centre.port()) + "/update/" + name + "\"/></ARM_UPDATE_INFO>" + presigned +
                      "</ROOT>");
        centre.setSetting("Application", "Version", version);
        centre.setSetting("Application", "Executable", "application/files/" + name);
        centre.setSetting("Application", "Description", "application/update.xml");
        module->centre().ReceiveService().UpdateARMInfo();
        return digest;
    }
    fs::path published(const std::string& version)
    {
        return centre.dataFolder() / "application" / "files" / ("ovidat-" + version + ".tar.gz");
    }

    std::uint8_t check()
    {
        module->session().FAbortProcessNeed = false;
        const std::uint8_t result =
            module->objectCheck().CheckAndUpdateObjectFromRecivingCenter(coApplication, false, false, true, message);
        module->session().FAbortProcessNeed = false;
        return result;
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

}  // namespace
}  // namespace ovidat::workflow
