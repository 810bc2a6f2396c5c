// The whole road of a report in an office, end to end and without windows: a shared database
// on the private Firebird server, the real tavro-centre with its own key on loopback, the crypto
// provider built with the project. What an administrator or a clerk types goes through the
// command-line tool (database, users, units, synchronisation, sending, tickets, printing); what
// the windows do (the editor, the control, the state and coordination dialogs) goes through the
// data module, as the desktop program calls it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../crypto/CryptoTestPki.h"
#include "../crypto/SignedCentre.h"
#include "AdminCommandRun.h"
#include "FillingEditor.h"
#include "RefusingConnectionDialog.h"
#include "ScriptedInteraction.h"
#include "SettingsEnvironment.h"
#include "app/DataBaseDataModule.h"
#include "cli/DbCommand.h"
#include "cli/SendCommand.h"
#include "cli/SyncCommand.h"
#include "cli/TicketsCommand.h"
#include "cli/UnitsCommand.h"
#include "cli/UsersCommand.h"
#include "db/FirebirdConnection.h"
#include "db/Statement.h"
#include "platform/EventSubscriber.h"
#include "platform/IniStorage.h"
#include "platform/ResourceFiles.h"
#include "workflow/Coordination.h"
#include "workflow/ReportStates.h"
#include "workflow/TicketPrint.h"
#include "workflow/editor/ReportChecksFactory.h"
#include "workflow/editor/ReportEditorSession.h"

namespace ovidat::cli {
namespace {

namespace fs = std::filesystem;
using test::runAdmin;

// Fixed ids and values shared by the editor, the SQL checks and the commands below.
constexpr std::int64_t kTemplate = 7001;  // tests/data/controls/template.xml, as the centre publishes it
constexpr std::int64_t kPeriod = 20241;
constexpr std::int64_t kRegion = 7901;
constexpr std::int64_t kRow100 = 7501;
constexpr std::int64_t kGraph1 = 7401;
constexpr std::int64_t kTableUnit = 71;
const std::string kUnit = "100000000001";
// Written into the deployment file's Crypto section as DocumentHashStartVector.
constexpr const char* kStartVector = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
const std::string kAuthorPassword = "Ivanova-1";
const std::string kCoordinatorPassword = "Petrov-2";

std::string serverVariable(const char* name)
{
    // Unlike serverValue in the users test, this reads only the environment and gives an empty
    // string when the variable is unset.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The clerk's editor: a value in row 100, the control run and passed, the persons, saved.
class ClerkEditor : public reports::IReportEditor {
public:
    explicit ClerkEditor(reports::ReportStore& store) : store_(store) {}
    bool Execute(const reports::EditorRequest& request) override
    {
        // The report session is built on the template stored in the local database, with its own
        // event bus.
        workflow::ReportEditorSession session(store_, workflow::LoadStoredTemplate(store_, kTemplate), bus_);
        session.BuildReport(request);
        const reports::RowsTable& rows = session.data().datasets().rows();
        // Finds the report row whose ID_DROW is kRow100 and takes its ID_ROWRPT; when none
        // matches, row stays -1.
        std::int64_t row = -1;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].ID_DROW == kRow100) row = rows[i].ID_ROWRPT;
        // Puts "1250.5" in graph kGraph1 of table kTableUnit on that row, then marks the data and
        // the session modified so the save writes it.
        session.data().SetValueGraphCell("", "1250.5", kTableUnit, kGraph1, row);
        session.DataModified();
        session.setModified();
        ovidat::test::describeReport(session, "Данные за квартал");
        const auto control = session.RunControl(false, false, {});
        // True only when the control returned a result and its verdict passed.
        controlPassed = control && control->verdict;
        // The editor's answer is the save's own result.
        return session.SaveReport(true);
    }
    bool controlPassed = false;

private:
    reports::ReportStore& store_;
    platform::TEventSubscriber bus_;
};

// The coordinator's answer in the coordination dialog.
class AgreeingDialog : public workflow::ICoordinateResultDialog {
public:
    bool Execute(int& status, std::string& annotation) override
    {
        status = 1;
        annotation = "Проверено";
        return true;
    }
};

class WholeRoadTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the centre needs pki, and storeVariable needs
    // workstationStore's path.
    crypto::test::TestPki pki;
    crypto::test::SignedCentre centre{pki};
    test::SettingsEnvironment environment;
    test::TempDir workstationStore;
    test::ScopedEnvironment storeVariable{"OVIDAT_CERT_STORE", workstationStore.path().string()};
    test::ScriptedInteraction ui;
    ovidat::test::RefusingConnectionDialog dialog;
    std::string database;

