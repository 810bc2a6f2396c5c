/*
 * Drives the report builder end to end. Each test writes a CSV file into a temporary folder and
 * builds a report from a sample template. It then checks the protocol lines, the row and cell
 * lists the builder keeps, and the XML document produced. The fixture reuses one builder across
 * builds, so the tests also show that each build starts with fresh lists and identifiers. A
 * streaming overload is compared piece by piece against the document built into one string.
 */
#include "reports/csv/ReportBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <set>
#include <string_view>
#include <vector>

#include "TempDir.h"
#include "common/XmlDocument.h"
#include "reports/csv/ARMReportConverter.h"

namespace ovidat::reports {
namespace {

using common::XmlDocument;

// Reads a template by file name from the templates folder of the test data.
std::string sampleTemplate(const std::string& name)
{
    return test::readFile(test::testDataFolder() / "templates" / name);
}

class ReportBuilderTest : public ::testing::Test {
protected:
    // Imports the CSV text (a heading line is put in front) for a sample template.
    bool import(const std::string& csvBody, const std::string& templateName = "rich.xml",
                const std::string& codeEsn = "100200300400")
    {
        // The builder reserves the first line for headings, so a dummy heading goes first and CSV
        // body line n is reported as line n + 1.
        test::writeFile(dir_ / "in.csv", "heading\n" + csvBody);
        return builder_.BuildReport(sampleTemplate(templateName), dir_ / "in.csv", codeEsn, -1, 20241, "1.CSV",
                                    report_, protocol_);
    }

