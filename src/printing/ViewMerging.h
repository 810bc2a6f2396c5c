#pragma once

#include <vector>

#include "printing/ReportViewData.h"

namespace ovidat::printing {

// The last step of the view data: settles the spans of a grid of view cells
// (header or data lines) before the workbook and the word-processor document
// are made from it.
// - A span that reaches past the grid is cut to it.
// - The cells a span covers are merged into it when they are empty or hold the
//   span's own value (marked INMERGE, their text cleared, VMERGE/HMERGE set to
//   continue).
// - A span that covers a different value, or another span, is dissolved: its
//   cells become plain cells again and every value stays visible. A merged
//   range never hides a value.
void mergeEqualNeighbours(std::vector<ViewRow>& rows);

}  // namespace ovidat::printing