    void SetUp() override
    {
        // database is only assigned after this check, so a skipped test leaves it empty and
        // TearDown has nothing to drop.
        if (serverVariable("OVIDAT_TEST_FB_SERVER").empty()) GTEST_SKIP() << "no test server";
        // Appends the Crypto section to the deployment file: the hash start vector, the centre's
        // recipient address and the root authority's address.
        std::ofstream(environment.deploymentFile(), std::ios::app)
            << "[Crypto]\nDocumentHashStartVector=" << kStartVector << "\nRecipientEmails=" << crypto::test::kCentreEmail
            << "\nRootAuthorityEmail=" << crypto::test::kRootEmail << "\n";
        // One database per process, named road-<pid>.fdb on the test server.
        database = serverVariable("OVIDAT_TEST_FB_SERVER") + ":" + serverVariable("OVIDAT_TEST_FB_DATA") + "/road-" +
                   std::to_string(::getpid()) + ".fdb";
        // Saves the workstation settings the commands and data modules read: the database and its
        // password, the application login, the centre's loopback address and port with its login,
        // and the crypto provider library.
        platform::TIniStorage settings(&ui);
        settings.setDBName(database);
        settings.setTaimyr(serverVariable("OVIDAT_TEST_FB_PASSWORD"));
        settings.setApplicationLoginUser("ivanov");
        settings.setReceivingCenterAddress("127.0.0.1");
        settings.setReceivingCenterPort(centre.process().port());
        settings.setLoginUser(test::CentreProcess::kLogin);
        settings.setDaVinci(test::CentreProcess::kPassword);
        settings.setCryptoAPIDll(crypto::test::providerPath());
    }

    void TearDown() override
    {
        // Dropping uses a fresh connection, and any failure is swallowed as in ServerDatabase.
        if (database.empty()) return;
        try {
            db::FirebirdConnection connection({database, "OVIDAT", serverVariable("OVIDAT_TEST_FB_PASSWORD")});
            connection.open();
            connection.dropDatabase();
        } catch (...) {
            // never made; the server's folder goes with the server
        }
    }

    // A workstation of the office: the data module logged in as the user.
    std::unique_ptr<app::TDataBaseDataModule> workstation(const std::string& login, const std::string& password)
    {
        // Each step uses EXPECT, not ASSERT, so the module is returned even when a step fails and
        // the calling test goes on to report its own failures.
        auto module = std::make_unique<app::TDataBaseDataModule>(ui, dialog);
        EXPECT_TRUE(platform::LayOutWorkingFiles(ui, environment.applicationFolder()));
        EXPECT_TRUE(module->OpenDatabase());
        // The shared database must be in server mode, not personal.
        EXPECT_FALSE(module->session().FIsPersonalMode);
        EXPECT_TRUE(module->IsIdentifiedUser(login, password));
        // The template list is refreshed from the local database; locate must then find kTemplate,
        // which sync brought in.
        module->templateList().RefreshLocalFTList(module->accessContext().reader(), false);
        EXPECT_TRUE(module->templateList().locate(kTemplate));
        return module;
    }

    std::string queryText(app::TDataBaseDataModule& module, const std::string& sql)
    {
        // The query runs inside a write transaction guard that commits after reading. The result
        // is the first column of the first row, or "<null>" when there is no row or the value is
        // null.
        auto& write = module.WriteTransaction();
        db::WriteTransactionGuard guard(write);
        db::Statement query(write, sql);
        auto rows = query.open();
        const std::string result = rows.next() && !rows.isNull(0U) ? rows.text(0U) : std::string("<null>");
        guard.commit();
        return result;
    }