    // The protocol lines between the heading note and the summary.
    std::vector<std::string> lineMessages() const
    {
        std::vector<std::string> lines;
        // Skips the first protocol line, the note about the reserved heading line.
        std::size_t at = protocol_.find("\r\n") + 2;
        // Each line ends with CRLF; the last summary line has none, so the loop stops before it
        // and collects the first summary line last.
        for (std::size_t end; (end = protocol_.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(protocol_.substr(at, end - at));
        lines.pop_back();  // "Итого обработано ..."
        return lines;
    }

    test::TempDir dir_;
    TReportBuilder builder_;
    std::string report_;
    std::string protocol_;
};

TEST_F(ReportBuilderTest, ReferenceBlocksOfTheSecondKindTakePositions)
{
    // Of the five body lines, the second has an unknown block code and the third none, so both are
    // excluded; of the remaining three, the two with code 276 share one report row, giving two
    // rows for three cells.
    ASSERT_TRUE(import("3;2;410;276;;1\n3;2;410;999;;1\n3;2;410;;;1\n3;1;410;276;;2\n3;1;410;156;;3\n"));
    EXPECT_EQ(lineMessages(), (std::vector<std::string>{
                                  "Строка номер 3: значение кода блока строк указано неверно, строка исключена из обработки",
                                  "Строка номер 4: значение кода блока строк не указано, строка исключена из обработки",
                              }));
    ASSERT_EQ(builder_.RowList().size(), 2u);
    EXPECT_EQ(builder_.RowList()[0].fId_ref, 3204);
    EXPECT_EQ(builder_.RowList()[1].fNumber_row, 2);
    ASSERT_EQ(builder_.GraphList().size(), 3u);
    EXPECT_EQ(builder_.GraphList()[1].fId_rowrpt, builder_.GraphList()[0].fId_rowrpt);
    const XmlDocument document = XmlDocument::parse(report_);
    // Takes the first row element of the report's row section to check the attributes as written
    // into the XML.
    const auto row = document.root().firstChild("REPORT").firstChild("ROW_REPORT").firstChild("row");
    EXPECT_EQ(row.attribute("TYPE_ROW", ""), "3");
    EXPECT_EQ(row.attribute("ID_REFLST", ""), "3002");
}

TEST_F(ReportBuilderTest, FreeTextsSurviveTheDocument)
{
    // The expected free text holds the XML special characters, a tab and both quote kinds; in the
    // CSV its double quotes are doubled inside a quoted field.
    const std::string text = "A&B <c>\t\"d\" 'e'";
    // The second line carries a control character and is excluded with a protocol message, without
    // failing the build.
    ASSERT_TRUE(import("1;1;200;\"" + std::string("A&B <c>\t\"\"d\"\" 'e'") + "\";;1\n1;1;200;bad\x01text;;2\n"));
    EXPECT_EQ(lineMessages(),
              (std::vector<std::string>{"Строка номер 3: значение позиции свободного блока содержит недопустимые "
                                        "символы, строка исключена из обработки"}));
    const XmlDocument document = XmlDocument::parse(report_);
    const auto row = document.root().firstChild("REPORT").firstChild("ROW_REPORT").firstChild("row");
    // Reading the attribute back through the parser shows the writer escaped the text so it parses
    // to the same value.
    EXPECT_EQ(row.attribute("VALUE_FREE_ROW", ""), text);
}

TEST_F(ReportBuilderTest, UnitCodesMatchWithOrWithoutLeadingZeros)
{
    std::string templateText = sampleTemplate("rich.xml");
    const std::string tonne = "CODE_UOM=\"168\"";
    // The template's unit code is rewritten with a leading zero, so matching must ignore leading
    // zeros on both sides: 168 and 00168 in the CSV both reach the template's 0168.
    templateText.replace(templateText.find(tonne), tonne.size(), "CODE_UOM=\"0168\"");
    test::writeFile(dir_ / "in.csv", "heading\n2;2;300;10.51;168;1\n2;1;300;10.51;00168;2\n2;1;300;10.51;114;3\n");
    ASSERT_TRUE(builder_.BuildReport(templateText, dir_ / "in.csv", "100200300400", -1, 1, "1.CSV", report_, protocol_));
    EXPECT_EQ(lineMessages(), std::vector<std::string>{});
    ASSERT_EQ(builder_.GraphList().size(), 3u);
    // Both padded forms resolve to the same unit identifier, and the third line's different code
    // to another.
    EXPECT_EQ(builder_.GraphList()[0].fId_uom, 11);
    EXPECT_EQ(builder_.GraphList()[1].fId_uom, 11);
    EXPECT_EQ(builder_.GraphList()[2].fId_uom, 12);
}

TEST_F(ReportBuilderTest, Windows1251FreeTextIsStoredAsUtf8)
{
    // The heading and the free text are bytes that are not valid UTF-8; the builder must read them
    // as Windows-1251 and write the text into the document as UTF-8.
    test::writeFile(dir_ / "in.csv", "\xD2\xE0\xE1\xEB\xE8\xF6\xE0\r\n1;1;200;\xCF\xF0\xEE\xF7\xE5\xE5;;5\r\n");
    ASSERT_TRUE(builder_.BuildReport(sampleTemplate("rich.xml"), dir_ / "in.csv", "100200300400", -1, 1, "1.CSV",
                                     report_, protocol_));
    EXPECT_NE(report_.find("VALUE_FREE_ROW=\"Прочее\""), std::string::npos) << report_;
}

TEST_F(ReportBuilderTest, IdentifiersStartAtTheImportRangeAndEveryBuildStartsAfresh)
{
    ASSERT_TRUE(import("1;1;100;;;1\n1;1;110;;;2\n"));
    // Report row identifiers count up from the import base, one per row in file order.
    EXPECT_EQ(builder_.RowList()[0].fId_rowrpt, TReportBuilder::kImportedRowIdBase + 1);
    EXPECT_EQ(builder_.RowList()[1].fId_rowrpt, TReportBuilder::kImportedRowIdBase + 2);
    // A second build on the same builder restarts the numbering and drops the earlier lists; the
    // summary counts the heading among processed lines, so one body line gives 2 processed and 1
    // loaded.
    ASSERT_TRUE(import("1;1;110;;;3\n"));
    ASSERT_EQ(builder_.RowList().size(), 1u);
    EXPECT_EQ(builder_.RowList()[0].fId_rowrpt, TReportBuilder::kImportedRowIdBase + 1);
    EXPECT_EQ(builder_.GraphList().size(), 1u);
    EXPECT_EQ(protocol_.substr(protocol_.rfind("Итого")), "Итого обработано 2 строк\r\nУспешно загружено 1 строк");

    // With 1 given at construction, the first row identifier is 1 instead of the import base plus
    // one; an empty file name is accepted.
    TReportBuilder fromOne(1);
    std::string report, protocol;
    ASSERT_TRUE(fromOne.BuildReport(sampleTemplate("rich.xml"), dir_ / "in.csv", "100200300400", -1, 1, "", report,
                                    protocol));
    EXPECT_EQ(fromOne.RowList()[0].fId_rowrpt, 1);
}

TEST_F(ReportBuilderTest, EmptyFileGivesAnEmptyReport)
{
    // Even an empty file has its first line counted and reported as reserved, and the report still
    // holds its cell section.
    test::writeFile(dir_ / "in.csv", "");
    ASSERT_TRUE(builder_.BuildReport(sampleTemplate("small.xml"), dir_ / "in.csv", "100200300400", -1, 1, "1.CSV",
                                     report_, protocol_));
    EXPECT_EQ(protocol_,
              "Строка номер 1: зарезирвирована для заголовков, строка исключена из обработки\r\n"
              "Итого обработано 1 строк\r\nУспешно загружено 0 строк");
    EXPECT_FALSE(XmlDocument::parse(report_).root().firstChild("REPORT").firstChild("GRAPH_CELL").isNull());
}

TEST_F(ReportBuilderTest, FailuresOfTheWholeBuild)
{
    struct Case {
        std::string templateText;
        std::string csvName;
        std::string codeEsn;
        std::string messageStart;
    };
    test::writeFile(dir_ / "in.csv", "heading\n1;1;100;;;1\n");
    // Each case breaks one stage: unparsable template XML, a template with a duplicate table
    // number, a missing CSV file, and a code with control characters that cannot go into XML; the
    // protocol begins with a stage prefix and the error's class name.
    const Case cases[] = {
        {"<TEMPLATE_ROOT><oops></TEMPLATE_ROOT>", "in.csv", "100200300400",
         "Ошибка в структуре макета. XmlParseError: "},
        {sampleTemplate("malformed/duplicate_table_number.xml"), "in.csv", "100200300400",
         "Ошибка в структуре макета. TemplateBuildError: "},
        {sampleTemplate("rich.xml"), "missing.csv", "100200300400",
         "Ошибка при загрузке csv файла.CsvReadError: Не удалось открыть файл \""},
        {sampleTemplate("rich.xml"), "in.csv", "1002003004\x01\x02",
         "Ошибка при формировании XML представления отчёта.XmlTextError: "},
    };
    for (const Case& c : cases) {
        // Starts non-empty so the test shows a failed build clears the report.
        std::string report = "stale", protocol;
        // A fresh converter for each case keeps one failure from carrying into the next.
        TARMReportConverter converter;
        EXPECT_FALSE(
            converter.BuildReport(c.templateText, dir_ / c.csvName, c.codeEsn, -1, 1, "1.CSV", report, protocol));
        EXPECT_EQ(protocol.substr(0, c.messageStart.size()), c.messageStart) << protocol;
        EXPECT_TRUE(report.empty());
    }
}

TEST_F(ReportBuilderTest, TheStreamedDocumentIsTheDocumentInPieces)
{
    // About 3 MB of document: several pieces, rows and cells both cut across pieces.
    std::string csv;
    // Each position text carries XML special characters, so escaping lengthens the output; every
    // 1000th and every 1001st k add another line with the same text and a different value.
    for (int k = 1; k <= 30000; ++k) {
        const std::string text = "Позиция & <" + std::to_string(k) + ">";
        csv += "1;1;200;" + text + ";;" + std::to_string(k) + ".50\n";
        if (k % 1000 == 0) csv += "1;1;200;" + text + ";;7\n";   // repeated value
        if (k % 1001 == 0) csv += "1;1;200;" + text + ";;-1\n";  // negative value
    }
    ASSERT_TRUE(import(csv));
    // Saved before the streamed builds overwrite the fixture's report and protocol.
    const std::string whole = report_, protocol = protocol_;
    ASSERT_GT(whole.size(), 3'000'000u);

    std::vector<std::string> pieces;
    // Copies each piece into its own string so the pieces can be joined after the build.
    const auto keep = [&pieces](std::string_view piece) { pieces.emplace_back(piece); };
    ASSERT_TRUE(builder_.BuildReport(sampleTemplate("rich.xml"), dir_ / "in.csv", "100200300400", -1, 20241, "1.CSV",
                                     keep, protocol_));
    EXPECT_EQ(protocol_, protocol);
    EXPECT_GT(pieces.size(), 2u);
    std::string joined;
    for (const std::string& piece : pieces) joined += piece;
    // The joined pieces must equal the one-string document byte for byte, and the protocol must
    // match too.
    EXPECT_EQ(joined, whole);

    // What the sink raises leaves the build as it is, and the builder stays usable.
    struct DiskFull : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    int calls = 0;
    // Throws on the second piece, so the exception strikes in the middle of the document.
    const auto failing = [&calls](std::string_view) {
        if (++calls == 2) throw DiskFull("disk full");
    };
    EXPECT_THROW(builder_.BuildReport(sampleTemplate("rich.xml"), dir_ / "in.csv", "100200300400", -1, 20241, "1.CSV",
                                      failing, protocol_),
                 DiskFull);
    // After the exception, a normal build on the same builder gives the same document as before.
    ASSERT_TRUE(import(csv));
    EXPECT_EQ(report_, whole);
}

TEST_F(ReportBuilderTest, GarbageLinesAreReportedOneByOne)
{
    // The fixed seed keeps the garbage reproducible; the alphabet mixes separators, quotes, signs,
    // letters, a tab, a control byte and a byte that is invalid in UTF-8.
    std::mt19937 random(20241);
    const std::string alphabet = "0123456789;;;;\"\". ,-+abcЖ\t\x01\xFF";
    std::string csv;
    const int lines = 2000;
    for (int i = 0; i < lines; ++i) {
        const int length = static_cast<int>(random() % 40);
        for (int j = 0; j < length; ++j) csv += alphabet[random() % alphabet.size()];
        csv += '\n';
    }
    ASSERT_TRUE(import(csv));
    // The processed count includes the heading line, hence lines + 1.
    EXPECT_NE(protocol_.find("Итого обработано " + std::to_string(lines + 1) + " строк"), std::string::npos);
    // Every line is either reported or taken.
    std::set<std::string> reported;
    // Keeps only the part before the colon, so several messages for one line count once.
    for (const std::string& line : lineMessages()) reported.insert(line.substr(0, line.find(':')));
    // Each body line must yield either a message or at least one cell, so together they cover
    // every line.
    EXPECT_GE(reported.size() + builder_.GraphList().size(), static_cast<std::size_t>(lines));
    EXPECT_NO_THROW(XmlDocument::parse(report_));
}

}  // namespace
}  // namespace ovidat::reports
