/*
 * Tests the CSV import of a report. Import asks the station's UI for a file, builds report XML
 * against the template stored in FORM_TEMPLATE and shows the load protocol through an
 * ILoadProtocolWindow. The fixture writes a template into the database before each import that
 * needs one. The tests cover a successful import, a cancelled dialog, a failed build, a vanished
 * file, report creation through the store with the import attached, and saving a protocol to a
 * text file.
 */
#include <gtest/gtest.h>

#include "ReportStoreTestSupport.h"
#include "TempDir.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "workflow/CsvReportImport.h"

namespace ovidat::workflow {
namespace {

using test::kUnitA;

// The expected documents are indented; the import writes them without line breaks.
std::string withoutLayout(const std::string& xml)
{
    // Drops each line feed together with the spaces that follow it, so indentation goes but spaces
    // inside a line stay. For example, "<a>\n  <b/>\n</a>" becomes "<a><b/></a>". A '\r' is kept.
    std::string result;
    for (std::size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] != '\n') {
            result += xml[i];
            continue;
        }
        while (i + 1 < xml.size() && xml[i + 1] == ' ') ++i;
    }
    return result;
}

// Records every protocol text it is given, so tests can check both how many protocols were shown
// and what they said.
struct RecordingProtocolWindow : ILoadProtocolWindow {
    std::vector<std::string> shown;
    void ShowLoadProtocol(const std::string& text) override { shown.push_back(text); }
};

class CsvReportImportTest : public ::testing::Test {
protected:
    test::AccessDatabase database;
    test::StoreStation w{database.connect()};
    RecordingProtocolWindow window;
    // The import is bound to the store and to the recording window. Its file dialog goes through
    // w.station.ui, whose fileRequests the tests inspect.
    CsvReportImport import{w.store, window};
    std::filesystem::path csvCases = test::testDataFolder() / "csv";

    void SetUp() override
    {
        w.seed();
        w.open();
        w.station.session.FVersionSoftware = "0.1.0.0";
    }

    void storeTemplate(const std::string& name)
    {
        // The update runs in the context's write transaction and is committed, so the template XML
        // is stored before the import reads it.
        auto& write = w.station.context().WriteTransaction;
        write.start();
        db::Statement update(write, "UPDATE FORM_TEMPLATE SET XML = :XML WHERE ID_FT = :ID_FT");
        // The whole template file goes into the XML blob of template test::kTemplate.
        update.setBlob("XML", test::readFile(test::testDataFolder() / "templates" / name));
        update.setInt64("ID_FT", test::kTemplate);
        update.execute();
        write.commit();
    }
};

TEST_F(CsvReportImportTest, ImportsTheChosenFileAgainstTheCurrentTemplateAndShowsTheProtocol)
{
    storeTemplate("detailing.xml");
    const auto folder = csvCases / "detailing-cp1251-crlf";
    // Queues the name that the next file dialog returns.
    w.station.ui.setNextFileName((folder / "input.csv").string());
    // The arguments are the unit code, period and detailing position, the same three values the
    // report-creation dialog returns below.
    const auto report = import.Import("190000001001", 20242, 2105);
    ASSERT_TRUE(report.has_value());
    // The report is compared without its layout, but the protocol is compared byte for byte.
    EXPECT_EQ(withoutLayout(*report), withoutLayout(test::readFile(folder / "expected-report.xml")));
    ASSERT_EQ(window.shown.size(), 1U);
    EXPECT_EQ(window.shown[0], test::readFile(folder / "expected-protocol.txt"));
    ASSERT_EQ(w.station.ui.fileRequests.size(), 1U);
    // The dialog filter has the form "caption|pattern".
    EXPECT_EQ(w.station.ui.fileRequests[0].filter, "CSV файл (*.csv)|*.csv");
    EXPECT_EQ(import.appVersion(), "0.1.0.0.CSV");
}

