#include "printing/SpreadSheetReport.h"

#include <algorithm>
#include <cmath>

namespace ovidat::printing {

namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;
constexpr double kCharWidthEm = 0.56;  // average width of a character of a serif font

std::size_t characters(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Lines a paragraph takes when words wrap at `perLine` characters.
int wrappedLines(std::string_view paragraph, std::size_t perLine)
{
    int lines = 1;
    std::size_t used = 0;
    std::size_t start = 0;
    while (start <= paragraph.size()) {
        std::size_t end = paragraph.find(' ', start);
        if (end == std::string_view::npos) end = paragraph.size();
        const std::size_t word = characters(paragraph.substr(start, end - start));
        if (used > 0 && used + 1 + word > perLine) {
            ++lines;
            used = 0;
        }
        if (word > perLine) {
            lines += static_cast<int>((word - 1) / perLine);
            used = word % perLine;
        } else {
            used += (used > 0 ? 1 : 0) + word;
        }
        start = end + 1;
    }
    return lines;
}

HAlign horizontal(int align)
{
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
            if (cell.inMerge) continue;
            const int col = static_cast<int>(c) + 1;
            const CellStyle style = viewStyle(cell, wrap, true);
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
        sheet.setRange({row, 1, row, std::max(columns, 1)}, line.value, style);
        ++row;
    }
    return row;
}

}  // namespace

int Sheet::rowCount() const
{
    int rows = static_cast<int>(rowHeights.size());
    if (!cells.empty()) rows = std::max(rows, cells.rbegin()->first.first + 1);
    for (const MergedRange& range : merges) rows = std::max(rows, range.lastRow + 1);
    return rows;
}

int Sheet::columnCount() const
{
    int columns = static_cast<int>(columnWidths.size());
    for (const auto& [position, cell] : cells) columns = std::max(columns, position.second + 1);
    return columns;
}

void Sheet::ensureRows(int rows)
{
    if (static_cast<int>(rowHeights.size()) < rows) rowHeights.resize(rows, 0);
    if (static_cast<int>(hiddenRows.size()) < rows) hiddenRows.resize(rows, false);
}

void Sheet::setCell(int row, int col, std::string text, const CellStyle& style)
{
    cells[{row, col}] = SheetCell{std::move(text), style};
    ensureRows(row + 1);
}

void Sheet::setRange(const MergedRange& range, std::string text, const CellStyle& style)
{
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstCol; c <= range.lastCol; ++c) cells[{r, c}] = SheetCell{{}, style};
    cells[{range.firstRow, range.firstCol}].text = std::move(text);
    if (range.lastRow > range.firstRow || range.lastCol > range.firstCol) merges.push_back(range);
    ensureRows(range.lastRow + 1);
}

void Sheet::setColumnWidth(int col, int width)
{
    if (static_cast<int>(columnWidths.size()) <= col) columnWidths.resize(col + 1, 64);
    columnWidths[col] = width;
}

const MergedRange* Sheet::mergeAt(int row, int col) const
{
    for (const MergedRange& range : merges)
        if (range.contains(row, col)) return &range;
    return nullptr;
}

