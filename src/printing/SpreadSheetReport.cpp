/*
 * Turns report view data into workbook sheets and sizes their rows and columns. fill walks the
 * parts and tables of the view and gives each table its own Sheet. A sheet holds any held-back
 * part captions and the table captions, each merged across the table's width. Below them come the
 * header and record grids, with view column n placed in sheet column n+1 and column 0 kept as a
 * one-pixel margin. Sheet stores cells in a map keyed by (row, column) plus a list of merged
 * ranges, and grows rowHeights and hiddenRows as cells are set. After filling, every sheet in the
 * book gets its column widths first and then fitRowHeights, because wrapped text height depends on
 * those widths.
 */
#include "printing/SpreadSheetReport.h"

#include <algorithm>
#include <cmath>

namespace ovidat::printing {

namespace {

// Converts font points to pixels at 96 pixels and 72 points per inch.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// Upper bound in pixels for a measured column; under AutoWidth it also trims any larger width
// already set on a sheet.
constexpr int kMaxAutoWidth = 300;

// Sums the widths of the columns under a range; columns beyond the widths vector count as 64
// pixels, the same default setColumnWidth fills gaps with. E.g. columns 1..3 with two stored
// widths give widths[1] + 64 + 64.
int rangeWidth(const Sheet& sheet, const MergedRange& range)
{
    int width = 0;
    for (int c = range.firstCol; c <= range.lastCol; ++c)
        width += c < static_cast<int>(sheet.columnWidths.size()) ? sheet.columnWidths[c] : 64;
    return width;
}

HAlign horizontal(int align)
{
    // kAlignCentre, kAlignCentreBoth and any unknown value all fall to centre.
    switch (align) {
    case kAlignLeft: return HAlign::Left;
    case kAlignRight: return HAlign::Right;
    default: return HAlign::Centre;
    }
}

CellStyle viewStyle(const TRPTViewCell& cell, bool wrap, bool boxed)
{
    CellStyle style;
    style.hAlign = horizontal(cell.align);
    // Only kAlignCentreBoth centres vertically; every other alignment sits at the top.
    style.vAlign = cell.align == kAlignCentreBoth ? VAlign::Centre : VAlign::Top;
    style.wrap = wrap;
    style.background = cell.color;
    if (boxed) std::fill(std::begin(style.borders), std::end(style.borders), 1);
    return style;
}

// Writes the view rows of a table from `row` on; answers the next free row.
int writeGrid(Sheet& sheet, const std::vector<ViewRow>& rows, int row, bool wrap)
{
    for (const ViewRow& cells : rows) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const TRPTViewCell& cell = cells[c];
            // Covered cells are skipped, since the spanning cell's setRange has already styled
            // them and recorded the merge.
            if (cell.inMerge) continue;
            const int col = static_cast<int>(c) + 1;
            const CellStyle style = viewStyle(cell, wrap, true);
            // A spanning cell becomes a merged range: a cell with row 2 and col 3 at sheet
            // position (5, 2) covers rows 5-6 and columns 2-4.
            if (cell.row > 1 || cell.col > 1)
                sheet.setRange({row, col, row + cell.row - 1, col + cell.col - 1}, cell.value, style);
            else
                sheet.setCell(row, col, cell.value, style);
        }
        ++row;
    }
    return row;
}

int writeCaptions(Sheet& sheet, const std::vector<TRPTViewCell>& lines, int row, int columns)
{
    for (const TRPTViewCell& line : lines) {
        CellStyle style = viewStyle(line, true, false);
        style.vAlign = VAlign::Centre;
        // Each caption line is merged across all table columns, at least one, so a table without
        // widths still gets a one-column caption.
        sheet.setRange({row, 1, row, std::max(columns, 1)}, line.value, style);
        ++row;
    }
    return row;
}

}  // namespace

int Sheet::rowCount() const
{
    int rows = static_cast<int>(rowHeights.size());
    // The map is ordered by (row, column), so its last key carries the largest row.
    if (!cells.empty()) rows = std::max(rows, cells.rbegin()->first.first + 1);
    for (const MergedRange& range : merges) rows = std::max(rows, range.lastRow + 1);
    return rows;
}

int Sheet::columnCount() const
{
    int columns = static_cast<int>(columnWidths.size());
    // setRange stores a cell at every position of a range, so stored cells alone already reach the
    // last merged column.
    for (const auto& [position, cell] : cells) columns = std::max(columns, position.second + 1);
    return columns;
}

void Sheet::ensureRows(int rows)
{
    // Only grows: new rows get height 0 (not computed yet) and are visible.
    if (static_cast<int>(rowHeights.size()) < rows) rowHeights.resize(rows, 0);
    if (static_cast<int>(hiddenRows.size()) < rows) hiddenRows.resize(rows, false);
}

