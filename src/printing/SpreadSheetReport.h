#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "printing/FontMetrics.h"
#include "printing/ReportViewData.h"
#include "printing/dmSettings.h"

namespace ovidat::printing {

enum class HAlign { General, Left, Centre, Right };
enum class VAlign { Top, Centre, Bottom };

// The look of a cell. Borders: 0 none, 1 thin (left, top, right, bottom).
struct CellStyle {
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Top;
    bool wrap = false;
    std::uint32_t background = 0;  // 0xBBGGRR, 0 = none
    double fontSize = 10;
    bool text = true;  // number format "@"
    int borders[4] = {0, 0, 0, 0};
    bool operator==(const CellStyle&) const = default;
};

struct SheetCell {
    std::string text;
    CellStyle style;
};

struct MergedRange {
    int firstRow = 0;
    int firstCol = 0;
    int lastRow = 0;
    int lastCol = 0;
    bool contains(int row, int col) const
    {
        return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
};

// One sheet of the workbook. Widths and heights are pixels (96 per inch).
struct Sheet {
    std::string name;
    std::map<std::pair<int, int>, SheetCell> cells;  // (row, column)
    std::vector<MergedRange> merges;
    std::vector<int> columnWidths;
    std::vector<int> rowHeights;  // 0 = not computed yet
    std::vector<bool> hiddenRows;
    std::vector<int> pageBreaks;  // rows a page starts with
    int firstHeaderRow = -1;
    int lastHeaderRow = -1;  // `FLastHeaderRows`
    bool keepWhole = false;  // the title sheet: never broken
    bool pageNumbers = true;

    int rowCount() const;
    int columnCount() const;
    void setCell(int row, int col, std::string text, const CellStyle& style);
    // Sets the text in the first cell and the style in every cell of the range, and merges it.
    void setRange(const MergedRange& range, std::string text, const CellStyle& style);
    void setColumnWidth(int col, int width);
    const MergedRange* mergeAt(int row, int col) const;
    void ensureRows(int rows);
};

// The workbook of a printed copy (`TSpreadSheetReport`).
class TSpreadSheetReport {
public:
    std::vector<Sheet> sheets;
    std::string fontName = "Times New Roman";
    double defaultFontSize = 10;
    // The metrics texts are measured with; null means the metrics of the pdf's fonts.
    IFontMetrics* metrics = nullptr;

    IFontMetrics& fontMetrics() const { return metrics ? *metrics : defaultFontMetrics(); }

    // Fills the table sheets from the view data (`DeleteSheets` clears the book first).
    void fill(const TReportViewData& view, const TdmSettings& settings);
    // Computes the height of every row from the column widths: the lines of each text,
    // wrapped as the pages draw them, in the font's measured line height.
    void fitRowHeights(Sheet& sheet) const;
    // The height in pixels that a text needs in a cell of the given width.
    int textHeight(const std::string& text, int width, double fontSize, bool wrap) const;
    // The width in pixels of the longest of a text's own lines.
    double longestLine(const std::string& text, double fontSize) const;
};

// A sheet name for a caption line: the text before the first ":" (or the whole caption
// without ":" with full names), made valid for a workbook (at most 31 characters, none of
// []*?/\ ) and unique among the names given.
std::string sheetName(const std::string& caption, bool fullNames, const std::vector<Sheet>& existing);

}  // namespace ovidat::printing
