/*
 * Tests report export. It covers the proposed file names built from kind, unit code, time stamp,
 * template index and version, time stamps formatted from locale formats, and the save dialog
 * request. It also tests ReportExport itself. The fixture wires ReportExport to a scripted UI, an
 * access callback that records each (function, unit, template id) asked and answers with
 * accessGranted, a unit name lookup and the Russian formats. folders keeps the last folder per
 * export kind and starts at Documents under the environment's home.
 */
#include <gtest/gtest.h>

#include "SettingsEnvironment.h"
#include "ReportSamples.h"
#include "ScriptedInteraction.h"
#include "app/ExceptionHandling.h"
#include "reports/ReportExport.h"

namespace ovidat::reports {
namespace {

// Day.month.year date and 24-hour time.
const TimeStampFormat kRussian{"%d.%m.%Y", "%H:%M:%S"};

TEST(ReportExportNamesTest, ProposedNamesAfterCleanUp)
{
    const db::DbTimestamp afternoon{2024, 3, 5, 14, 7, 9, 0};
    const db::DbTimestamp midnight{2024, 3, 5, 0, 0, 0, 0};
    const db::DbTimestamp almostMidnight{2024, 3, 5, 0, 0, 0, 1};
    struct Case {
        ExportKind kind;
        db::DbTimestamp stamp;
        const char* index;
        std::int32_t version;
        const char* expected;
    };
    const Case cases[] = {
        {ExportKind::Report, afternoon, "1-т", 3, "Отчет_ОКПО_123456789012_от_05_03_2024_14_07_09_макет_1-т_версия_3"},
        {ExportKind::Report, midnight, "1-т", 3, "Отчет_ОКПО_123456789012_от_05_03_2024_макет_1-т_версия_3"},
        {ExportKind::Ticket, almostMidnight, "1-т", 3,
         "Квитанция_ОКПО_123456789012_от_05_03_2024_00_00_00_макет_1-т_версия_3"},
        {ExportKind::Report, afternoon, "1/т (кратк)", 12,
         "Отчет_ОКПО_123456789012_от_05_03_2024_14_07_09_макет_1т_(кратк)_версия_12"},
        {ExportKind::Template, afternoon, "a*b:c<d>e?f\"g\\h|i\x01j\tk", 0, "Макет_abcdefghijk_версия_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string name =
            ProposedExportName(c.kind, "123456789012", ExportTimeStamp(c.stamp, kRussian), c.index, c.version);
        EXPECT_EQ(PrepareExportDialog(name, "/x", "t").initialFileName, c.expected);
    }
}

TEST(ReportExportNamesTest, TimeStampFollowsTheLocaleFormats)
{
    const db::DbTimestamp stamp{2024, 3, 5, 14, 7, 9, 0};
    EXPECT_EQ(ExportTimeStamp(stamp, {"%m/%d/%Y", "%I:%M:%S %p"}), "03_05_2024 02_07_09 PM");
    EXPECT_EQ(ExportTimeStamp(stamp, {"%Y-%m-%d", "%H.%M.%S"}), "2024_03_05 14_07_09");
    const TimeStampFormat c = TimeStampFormat::fromLocale("C");
    EXPECT_EQ(c.shortDate, "%m/%d/%y");
    EXPECT_EQ(c.longTime, "%H:%M:%S");
    // A locale that does not exist falls back to the C formats, a two-digit year included.
    const TimeStampFormat unknown = TimeStampFormat::fromLocale("xx_NOWHERE.UTF-8");
    EXPECT_EQ(unknown.shortDate, c.shortDate);
    EXPECT_EQ(ExportTimeStamp(stamp, c), "03_05_24 14_07_09");
}

TEST(ReportExportNamesTest, DialogIsTheSharedXmlSaveDialog)
{
    const platform::FileDialogRequest request =
        PrepareExportDialog("Макет_1 т_версия_1", "/home/u/Documents", "Экспорт макета");
    EXPECT_EQ(request.title, "Экспорт макета");
    EXPECT_EQ(request.filter, "XML документ (*.xml)|*.xml");
    EXPECT_EQ(request.defaultExtension, "xml");
    EXPECT_EQ(request.initialFolder, "/home/u/Documents");
    // The space in the proposed name becomes an underscore in the dialog's initial file name.
    EXPECT_EQ(request.initialFileName, "Макет_1_т_версия_1");
}

class ReportExportTest : public ::testing::Test {
protected:
    ovidat::test::SettingsEnvironment environment;
    ovidat::test::ScriptedInteraction ui;
    app::ExceptionHandler errors{ui};
    SettingsExportFolders folders;
    std::vector<std::tuple<int, std::string, std::int64_t>> accessAsked;
    bool accessGranted = true;
    ReportExport exporter{ui,
                          errors,
                          folders,
                          [this](int function, const std::string& unit, std::int64_t idFt) {
                              accessAsked.emplace_back(function, unit, idFt);
                              return accessGranted;
                          },
                          [](const std::string& code) { return "Новое имя " + code; },
                          kRussian};
    ovidat::test::TempDir out;

    const ExportReportSelection selected{"123456789012", {2024, 3, 5, 14, 7, 9, 0}};
    const ExportTemplateSelection templateSelection{5101, "5-тест", 7};
    const std::string documents = (environment.home() / "Documents").string() + "/";
};

TEST_F(ReportExportTest, ReportGetsTheUnitsCurrentNameAndNothingElseChanges)
{
    const std::string stored = test::reportText("report.xml");
    ui.setNextFileName((out / "report.xml").string());
    // Exporting a report first asks right 6 for the record's unit and the template id. The name
    // written comes from the lookup for the selected unit code, not the record's. The file equals
    // the stored text parsed and reserialised with only NAME_ESN changed.
    ASSERT_TRUE(exporter.ExportToXML({"XML", stored, "000000000001"}, selected, templateSelection));

    EXPECT_EQ(accessAsked, (decltype(accessAsked){{6, "000000000001", 5101}}));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].title, "Экспорт отчета");
    EXPECT_EQ(ui.fileRequests[0].initialFolder, documents);
    EXPECT_EQ(ui.fileRequests[0].initialFileName,
              "Отчет_ОКПО_123456789012_от_05_03_2024_14_07_09_макет_5-тест_версия_7");

