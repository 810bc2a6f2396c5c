/*
 * Exports a loaded printed copy to each supported file type and reads the result back with outside
 * tools where they are present: pdftotext and pdfinfo for PDF, unzip and LibreOffice for XLSX, and
 * an XML parser or plain text search for DOC and HTML. The format is chosen by the file extension.
 * Unsupported extensions and an empty copy throw Error, and XLS needs LibreOffice. Tests whose
 * tool is absent are skipped rather than failed. The helpers below find texts in order and map a
 * layout row to its box in points, so it can be compared with pdftotext's word boxes.
 */
#include "printing/PrintedCopy.h"

#include <gtest/gtest.h>

#include "common/Errors.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>

#include "PrintingFixtures.h"
#include "TempDir.h"

namespace ovidat::printing {
namespace {

using test::fixture;
using test::loadedCopy;

// Runs a command line of the test (fixed programs, paths of the test's own folder) and answers its output.
std::string run(const std::string& command)
{
    std::string output;
    // pclose as the deleter closes the pipe on every return, and a failed popen gives empty
    // output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return output;
    std::array<char, 4096> buffer{};
    std::size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) output.append(buffer.data(), read);
    return output;
}

bool hasProgram(const char* name)
{
    // command -v exits with 0 only when the shell finds the program, and its output is discarded.
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Positions of the texts in the output, which must be found in this order.
void expectInOrder(const std::string& output, const std::vector<std::string>& texts)
{
    std::size_t at = 0;
    for (const std::string& text : texts) {
        // Each search starts after the previous match, so the texts must appear in this order
        // without overlapping.
        const std::size_t found = output.find(text, at);
        // ASSERT returns from this helper only, so the calling test goes on with its later checks.
        ASSERT_NE(found, std::string::npos) << "\"" << text << "\" not found after position " << at;
        at = found + text.size();
    }
}

// A word of a pdf page as pdftotext places it, in points from the page's top.
struct PlacedWord {
    std::string text;
    double top = 0;
    double bottom = 0;
};

std::vector<PlacedWord> wordsOfPage(const std::filesystem::path& file, int page)
{
    // -bbox prints each word with its box, and -f and -l restrict the output to the one page.
    const std::string html = run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                                 file.string() + "' -");
    // Captures yMin, yMax and the word text, the three fields PlacedWord keeps; the x coordinates
    // are matched but not kept.
    static const std::regex word(R"re(<word xMin="[-\d.]+" yMin="([-\d.]+)" xMax="[-\d.]+" yMax="([-\d.]+)">([^<]*)</word>)re");
    std::vector<PlacedWord> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[3].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str())});
    return words;
}

// The top and bottom of a row of the first page in points, as the pages place it.
std::pair<double, double> rowBox(const PrintLayout& layout, int row)
{
    const Sheet& sheet = layout.book.sheets.at(layout.pages.at(0).sheet);
    // Rows start below the top margin and their heights add up in layout pixels. Multiplying by
    // 0.75 turns pixels into points, the unit of pdftotext's coordinates. A row not on the first
    // page yields {0, 0}.
    double y = PageGeometry::kMargin;
    for (int r : layout.pages[0].rows) {
        const double height = sheet.hiddenRows[r] ? 0 : sheet.rowHeights[r];
        if (r == row) return {y * 0.75, (y + height) * 0.75};
        y += height;
    }
    return {0, 0};
}

class PrintedCopyExportTest : public ::testing::Test {
protected:
    ovidat::test::TempDir folder;
    // Each test gets a fresh copy loaded from the template and report fixtures.
    PrintedCopy copy = loadedCopy(fixture("template.xml"), fixture("report.xml"));
};