TEST_F(CsvReportImportTest, CancelledDialogOrFailedBuildCreatesNothing)
{
    // A nullopt name stands for a cancelled dialog: nothing is built and no protocol is shown.
    w.station.ui.setNextFileName(std::nullopt);
    EXPECT_FALSE(import.Import(kUnitA, 20242, -1).has_value());
    EXPECT_TRUE(window.shown.empty());

    // The template's document is not loaded: the build fails and the protocol names why.
    w.station.ui.setNextFileName((csvCases / "heading-only" / "input.csv").string());
    // Position -1 is passed where no detailing position is chosen.
    EXPECT_FALSE(import.Import(kUnitA, 20242, -1).has_value());
    ASSERT_EQ(window.shown.size(), 1U);
    // An rfind with position 0 returns 0 only when the text starts with the prefix.
    EXPECT_EQ(window.shown[0].rfind("Ошибка в структуре макета. ", 0), 0U) << window.shown[0];

    // A file that vanished after it was chosen.
    storeTemplate("detailing.xml");
    // The file named here is absent, so the attempt fails and adds a second protocol with the load
    // error.
    w.station.ui.setNextFileName((csvCases / "no-such-file.csv").string());
    EXPECT_FALSE(import.Import(kUnitA, 20242, -1).has_value());
    ASSERT_EQ(window.shown.size(), 2U);
    EXPECT_EQ(window.shown[1].rfind("Ошибка при загрузке csv файла.", 0), 0U) << window.shown[1];
}

TEST_F(CsvReportImportTest, ReportCreationOpensTheEditorOnTheImportedDocument)
{
    storeTemplate("detailing.xml");
    // Attaches the import to the store, so CreateReport can load the new report from a CSV file.
    w.store.setImport(&import);
    w.windows.onDialog = [](const reports::NewReportRequest& request) {
        EXPECT_TRUE(request.offerLoad);
        return reports::NewReportChoice{"190000001001", 20242, 2105, true};
    };
    // The chosen unit code is inserted into ESN_LIST before the report is created.
    w.station.execute("INSERT INTO ESN_LIST (CODE_ESN, NAME) VALUES ('190000001001', 'Импорт')");
    const auto folder = csvCases / "detailing-cp1251-crlf";
    w.station.ui.setNextFileName((folder / "input.csv").string());
    w.windows.onEditor = [](const reports::EditorRequest&) { return false; };
    EXPECT_TRUE(w.store.CreateReport(false));
    ASSERT_EQ(w.windows.editorRuns.size(), 1U);
    // The editor receives the imported XML and creation type otLoad.
    EXPECT_EQ(w.windows.editorRuns[0].creationType, reports::otLoad);
    EXPECT_EQ(withoutLayout(w.windows.editorRuns[0].reportXml),
              withoutLayout(test::readFile(folder / "expected-report.xml")));
    EXPECT_EQ(window.shown.size(), 1U);

    // A failed import opens no editor.
    w.station.ui.setNextFileName((csvCases / "missing.csv").string());
    EXPECT_FALSE(w.store.CreateReport(false));
    EXPECT_EQ(w.windows.editorRuns.size(), 1U);
}

TEST(SaveLoadProtocolTest, WritesTheLinesWithCrLfOrReportsWhyNot)
{
    test::TempDir dir;
    test::ScriptedInteraction ui;
    ui.setNextFileName((dir / "protocol.txt").string());
    EXPECT_TRUE(SaveLoadProtocol(ui, "Строка номер 1: a\r\nИтого\nконец"));
    EXPECT_EQ(test::readFile(dir / "protocol.txt"), "Строка номер 1: a\r\nИтого\r\nконец\r\n");
    ASSERT_EQ(ui.fileRequests.size(), 1U);
    EXPECT_EQ(ui.fileRequests[0].filter, "TXT файл (*.txt)|*.txt");

    // A cancelled save dialog returns false without a message.
    ui.setNextFileName(std::nullopt);
    EXPECT_FALSE(SaveLoadProtocol(ui, "x"));
    EXPECT_TRUE(ui.messages().empty());

    // The target folder does not exist, so the write fails: the result is false with one message
    // captioned "Ошибка".
    ui.setNextFileName((dir / "no-folder" / "protocol.txt").string());
    EXPECT_FALSE(SaveLoadProtocol(ui, "x"));
    ASSERT_EQ(ui.messages().size(), 1U);
    EXPECT_EQ(ui.messages()[0].caption, "Ошибка");
}

}  // namespace
}  // namespace ovidat::workflow