void Sheet::setCell(int row, int col, std::string text, const CellStyle& style)
{
    // Replaces any cell already at that position.
    cells[{row, col}] = SheetCell{std::move(text), style};
    ensureRows(row + 1);
}

void Sheet::setRange(const MergedRange& range, std::string text, const CellStyle& style)
{
    // Every position of the range gets the style with empty text, so borders and background cover
    // the whole merge; only the top-left cell then receives the text.
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstCol; c <= range.lastCol; ++c) cells[{r, c}] = SheetCell{{}, style};
    cells[{range.firstRow, range.firstCol}].text = std::move(text);
    // A one-cell range is stored only as a cell, never as a merge.
    if (range.lastRow > range.firstRow || range.lastCol > range.firstCol) merges.push_back(range);
    ensureRows(range.lastRow + 1);
}

void Sheet::setColumnWidth(int col, int width)
{
    // Columns added to fill a gap default to 64 pixels.
    if (static_cast<int>(columnWidths.size()) <= col) columnWidths.resize(col + 1, 64);
    columnWidths[col] = width;
}

const MergedRange* Sheet::mergeAt(int row, int col) const
{
    // Linear scan; with overlapping ranges the first recorded one wins.
    for (const MergedRange& range : merges)
        if (range.contains(row, col)) return &range;
    return nullptr;
}

void TSpreadSheetReport::fill(const TReportViewData& view, const TdmSettings& settings)
{
    if (settings.flag("DeleteSheets")) sheets.clear();
    const bool wrap = settings.flag("WordBrakeAll");
    // Part captions wait here and open the next table's sheet. A part without tables passes its
    // captions on to the following part's first table, and captions after the last table are never
    // written.
    std::vector<TRPTViewCell> heldBack;
    for (const ViewPart& part : view.parts) {
        heldBack.insert(heldBack.end(), part.title.begin(), part.title.end());
        for (const ViewTable& table : part.tables) {
            Sheet sheet;
            const std::string caption = table.title.empty() ? std::string() : table.title.front().value;
            // Only the first caption line names the sheet, made unique against the sheets already
            // in the book.
            sheet.name = sheetName(caption, settings.flag("SheetFullNames"), sheets);
            const int columns = static_cast<int>(table.widths.size());
            int row = writeCaptions(sheet, heldBack, 0, columns);
            heldBack.clear();
            row = writeCaptions(sheet, table.title, row, columns);
            // With no header rows, lastHeaderRow ends as firstHeaderRow - 1.
            sheet.firstHeaderRow = row;
            row = writeGrid(sheet, table.headers, row, wrap);
            sheet.lastHeaderRow = row - 1;
            writeGrid(sheet, table.records, row, wrap);
            // View widths go to sheet columns 1..n; under AutoWidth they are left unset and
            // measured below instead.
            if (!settings.flag("AutoWidth"))
                for (int c = 0; c < columns; ++c) sheet.setColumnWidth(c + 1, table.widths[c]);
            sheets.push_back(std::move(sheet));
        }
    }
    // This pass covers every sheet in the book, including sheets present before fill unless
    // DeleteSheets removed them.
    for (Sheet& sheet : sheets) {
        sheet.setColumnWidth(0, 1);
        if (settings.flag("AutoWidth")) {
            for (const auto& [position, cell] : sheet.cells) {
                // The margin column and merged cells are skipped, so a text spread over several
                // columns never widens any one of them.
                if (position.second == 0 || sheet.mergeAt(position.first, position.second)) continue;
                const double longest = longestLine(cell.text, cell.style.fontSize);
                // The longest line plus padding on both sides plus two pixels: a 100.4-pixel line
                // wants ceil(100.4 + 2·kCellPaddingX) + 2.
                const int wanted = static_cast<int>(std::ceil(longest + 2 * kCellPaddingX)) + 2;
                const int current = position.second < static_cast<int>(sheet.columnWidths.size())
                                        ? sheet.columnWidths[position.second]
                                        : 0;
                // Across a column's cells the width only grows, but never past kMaxAutoWidth.
                sheet.setColumnWidth(position.second, std::min(kMaxAutoWidth, std::max(current, wanted)));
            }
        }
        // Runs after the widths are final, because the height of wrapped text depends on them.
        fitRowHeights(sheet);
    }
}

