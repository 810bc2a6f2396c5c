/*
 * Paginates a workbook for print. Each sheet's columns are scaled to the page width, its rows are
 * split into pages of at most kPageBodyHeight pixels, and font sizes are stepped down while no
 * valid split exists. paginate works on its own copy of the book: it calls scaleColumns, loops
 * over breaks and shrink, and then builds PrintedPage entries that repeat the header rows on every
 * page after the first. Row heights come from fitRowHeights, which runs again after any change to
 * widths or fonts.
 */
#include "printing/PageLayout.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace ovidat::printing {

namespace {

// Fonts are never shrunk below this size, which is what ends the shrink loops in paginate.
constexpr double kSmallestFont = 4;

int heightOf(const Sheet& sheet, int row)
{
    // Hidden rows take no space, and rows past the end of rowHeights also count as zero height.
    if (row < static_cast<int>(sheet.hiddenRows.size()) && sheet.hiddenRows[row]) return 0;
    return row < static_cast<int>(sheet.rowHeights.size()) ? sheet.rowHeights[row] : 0;
}

// Lowers every cell font above kSmallestFont by one and refits the row heights. It returns false
// when nothing could shrink, which stops the caller's loop.
bool shrink(const TSpreadSheetReport& book, Sheet& sheet)
{
    bool shrunk = false;
    for (auto& [position, cell] : sheet.cells)
        if (cell.style.fontSize > kSmallestFont) {
            cell.style.fontSize -= 1;
            shrunk = true;
        }
    if (shrunk) book.fitRowHeights(sheet);
    return shrunk;
}

// The row a break before `row` really goes before: the first row of a merged range holding it.
int breakRow(const Sheet& sheet, int row, int pageStart)
{
    // Moves the break up to the start of a merged range that spans `row`, but only when that start
    // lies past the current page start, so the break can never fall back onto the page start.
    // Example: with the page starting at 10 and a merge over rows 15..18, a break at 17 becomes
    // 15.
    for (const MergedRange& range : sheet.merges)
        if (range.firstRow < row && range.lastRow >= row && range.firstRow > pageStart) row = range.firstRow;
    return row;
}

// Page starts of a sheet; empty when a break falls inside the header rows.
std::optional<std::vector<int>> breaks(const Sheet& sheet)
{
    std::vector<int> starts{0};
    const int rows = sheet.rowCount();
    int headerHeight = 0;
    // A negative firstHeaderRow skips this loop, leaving no repeated header and a header height of
    // 0.
    for (int r = sheet.firstHeaderRow; r >= 0 && r <= sheet.lastHeaderRow; ++r) headerHeight += heightOf(sheet, r);
    // A header taller than a page would leave no room for the rows it repeats over.
    if (headerHeight > PageGeometry::kPageBodyHeight) return std::nullopt;
    int sum = 0;
    for (int r = 0; r < rows; ++r) {
        const int h = heightOf(sheet, r);
        // An overflowing row starts a new page, unless it is already the first row of the current
        // page. A single row taller than the body therefore gets a page of its own instead of
        // looping.
        if (sum + h > PageGeometry::kPageBodyHeight && r > starts.back()) {
            const int at = breakRow(sheet, r, starts.back());
            // A break at or before the last header row would split the repeated header itself, so
            // the sheet is rejected and paginate shrinks the fonts and tries again.
            if (at <= sheet.lastHeaderRow) return std::nullopt;
            starts.push_back(at);
            // The new page already carries the repeated header, so its running height starts at
            // the header height. Setting r to at - 1 makes the loop add rows again from the break
            // row.
            sum = headerHeight;
            r = at - 1;
            continue;
        }
        sum += h;
    }
    return starts;
}

int totalHeight(const Sheet& sheet)
{
    int sum = 0;
    for (int r = 0; r < sheet.rowCount(); ++r) sum += heightOf(sheet, r);
    return sum;
}

}  // namespace

bool scaleColumns(Sheet& sheet, int maxWidth)
{
    // Sums in long; a zero or negative total leaves the sheet unchanged.
    const long total = std::accumulate(sheet.columnWidths.begin(), sheet.columnWidths.end(), 0L);
    if (total <= maxWidth || total <= 0) return false;
    // Each width is multiplied before it is divided, so rounding happens per column: widths 600
    // and 600 with maxWidth 1000 become 500 and 500. Rounding down can leave the sum a few pixels
    // under maxWidth.
    for (int& width : sheet.columnWidths) width = static_cast<int>(static_cast<long>(width) * maxWidth / total);
    return true;
}

PrintLayout paginate(const TSpreadSheetReport& book, int maxWidth)
{
    PrintLayout layout{book, {}};
    const int width = maxWidth < 0 ? PageGeometry::kPrintableWidth : maxWidth;
    int number = 0;
    for (std::size_t s = 0; s < layout.book.sheets.size(); ++s) {
        Sheet& sheet = layout.book.sheets[s];
        // Heights were fitted to the widths when the workbook was filled.
        if (scaleColumns(sheet, width) || sheet.rowHeights.size() < static_cast<std::size_t>(sheet.rowCount()))
            layout.book.fitRowHeights(sheet);
        std::vector<int> starts{0};
        if (sheet.keepWhole) {
            // A keepWhole sheet is never split. Its fonts shrink until all rows fit one body
            // height or reach kSmallestFont, and it prints as one page even if it is still too
            // tall.
            while (totalHeight(sheet) > PageGeometry::kPageBodyHeight && shrink(layout.book, sheet)) {}
        } else {
            auto found = breaks(sheet);
            while (!found && shrink(layout.book, sheet)) found = breaks(sheet);
            // If shrinking runs out before a valid split exists, `starts` stays {0} and the sheet
            // prints as a single page holding every row.
            if (found) starts = *found;
        }
        // pageBreaks keeps only the starts after the first, because the first page always begins
        // at row 0.
        sheet.pageBreaks.assign(starts.begin() + 1, starts.end());
        const int rows = sheet.rowCount();
        for (std::size_t p = 0; p < starts.size(); ++p) {
            PrintedPage page;
            page.sheet = static_cast<int>(s);
            page.number = ++number;
            page.numbered = sheet.pageNumbers;
            // Pages after the first begin with the header rows and then list their own rows.
            if (p > 0)
                for (int r = sheet.firstHeaderRow; r >= 0 && r <= sheet.lastHeaderRow; ++r) page.rows.push_back(r);
            const int end = p + 1 < starts.size() ? starts[p + 1] : rows;
            for (int r = starts[p]; r < end; ++r) page.rows.push_back(r);
            layout.pages.push_back(std::move(page));
        }
    }
    return layout;
}

}  // namespace ovidat::printing
