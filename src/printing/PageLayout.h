#pragma once

#include <vector>

#include "printing/SpreadSheetReport.h"

namespace ovidat::printing {

// The printed page: A4 landscape, margins 12.7 mm, header 6.35 mm, in pixels (96 per inch).
struct PageGeometry {
    static constexpr double kWidth = 297.0 / 25.4 * 96;
    static constexpr double kHeight = 210.0 / 25.4 * 96;
    static constexpr double kMargin = 12.7 / 25.4 * 96;
    static constexpr double kHeader = 6.35 / 25.4 * 96;
    static constexpr int kPrintableWidth = static_cast<int>(kWidth - 2 * kMargin);
    static constexpr int kPageBodyHeight = 639;
};

// One printed page: the rows of one sheet in print order (repeated header rows first).
struct PrintedPage {
    int sheet = 0;
    std::vector<int> rows;
    int number = 0;  // 1-based over the whole document
    bool numbered = true;
};

// The paginated copy: the workbook as printed (columns scaled, fonts shrunk) and its pages.
struct PrintLayout {
    TSpreadSheetReport book;
    std::vector<PrintedPage> pages;
};

// Lays out a copy of the workbook on pages: columns scaled down to the printable width,
// page breaks after 639 pixels of rows with the header rows repeated, fonts made smaller
// while a break would fall inside the header (or the title sheet does not fit one page).
// `maxWidth` -1 means the printable page width.
PrintLayout paginate(const TSpreadSheetReport& book, int maxWidth = -1);

// Scales the columns of a sheet down proportionally when it is wider than `maxWidth`;
// answers whether it did.
bool scaleColumns(Sheet& sheet, int maxWidth);

}  // namespace ovidat::printing
