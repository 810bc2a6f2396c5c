/*
 * Draws one laid-out page onto an IPageCanvas. gridOf maps the page's rows and the sheet's columns
 * to pixel positions. Each cell whose row is on the page is then drawn once, at the top-left cell
 * of its merged range, with its background, text and borders. drawText breaks the text with
 * layoutLines using the workbook's font metrics, aligns each line itself and passes the measured
 * width to the canvas. Each page sits between beginPage and endPage, with an optional centred page
 * number above the body.
 */
#include "printing/PageRenderer.h"

#include <map>
#include <string_view>
#include <vector>

namespace ovidat::printing {

namespace {

// Positions are page pixels starting at kMargin. `left` has one more entry than there are column
// widths: the right edge of the last column.
struct PageGrid {
    std::map<int, double> top;     // sheet row -> y
    std::map<int, double> height;  // sheet row -> height on the page
    std::vector<double> left;      // column -> x
};

PageGrid gridOf(const Sheet& sheet, const PrintedPage& page)
{
    PageGrid grid;
    double y = PageGeometry::kMargin;
    for (int row : page.rows) {
        const bool hidden = row < static_cast<int>(sheet.hiddenRows.size()) && sheet.hiddenRows[row];
        const double h = hidden || row >= static_cast<int>(sheet.rowHeights.size()) ? 0 : sheet.rowHeights[row];
        // When a row appears twice, its first position is kept, but y still advances past both
        // occurrences.
        if (!grid.top.count(row)) {
            grid.top[row] = y;
            grid.height[row] = h;
        }
        y += h;
    }
    double x = PageGeometry::kMargin;
    for (int width : sheet.columnWidths) {
        grid.left.push_back(x);
        x += width;
    }
    grid.left.push_back(x);
    return grid;
}

double columnLeft(const PageGrid& grid, int col)
{
    if (col < static_cast<int>(grid.left.size())) return grid.left[col];
    // Columns beyond columnWidths are 64 pixels wide each. With 3 widths, `left` has 4 entries and
    // column 5 starts at left[3] + 128.
    return grid.left.back() + 64.0 * (col - static_cast<int>(grid.left.size()) + 1);
}

// Lays the text out in the cell, less its padding, and draws it line by line; text that
// does not fit (a line too wide to wrap, or a row made too low by hand) is clipped.
void drawText(const TSpreadSheetReport& book, double x, double y, double w, double h, const SheetCell& cell,
              IPageCanvas& canvas)
{
    IFontMetrics& metrics = book.fontMetrics();
    const CellStyle& style = cell.style;
    const auto advance = [&](std::string_view piece) { return metrics.advance(book.fontName, style.fontSize, piece); };
    const double left = x + kCellPaddingX;
    // Padding is taken off both sides for wrapping and alignment, while the clip rectangle uses
    // the full cell.
    const double width = w - 2 * kCellPaddingX;
    const std::vector<std::string> lines = layoutLines(cell.text, width, style.wrap, advance);
    const LineMetrics line = metrics.line(book.fontName, style.fontSize);
    const double total = line.height * static_cast<double>(lines.size());
    double top = y + kCellPaddingY;
    // Centred text ignores the vertical padding, while top and bottom alignment keep it. Example:
    // h 30 and two lines of height 12 give a total of 24 and a centred top of y + 3.
    if (style.vAlign == VAlign::Centre) top = y + (h - total) / 2;
    if (style.vAlign == VAlign::Bottom) top = y + h - kCellPaddingY - total;
    std::vector<double> widths;
    // A clip is set up only when some line is wider than the padded width or the lines are taller
    // than the whole cell.
    bool clip = total > h;
    for (const std::string& text : lines) {
        widths.push_back(advance(text));
        clip = clip || widths.back() > width;
    }
    if (clip) canvas.beginClip(x, y, w, h);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        double start = left;
        if (style.hAlign == HAlign::Centre) start = left + (width - widths[i]) / 2;
        if (style.hAlign == HAlign::Right) start = left + width - widths[i];
        // Each baseline lies one ascent below `top`, plus one line height for every line before
        // it.
        canvas.textLine(start, top + line.ascent + line.height * static_cast<double>(i), lines[i], book.fontName,
                        style.fontSize, widths[i]);
    }
    if (clip) canvas.endClip();
}

void drawCell(const TSpreadSheetReport& book, const PageGrid& grid, const MergedRange& range, const SheetCell& cell,
              IPageCanvas& canvas)
{
    const double x = columnLeft(grid, range.firstCol);
    const double w = columnLeft(grid, range.lastCol + 1) - x;
    // renderPage only passes ranges whose first row is on the page, so at() always finds it.
    const double y = grid.top.at(range.firstRow);
    double h = 0;
    // Rows of the range that fall on another page add nothing to the height.
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        if (grid.height.count(r)) h += grid.height.at(r);
    // A range whose rows are all hidden or off the page, or whose columns have no width, draws
    // nothing, not even borders.
    if (h <= 0 || w <= 0) return;
    const CellStyle& style = cell.style;
    // A background of zero means no fill; any other value goes to fillRect as BGR.
    if (style.background != 0) canvas.fillRect(x, y, w, h, style.background);
    if (!cell.text.empty()) drawText(book, x, y, w, h, cell, canvas);
    // borders holds left, top, right and bottom, in that order.
    if (style.borders[0]) canvas.line(x, y, x, y + h);
    if (style.borders[1]) canvas.line(x, y, x + w, y);
    if (style.borders[2]) canvas.line(x + w, y, x + w, y + h);
    if (style.borders[3]) canvas.line(x, y + h, x + w, y + h);
}

}  // namespace

void renderPage(const PrintLayout& layout, std::size_t index, IPageCanvas& canvas)
{
    const PrintedPage& page = layout.pages.at(index);
    const Sheet& sheet = layout.book.sheets.at(page.sheet);
    const PageGrid grid = gridOf(sheet, page);
    canvas.beginPage();
    if (page.numbered) {
        // The page number reuses drawText in a band 24 pixels high at kHeader, with a default
        // style apart from the centring.
        SheetCell number{std::to_string(page.number), {}};
        number.style.hAlign = HAlign::Centre;
        drawText(layout.book, PageGeometry::kMargin, PageGeometry::kHeader, PageGeometry::kPrintableWidth, 24, number,
                 canvas);
    }
    for (const auto& [position, cell] : sheet.cells) {
        const auto [row, col] = position;
        if (!grid.top.count(row)) continue;
        // Cells covered by a merge but not at its top-left are skipped, so each range is drawn
        // once, with the text and style of its top-left cell.
        const MergedRange* merged = sheet.mergeAt(row, col);
        if (merged && (merged->firstRow != row || merged->firstCol != col)) continue;
        // An unmerged cell is drawn as a range of one row and one column.
        drawCell(layout.book, grid, merged ? *merged : MergedRange{row, col, row, col}, cell, canvas);
    }
    canvas.endPage();
}

void renderPages(const PrintLayout& layout, IPageCanvas& canvas)
{
    for (std::size_t page = 0; page < layout.pages.size(); ++page) renderPage(layout, page, canvas);
}

}  // namespace ovidat::printing
