#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/XmlDocument.h"
#include "printing/MetadataInfo.h"
#include "printing/Report.h"
#include "printing/dmSettings.h"

namespace ovidat::printing {

// Kinds of view cells.
enum ViewCellKind { kDocumentTitle = 1, kPartCaption = 2, kTableCaption = 3, kHeaderCell = 4, kDataCell = 5 };
// Alignments of view cells (`ALIGN`).
enum ViewAlign { kAlignCentre = 0, kAlignLeft = 2, kAlignRight = 3, kAlignCentreBoth = 4 };

// One cell of the view data (`TRPTViewCell`).
struct TRPTViewCell {
    int kind = kDataCell;
    std::string value;
    int align = kAlignLeft;
    std::uint32_t color = 0;  // background as 0xBBGGRR, 0 = none
    int col = 1;              // column span
    int row = 1;              // row span
    bool inMerge = false;     // covered by another cell's span
    int vmerge = 0;           // 1 starts, 2 continues (word-processor output)
    int hmerge = 0;
    int width = 0;            // column width of a header cell, pixels
    bool newSheet = false;    // a table caption line that starts a table
};

using ViewRow = std::vector<TRPTViewCell>;

struct ViewTable {
    std::vector<TRPTViewCell> title;  // caption lines (kind 3)
    std::vector<ViewRow> headers;     // kind 4, the numbering row last
    std::vector<ViewRow> records;     // kind 5
    std::vector<int> widths;          // one per column
};

struct ViewPart {
    std::vector<TRPTViewCell> title;  // caption lines (kind 2)
    std::vector<ViewTable> tables;
};

// The view data of a report (`TReportViewData`): the grid of view cells the workbook
// and the word-processor document are made from.
class TReportViewData {
public:
    // Builds the view data of the model; `meta` gives the document title's facts.
    static TReportViewData build(const TReport& report, const TMetadataInfo& info, const TReportMeta& meta,
                                 const TdmSettings& settings, bool blank);

    std::vector<TRPTViewCell> title;  // document title lines (kind 1)
    std::vector<ViewPart> parts;

    // The XML form (root DOCUMENT).
    common::XmlDocument toXml() const;
};

// Roman numerals of a part number (I, II, III, IV ...); the number itself when not positive.
std::string romanNumeral(int number);
// A number text with its integer digits grouped by a space, "." as decimal separator;
// any other text unchanged.
std::string groupDigits(const std::string& text);
// Bijective letters of the Russian alphabet used for numbering: 1 "А", 2 "Б", 3 "В" ...
std::string stubLetter(int number);

}  // namespace ovidat::printing