void TSpreadSheetReport::fill(const TReportViewData& view, const TdmSettings& settings)
{
    if (settings.flag("DeleteSheets")) sheets.clear();
    const bool wrap = settings.flag("WordBrakeAll");
    std::vector<TRPTViewCell> heldBack;
    for (const ViewPart& part : view.parts) {
        heldBack.insert(heldBack.end(), part.title.begin(), part.title.end());
        for (const ViewTable& table : part.tables) {
            Sheet sheet;
            const std::string caption = table.title.empty() ? std::string() : table.title.front().value;
            sheet.name = sheetName(caption, settings.flag("SheetFullNames"), sheets);
            const int columns = static_cast<int>(table.widths.size());
            int row = writeCaptions(sheet, heldBack, 0, columns);
            heldBack.clear();
            row = writeCaptions(sheet, table.title, row, columns);
            sheet.firstHeaderRow = row;
            row = writeGrid(sheet, table.headers, row, wrap);
            sheet.lastHeaderRow = row - 1;
            writeGrid(sheet, table.records, row, wrap);
            if (!settings.flag("AutoWidth"))
                for (int c = 0; c < columns; ++c) sheet.setColumnWidth(c + 1, table.widths[c]);
            sheets.push_back(std::move(sheet));
        }
    }
    for (Sheet& sheet : sheets) {
        sheet.setColumnWidth(0, 1);
        if (settings.flag("AutoWidth")) {
            for (const auto& [position, cell] : sheet.cells) {
                if (position.second == 0 || sheet.mergeAt(position.first, position.second)) continue;
                const int wanted = static_cast<int>(characters(cell.text) * cell.style.fontSize * kPixelsPerPoint *
                                                    kCharWidthEm) + 8;
                const int current = position.second < static_cast<int>(sheet.columnWidths.size())
                                        ? sheet.columnWidths[position.second]
                                        : 0;
                sheet.setColumnWidth(position.second, std::min(300, std::max(current, wanted)));
            }
        }
        fitRowHeights(sheet);
    }
}

void TSpreadSheetReport::fitRowHeights(Sheet& sheet) const
{
    const int rows = sheet.rowCount();
    sheet.ensureRows(rows);
    const auto lineOf = [](double fontSize) { return static_cast<int>(std::ceil(fontSize * kPixelsPerPoint * 1.5)); };
    std::vector<int> heights(rows, 0);
    for (const auto& [position, cell] : sheet.cells) {
        const auto [row, col] = position;
        heights[row] = std::max(heights[row], lineOf(cell.style.fontSize));
        if (cell.text.empty()) continue;
        int width = 0;
        const MergedRange* range = sheet.mergeAt(row, col);
        if (range && range->lastRow > range->firstRow) continue;  // tall ranges are fitted by their rows
        const int first = range ? range->firstCol : col;
        const int last = range ? range->lastCol : col;
        for (int c = first; c <= last; ++c)
            width += c < static_cast<int>(sheet.columnWidths.size()) ? sheet.columnWidths[c] : 64;
        heights[row] = std::max(heights[row], textHeight(cell.text, width, cell.style.fontSize, cell.style.wrap));
    }
    for (int r = 0; r < rows; ++r) sheet.rowHeights[r] = heights[r] > 0 ? heights[r] : lineOf(defaultFontSize);
}

std::string sheetName(const std::string& caption, bool fullNames, const std::vector<Sheet>& existing)
{
    std::string name;
    if (fullNames) {
        for (char c : caption)
            if (c != ':') name += c;
    } else {
        name = caption.substr(0, caption.find(':'));
    }
    for (char& c : name)
        if (std::string_view("[]*?/\\").find(c) != std::string_view::npos) c = ' ';
    // At most 31 characters, cut on a character boundary.
    std::size_t bytes = 0;
    for (std::size_t count = 0; bytes < name.size() && count < 31; ++count) {
        ++bytes;
        while (bytes < name.size() && (static_cast<unsigned char>(name[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    name.resize(bytes);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\'')) name.pop_back();
    if (name.empty()) name = "Лист";
    const auto taken = [&](const std::string& candidate) {
        return std::any_of(existing.begin(), existing.end(), [&](const Sheet& s) { return s.name == candidate; });
    };
    std::string unique = name;
    for (int n = 2; taken(unique); ++n) unique = name.substr(0, std::min<std::size_t>(name.size(), 24)) + " (" + std::to_string(n) + ")";
    return unique;
}

int textHeight(const std::string& text, int width, double fontSize, bool wrap)
{
    const double charWidth = fontSize * kPixelsPerPoint * kCharWidthEm;
    const auto perLine = static_cast<std::size_t>(std::max(1.0, (width - 6) / charWidth));
    int lines = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view paragraph(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        lines += wrap ? wrappedLines(paragraph, perLine) : 1;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const double lineHeight = fontSize * kPixelsPerPoint * 1.2;
    return static_cast<int>(std::ceil(lines * lineHeight + 6));
}

}  // namespace ovidat::printing