TEST_F(PrintedCopyExportTest, PdfShowsTitleAndTablesInOrder)
{
    if (!hasProgram("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto file = folder / "copy.PDF";
    copy.ExportToFile(file);
    const std::string text = run("pdftotext -layout '" + file.string() + "' -");
    expectInOrder(text, {"ГОСУДАРСТВЕННАЯ СТАТИСТИЧЕСКАЯ ОТЧЕТНОСТЬ", "КОНФИДЕНЦИАЛЬНОСТЬ", "Форма 12-мп (кв)",
                         "100200300400", "РАЗДЕЛ I", "Таблица 1", "Произведено", "Продукция основная",
                         "1 234 567.5", "Прокат", "7.25", "Чугун", "РАЗДЕЛ II", "Таблица 2", "Всего затрат", "99",
                         "Таблица 3", "Материалы", "(должность)", "petrova@example.test"});
    // grep -c prints how many lines state exactly five pages, so "1\n" means the PDF has five
    // pages.
    EXPECT_EQ(run("pdfinfo '" + file.string() + "' | grep -c '^Pages: *5$'"), "1\n");
}

TEST_F(PrintedCopyExportTest, PdfOfALongTableRepeatsTheHeaderAndNumbersPages)
{
    if (!hasProgram("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto file = folder / "long.pdf";
    loadedCopy(fixture("template.xml"), test::reportWithFreeRows(120)).ExportToFile(file);
    const std::string third = run("pdftotext -f 3 -l 3 -layout '" + file.string() + "' -");
    // Page 3 must start with its number, then repeat the table header before the next data rows.
    expectInOrder(third, {"3", "Произведено", "Наименование", "всего", "Строка"});
    const std::string first = run("pdftotext -f 1 -l 1 -layout '" + file.string() + "' -");
    // A line holding only 1 would be a page number on the title page.
    EXPECT_EQ(first.find("\n1\n"), std::string::npos) << "no number on the title page";
}

// A long caption gets a row tall enough for every line the pdf draws of it; a short one
// stays one line. Capitals are wider than an average character, so a guess of the text's
// width from its length gives the long caption too few lines.
TEST_F(PrintedCopyExportTest, RowsAreAsTallAsTheLinesTheTextIsDrawnIn)
{
    if (!hasProgram("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string shortName = "ГОСУДАРСТВЕННАЯ СТАТИСТИЧЕСКАЯ ОТЧЕТНОСТЬ";
    std::string longName;
    for (int i = 0; i < 5; ++i) longName += "ЖИЛИЩНО-КОММУНАЛЬНОЕ ХОЗЯЙСТВО, ШУМОЗАЩИТНЫЕ ЩИТЫ И МОЩНОСТИ ЖЕМЧУЖНЫХ ШАХТ ";
    // Drops the trailing space, so the name has exactly one more word than it has spaces.
    longName.pop_back();
    for (const std::string& name : {shortName, longName}) {
        const auto file = folder / "title.pdf";
        // The long name replaces the short one in the template, and each run rewrites the same
        // title.pdf.
        const PrintedCopy titled = loadedCopy(test::replaced(fixture("template.xml"), shortName, name), fixture("report.xml"));
        titled.ExportToFile(file);
        const PrintLayout layout = titled.RecalcSpreadSheet();
        const auto [top, bottom] = rowBox(layout, 2);  // the document's name on the title sheet
        std::set<std::string> nameWords;
        // Splits on single spaces. When no space remains, find gives npos, min clamps it to the
        // size, and at moves past the end, which stops the loop.
        for (std::size_t at = 0; at < name.size();) {
            const std::size_t end = std::min(name.find(' ', at), name.size());
            nameWords.insert(name.substr(at, end - at));
            at = end + 1;
        }
        std::size_t drawn = 0;
        std::set<double> lines;
        // Every word of the name found on page 1 must lie within row 2's box, with half a point
        // allowed either side. Each distinct top marks one drawn line.
        for (const PlacedWord& word : wordsOfPage(file, 1)) {
            if (!nameWords.count(word.text)) continue;
            ++drawn;
            lines.insert(word.top);
            EXPECT_GE(word.top, top - 0.5) << word.text;
            EXPECT_LE(word.bottom, bottom + 0.5) << word.text << " below its row";
        }
        // Occurrences are counted, so each repeated word of the long name counts every time; the
        // total must equal the name's word count.
        EXPECT_EQ(drawn, static_cast<std::size_t>(std::count(name.begin(), name.end(), ' ') + 1)) << "every word drawn";
        // Line metrics at 11 points, in pixels, are scaled by 0.75 below so they can be compared
        // with the box in points.
        const LineMetrics line = defaultFontMetrics().line(layout.book.fontName, 11);
        if (name == shortName) {
            EXPECT_EQ(lines.size(), 1u);
            // The short caption must stay on one line, and its row must be less than two line
            // heights tall.
            EXPECT_LT(bottom - top, 2 * line.height * 0.75) << "one line";
        } else {
            EXPECT_GE(lines.size(), 4u);
            // The long caption needs at least four lines and a row at least as tall as all the
            // lines drawn.
            EXPECT_GE(bottom - top, static_cast<double>(lines.size()) * line.height * 0.75);
        }
    }
}

TEST_F(PrintedCopyExportTest, XlsxReadBackByARealReader)
{
    const auto file = folder / "copy.xlsx";
    copy.ExportToFile(file);
    ASSERT_TRUE(std::filesystem::exists(file));
    if (hasProgram("unzip")) {
        // unzip -p writes one member of the archive to standard output without extracting it.
        const std::string workbook = run("unzip -p '" + file.string() + "' xl/workbook.xml");
        // Sheet names must appear in workbook order.
        expectInOrder(workbook, {"Титульный", "Таблица 1", "Таблица 2", "Таблица 3", "Подпись"});
        const std::string sheet = run("unzip -p '" + file.string() + "' xl/worksheets/sheet2.xml");
        // The second worksheet must keep the merge of B6:B7 and its page setup.
        EXPECT_NE(sheet.find("<mergeCell ref=\"B6:B7\"/>"), std::string::npos);
        EXPECT_NE(sheet.find("landscape"), std::string::npos);
        EXPECT_NE(sheet.find("paperSize=\"9\""), std::string::npos);
    }
    if (!hasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed: the cell values are not read back";
    // A private LibreOffice profile inside the test folder keeps the conversion apart from any
    // profile already in use.
    const std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
    // Running from the test folder makes the CSV output land there. The expected file name joins
    // the base name and the sheet name.
    run("cd '" + folder.path().string() + "' && soffice '" + profile +
        "' --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,2' '" +
        file.string() + "' >/dev/null 2>&1");
    const std::string csv = ovidat::test::readFile(folder / "copy-Таблица 1.csv");
    // Every value is a text cell: the grouped number and the code's leading zero come back as written.
    expectInOrder(csv, {"Таблица 1", "Наименование", "Произведено", ",Продукция основная,101,тонна,1 234 567.5,200,-1 500",
                        ",Чугун,02,"});
}

TEST_F(PrintedCopyExportTest, DocIsWellFormedWordprocessingML)
{
    const auto file = folder / "copy.doc";
    copy.ExportToFile(file);
    const std::string text = ovidat::test::readFile(file);
    // The mso-application instruction marks this XML for opening as a Word document, and the parse
    // below requires it to be well-formed XML.
    EXPECT_NE(text.find("<?mso-application progid=\"Word.Document\"?>"), std::string::npos);
    const common::XmlDocument document = common::XmlDocument::parse(text);
    EXPECT_EQ(document.root().name(), "wordDocument");
    EXPECT_EQ(document.root().namespaceUri(), "http://schemas.microsoft.com/office/word/2003/wordml");
    // Vertical merges start with restart, horizontal ones use gridSpan, and a shading pattern
    // marks some cells; all must follow in this order.
    expectInOrder(text, {"Форма 12-мп за 1 квартал 2024", "РАЗДЕЛ I", "Таблица 1", "<w:tbl>", "w:val=\"restart\"",
                         "w:gridSpan w:val=\"2\"", "Произведено", "1 234 567.5", "w:val=\"pct-20\"", "Таблица 3"});
    EXPECT_NE(text.find("w:sz=\"14\""), std::string::npos);
    EXPECT_NE(text.find("w:sz=\"7\""), std::string::npos);
}

TEST_F(PrintedCopyExportTest, HtmlShowsTheSameStructure)
{
    const auto file = folder / "copy.html";
    copy.ExportToFile(file);
    const std::string text = ovidat::test::readFile(file);
    // The HTML shows merges with rowspan and colspan, in the same order as the other formats.
    expectInOrder(text, {"Форма 12-мп за 1 квартал 2024", "Таблица 1", "rowspan=\"2\"", "Наименование",
                         "colspan=\"2\"", "Произведено", "1 234 567.5", "Таблица 3"});
}

TEST_F(PrintedCopyExportTest, XlsNeedsLibreOfficeAndOtherFormatsAreRefused)
{
    const auto xls = folder / "copy.xls";
    if (hasProgram("soffice")) {
        copy.ExportToFile(xls);
        EXPECT_EQ(ovidat::test::readFile(xls).substr(0, 4), std::string("\xD0\xCF\x11\xE0", 4)) << "an OLE2 workbook";
    } else {
        try {
            copy.ExportToFile(xls);
            ADD_FAILURE() << "xls written without LibreOffice";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find("LibreOffice"), std::string::npos);
        }
        EXPECT_FALSE(std::filesystem::exists(xls)) << "never a file with the wrong content under the .xls name";
    }
    // Unknown and missing extensions are refused, and no file is left under the refused name.
    EXPECT_THROW(copy.ExportToFile(folder / "copy.txt"), Error);
    EXPECT_THROW(copy.ExportToFile(folder / "copy"), Error);
    EXPECT_FALSE(std::filesystem::exists(folder / "copy.txt"));
    // A default-constructed PrintedCopy, with no template or report loaded, cannot be exported
    // even to PDF.
    EXPECT_THROW(PrintedCopy().ExportToFile(folder / "empty.pdf"), Error);
}

}  // namespace
}  // namespace ovidat::printing
