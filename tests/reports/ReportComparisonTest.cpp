/*
 * Tests CompareReports on pairs of report XML texts made from the sample report by textual edits,
 * and ComparisonLines, which names each change from a template or falls back to raw identifiers.
 * edited swaps exactly one occurrence, and compare parses both texts before comparing. The cases
 * show that new row ids, reordered cells and other spellings of a number are not changes. They
 * also show that each row, cell, comment, person and key change appears once in place order, and
 * that malformed documents are still compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportSamples.h"
#include "reports/ComparisonNames.h"
#include "reports/ReportComparison.h"

namespace ovidat::reports {
namespace {

using test::reportText;

// Replaces the one occurrence of `from` (the fixture must hold it exactly once).
std::string edited(std::string text, const std::string& from, const std::string& to)
{
    // Non-fatal checks let a missing or repeated fragment be reported while the text is still
    // returned, unchanged if the fragment was absent.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // The second search starts one past the first hit to detect a repeat.
    EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

ReportComparison compare(const std::string& older, const std::string& newer)
{
    // Both documents are parsed from text, so the edits act on the XML exactly as written.
    return CompareReports(ReportDocument::parse(older), ReportDocument::parse(newer));
}

TEST(ReportComparisonTest, aSavedCopyWithNewRowIdentifiersIsTheSameReport)
{
    // A new version gets new row identifiers and may write its rows and cells in another
    // order and its numbers in another form; none of that is a change.
    std::string copy = reportText("report.xml");
    // Replaces the quoted six characters of each id, so "9001" becomes "7001", and repeats until
    // no quoted copy remains, renaming every reference to that row.
    for (const std::string id : {"9001", "9002", "9003", "9005", "9006", "9007"})
        while (copy.find("\"" + id + "\"") != std::string::npos)
            copy.replace(copy.find("\"" + id + "\""), 6, "\"7" + id.substr(1) + "\"");
    // Replaces "12.500" with "12.5", the same number in another form.
    copy = edited(copy, "VALUE_GCELL=\"12.500\"", "VALUE_GCELL=\"12.5\"");
    // The cell row is removed from its place and re-added at the end of the cell list as "100.0",
    // changing both its order and its number form.
    copy = edited(copy, "      <row ID_ROWRPT=\"7001\" ID_DGP=\"5401\" ID_UOM=\"61\" VALUE_GCELL=\"100\"/>\n", "");
    copy = edited(copy, "</GRAPH_CELL>",
                  "  <row ID_ROWRPT=\"7001\" ID_DGP=\"5401\" ID_UOM=\"61\" VALUE_GCELL=\"100.0\"/>\n    </GRAPH_CELL>");
    const ReportComparison same = compare(reportText("report.xml"), copy);
    // An unchanged comparison still carries the old comment.
    EXPECT_TRUE(same.empty());
    EXPECT_EQ(same.oldComment, std::optional<std::string>("Квартальный отчет"));
}

TEST(ReportComparisonTest, listsEveryChangeOnceInPlaceOrder)
{
    const std::string older = reportText("report.xml");
    std::string newer = older;
    // Only the kilogram half of the row split by units changes.
    newer = edited(newer, "ID_UOM=\"63\" VALUE_GCELL=\"-3\"", "ID_UOM=\"63\" VALUE_GCELL=\"-4\"");
    // A value cleared, a value typed into an empty cell of the same row.
    newer = edited(newer, "ID_DGP=\"5401\" ID_UOM=\"61\" VALUE_GCELL=\"7.25\"", "ID_DGP=\"5402\" ID_UOM=\"61\" VALUE_GCELL=\"1\"");
    // A free-block row retitled, a reference row removed, another added with a value.
    newer = edited(newer, "VALUE_FREE_ROW=\"\" NUMBER_ROW=\"1\"", "VALUE_FREE_ROW=\"Шифер\" NUMBER_ROW=\"1\"");
    // The reference row is replaced under a new id with number 2 instead of 0, so it must appear
    // as one removal plus one addition, not as a renumbering.
    newer = edited(newer, "      <row ID_ROWRPT=\"9006\" ID_DTABLE=\"5302\" ID_REF=\"5105\" ID_UOM=\"62\" NUMBER_ROW=\"0\" "
                          "ID_DROW=\"5511\" TYPE_ROW=\"3\"/>\n",
                   "      <row ID_ROWRPT=\"9010\" ID_DTABLE=\"5302\" ID_REF=\"5105\" ID_UOM=\"62\" NUMBER_ROW=\"2\" "
                   "ID_DROW=\"5511\" TYPE_ROW=\"3\"/>\n");
    newer = edited(newer, "</GRAPH_CELL>", "  <row ID_ROWRPT=\"9010\" ID_DGP=\"5411\" ID_UOM=\"62\" VALUE_GCELL=\"5\"/>\n    </GRAPH_CELL>");
    newer = edited(newer, "COMMENT=\"Квартальный отчет\"", "COMMENT=\"Исправлен\"");
    newer = edited(newer, "NAME=\"Иванова И. И.\"", "NAME=\"Петров П. П.\"");

    const ReportComparison diff = compare(older, newer);
    // The header key attributes are untouched, so no key change is listed.
    EXPECT_TRUE(diff.keys.empty());
    EXPECT_TRUE(diff.commentChanged);
    EXPECT_EQ(diff.newComment, std::optional<std::string>("Исправлен"));
    ASSERT_EQ(diff.personsRemoved.size(), 1u);
    ASSERT_EQ(diff.personsAdded.size(), 1u);
    EXPECT_EQ(diff.personsAdded[0].NAME, "Петров П. П.");

    std::vector<std::string> rows;
    // Each row change is encoded as kind:ID_DROW/NUMBER_ROW:new text, with "-" when there is none.
    // The expected list shows the retitle as kind 2, the removal as kind 1 and the addition as
    // kind 0.
    for (const RowChange& row : diff.rows)
        rows.push_back(std::to_string(static_cast<int>(row.kind)) + ":" + std::to_string(row.row.ID_DROW) + "/" +
                       std::to_string(row.row.NUMBER_ROW) + ":" + row.newText.value_or("-"));
    EXPECT_EQ(rows, (std::vector<std::string>{"2:5503/1:Шифер", "1:5511/0:-", "0:5511/2:-"}));

    std::vector<std::string> cells;
    // An empty side of "old>new" means the cell had no value in that document.
    for (const CellChange& cell : diff.cells)
        cells.push_back(std::to_string(cell.row.ID_DROW) + "/" + std::to_string(cell.ID_DGP) + "/" +
                        std::to_string(cell.ID_UOM) + ":" + cell.oldValue + ">" + cell.newValue);
    // Place order: the position A.1.1 (5104) before A'1.2 (5105).
    EXPECT_EQ(cells, (std::vector<std::string>{"5503/5401/61:7.25>", "5503/5402/61:>1", "5511/5411/63:-3>-4",
                                                "5511/5411/62:>5"}));
}

TEST(ReportComparisonTest, keysAndBrokenDocumentsDoNotThrow)
{
    const std::string older = reportText("report.xml");
    // Changing ID_P alone is reported as a single key change carrying the attribute and its new
    // value.
    const ReportComparison other = compare(older, edited(older, "ID_P=\"20241\"", "ID_P=\"20242\""));
    ASSERT_EQ(other.keys.size(), 1u);
    EXPECT_EQ(other.keys[0].attribute, "ID_P");
    EXPECT_EQ(other.keys[0].newValue, std::optional<std::string>("20242"));

    // A document without description, a cell of no row and a row twice: compared, not refused.
    const std::string bare =
        "<REPORT_ROOT><REPORT><ROW_REPORT>"
        "<row ID_ROWRPT=\"1\" ID_DTABLE=\"5301\" ID_DROW=\"5501\" TYPE_ROW=\"1\"/>"
        "<row ID_ROWRPT=\"2\" ID_DTABLE=\"5301\" ID_DROW=\"5501\" TYPE_ROW=\"1\"/></ROW_REPORT>"
        "<GRAPH_CELL><row ID_ROWRPT=\"2\" ID_DGP=\"5401\" ID_UOM=\"61\" VALUE_GCELL=\"3\"/>"
        "<row ID_ROWRPT=\"99\" ID_DGP=\"5401\" ID_UOM=\"61\" VALUE_GCELL=\"8\"/></GRAPH_CELL></REPORT></REPORT_ROOT>";
    // Against the full report, the bare document yields four key changes and one added person.
    const ReportComparison broken = compare(bare, older);
    EXPECT_EQ(broken.keys.size(), 4u);
    EXPECT_EQ(broken.personsAdded.size(), 1u);
    // The first copy of row 100 gains the 100, the second one (which held the 3) is gone.
    ASSERT_GE(broken.cells.size(), 2u);
    // Rows sharing the same identity are told apart by occurrence, so copy 0 and copy 1 are
    // compared separately.
    EXPECT_EQ(broken.cells[0].row.occurrence, 0);
    EXPECT_EQ(broken.cells[0].newValue, "100");
    EXPECT_EQ(broken.cells[1].row.occurrence, 1);
    EXPECT_EQ(broken.cells[1].oldValue, "3");
    EXPECT_EQ(broken.cells[1].newValue, "");
}

TEST(ReportComparisonTest, namesPlacesFromTheTemplateOrByTheirIdentifiers)
{
    const std::string older = reportText("report.xml");
    const ReportComparison diff = compare(older, edited(older, "VALUE_GCELL=\"-3\"", "VALUE_GCELL=\"-4\""));
    const auto templateDocument = test::sampleTemplate();
    // With template names, the location spells out the table, row, position, unit, number and
    // graph in words.
    const auto named = ComparisonLines(diff, ComparisonNames(templateDocument.datasets().get()));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].what, "Ячейка");
    EXPECT_EQ(named[0].where, "таблица 2 \"Продукция по видам\", строка 300, позиция A.1.1 \"Изделие А.1.1\", "
                              "ед. изм. \"килограмм\", № 1, графа 1");
    EXPECT_EQ(named[0].oldValue, "-3");
    EXPECT_EQ(named[0].newValue, "-4");

    // Without names, every place falls back to its attribute name and identifier.
    const auto bare = ComparisonLines(diff, ComparisonNames());
    EXPECT_EQ(bare[0].where, "таблица (ID_DTABLE 5302), строка (ID_DROW 5511), позиция (ID_REF 5104), "
                             "ед. изм. (ID_UOM 63), № 1, графа (ID_DGP 5411)");
}

}  // namespace
}  // namespace ovidat::reports
