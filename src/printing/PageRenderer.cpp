#include "printing/PageRenderer.h"

#include <map>

namespace ovidat::printing {

namespace {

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
    return grid.left.back() + 64.0 * (col - static_cast<int>(grid.left.size()) + 1);
}

void drawCell(const TSpreadSheetReport& book, const PageGrid& grid, const MergedRange& range, const SheetCell& cell,
              IPageCanvas& canvas)
{
    const double x = columnLeft(grid, range.firstCol);
    const double w = columnLeft(grid, range.lastCol + 1) - x;
    const double y = grid.top.at(range.firstRow);
    double h = 0;
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        if (grid.height.count(r)) h += grid.height.at(r);
    if (h <= 0 || w <= 0) return;
    const CellStyle& style = cell.style;
    if (style.background != 0) canvas.fillRect(x, y, w, h, style.background);
    if (!cell.text.empty())
        canvas.text(x + 2, y + 1, w - 4, h - 2, cell.text,
                    {book.fontName, style.fontSize, style.hAlign, style.vAlign, style.wrap});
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
    if (page.numbered)
        canvas.text(PageGeometry::kMargin, PageGeometry::kHeader, PageGeometry::kPrintableWidth, 20,
                    std::to_string(page.number), {layout.book.fontName, 10, HAlign::Centre, VAlign::Top, false});
    for (const auto& [position, cell] : sheet.cells) {
        const auto [row, col] = position;
        if (!grid.top.count(row)) continue;
        const MergedRange* merged = sheet.mergeAt(row, col);
        if (merged && (merged->firstRow != row || merged->firstCol != col)) continue;
        drawCell(layout.book, grid, merged ? *merged : MergedRange{row, col, row, col}, cell, canvas);
    }
    canvas.endPage();
}

void renderPages(const PrintLayout& layout, IPageCanvas& canvas)
{
    for (std::size_t page = 0; page < layout.pages.size(); ++page) renderPage(layout, page, canvas);
}

}  // namespace ovidat::printing