    // The last message the scripted interaction was asked to show, or empty if none was shown;
    // used to explain failed steps.
    std::string lastMessage() const { return ui.messages().empty() ? std::string() : ui.messages().back().text; }
};

TEST_F(WholeRoadTest, TemplatesArriveAndAReportIsCoordinatedSentAcceptedAndPrinted)
{
    // The administrator makes the shared database, the users and their rights, and a unit.
    const std::string db = "--database=" + database;
    // The password reaches db create through the name of an environment variable, not on the
    // command line.
    auto createDatabase = [this] {
        ::setenv("ROAD_DB_PASSWORD", serverVariable("OVIDAT_TEST_FB_PASSWORD").c_str(), 1);
        return runAdmin<DbCommand>({"db", "create", database, "--password-env", "ROAD_DB_PASSWORD"});
    };
    const auto created = createDatabase();
    ASSERT_EQ(created.code, kExitSuccess) << created.err;
    EXPECT_NE(created.out.find("server mode"), std::string::npos) << created.out;
    EXPECT_EQ(createDatabase().code, kExitFailed);  // never over an existing one
    ASSERT_EQ(runAdmin<UsersCommand>({"users", "add", "ivanov", "--name", "Иванова И. И.", "--operator", "sa", db},
                                     "\n" + kAuthorPassword + "\n").code,
              kExitSuccess);
    ASSERT_EQ(runAdmin<UsersCommand>({"users", "add", "petrov", "--name", "Петров П. П.", "--operator", "sa", db},
                                     "\n" + kCoordinatorPassword + "\n").code,
              kExitSuccess);
    // ivanov gets functions 2, 3, 5, 7, 8, 10 and 11 one by one; each grant is confirmed by sa's
    // empty password on standard input.
    for (const int function : {2, 3, 5, 7, 8, 10, 11})
        ASSERT_EQ(runAdmin<UsersCommand>(
                      {"users", "grant", "ivanov", "--function", std::to_string(function), "--operator", "sa", db}, "\n")
                      .code,
                  kExitSuccess);
    ASSERT_EQ(runAdmin<UsersCommand>({"users", "grant", "petrov", "--function", "9", "--operator", "sa", db}, "\n").code,
              kExitSuccess);
    // No --database here: units, sync, send and tickets take the database from the settings
    // written in SetUp.
    const auto unit = runAdmin<UnitsCommand>({"units", "add", kUnit, "--name", "Завод", "--operator", "ivanov"},
                                             kAuthorPassword + "\n");
    ASSERT_EQ(unit.code, kExitSuccess) << unit.err;

    // The clerk synchronises: the centre's template arrives.
    const auto synced = runAdmin<SyncCommand>({"sync", "--new", "--operator", "ivanov"}, kAuthorPassword + "\n");
    ASSERT_EQ(synced.code, kExitSuccess) << synced.out << synced.err;

    // Creates, fills and controls the report in the editor.
    auto author = workstation("ivanov", kAuthorPassword);
    // The period must be set on the session before the report is opened for it.
    author->session().FIdPeriod = kPeriod;
    ClerkEditor editor(author->reportStore());
    author->reportStore().setEditor(&editor);
    // Opening a new, empty report runs ClerkEditor, which fills, controls and saves it.
    ASSERT_TRUE(author->reportStore().OpenReport(false, kUnit, reports::otEmpty, kRegion, db::DbTimestamp{}, -1))
        << lastMessage();
    EXPECT_TRUE(editor.controlPassed) << lastMessage();
    // The newest report id is taken as the one just saved.
    const std::int64_t id = std::stoll(queryText(*author, "SELECT MAX(ID_RPTI) FROM REPORTS"));
    // Reports keep several rows per id; the one with the latest DATE_RPTI is read.
    auto stored = [&](const std::string& column) {
        return queryText(*author, "SELECT FIRST 1 " + column + " FROM REPORTS WHERE ID_RPTI = " + std::to_string(id) +
                                      " ORDER BY DATE_RPTI DESC");
    };
    EXPECT_EQ(stored("STATUS"), "1");  // "Проверен"
    EXPECT_NE(stored("XML").find("1250.5"), std::string::npos);

    // Hands it over for coordination; the coordinator agrees on his workstation; it is coordinated.
    auto& store = author->reportStore();
    // Refreshes the module's report list before locating, so reports saved by another workstation
    // show up.
    auto select = [](app::TDataBaseDataModule& module, std::int64_t report) {
        module.reportStore().RefreshReportList(false);
        return module.reportStore().locateReport(report);
    };
    ASSERT_TRUE(select(*author, id));
    workflow::ReportStates states(store, author->coordination(), workflow::MakeReportChecks(store));
    // State 1 hands the report over for coordination.
    ASSERT_TRUE(states.ChangeStateCurrentReport(1)) << lastMessage();
    {
        // The coordinator's module lives only in this block and is destroyed before the author
        // goes on.
        auto coordinator = workstation("petrov", kCoordinatorPassword);
        ASSERT_TRUE(select(*coordinator, id));
        AgreeingDialog agree;
        coordinator->coordination().setDialog(&agree);
        ASSERT_TRUE(coordinator->coordination().ChangeCoordinateResult()) << lastMessage();
    }
    ASSERT_TRUE(select(*author, id));
    const auto results = author->coordination().QueryCoordinatingResult(false);
    ASSERT_EQ(results.size(), 1U);
    EXPECT_EQ(results[0].COORDINATED, "Согласован");
    // Changing to state 2 needs the coordination result checked just above.
    ASSERT_TRUE(states.ChangeStateCurrentReport(2)) << lastMessage();
    EXPECT_EQ(stored("STATE"), "2");
    // The author's module is released before the send and ticket commands open the database
    // themselves.
    author.reset();

    // Signs and sends it; its ticket arrives and accepts it.
    std::ofstream(pki.path("key-password"), std::ios::binary) << crypto::test::kPassword << "\n";
    const int fd = ::open(pki.path("key-password").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto sent = runAdmin<SendCommand>({"send", "--report", std::to_string(id), "--operator", "ivanov", "--key",
                                             pki.keyFile(pki.ruc, "ruc-road"), "--password-fd", std::to_string(fd)},
                                            kAuthorPassword + "\n");
    ASSERT_EQ(sent.code, kExitSuccess) << sent.out << sent.err;
    test::CliRun tickets{};
    // Polls up to 100 times, 100 ms apart (about ten seconds), until the centre's ticket shows
    // "Принят".
    for (int i = 0; i < 100; ++i) {
        tickets = runAdmin<TicketsCommand>({"tickets", "--operator", "ivanov"}, kAuthorPassword + "\n");
        if (tickets.out.find("Принят") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The ticket list holds the report id followed by a tab.
    EXPECT_NE(tickets.out.find(std::to_string(id) + "\t"), std::string::npos) << tickets.out << tickets.err;
    EXPECT_NE(tickets.out.find("Принят"), std::string::npos) << tickets.out;

    // The accepted report's ticket, as "Вывести на печать" of the ticket window prints it.
    auto reader = workstation("ivanov", kAuthorPassword);
    const std::string version = " FROM REPORTS WHERE ID_RPTI = " + std::to_string(id) + " ORDER BY DATE_RPTI DESC";
    // After acceptance the latest row of the report holds state 4.
    EXPECT_EQ(queryText(*reader, "SELECT FIRST 1 STATE" + version), "4");
    // The stored ticket XML is rendered as the ticket window prints it, with the flag set to true.
    const std::string printed = workflow::GenerateTicket(queryText(*reader, "SELECT FIRST 1 XML_TICKET" + version), true);
    EXPECT_NE(printed.find("Квитанция о результатах приема отчета в обработку"), std::string::npos) << printed;
    EXPECT_NE(printed.find(kUnit), std::string::npos);
    EXPECT_NE(printed.find("Принят в обработку"), std::string::npos);
}

}  // namespace
}  // namespace ovidat::cli
