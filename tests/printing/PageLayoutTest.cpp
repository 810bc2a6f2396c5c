/*
 * Checks how a workbook is cut into printed pages. paginate and RecalcSpreadSheet produce a
 * PrintLayout whose pages list row indices of a sheet, each sheet records where its breaks fall,
 * and header rows are repeated at the top of each continuation page. Column widths are scaled down
 * to the printable width. A header taller than a page has its fonts shrunk on the layout's copy of
 * the workbook, and breaks avoid cutting through merged ranges.
 */
#include "printing/PageLayout.h"

#include <gtest/gtest.h>

#include <numeric>

#include "PrintingFixtures.h"

namespace ovidat::printing {
namespace {

using test::fixture;
using test::loadedCopy;

// Collects the pages of one sheet, found by name, in layout order.
std::vector<const PrintedPage*> pagesOf(const PrintLayout& layout, const std::string& sheet)
{
    std::vector<const PrintedPage*> pages;
    for (const PrintedPage& page : layout.pages)
        if (layout.book.sheets[page.sheet].name == sheet) pages.push_back(&page);
    return pages;
}

int pageHeight(const Sheet& sheet, const PrintedPage& page)
{
    int sum = 0;
    // Hidden rows occupy no height on the page.
    for (int row : page.rows) sum += sheet.hiddenRows[row] ? 0 : sheet.rowHeights[row];
    return sum;
}

TEST(PageLayoutTest, LongTableRepeatsItsHeaderOnEveryPage)
{
    const PrintLayout layout = loadedCopy(fixture("template.xml"), test::reportWithFreeRows(120)).RecalcSpreadSheet();
    const auto pages = pagesOf(layout, "Таблица 1");
    ASSERT_GE(pages.size(), 3u);
    const Sheet& sheet = layout.book.sheets[pages[0]->sheet];
    // There is one break for each page after the first.
    EXPECT_EQ(sheet.pageBreaks.size(), pages.size() - 1);
    std::vector<int> header(static_cast<std::size_t>(sheet.lastHeaderRow - sheet.firstHeaderRow + 1));
    std::iota(header.begin(), header.end(), sheet.firstHeaderRow);
    int previousLast = -1;
    // Each later page must open with the header rows firstHeaderRow..lastHeaderRow. It then
    // continues at the row after the previous page's last row, which is also the recorded break.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const PrintedPage& page = *pages[p];
        EXPECT_LE(pageHeight(sheet, page), PageGeometry::kPageBodyHeight) << "page " << p;
        if (p > 0) {
            ASSERT_GT(page.rows.size(), header.size());
            EXPECT_EQ(std::vector<int>(page.rows.begin(), page.rows.begin() + header.size()), header);
            EXPECT_EQ(page.rows[header.size()], previousLast + 1) << "no row lost or repeated";
            EXPECT_EQ(page.rows[header.size()], sheet.pageBreaks[p - 1]);
        }
        previousLast = page.rows.back();
        EXPECT_TRUE(page.numbered);
    }
    // The last page reaches the sheet's final row, so nothing is dropped at the end.
    EXPECT_EQ(previousLast, sheet.rowCount() - 1);
}

TEST(PageLayoutTest, TitleSheetIsOnePageWithoutNumberAndPagesAreCountedInOrder)
{
    const PrintLayout layout = loadedCopy(fixture("template.xml"), fixture("report.xml")).RecalcSpreadSheet();
    // The fixture gives five pages. The title sheet fills the first page with its 22 rows and
    // carries no number, yet numbering counts it, so pages are numbered 1 to 5.
    ASSERT_EQ(layout.pages.size(), 5u);
    EXPECT_FALSE(layout.pages[0].numbered);
    EXPECT_TRUE(layout.pages[0].rows.size() == 22u);
    for (std::size_t p = 0; p < layout.pages.size(); ++p) EXPECT_EQ(layout.pages[p].number, static_cast<int>(p) + 1);
    EXPECT_TRUE(layout.pages[1].numbered);
}

TEST(PageLayoutTest, WideSheetIsScaledToThePrintableWidth)
{
    Sheet sheet;
    sheet.columnWidths = {0, 800, 600, 400, 1};
    // The widths sum to 1801, above 900, so each is multiplied by 900/1801 and rounded down. For
    // example, 800 gives 399.78 and then 399, and 1 gives 0; the zero column stays 0.
    scaleColumns(sheet, 900);
    EXPECT_EQ(sheet.columnWidths, (std::vector<int>{0, 399, 299, 199, 0}));
    Sheet narrow;
    narrow.columnWidths = {1, 100};
    // A total of 101 already fits, so the widths are left untouched.
    scaleColumns(narrow, 900);
    EXPECT_EQ(narrow.columnWidths, (std::vector<int>{1, 100}));

    // A tenfold name column makes the fixture's sheets too wide, so every sheet of the layout must
    // be scaled to fit.
    const std::string wide =
        test::replaced(fixture("template.xml"), "WIDTH_COL_NAME=\"300\" WIDTH_COL_UOM", "WIDTH_COL_NAME=\"3000\" WIDTH_COL_UOM");
    const PrintLayout layout = loadedCopy(wide, fixture("report.xml")).RecalcSpreadSheet();
    for (const Sheet& s : layout.book.sheets)
        EXPECT_LE(std::accumulate(s.columnWidths.begin(), s.columnWidths.end(), 0), PageGeometry::kPrintableWidth) << s.name;
}

TEST(PageLayoutTest, HeaderTallerThanAPageShrinksTheFonts)
{
    TSpreadSheetReport book;
    Sheet sheet;
    sheet.name = "Таблица 1";
    sheet.setColumnWidth(0, 1);
    sheet.setColumnWidth(1, 60);
    CellStyle style;
    style.wrap = true;
    // A header whose long text needs more than a page at 10 points.
    std::string text;
    // 90 words in a 60-wide wrapping column give a row taller than the page body, as the ASSERT
    // after fitting confirms.
    for (int i = 0; i < 90; ++i) text += "слово ";
    sheet.setCell(0, 1, text, style);
    sheet.firstHeaderRow = 0;
    sheet.lastHeaderRow = 0;
    for (int r = 1; r < 60; ++r) sheet.setCell(r, 1, "x", style);
    book.sheets.push_back(sheet);
    book.fitRowHeights(book.sheets[0]);
    ASSERT_GT(book.sheets[0].rowHeights[0], PageGeometry::kPageBodyHeight);
    // paginate works on a copy: in the layout the font drops below 10 and the row fits the page
    // body, while book keeps size 10.
    const PrintLayout layout = paginate(book);
    EXPECT_LT(layout.book.sheets[0].cells.at({0, 1}).style.fontSize, 10);
    EXPECT_LE(layout.book.sheets[0].rowHeights[0], PageGeometry::kPageBodyHeight);
    EXPECT_GE(layout.pages.size(), 2u);
    EXPECT_EQ(book.sheets[0].cells.at({0, 1}).style.fontSize, 10) << "the workbook itself is left as it was";
}

TEST(PageLayoutTest, BreakGoesBeforeAMergedRange)
{
    TSpreadSheetReport book;
    Sheet sheet;
    sheet.setColumnWidth(1, 100);
    for (int r = 0; r < 40; ++r) sheet.setCell(r, 1, "x", {});
    // Rows 26 to 30 are merged. With a page holding 27 to 29 rows, a break at perPage would fall
    // inside the range, so the single break must move up to row 26, and rows 26 to 39 then fit on
    // the second page.
    sheet.setRange({26, 1, 30, 1}, "merged", {});
    book.sheets.push_back(sheet);
    book.fitRowHeights(book.sheets[0]);
    const int rowHeight = book.sheets[0].rowHeights[0];
    const int perPage = PageGeometry::kPageBodyHeight / rowHeight;
    ASSERT_GT(perPage, 26);
    ASSERT_LT(perPage, 30) << "the fixture wants the page to end inside the range";
    const PrintLayout layout = paginate(book);
    ASSERT_EQ(layout.book.sheets[0].pageBreaks, std::vector<int>{26});
}

}  // namespace
}  // namespace ovidat::printing
