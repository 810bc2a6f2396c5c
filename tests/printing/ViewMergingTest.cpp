/*
 * Tests mergeEqualNeighbours on small header grids written as text. `grid` turns the texts into
 * rows of header cells, in which `row` and `col` hold a span's height and width and `inMerge`
 * marks a covered cell. `texts` turns the merged rows back into the same notation. The table of
 * cases then compares the grids before and after, and a second test checks the vmerge and hmerge
 * marks a word processor needs.
 */
#include "printing/ViewMerging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovidat::printing {
namespace {

// A grid from texts: "" an empty cell, "A/2x3" the value A spanning 2 rows and 3 columns,
// "~" a cell covered by a span (INMERGE) that still holds no value, "~B" one holding B.
std::vector<ViewRow> grid(const std::vector<std::vector<std::string>>& texts)
{
    std::vector<ViewRow> rows;
    for (const auto& line : texts) {
        ViewRow row;
        for (const std::string& text : line) {
            TRPTViewCell cell;
            cell.kind = kHeaderCell;
            if (!text.empty() && text[0] == '~') {
                cell.inMerge = true;
                cell.value = text.substr(1);
            } else if (const auto slash = text.find('/'); slash != std::string::npos) {
                cell.value = text.substr(0, slash);
                // stoi stops at the 'x', so "A/2x3" gives row 2 and col 3.
                cell.row = std::stoi(text.substr(slash + 1));
                cell.col = std::stoi(text.substr(text.find('x') + 1));
            } else {
                cell.value = text;
            }
            row.push_back(cell);
        }
        rows.push_back(row);
    }
    return rows;
}

// The grid back as texts: a span "A/2x3", a covered cell "~", a plain cell its value.
std::vector<std::vector<std::string>> texts(const std::vector<ViewRow>& rows)
{
    std::vector<std::vector<std::string>> result;
    for (const ViewRow& row : rows) {
        std::vector<std::string> line;
        for (const TRPTViewCell& cell : row) {
            if (cell.inMerge)
                line.push_back("~" + cell.value);
            else if (cell.row > 1 || cell.col > 1)
                line.push_back(cell.value + "/" + std::to_string(cell.row) + "x" + std::to_string(cell.col));
            else
                line.push_back(cell.value);
        }
        result.push_back(line);
    }
    return result;
}

using Texts = std::vector<std::vector<std::string>>;

TEST(ViewMergingTest, SpansMergeEqualOrEmptyCellsAndDissolveOverOtherValues)
{
    struct Case {
        const char* name;
        Texts before;
        Texts after;
    };
    const Case cases[] = {
        {"empty covered cells merge", {{"A/2x2", "~", "x"}, {"~", "~", "y"}}, {{"A/2x2", "~", "x"}, {"~", "~", "y"}}},
        {"equal values merge into the span", {{"A/1x3", "~A", "A"}}, {{"A/1x3", "~", "~"}}},
        {"a different value dissolves the span", {{"A/1x3", "~", "B"}}, {{"A", "", "B"}}},
        {"a different value below dissolves it", {{"A/2x1", "c"}, {"~B", "d"}}, {{"A", "c"}, {"B", "d"}}},
        {"a span over another span's origin dissolves",
         {{"A/2x2", "~", "c"}, {"~", "B/1x2", "~"}},
         {{"A", "", "c"}, {"", "B/1x2", "~"}}},
        {"spans past the grid are cut to it", {{"A/3x4", "~"}, {"~", "~"}}, {{"A/2x2", "~"}, {"~", "~"}}},
        {"an empty span over a value dissolves", {{"/1x2", "B"}}, {{"", "B"}}},
        {"side-by-side spans both stay", {{"A/1x2", "~", "B/1x2", "~"}}, {{"A/1x2", "~", "B/1x2", "~"}}},
        {"crossing spans: the later one dissolves", {{"x", "A/2x1"}, {"B/1x2", "~"}}, {{"x", "A/2x1"}, {"B", "~"}}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        std::vector<ViewRow> rows = grid(item.before);
        mergeEqualNeighbours(rows);
        EXPECT_EQ(texts(rows), item.after);
    }
}

TEST(ViewMergingTest, MergeMarksTellTheWordProcessorWhereRangesStartAndContinue)
{
    std::vector<ViewRow> rows = grid({{"A/2x2", "~A"}, {"~", "~"}});
    mergeEqualNeighbours(rows);
    // The origin of a span starts both a vertical and a horizontal range, marked 1.
    EXPECT_EQ(rows[0][0].vmerge, 1);
    EXPECT_EQ(rows[0][0].hmerge, 1);
    EXPECT_EQ(rows[0][1].hmerge, 2);
    EXPECT_EQ(rows[1][0].vmerge, 2);
    // The first cell of a continued row carries the span's width, so that row merges across the
    // same two columns.
    EXPECT_EQ(rows[1][0].col, 2);
    EXPECT_EQ(rows[1][1].hmerge, 2);

    // B under the span dissolves it, and every mark is cleared with the widths reset to 1.
    rows = grid({{"A/2x2", "B"}, {"~", "~"}});
    mergeEqualNeighbours(rows);
    for (const ViewRow& row : rows)
        for (const TRPTViewCell& cell : row) {
            EXPECT_EQ(cell.vmerge, 0);
            EXPECT_EQ(cell.hmerge, 0);
            EXPECT_EQ(cell.col, 1);
        }
}

}  // namespace
}  // namespace ovidat::printing
