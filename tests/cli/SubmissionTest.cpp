// Report submission and tickets end to end: the workstation's data module over an embedded
// database, the real tavro-centre with its own key on loopback, the crypto provider built
// with the project, and the command-line commands "send" and "tickets".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "CliRun.h"
#include "SettingsEnvironment.h"
#include "CentreProcess.h"
#include "../crypto/CryptoTestPki.h"
#include "../crypto/SignedCentre.h"
#include "FillingEditor.h"
#include "RefusingConnectionDialog.h"
#include "ScriptedInteraction.h"
#include "app/DataBaseDataModule.h"
#include "cli/CliApplication.h"
#include "cli/SendCommand.h"
#include "cli/TicketsCommand.h"
#include "common/XPath.h"
#include "db/Statement.h"
#include "platform/EventSubscriber.h"
#include "platform/IniStorage.h"
#include "platform/ResourceFiles.h"
#include "reports/Ticket.h"
#include "workflow/SubmissionReconciliation.h"
#include "workflow/editor/ReportEditorSession.h"

namespace ovidat::workflow {
namespace {

namespace fs = std::filesystem;
using crypto::PkiIssuer;
using crypto::test::FixedKey;
using crypto::test::TestPki;

// Must equal the ID_FT literal 7001 in insertTemplate's INSERT, because SetUp locates the template
// list on this value right after that insert.
constexpr std::int64_t kTemplate = 7001;  // tests/data/controls/template.xml
// Written into the session's FIdPeriod in SetUp, so every report that createReport opens belongs
// to this period.
constexpr std::int64_t kPeriod = 20241;
// The two regions let one unit own two separate reports: the tests call createReport(kUnitA) and
// createReport(kUnitA, kOtherRegion) to get two distinct ID_RPTI values.
constexpr std::int64_t kRegion = 7901;  // detailing positions of the template
constexpr std::int64_t kOtherRegion = 7902;
// Two unit codes, both inserted into ESN_LIST in SetUp; the key-prompt test depends on them
// differing, since a second unit makes the key be asked again.
const std::string kUnitA = "100000000001";
const std::string kUnitB = "100000000002";
// Hex text appended to the deployment file as DocumentHashStartVector in the [Crypto] section; the
// tests use it only as configuration text.
constexpr const char* kStartVector = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// Reads the whole file in binary mode; a missing or unreadable file yields an empty string rather
// than an error, which is what the queued-document check relies on with
// EXPECT_FALSE(queued.empty()).
std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Turns each pair of hex digits into one byte, e.g. "0aff" gives the two bytes 0x0a and 0xff;
// because the loop needs i + 1 < size, an odd trailing digit is dropped.
std::string hexToBytes(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

using crypto::test::SignedCentre;

// Members are built in declaration order, so pki exists before centre and key use it, and
// workstationStore exists before storeVariable reads its path; TearDown drops editor and module
// before the members are destroyed.
class SubmissionTest : public ::testing::Test {
protected:
    TestPki pki;
    SignedCentre centre{pki};
    ovidat::test::SettingsEnvironment environment;
    ovidat::test::TempDir workstationStore;
    // For the fixture's lifetime, OVIDAT_CERT_STORE points at the temporary store, so certificate
    // refreshes and the certs/crls files written by the update-description test land there.
    ovidat::test::ScopedEnvironment storeVariable{"OVIDAT_CERT_STORE", workstationStore.path().string()};
    ovidat::test::ScriptedInteraction ui;
    ovidat::test::RefusingConnectionDialog dialog;
    // Stands in for the key prompt once openModule installs it; its asked counter shows how many
    // times signing requested the personal key.
    FixedKey key{pki.keyFile(pki.ruc, "ruc"), crypto::test::kPassword};
    std::unique_ptr<app::TDataBaseDataModule> module;
    // The editor is made over module's report store and registered with it by raw pointer, which
    // is why TearDown resets it before module.
    std::unique_ptr<ovidat::test::FillingEditor> editor;

    // Order matters here: the [Crypto] section and the connection settings are written before
    // openModule, so the module reads them on open; then the units and template rows are inserted,
    // the template list is reread and positioned, and the period is set.
    void SetUp() override
    {
        // Append mode keeps what SettingsEnvironment already wrote to the deployment file and adds
        // the crypto section after it.
        std::ofstream(environment.deploymentFile(), std::ios::app)
            << "[Crypto]\nDocumentHashStartVector=" << kStartVector << "\nRecipientEmails=" << crypto::test::kCentreEmail
            << "\nRootAuthorityEmail=" << crypto::test::kRootEmail << "\n";
        platform::TIniStorage settings(&ui);
        settings.setDBName((environment.root() / "Ovidat.fdb").string());
        settings.setReceivingCenterAddress("127.0.0.1");
        // The centre runs on loopback on a port taken from the running process; after a restart,
        // StopsWithAMessage… writes the port again.
        settings.setReceivingCenterPort(centre.process().port());
        settings.setLoginUser(ovidat::test::CentreProcess::kLogin);
        settings.setDaVinci(ovidat::test::CentreProcess::kPassword);
        settings.setCryptoAPIDll(crypto::test::providerPath());
        openModule();
        execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('" + kUnitA + "', 'Завод')");
        execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('" + kUnitB + "', 'Фабрика')");
        insertTemplate();
        // Rereads the local template list after the insert so that locate(kTemplate) can find the
        // row added by insertTemplate.
        module->templateList().RefreshLocalFTList(module->accessContext().reader(), false);
        module->templateList().locate(kTemplate);
        module->session().FIdPeriod = kPeriod;
    }
    void TearDown() override
    {
        editor.reset();
        module.reset();
    }

    // Creates the module with the scripted UI and a dialog that refuses connections, lays out
    // working files, and opens the database, expecting personal mode and an identified user; it
    // then installs the fixed key and the filling editor.
    void openModule()
    {
        module = std::make_unique<app::TDataBaseDataModule>(ui, dialog);
        ASSERT_TRUE(platform::LayOutWorkingFiles(ui, environment.applicationFolder()));
        ASSERT_TRUE(module->OpenDatabase());
        ASSERT_TRUE(module->session().FIsPersonalMode);
        ASSERT_TRUE(module->IsIdentifiedUser({}, {}));
        // With FixedKey as the prompt, signing takes the test key and password without any
        // interaction and counts each request.
        module->crypto().setKeyPrompt(&key);
        editor = std::make_unique<ovidat::test::FillingEditor>(module->reportStore(), kTemplate);
        module->reportStore().setEditor(editor.get());
    }

    // Runs and commits each statement in its own write transaction, so the change is committed
    // before the code under test reads the table.
    void execute(const std::string& sql)
    {
        auto& write = module->WriteTransaction();
        db::WriteTransactionGuard guard(write);
        db::Statement(write, sql).execute();
        guard.commit();
    }

    // Returns the first column of the first row as text, or "<null>" when there is no row or the
    // value is NULL; for example, column() on a deleted report gives "<null>", and COUNT(*) gives
    // "1".
    std::string queryText(const std::string& sql)
    {
        auto& write = module->WriteTransaction();
        db::WriteTransactionGuard guard(write);
        db::Statement query(write, sql);
        auto rows = query.open();
        const std::string result = rows.next() && !rows.isNull(0U) ? rows.text(0U) : std::string("<null>");
        guard.commit();
        return result;
    }

    // The template XML is bound as a blob parameter instead of being spliced into the SQL; the
    // ID_FT literal 7001 has to stay equal to kTemplate.
    void insertTemplate()
    {
        const std::string xml = readFile(ovidat::test::testDataFolder() / "controls" / "template.xml");
        auto& write = module->WriteTransaction();
        db::WriteTransactionGuard guard(write);
        db::Statement insert(write,
                             "INSERT INTO FORM_TEMPLATE (ID_FT, INDEX_FT, NAME_FT, PERIOD_NAME, XML, FT_VERSION, "
                             "INDEX_TEMPLATE) VALUES (7001, '7-контроль', 'Отчет для проверки контроля', 'Квартал', "
                             ":XML, 3, '7-контроль 2024')");
        insert.setBlob("XML", xml);
        insert.execute();
        guard.commit();
    }

    // A new report of the unit, current in the report list; answers its ID_RPTI.
    std::int64_t createReport(const std::string& unit, std::int64_t region = kRegion)
    {
        // The new report's id is taken as MAX(ID_RPTI) right after OpenReport, which assumes the
        // report just opened has the largest id; select then makes it the list's current report.
        auto& store = module->reportStore();
        EXPECT_TRUE(store.OpenReport(false, unit, reports::otEmpty, region, db::DbTimestamp{}, -1));
        const std::int64_t id = std::stoll(queryText("SELECT MAX(ID_RPTI) FROM REPORTS"));
        select(id);
        return id;
    }

    // Refreshes the report list before locating, so rows and states written since the last refresh
    // (sending, tickets, direct SQL) are visible in currentReport().
    void select(std::int64_t idRpti)
    {
        module->reportStore().RefreshReportList(false);
        EXPECT_TRUE(module->reportStore().locateReport(idRpti));
    }

    // An ID_RPTI can have several version rows (a resend adds one), so FIRST 1 with DATE_RPTI DESC
    // reads the newest version.
    std::string column(std::int64_t idRpti, const std::string& name)
    {
        return queryText("SELECT FIRST 1 R." + name + " FROM REPORTS R WHERE R.ID_RPTI = " + std::to_string(idRpti) +
                         " ORDER BY R.DATE_RPTI DESC");
    }

    // Fetches tickets until one was stored (the centre makes them in the background).
    std::uint8_t waitForTickets()
    {
        // Polls up to 100 times, 100 ms apart (about ten seconds), and returns the last
        // LoadTickets result, which is kTicketsNothingStored if no ticket arrived in time.
        std::uint8_t result = kTicketsNothingStored;
        for (int i = 0; i < 100 && result == kTicketsNothingStored; ++i) {
            result = module->LoadTickets("", false);
            if (result == kTicketsNothingStored) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return result;
    }

    // Gives an empty string when nothing was shown, so the tests can call find or rfind on it and
    // stream it into failure output.
    std::string lastMessage() const { return ui.messages().empty() ? std::string() : ui.messages().back().text; }

    // A trigger that refuses to mark a report sent (the row update after the centre took it).
    void blockSending()
    {
        execute("CREATE EXCEPTION E_TEST_NO_SEND 'sending is blocked by the test'");
        execute("CREATE TRIGGER T_TEST_NO_SEND FOR REPORTS BEFORE UPDATE AS BEGIN IF (NEW.STATE = 3) THEN EXCEPTION "
                "E_TEST_NO_SEND; END");
    }
};

// openssl checks the detached signature in SignData over the document without SignInfo.
bool opensslVerifies(const TestPki& pki, const std::string& signedXml)
{
    common::XmlDocument document = common::XmlDocument::parse(signedXml);
    common::XmlNode signInfo = common::XPath(document).selectNode("/REPORT_ROOT/SignInfo");
    if (!signInfo) return false;
    const std::string signature = hexToBytes(common::XPath(document).evaluateString("string(/REPORT_ROOT/SignInfo/SignData)"));
    signInfo.remove();
    std::ofstream(pki.path("sent.xml"), std::ios::binary) << crypto::TCryptMain::GetXMLDocAsStreamWithEncoding(document);
    std::ofstream(pki.path("sent.p7s"), std::ios::binary) << signature;
    std::ofstream(pki.path("ca.der"), std::ios::binary) << pki.ca.certificate;
    const std::string ca = pki.path("ca.der").string(), pem = pki.path("ca-submission.pem").string();
    if (std::system(("openssl x509 -inform DER -in '" + ca + "' -out '" + pem + "'").c_str()) != 0) return false;
    const std::string command = "openssl cms -verify -binary -inform DER -in '" + pki.path("sent.p7s").string() +
                                "' -content '" + pki.path("sent.xml").string() + "' -CAfile '" + pem +
                                "' -purpose any -out /dev/null 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Follows one report from sending to an accepted ticket: STATE goes 3 then 4, the stored XML is
// the signed one, the centre's queued copy is enveloped, and the centre removes the ticket after
// it is fetched.
TEST_F(SubmissionTest, SentReportIsSignedEncryptedQueuedAndItsTicketAccepts)
{
    const std::int64_t id = createReport(kUnitA);
    ASSERT_EQ(module->SendCurrentReport(), SubmissionResult::Sent) << lastMessage();
    EXPECT_EQ(column(id, "STATE"), "3");
    const std::string guid = column(id, "TAVRO_GUID");
    // The document identifier the centre assigned is stored as 32 characters, and it names the
    // queued file guid + ".doc".
    EXPECT_EQ(guid.size(), 32u);
    EXPECT_EQ(queryText("SELECT COUNT(*) FROM REPORTS WHERE DATE_SEND IS NOT NULL"), "1");
    EXPECT_EQ(module->reportStore().currentReport()->STATE, 3);

    // The stored document is the signed one, with the template digest, and openssl accepts it.
    const std::string stored = column(id, "XML");
    EXPECT_NE(stored.find("<SignInfo"), std::string::npos);
    EXPECT_NE(stored.find("HASH_FT=\""), std::string::npos);
    EXPECT_TRUE(opensslVerifies(pki, stored));
    // What the centre queued is enveloped, not the report in the clear.
    const std::string queued = readFile(centre.process().dataFolder() / "queue" / "documents" / (guid + ".doc"));
    EXPECT_FALSE(queued.empty());
    // Looking for the root element name is enough to tell the envelope from a cleartext report.
    EXPECT_EQ(queued.find("REPORT_ROOT"), std::string::npos);
    // The workstation's certificate store was refreshed from the centre before signing.
    EXPECT_FALSE(platform::TIniStorage(&ui).CertHash().empty());

    ASSERT_EQ(waitForTickets(), kTicketsStored);
    EXPECT_EQ(column(id, "STATE"), "4");
    const std::string ticketXml = column(id, "XML_TICKET");
    reports::TTicket ticket;
    ticket.OpenDataPacket(common::XmlDocument::parse(ticketXml));
    EXPECT_TRUE(ticket.FinalResultAsBoolean());
    EXPECT_EQ(ticket.CodeESN(), kUnitA);
    EXPECT_EQ(ticket.OrganizationName(), "Главстат");
    // The ticket is signed by the centre and checks on the workstation.
    common::XmlDocument received = common::XmlDocument::parse(ticketXml);
    std::int16_t code = 0;
    std::string codes, error;
    EXPECT_TRUE(module->CryptoApi()->CheckXMLDocSignCorrectly(received, code, codes, "/TicketRoot/SignInfo", error))
        << error;
    // Taken and removed at the centre: not fetched again, the document archived.
    EXPECT_FALSE(fs::exists(centre.process().dataFolder() / "queue" / "tickets" / (guid + ".xml")));
    EXPECT_TRUE(fs::exists(centre.process().dataFolder() / "queue" / "archive" / (guid + ".doc")));
    // A second pass finds nothing, because the centre deleted the ticket file once it had been
    // taken.
    EXPECT_EQ(module->LoadTickets("", false), kTicketsNothingStored);
}

// A 600000 ms ticket delay holds the ticket back so the first view hits the "not yet" case;
// setting the delay to 0 then lets a later view fetch and store it, and stopping the centre shows
// that a state-4 version is viewed from the database.
TEST_F(SubmissionTest, ViewingATicketFetchesItOnceAndThenShowsTheStoredOne)
{
    centre.process().setSetting("Tickets", "DelayMs", "600000");
    const std::int64_t id = createReport(kUnitA);
    ASSERT_EQ(module->SendCurrentReport(), SubmissionResult::Sent) << lastMessage();
    std::vector<std::string> shown;
    module->tickets().setViewer([&shown](const std::string& ticket, bool) { shown.push_back(ticket); });
    // Passed to LoadAndViewTicket to reselect the report and return a copy of the current row, so
    // the viewer sees the state and ticket as stored.
    auto refresh = [this, id]() -> std::optional<reports::ReportVersionRow> {
        select(id);
        return *module->reportStore().currentReport();
    };
    // Not processed yet: the information message, nothing shown, the field still empty.
    ui.clear();
    module->tickets().LoadAndViewTicket(*module->reportStore().currentReport(), refresh);
    // The expected text is the kMsgNoTicketYet constant followed by two spaces.
    EXPECT_EQ(lastMessage(), std::string(kMsgNoTicketYet) + "  ");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(column(id, "XML_TICKET"), "<null>");

    centre.process().setSetting("Tickets", "DelayMs", "0");
    for (int i = 0; i < 100 && shown.empty(); ++i) {
        select(id);
        module->tickets().LoadAndViewTicket(*module->reportStore().currentReport(), refresh);
        if (shown.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], column(id, "XML_TICKET"));
    EXPECT_EQ(column(id, "STATE"), "4");
    // A version in state 4 shows its stored ticket without the centre.
    centre.process().stop();
    select(id);
    module->tickets().LoadAndViewTicket(*module->reportStore().currentReport(), refresh);
    EXPECT_EQ(shown.size(), 2u);
}

// With RejectUnits naming kUnitA, the centre's ticket rejects the report (STATE 5). Resending
// after clearing the setting adds a second version under the same ID_RPTI: the old row keeps state
// 5 and the first guid, and the new row is in state 3 with a new guid and no ticket yet.
TEST_F(SubmissionTest, RejectedReportGetsStateFiveAndIsResentAsANewVersion)
{
    centre.process().setSetting("Tickets", "RejectUnits", kUnitA);
    const std::int64_t id = createReport(kUnitA);
    ASSERT_EQ(module->SendCurrentReport(), SubmissionResult::Sent) << lastMessage();
    const std::string firstGuid = column(id, "TAVRO_GUID");
    ASSERT_EQ(waitForTickets(), kTicketsStored);
    EXPECT_EQ(column(id, "STATE"), "5");
    reports::TTicket ticket;
    ticket.OpenDataPacket(common::XmlDocument::parse(column(id, "XML_TICKET")));
    EXPECT_FALSE(ticket.FinalResultAsBoolean());
    EXPECT_NE(ticket.ExtendedInfo().find("не принимаются"), std::string::npos);

    centre.process().setSetting("Tickets", "RejectUnits", "");
    select(id);
    ASSERT_EQ(module->SendCurrentReport(), SubmissionResult::Sent) << lastMessage();
    EXPECT_EQ(queryText("SELECT COUNT(*) FROM REPORTS WHERE ID_RPTI = " + std::to_string(id)), "2");
    EXPECT_EQ(queryText("SELECT COUNT(*) FROM REPORTS WHERE STATE = 5 AND TAVRO_GUID = '" + firstGuid + "'"), "1");
    EXPECT_EQ(column(id, "STATE"), "3");
    EXPECT_NE(column(id, "TAVRO_GUID"), firstGuid);
    EXPECT_EQ(column(id, "XML_TICKET"), "<null>");
    ASSERT_EQ(waitForTickets(), kTicketsStored);
    EXPECT_EQ(column(id, "STATE"), "4");
}

// Two reports of kUnitA are sent with a single key request, and a report of kUnitB asks again,
// taking asked from 1 to 2; FLastSendCodeESN records the unit of the last send.
TEST_F(SubmissionTest, ThePersonalKeyIsAskedOncePerReportingUnit)
{
    const std::int64_t first = createReport(kUnitA);
    const std::int64_t second = createReport(kUnitA, kOtherRegion);
    select(first);
    ASSERT_EQ(module->SendCurrentReport(), SubmissionResult::Sent) << lastMessage();
    select(second);
    ASSERT_EQ(module->SendCurrentReport(), SubmissionResult::Sent) << lastMessage();
    EXPECT_EQ(key.asked, 1);
    EXPECT_EQ(module->submission().FLastSendCodeESN(), kUnitA);
    createReport(kUnitB);
    ASSERT_EQ(module->SendCurrentReport(), SubmissionResult::Sent) << lastMessage();
    EXPECT_EQ(key.asked, 2);
}

TEST_F(SubmissionTest, ADroppedConnectionWhileQueueingLeavesTheReportUnsent)
{
    const std::int64_t id = createReport(kUnitA);
    // The centre's failure setting makes it drop the connection only during PlaceDocumentToQueue,
    // so signing succeeds but queueing fails.
    centre.process().setSetting("Testing", "Failure", "drop");
    centre.process().setSetting("Testing", "FailOperations", "PlaceDocumentToQueue");
    EXPECT_EQ(module->SendCurrentReport(), SubmissionResult::NotSent);
    EXPECT_EQ(lastMessage().rfind("При отправке отчета произошла следующая ошибка:\r\n", 0), 0u) << lastMessage();
    EXPECT_EQ(column(id, "STATE"), "0");
    EXPECT_EQ(column(id, "TAVRO_GUID"), "<null>");
    // After a failed queueing, the stored XML is still the unsigned document, with no SignInfo.
    EXPECT_EQ(column(id, "XML").find("<SignInfo"), std::string::npos);

    // Clearing the failure settings is enough for the same report to be sent at the next attempt.
    centre.process().resetSettings();
    select(id);
    EXPECT_EQ(module->SendCurrentReport(), SubmissionResult::Sent) << lastMessage();
}

// The blocking trigger makes the centre accept the document while the row stays unsent, which
// yields AcceptedNotRecorded and a pending record (ID_RPTI, unit, documentId) that the next send
// applies without signing or sending again.
TEST_F(SubmissionTest, AnAcceptedDocumentWhoseRowCannotBeWrittenKeepsItsIdentifier)
{
    const std::int64_t id = createReport(kUnitA);
    blockSending();
    EXPECT_EQ(module->SendCurrentReport(), SubmissionResult::AcceptedNotRecorded);
    const auto pending = module->pendingSubmissions().list();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].ID_RPTI, id);
    EXPECT_EQ(pending[0].CODE_ESN, kUnitA);
    EXPECT_TRUE(fs::exists(centre.process().dataFolder() / "queue" / "documents" / (pending[0].documentId + ".doc")));
    // The message names the document identifier so it can be traced at the centre.
    EXPECT_NE(lastMessage().find(pending[0].documentId), std::string::npos) << lastMessage();
    EXPECT_EQ(column(id, "STATE"), "0");
    EXPECT_EQ(column(id, "TAVRO_GUID"), "<null>");

    // The next "Отправить" records the document the centre took instead of sending it again.
    execute("DROP TRIGGER T_TEST_NO_SEND");
    select(id);
    ui.clear();
    // The result is NotSent even though the row gets recorded: nothing new went to the centre, and
    // key.asked staying 1 shows that no new signature was made.
    EXPECT_EQ(module->SendCurrentReport(), SubmissionResult::NotSent);
    EXPECT_NE(lastMessage().find(pending[0].documentId), std::string::npos) << lastMessage();
    EXPECT_EQ(key.asked, 1);
    EXPECT_EQ(column(id, "STATE"), "3");
    EXPECT_EQ(column(id, "TAVRO_GUID"), pending[0].documentId);
    EXPECT_EQ(queryText("SELECT COUNT(*) FROM REPORTS WHERE DATE_SEND IS NOT NULL AND ID_RPTI = " + std::to_string(id)),
              "1");
    EXPECT_TRUE(opensslVerifies(pki, column(id, "XML")));
    EXPECT_TRUE(module->pendingSubmissions().list().empty());
    // Once the last pending record is applied, the pending file itself is removed.
    EXPECT_FALSE(fs::exists(module->pendingSubmissions().file()));
    EXPECT_EQ(module->reportStore().currentReport()->STATE, 3);
    // Its ticket now finds the version.
    ASSERT_EQ(waitForTickets(), kTicketsStored);
    EXPECT_EQ(column(id, "STATE"), "4");
}

// Two pending records are made, then one report is edited and the other deleted; reconciliation
// returns one outcome per record in pending order (Changed, then Obsolete) and keeps only the
// changed report's record.
TEST_F(SubmissionTest, PendingDocumentsOfChangedOrDeletedReportsAreNotApplied)
{
    const std::int64_t changed = createReport(kUnitA);
    const std::int64_t deleted = createReport(kUnitA, kOtherRegion);
    blockSending();
    select(changed);
    EXPECT_EQ(module->SendCurrentReport(), SubmissionResult::AcceptedNotRecorded);
    select(deleted);
    EXPECT_EQ(module->SendCurrentReport(), SubmissionResult::AcceptedNotRecorded);
    ASSERT_EQ(module->pendingSubmissions().list().size(), 2u);
    execute("DROP TRIGGER T_TEST_NO_SEND");
    // The first report was edited after it was sent, the second one deleted.
    execute("UPDATE REPORTS SET XML = XML || ' ' WHERE ID_RPTI = " + std::to_string(changed));
    execute("DELETE FROM REPORTS WHERE ID_RPTI = " + std::to_string(deleted));

    const auto done = ReconcilePendingSubmissions(module->reportStore(), module->pendingSubmissions());
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].outcome, ReconciliationOutcome::Changed);
    EXPECT_EQ(done[1].outcome, ReconciliationOutcome::Obsolete);
    const auto left = module->pendingSubmissions().list();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].ID_RPTI, changed);
    EXPECT_EQ(column(changed, "STATE"), "0");
    EXPECT_EQ(column(changed, "TAVRO_GUID"), "<null>");
    // A ticket pass tries again and keeps the record; a locked row is tried later.
    module->LoadTickets("", false);
    // LoadTickets with a record that cannot be applied leaves the pending list at one entry.
    EXPECT_EQ(module->pendingSubmissions().list().size(), 1u);
}