void TSpreadSheetReport::fitRowHeights(Sheet& sheet) const
{
    const int rows = sheet.rowCount();
    // Grows hiddenRows as well, since it is indexed for every row below.
    sheet.ensureRows(rows);
    // One line is 1.5 times the font size in pixels, so 10 pt gives about 20 pixels.
    const auto lineOf = [](double fontSize) { return static_cast<int>(std::ceil(fontSize * kPixelsPerPoint * 1.5)); };
    std::vector<int> heights(rows, 0);
    std::vector<std::pair<const MergedRange*, int>> tall;  // ranges over several rows, the height they need
    for (const auto& [position, cell] : sheet.cells) {
        const auto [row, col] = position;
        // Every row holding a cell, even an empty one, is at least one line of that cell's font.
        heights[row] = std::max(heights[row], lineOf(cell.style.fontSize));
        if (cell.text.empty()) continue;
        const MergedRange* range = sheet.mergeAt(row, col);
        const MergedRange single{row, col, row, col};
        // Text is measured against the full width of its merge, or of its own column.
        const int width = rangeWidth(sheet, range ? *range : single);
        const int needed = textHeight(cell.text, width, cell.style.fontSize, cell.style.wrap);
        // Ranges over several rows are settled after all single-row heights are known; any other
        // text raises only its own row.
        if (range && range->lastRow > range->firstRow) tall.emplace_back(range, needed);
        else heights[row] = std::max(heights[row], needed);
    }
    // Rows without any cell get one line of the default font.
    for (int r = 0; r < rows; ++r)
        if (heights[r] == 0) heights[r] = lineOf(defaultFontSize);
    // A range over several rows that needs more than its rows give grows by its last row.
    for (const auto& [range, needed] : tall) {
        // Hidden rows add nothing. E.g. a range over rows 3-4 at 20 pixels each that needs 55
        // makes row 4 35 pixels.
        int have = 0;
        for (int r = range->firstRow; r <= range->lastRow; ++r) have += sheet.hiddenRows[r] ? 0 : heights[r];
        if (needed > have) heights[range->lastRow] += needed - have;
    }
    for (int r = 0; r < rows; ++r) sheet.rowHeights[r] = heights[r];
}

std::string sheetName(const std::string& caption, bool fullNames, const std::vector<Sheet>& existing)
{
    std::string name;
    // With full names every ':' is removed; otherwise the name stops at the first ':', or is the
    // whole caption when there is none.
    if (fullNames) {
        for (char c : caption)
            if (c != ':') name += c;
    } else {
        name = caption.substr(0, caption.find(':'));
    }
    // Characters a workbook refuses in sheet names become spaces.
    for (char& c : name)
        if (std::string_view("[]*?/\\").find(c) != std::string_view::npos) c = ' ';
    // At most 31 characters, cut on a character boundary.
    std::size_t bytes = 0;
    // Counts UTF-8 characters: each lead byte steps forward and takes the continuation bytes
    // (10xxxxxx) after it along, so the 31-character cut never splits a character.
    for (std::size_t count = 0; bytes < name.size() && count < 31; ++count) {
        ++bytes;
        while (bytes < name.size() && (static_cast<unsigned char>(name[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    name.resize(bytes);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\'')) name.pop_back();
    // Trailing spaces and apostrophes have been stripped; a name left empty falls back to a fixed
    // default.
    if (name.empty()) name = "Лист";
    const auto taken = [&](const std::string& candidate) {
        return std::any_of(existing.begin(), existing.end(), [&](const Sheet& s) { return s.name == candidate; });
    };
    std::string unique = name;
    // A taken name gets a counter on its first 24 bytes, starting at 2: "Costs" taken gives "Costs
    // (2)", then "Costs (3)".
    for (int n = 2; taken(unique); ++n) unique = name.substr(0, std::min<std::size_t>(name.size(), 24)) + " (" + std::to_string(n) + ")";
    return unique;
}

int TSpreadSheetReport::textHeight(const std::string& text, int width, double fontSize, bool wrap) const
{
    IFontMetrics& measure = fontMetrics();
    const auto advance = [&](std::string_view piece) { return measure.advance(fontName, fontSize, piece); };
    // Padding on both sides comes off the width before the text is laid out.
    const std::size_t lines = layoutLines(text, width - 2 * kCellPaddingX, wrap, advance).size();
    // Lines times the font's line height plus top and bottom padding, rounded up: 3 lines of 15.2
    // give ceil(45.6 + 2·kCellPaddingY).
    return static_cast<int>(std::ceil(static_cast<double>(lines) * measure.line(fontName, fontSize).height +
                                      2 * kCellPaddingY));
}

double TSpreadSheetReport::longestLine(const std::string& text, double fontSize) const
{
    IFontMetrics& measure = fontMetrics();
    const auto advance = [&](std::string_view piece) { return measure.advance(fontName, fontSize, piece); };
    double longest = 0;
    // Wrapping is off, so each line measured is one of the text's own lines.
    for (const std::string& line : layoutLines(text, 0, false, advance)) longest = std::max(longest, advance(line));
    return longest;
}

}  // namespace ovidat::printing
