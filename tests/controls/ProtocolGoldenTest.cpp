// Golden cases of whole control runs: tests/data/controls/protocols/<case>/ holds the
// formulas (compiled into the sample template), the report document, the run options and
// the expected protocol with its HTML. OVIDAT_UPDATE_GOLDEN=1 rewrites the expectations.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "ControlSamples.h"
#include "TempDir.h"
#include "platform/ResourceFiles.h"
#include "controls/ControlRun.h"
#include "controls/MandatoryControl.h"
#include "controls/ProtocolHtml.h"

namespace ovidat::controls {
namespace {

namespace fs = std::filesystem;

// Lists every file a case folder may hold; any other file fails the test as unused, so a misnamed
// expectation is never silently skipped.
const std::set<std::string> kCaseFiles = {"formulas.txt", "report.xml", "options", "expected-protocol.xml",
                                          "expected-protocol.html"};

// Directory iteration order is unspecified, so the folders are sorted to run the cases and print
// their traces in a stable name order.
std::vector<fs::path> caseFolders()
{
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(test::controlData("protocols")))
        if (entry.is_directory()) folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Reads key=value lines and splits each at the first '=', so a value may itself contain '='. Lines
// without '=' are ignored, and a repeated key keeps its last value. For example, the line
// "verdict=passed" gives key verdict with value passed.
std::map<std::string, std::string> readOptions(const fs::path& file)
{
    std::map<std::string, std::string> options;
    std::istringstream in(ovidat::test::readFile(file));
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) options[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return options;
}

// Expects day.month.year hours:minutes:seconds. If fewer than six numbers are read, the
// expectation fails and prints the text, but the partly filled timestamp is still returned.
db::DbTimestamp timestamp(const std::string& text)
{
    db::DbTimestamp t;
    EXPECT_EQ(
        std::sscanf(text.c_str(), "%d.%d.%d %d:%d:%d", &t.day, &t.month, &t.year, &t.hours, &t.minutes, &t.seconds), 6)
        << text;
    return t;
}

// Empty text means no level list (nullopt). The text "all" takes every level that the template's
// formulas declare. Any other text is a comma list, so "1,3" gives {1, 3}. std::stoi throws on an
// item that is not a number.
std::optional<TControlLevelList> levelsOf(const std::string& text, const templates::TemplateDocument& templateDocument)
{
    if (text.empty()) return std::nullopt;
    TControlLevelList levels;
    if (text == "all") {
        TFormulaList list(false);
        list.OpenDataPacket(templateDocument);
        list.FillControlLevelList(levels);
        return levels;
    }
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) levels.push_back(std::stoi(item));
    return levels;
}

// If OVIDAT_UPDATE_GOLDEN is set to any value, the expectation file is rewritten first and the
// comparison then passes. Otherwise a mismatch fails and prints the file path.
void compareOrUpdate(const fs::path& file, const std::string& actual)
{
    if (std::getenv("OVIDAT_UPDATE_GOLDEN") != nullptr) ovidat::test::writeFile(file, actual);
    EXPECT_EQ(ovidat::test::readFile(file), actual) << file;
}

// The protocol view as start-up lays it out: the built-in stylesheet in MapFiles.
fs::path laidOutStylesheet(const ovidat::test::TempDir& application)
{
    platform::CreateXSLTFileFromResource(application.path(), kProtocolStylesheet, "Protocol");
    return application.path() / "MapFiles" / kProtocolStylesheetFile;
}

TEST(ProtocolGoldenTest, EveryCaseGivesItsProtocol)
{
    const auto folders = caseFolders();
    ASSERT_FALSE(folders.empty());
    const ovidat::test::TempDir application;
    // The stylesheet is laid out once and shared by every case.
    const fs::path stylesheet = laidOutStylesheet(application);
    for (const fs::path& folder : folders) {
        // Names the case folder in every failure reported inside this iteration.
        SCOPED_TRACE(folder.filename().string());
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_TRUE(kCaseFiles.contains(entry.path().filename().string())) << "unused file " << entry.path();
        const auto options = readOptions(folder / "options");
        const auto templateDocument = test::templateWith(ovidat::test::readFile(folder / "formulas.txt"));
        const std::string reportText = ovidat::test::readFile(folder / "report.xml");
        // ASSERT leaves the whole test, so an empty report also stops every later case.
        ASSERT_FALSE(reportText.empty());

        ReportVersionInfo info;
        // The version info comes from the case's version date and the report's description node;
        // -1 and an empty code stand for absent attributes.
        info.DATE_RPTI = timestamp(options.at("version-date"));
        const auto document = reports::ReportDocument::parse(reportText);
        const auto description = reports::GetReportDescriptionNode(document.dom());
        info.ID_REF = description.attributeInt("ID_REF", -1);
        info.ID_P = description.attributeInt("ID_P", -1);
        info.CODE_ESN = description.attribute("CODE_ESN", "");
        ReportDocumentVersion version(reportText, templateDocument, info);
        reports::ReportDatasets datasets;
        version.LoadReportDataSets(datasets);

        reports::GraphCellIndex index;
        ReferenceBranchCache branches;
        ControlRun run(templateDocument, datasets.rows(), datasets.cells(), index, branches, info);
        const db::DbTimestamp runDate = timestamp(options.at("run-date"));
        // A fixed clock pins the run date written into the protocol, which keeps the golden files
        // stable between runs.
        run.setClock([runDate] { return runDate; });
        common::XmlDocument protocol;
        // The levels come from the "levels" option, or none if it is absent. Step-by-step mode is
        // on whenever a "step-by-step" key is present, whatever its value.
        const bool verdict = run.SaveProtocolToXML(
            protocol, levelsOf(options.count("levels") ? options.at("levels") : "", templateDocument),
            options.count("step-by-step") > 0);
        // A pass is expected only when the option reads exactly "passed"; any other value expects
        // a failed verdict.
        EXPECT_EQ(verdict, options.at("verdict") == "passed");
        compareOrUpdate(folder / "expected-protocol.xml", protocol.toString(true));
        compareOrUpdate(folder / "expected-protocol.html", ProtocolToHtml(protocol, stylesheet));
    }
}

// The page comes from the installed file: a changed file changes the page, and a damaged
// or missing one gives the message that names it.
TEST(ProtocolGoldenTest, TheViewIsTheTransformationFoldersStylesheet)
{
    const ovidat::test::TempDir application;
    const fs::path stylesheet = laidOutStylesheet(application);
    // A minimal protocol root with only a Name attribute is enough for the replacement stylesheet
    // below.
    common::XmlDocument protocol = common::XmlDocument::parse("<ProtocolRoot Name=\"N\"/>");
    // Overwriting the laid-out file with a text-output stylesheet shows that ProtocolToHtml reads
    // the file at the given path, not a built-in copy.
    ovidat::test::writeFile(stylesheet,
                            R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)"
                            R"(<xsl:output method="text"/><xsl:template match="/">)"
                            R"(local <xsl:value-of select="ProtocolRoot/@Name"/></xsl:template>)"
                            R"(</xsl:stylesheet>)");
    EXPECT_EQ(ProtocolToHtml(protocol, stylesheet), "local N");

    // Returns the Error text, or "no error" when the transformation succeeds, so both outcomes
    // compare as strings.
    const auto messageFor = [&](const fs::path& file) {
        try {
            ProtocolToHtml(protocol, file);
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    const std::string damagedTail =
        "\r\nВероятно указанный шаблон поврежден.\r\n"
        "Восстановите указанный шаблон из инсталляционного пакета и повторите попытку.";
    // A truncated stylesheet and a nonexistent one give the same message, which differs only in
    // the path it names.
    ovidat::test::writeFile(stylesheet, "<xsl:stylesheet version=\"1.0\"");  // cut short
    EXPECT_EQ(messageFor(stylesheet),
              "Ошибка при трансформации данных с помощью шаблона " + stylesheet.string() + damagedTail);
    const fs::path missing = application.path() / "MapFiles" / "absent.xslt";
    EXPECT_EQ(messageFor(missing),
              "Ошибка при трансформации данных с помощью шаблона " + missing.string() + damagedTail);
}

}  // namespace
}  // namespace ovidat::controls