TEST_F(SubmissionTest, StopsWithAMessageWhenTheCentreNoLongerDescribesTheTemplate)
{
    const std::int64_t id = createReport(kUnitA);
    centre.process().setSetting("Templates", "Withdrawn", std::to_string(kTemplate));
    // The centre reads its template catalogue only at start, so it is restarted; the port is
    // written again and the module reloads its connection parameters in case the port changed.
    centre.process().start();  // the catalogue is read at start
    platform::TIniStorage(&ui).setReceivingCenterPort(centre.process().port());
    module->RestoreConnectParamsFromStorage();
    ui.clear();
    EXPECT_EQ(module->SendCurrentReport(), SubmissionResult::NotSent);
    EXPECT_FALSE(ui.messages().empty());
    EXPECT_EQ(column(id, "STATE"), "0");
    // key.asked of 0 shows that the template check comes before signing.
    EXPECT_EQ(key.asked, 0);
}

TEST_F(SubmissionTest, TheCentreRejectsADocumentItCannotOpenWithASignedTicket)
{
    auto& service = module->centre().ReceiveService();
    // Queues a bare, unenveloped document through the service directly, which the centre cannot
    // decrypt.
    const std::string guid = service.PlaceDocumentToQueue("<REPORT_ROOT/>");
    exchange::TAVRO_ReceiveServiceSrv::TicketAnswer answer;
    for (int i = 0; i < 100 && !answer.Result; ++i) {
        answer = service.GetTicketByDocumentID(guid);
        if (!answer.Result) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Disconnects before the ASSERT, so the connection is closed even when no ticket arrived
    // within the roughly ten seconds of polling.
    module->DisconnectFromReceivingCenter(false);
    ASSERT_TRUE(answer.Result);
    reports::TTicket ticket;
    ticket.OpenDataPacket(common::XmlDocument::parse(answer.TicketBody));
    EXPECT_FALSE(ticket.FinalResultAsBoolean());
    EXPECT_EQ(ticket.ExtendedInfo().rfind("Документ не удалось расшифровать", 0), 0u) << ticket.ExtendedInfo();
    EXPECT_NE(answer.TicketBody.find("<SignInfo"), std::string::npos);
}

TEST_F(SubmissionTest, TheCentreSignsTheUpdateDescriptionItServes)
{
    const std::string description = module->centre().ReceiveService().GetARMFullInfo();
    module->DisconnectFromReceivingCenter(false);
    // The served description is compared with the centre's file on disk: the file has no SignInfo,
    // so the signature is added when it is served.
    EXPECT_EQ(readFile(centre.process().dataFolder() / "application" / "update.xml").find("SignInfo"), std::string::npos);
    // The workstation's store knows the authority (as after a certificate refresh).
    fs::create_directories(workstationStore.path() / "certs");
    fs::create_directories(workstationStore.path() / "crls");
    std::ofstream(workstationStore.path() / "certs" / "ca.cer", std::ios::binary) << pki.ca.certificate;
    // The CA certificate and an empty revocation list are placed in the workstation store, so the
    // description's signature chain can be checked.
    std::ofstream(workstationStore.path() / "crls" / "ca.crl", std::ios::binary) << PkiIssuer::revocationList(pki.ca, {});
    std::string error;
    EXPECT_TRUE(module->CheckSignedXmlText(description, error)) << error << "\n" << description;
}

// Records what the signature dialog was asked to show.
class RecordingSignatureDialog : public crypto::ISignatureDialog {
public:
    void showSignature(crypto::OwnerWindow owner, const crypto::SignatureInfo& info) override
    {
        owners.push_back(owner);
        shown.push_back(info);
    }
    std::vector<crypto::OwnerWindow> owners;
    std::vector<crypto::SignatureInfo> shown;
};

// Both sync paths fetch tickets: the start-up step is polled until it reports something stored and
// also creates the active template periods, and the interactive check is polled on
// outcome.ticketStored and leaves the report list positioned on the updated report.
TEST_F(SubmissionTest, SynchronisationRunsFetchTheTicketsOfSentReports)
{
    const std::int64_t first = createReport(kUnitA);
    ASSERT_EQ(module->SendCurrentReport(), SubmissionResult::Sent) << lastMessage();
    auto& sync = module->templateSync();
    // The start-up run's periods-and-tickets step.
    bool stored = false;
    for (int i = 0; i < 100 && !stored; ++i) {
        stored = sync.LoadTicketsAndPeriodsFromReceivingCenter();
        if (!stored) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(stored);
    EXPECT_EQ(column(first, "STATE"), "4");
    EXPECT_TRUE(module->ActiveTemplatePeriods().created());

    // The interactive run ("Связь с ПЦ" without loading): the ticket is stored and the
    // report list shows it.
    const std::int64_t second = createReport(kUnitA, kOtherRegion);
    ASSERT_EQ(module->SendCurrentReport(), SubmissionResult::Sent) << lastMessage();
    SyncOutcome outcome;
    for (int i = 0; i < 100 && !outcome.ticketStored; ++i) {
        // The three flags are passed as false, false, true; the comment above names this the
        // interactive run without loading.
        outcome = sync.CheckAndUpdateFTFromReceivingCenter(false, false, true);
        if (!outcome.ticketStored) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(outcome.received);
    EXPECT_TRUE(outcome.ticketStored);
    EXPECT_EQ(column(second, "STATE"), "4");
    ASSERT_NE(module->reportStore().currentReport(), nullptr);
    EXPECT_EQ(module->reportStore().currentReport()->ID_RPTI, second);
    EXPECT_EQ(module->reportStore().currentReport()->STATE, 4);
}

// The ticket signature dialog opens only for a version that has a ticket. setCurrentVersion
// redirects the check from the list's current report to the given version; a tampered, an unsigned
// and a non-ticket body each give an error message and no further dialog.
TEST_F(SubmissionTest, TheTicketsSignatureIsCheckedAndShown)
{
    const std::int64_t id = createReport(kUnitA);
    ASSERT_EQ(module->SendCurrentReport(), SubmissionResult::Sent) << lastMessage();
    ASSERT_EQ(waitForTickets(), kTicketsStored);
    const std::int64_t unsent = createReport(kUnitA, kOtherRegion);
    RecordingSignatureDialog signatureDialog;
    module->crypto().setSignatureDialog(&signatureDialog);
    int owner = 0;

    // The list's current report has no ticket: nothing to show.
    ui.clear();
    module->ShowDlgAboutSignTicket(&owner);
    EXPECT_TRUE(signatureDialog.shown.empty());
    EXPECT_TRUE(ui.messages().empty());
    // The history's current version (the sent one) is the one meant while the history is open.
    select(id);
    const reports::ReportVersionRow sent = *module->reportStore().currentReport();
    select(unsent);
    // The override returns the sent version even though the list's current report is the unsent
    // one, as when the history view is open.
    module->tickets().setCurrentVersion([&sent] { return std::optional<reports::ReportVersionRow>(sent); });
    module->ShowDlgAboutSignTicket(&owner);
    ASSERT_EQ(signatureDialog.shown.size(), 1u) << lastMessage();
    EXPECT_EQ(signatureDialog.owners[0], &owner);
    EXPECT_TRUE(signatureDialog.shown[0].verified);
    EXPECT_EQ(signatureDialog.shown[0].signer, "Receiving centre");
    EXPECT_EQ(signatureDialog.shown[0].email, crypto::test::kCentreEmail);
    EXPECT_TRUE(ui.messages().empty()) << lastMessage();

    // A changed ticket, one without a signature, one that is not a ticket: the error
    // handler's message, no dialog.
    const std::string stored = column(id, "XML_TICKET");
    std::string changed = stored;
    changed.replace(changed.find("Главстат"), std::string("Главстат").size(), "Минстат");
    common::XmlDocument unsignedTicket = common::XmlDocument::parse(stored);
    common::XPath(unsignedTicket).selectNode("/TicketRoot/SignInfo").remove();
    // The changed ticket is paired with an empty expected text, which find matches at position 0
    // in any message, so that case only requires that some message was shown.
    for (const auto& [ticket, expected] : std::vector<std::pair<std::string, std::string>>{
             {changed, ""},
             {unsignedTicket.toString(), crypto::TCryptMain::kNoSignature},
             {"<TicketRoot/>", "Ошибка в XML представлении"}}) {
        auto& write = module->WriteTransaction();
        db::WriteTransactionGuard guard(write);
        db::Statement update(write, "UPDATE REPORTS SET XML_TICKET = :T WHERE ID_RPTI = " + std::to_string(id));
        update.setBlob("T", ticket);
        update.execute();
        guard.commit();
        ui.clear();
        module->ShowDlgAboutSignTicket(&owner);
        // The count stays at the one earlier dialog, so none of the three bad tickets opened it.
        EXPECT_EQ(signatureDialog.shown.size(), 1u) << ticket;
        ASSERT_FALSE(ui.messages().empty()) << ticket;
        EXPECT_NE(lastMessage().find(expected), std::string::npos) << lastMessage();
    }
    // Both hooks are cleared because signatureDialog and sent are locals of this test, and the
    // module outlives them until TearDown.
    module->tickets().setCurrentVersion(nullptr);
    module->crypto().setSignatureDialog(nullptr);
}

using test::CliRun;

// Runs a single command of the given type in a fresh CliApplication; its terminal input is an
// empty stream, so any prompt reads nothing and the password has to come from elsewhere.
template <class Command>
CliRun runCli(const std::vector<std::string>& arguments)
{
    std::istringstream in;
    auto command = std::make_unique<Command>();
    command->setInput(cli::TerminalInput(in, false));
    cli::CliApplication application;
    application.add(std::move(command));
    return test::runApplication(application, arguments);
}

// Sends two reports through the "send" command, with the key password read from a file descriptor,
// then reruns "tickets" until neither report shows "Отправлен", and finally checks that an unknown
// report id gives exit code 1.
TEST_F(SubmissionTest, CommandLineSendsReportsAndFetchesTheirTickets)
{
    const std::int64_t first = createReport(kUnitA);
    const std::int64_t second = createReport(kUnitA, kOtherRegion);
    module.reset();  // the command opens the database itself (embedded: one attachment)
    std::ofstream(pki.path("password"), std::ios::binary) << crypto::test::kPassword << "\n";
    // The descriptor number is passed to --password-fd as text; the password file holds kPassword
    // followed by a newline.
    const int fd = ::open(pki.path("password").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const CliRun sent = runCli<cli::SendCommand>({"send", "--report", std::to_string(first), "--report",
                                                  std::to_string(second), "--key", pki.keyFile(pki.ruc, "ruc-cli"),
                                                  "--password-fd", std::to_string(fd)});
    EXPECT_EQ(sent.code, 0) << sent.err;
    // Each processed report is listed on a line that starts with its id followed by a tab.
    EXPECT_NE(sent.out.find(std::to_string(first) + "\t"), std::string::npos) << sent.out;
    EXPECT_NE(sent.out.find(std::to_string(second) + "\t"), std::string::npos) << sent.out;

    CliRun tickets{};
    // Up to 100 runs, 100 ms apart; the loop stops as soon as no report is still listed as
    // "Отправлен".
    for (int i = 0; i < 100; ++i) {
        tickets = runCli<cli::TicketsCommand>({"tickets"});
        if (tickets.out.find("Отправлен") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(tickets.code, 0) << tickets.err;
    EXPECT_NE(tickets.out.find(std::to_string(first) + "\t"), std::string::npos) << tickets.out;
    EXPECT_EQ(tickets.out.find("Отправлен"), std::string::npos) << tickets.out;
    EXPECT_NE(tickets.out.find("Принят"), std::string::npos) << tickets.out;

    const CliRun unknown = runCli<cli::SendCommand>({"send", "--report", "999999"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("No report 999999"), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace ovidat::workflow