    common::XmlDocument expected = common::XmlDocument::parse(stored);
    GetReportDescriptionNode(expected).setAttribute("NAME_ESN", "Новое имя 123456789012");
    EXPECT_EQ(common::XmlDocument::parseFile(out / "report.xml").toString(), expected.toString());
    // Only the report folder moves to where the file went; the ticket folder stays at Documents.
    EXPECT_EQ(folders.folder(ExportKind::Report), out.path().string());
    EXPECT_EQ(folders.folder(ExportKind::Ticket), documents);
}

// A template index with a dot ("1.1-т") must not pass for the file's extension.
TEST(ReportExportNamesTest, TheChosenFileAlwaysEndsInXml)
{
    // A dot in the name does not count as an extension. Only a final ".xml", in any case, is kept
    // as it is, so "a.xml.txt" gets ".xml" added.
    EXPECT_EQ(WithXmlExtension("/d/Макет_1.1-т_версия_3"), "/d/Макет_1.1-т_версия_3.xml");
    EXPECT_EQ(WithXmlExtension("/d/a.xml"), "/d/a.xml");
    EXPECT_EQ(WithXmlExtension("/d/a.XML"), "/d/a.XML");
    EXPECT_EQ(WithXmlExtension("/d/a.xml.txt"), "/d/a.xml.txt.xml");
}

TEST_F(ReportExportTest, TicketAndTemplateAreWrittenByteForByte)
{
    // The ticket is written as given, CRLF line ends and windows-1251 declaration included, with
    // no parse or rewrite.
    const std::string ticket = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<TicketRoot a='\xC0'/>\r\n";
    ui.setNextFileName((out / "ticket.xml").string());
    ASSERT_TRUE(exporter.ExportToXML({"XML_TICKET", ticket, "1"}, selected, templateSelection));
    EXPECT_EQ(ovidat::test::readFile(out / "ticket.xml"), ticket);
    EXPECT_EQ(ui.fileRequests[0].title, "Экспорт квитанции");
    EXPECT_EQ(folders.folder(ExportKind::Ticket), out.path().string());

    const std::string templateBytes = test::reportText("template.xml");
    std::filesystem::create_directories(out / "t");
    ui.setNextFileName((out / "t" / "template.xml").string());
    ASSERT_TRUE(exporter.ExportFormTemplateToXML(templateBytes, templateSelection));
    EXPECT_EQ(ovidat::test::readFile(out / "t" / "template.xml"), templateBytes);
    EXPECT_EQ(ui.fileRequests[1].title, "Экспорт макета");
    EXPECT_EQ(ui.fileRequests[1].initialFileName, "Макет_5-тест_версия_7");
    // A chosen name without ".xml" is written with it appended.
    ui.setNextFileName((out / "t" / "Макет_1.1-т_версия_7").string());
    ASSERT_TRUE(exporter.ExportFormTemplateToXML(templateBytes, templateSelection));
    EXPECT_EQ(ovidat::test::readFile(out / "t" / "Макет_1.1-т_версия_7.xml"), templateBytes);
    EXPECT_EQ(folders.folder(ExportKind::Template), (out / "t").string());
    EXPECT_EQ(accessAsked.size(), 1u);  // the template export checks no right
}

TEST_F(ReportExportTest, CancelRefusalAndBrokenDocumentsChangeNothing)
{
    // Cancelling the dialog returns false and writes nothing.
    ui.setNextFileName(std::nullopt);
    EXPECT_FALSE(exporter.ExportToXML({"XML", "<a/>", "1"}, selected, templateSelection));

    accessGranted = false;
    // Without the right, the export stops before any dialog, so the request count stays at the one
    // from the cancelled call.
    EXPECT_FALSE(exporter.ExportToXML({"XML", "<a/>", "1"}, selected, templateSelection));
    EXPECT_EQ(ui.fileRequests.size(), 1u);  // no dialog without the right

    accessGranted = true;
    ui.setNextFileName((out / "broken.xml").string());
    // A text that does not parse is reported in one message box and leaves no file. Across all
    // three failures no folder is remembered and the output folder stays empty.
    EXPECT_FALSE(exporter.ExportToXML({"XML", "<REPORT_ROOT>", "1"}, selected, templateSelection));
    EXPECT_FALSE(std::filesystem::exists(out / "broken.xml"));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, "Ошибка");

    EXPECT_EQ(folders.folder(ExportKind::Report), documents);
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

}  // namespace
}  // namespace ovidat::reports
