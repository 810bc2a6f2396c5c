/*
 * Exercises GraphCellIndex, a dictionary keyed by TGraphCellRecord that GraphCellDictPrepare
 * builds from report rows, graph cells and the template. Each fixture test fills ReportDatasets
 * through addPositionRow or by hand, calls prepare, and then looks entries up with find on
 * FGraphCellDict. Preparing adds an entry for each cell key, plus calculated entries for the
 * ancestors of reference positions. SumChildrenCells later walks these entries to total a
 * position's children and record their codes and values as text. GetValueGraphCell answers zero
 * until the dictionary has been prepared.
 */
#include <gtest/gtest.h>

#include "ReportSamples.h"
#include "reports/GraphCellIndex.h"

namespace ovidat::reports {
namespace {

using common::Decimal;
using test::makeRow;

constexpr std::int64_t kTable = 5302;  // priority rows: graph 5411 has no unit, 5412 has its own
constexpr std::int64_t kRow = 5511;    // reference block over list 5001, totals filled

// Each test gets a fresh sample template, empty datasets and an unprepared index, so entry counts
// always start from zero.
class GraphCellIndexTest : public ::testing::Test {
protected:
    templates::TemplateDocument templateDocument = test::sampleTemplate();
    ReportDatasets datasets;
    GraphCellIndex index;

    // A reference-block row of table 2 with one cell.
    void addPositionRow(std::int64_t id, std::int64_t position, std::int64_t unit, std::int32_t number,
                        std::int64_t graph, const std::string& value)
    {
        // Row type 3 marks a reference-block row. This is the row type for which key equality
        // ignores the report row.
        ReportRow row = makeRow(id, kTable, kRow, 3);
        row.ID_REF = position;
        row.ID_REFLST = 5001;
        row.ID_UOM = unit;
        row.NUMBER_ROW = number;
        row.CODE_DROW = 300;
        datasets.rows().append(row);
        // The cell is written under the same unit as the row and keyed by the row id, which is how
        // preparation joins a cell to its row.
        datasets.cells().SetValueGraphCell("", value, unit, graph, id);
    }

    void prepare() { index.GraphCellDictPrepare(datasets.rows(), datasets.cells(), templateDocument); }

    // The report row defaults to -1. Because the last field is row type 3, a lookup with this key
    // matches the entry whatever report row it was stored under, as the first test shows.
    static TGraphCellRecord key(std::int64_t position, std::int64_t unit, std::int64_t graph = 5411,
                                std::int64_t reportRow = -1)
    {
        return {kRow, reportRow, graph, position, unit, 3};
    }

    // Returns null when no entry matches. Several tests rely on this to prove an entry was not
    // created.
    const TSumChildren* entry(const TGraphCellRecord& k) { return index.FGraphCellDict()->find(k); }
};

TEST_F(GraphCellIndexTest, KeyEqualityIgnoresTheReportRowOnlyForReferenceRows)
{
    // Only IdRow differs between a and b. With row type 3 that field is ignored, so the keys
    // compare equal.
    const TGraphCellRecord a{1, 10, 2, 3, 4, 3};
    TGraphCellRecord b = a;
    b.IdRow = 11;
    EXPECT_TRUE(sameGraphCell(a, b));
    // Keys that compare equal must also hash equally; otherwise a hash lookup could miss an entry
    // that sameGraphCell would accept.
    EXPECT_EQ(graphCellHash(a), graphCellHash(b));
    b.TypeDRow = 5;
    EXPECT_FALSE(sameGraphCell(a, b));
    // A row of type 1 with no position (-1). Here the report row takes part in the comparison, so
    // changing it from 10 to 11 separates the keys.
    TGraphCellRecord fixed{1, 10, 2, -1, 4, 1};
    TGraphCellRecord other = fixed;
    other.IdRow = 11;
    EXPECT_FALSE(sameGraphCell(fixed, other));
    other.IdRow = 10;
    other.TypeDRow = 2;  // the row type itself is not compared
    EXPECT_TRUE(sameGraphCell(fixed, other));
    EXPECT_EQ(graphCellHash(fixed), graphCellHash(other));
    other.IdUOM = 5;
    EXPECT_FALSE(sameGraphCell(fixed, other));
}

TEST_F(GraphCellIndexTest, CellsCarryTheirTemplateContext)
{
    ReportRow fixed = makeRow(1, 5301, 5501, 1);
    fixed.CODE_DROW = 100;
    datasets.rows().append(fixed);
    datasets.cells().SetValueGraphCell("", "100", 61, 5401, 1);
    datasets.cells().SetValueGraphCell("", "2.50", 61, 5402, 1);  // a dead cell of row 100
    datasets.cells().SetValueGraphCell("", "7", -1, 5404, 1);     // no unit
    addPositionRow(2, 5104, 62, 1, 5411, "10");
    int pumped = 0;
    // The callback fires once for each cell and once for each row visited, so it can drive a
    // progress display. Here there are 4 cells and 2 rows.
    index.GraphCellDictPrepare(datasets.rows(), datasets.cells(), templateDocument, [&] { ++pumped; });

    EXPECT_EQ(pumped, 4 + 2);  // every cell and every row
    // A fixed row is found by its own report row id 1 and position -1. The entry carries the
    // table, the row code and the unit code and name taken from the template.
    const TSumChildren* value = entry({5501, 1, 5401, -1, 61, 1});
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->IdDTable, 5301);
    EXPECT_EQ(value->NumberDTable, 1);
    EXPECT_EQ(value->CodeDRow, 100);
    EXPECT_EQ(value->CodeUOM, "384");
    EXPECT_EQ(value->NameUOM, "тысяча рублей");
    EXPECT_EQ(value->NumberGraphText(), "1");
    EXPECT_TRUE(value->Editing);
    EXPECT_FALSE(value->UOMFromRef);
    EXPECT_FALSE(value->FillingTotals);
    EXPECT_EQ(value->SelfValue, Decimal::fromInt(100));
    // Graph 5402 is a dead cell of row 100. Its entry is not editable, yet it still holds the
    // stored 2.5.
    EXPECT_FALSE(entry({5501, 1, 5402, -1, 61, 1})->Editing);
    EXPECT_EQ(entry({5501, 1, 5402, -1, 61, 1})->SelfValue, Decimal::fromText("2.5"));
    // With no unit, the key uses -1 for IdUOM, and this cell is likewise not editable.
    EXPECT_FALSE(entry({5501, 1, 5404, -1, -1, 1})->Editing);
    EXPECT_EQ(entry({5501, 1, 5404, -1, -1, 1})->NumberGraphText(), "3");

    // The reference-row cell is found through key() with report row 2. It carries the position's
    // code, list, parent and leaf flag. Its unit name comes from the reference, because graph 5411
    // has no unit of its own.
    const TSumChildren* position = entry(key(5104, 62, 5411, 2));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->CodeRef, "A.1.1");
    EXPECT_EQ(position->IdRefLst, 5001);
    EXPECT_EQ(position->IdParentRef, 5102);
    EXPECT_TRUE(position->IsLeaf);
    EXPECT_TRUE(position->FillingTotals);
    EXPECT_TRUE(position->UOMFromRef);
    EXPECT_FALSE(position->Calculated);
    EXPECT_EQ(position->NameUOM, "Тонна");
}

TEST_F(GraphCellIndexTest, AncestorsAreAddedOnceAndOnlyWhereTheUnitIsAllowed)
{
    addPositionRow(1, 5104, 62, 1, 5411, "10");  // grandparent A through parent A.1
    addPositionRow(2, 5105, 62, 2, 5411, "5");   // second child of A.1: nothing new
    addPositionRow(3, 5104, 63, 1, 5411, "7");   // A.1 does not allow kg: no ancestors
    addPositionRow(4, 5107, 64, 1, 5411, "3");   // B allows no unit
    addPositionRow(5, 5107, 65, 1, 5412, "2");   // graph with its own unit: no unit check
    prepare();

    // Five stored cells plus three ancestors. A.1 and A are added under unit 62 by row 1, and row
    // 2 finds them already present. B (5106) is added under unit 65 in graph 5412, where no unit
    // check applies.
    EXPECT_EQ(index.FGraphCellDict()->Count(), 5u + 3u);
    // An ancestor entry is Calculated, with a zero own value. It is still editable and is marked
    // as a full total.
    const TSumChildren* parent = entry(key(5102, 62));
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->Calculated);
    EXPECT_TRUE(parent->SelfValue.isZero());
    EXPECT_EQ(parent->CodeRef, "A.1");
    EXPECT_EQ(parent->IdParentRef, 5101);
    EXPECT_FALSE(parent->IsLeaf);
    EXPECT_TRUE(parent->FullTotal);
    EXPECT_TRUE(parent->Editing);
    EXPECT_NE(entry(key(5101, 62)), nullptr);
    EXPECT_EQ(entry(key(5102, 63)), nullptr);
    EXPECT_EQ(entry(key(5101, 63)), nullptr);
    EXPECT_EQ(entry(key(5106, 64)), nullptr);
    const TSumChildren* dead = entry(key(5106, 65, 5412));
    ASSERT_NE(dead, nullptr);
    EXPECT_FALSE(dead->UOMFromRef);
    EXPECT_FALSE(dead->Editing);  // dead cell of position B in graph 2
    // The stored key of an ancestor has no report row.
    for (const auto& [k, v] : index.FGraphCellDict()->entries()) EXPECT_EQ(k.IdRow == -1, v.Calculated);
}

TEST_F(GraphCellIndexTest, SecondRowOfAPositionReplacesTheFirst)
{
    addPositionRow(1, 5104, 62, 2, 5411, "2");
    addPositionRow(2, 5104, 62, 1, 5411, "1");  // comes first in the rows' order
    prepare();
    // Both rows map to one key because the report row is ignored for reference rows. Rows are
    // taken in number order, so row 2 (value 1) is visited first and row 1 (value 2) then replaces
    // it.
    EXPECT_EQ(entry(key(5104, 62))->SelfValue, Decimal::fromInt(2));
    // One position entry plus its two ancestors, A.1 and A.
    EXPECT_EQ(index.FGraphCellDict()->Count(), 3u);
}

TEST_F(GraphCellIndexTest, ChildrenSumsJoinCodesAndValuesInRowOrder)
{
    addPositionRow(1, 5104, 62, 2, 5411, "10");
    addPositionRow(2, 5105, 62, 1, 5411, "-5");
    prepare();

    // list receives the records that make up the total, and sum is set to the result, not added
    // to.
    std::vector<TChildrenAsTextRecord> list;
    Decimal sum;
    // Summing A expands A.1 on the way. The parts are A.2 (no row, so value 0 and order -1), A'1.2
    // (-5, row 1) and A.1.1 (10, row 2), sorted by row order to give 0 + (-5) + 10 = 5.
    index.SumChildrenCells(key(5101, 62), &list, sum);
    EXPECT_EQ(sum, Decimal::fromInt(5));
    const TSumChildren* total = entry(key(5101, 62));
    EXPECT_TRUE(total->ComputedSum);
    // Codes are quoted, and the apostrophe in A'1.2 is doubled inside the quotes.
    EXPECT_EQ(total->TextCodeRef, "'A.2' + 'A''1.2' + 'A.1.1'");
    // Negative values are wrapped in parentheses, and the parts are joined with "   +   ".
    EXPECT_EQ(total->TextChildrenValue, "0   +   (-5)   +   10");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].RowOrder, -1);
    EXPECT_EQ(list[1].RowOrder, 1);
    // The sub-total A.1 was computed on the way and is reused as one computed entry.
    EXPECT_TRUE(entry(key(5102, 62))->ComputedSum);
    EXPECT_EQ(entry(key(5102, 62))->TextChildrenValue, "(-5)   +   10");
    list.clear();
    // Asking for A.1 again does not expand its children. It returns the stored total as a single
    // Computed record, whose text repeats the sub-total's codes.
    index.SumChildrenCells(key(5102, 62), &list, sum);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].Computed);
    EXPECT_EQ(list[0].TextCodeRef, "'A''1.2' + 'A.1.1'");
    EXPECT_EQ(sum, Decimal::fromInt(5));

    // An unknown position sets sum to zero and adds nothing, so the list still holds the one
    // record from the previous call.
    index.SumChildrenCells(key(5999, 62), &list, sum);
    EXPECT_TRUE(sum.isZero());
    EXPECT_EQ(list.size(), 1u);
}

// A child row without a number orders as -1, like a child without a row: both keep the
// order in which they were visited (A.1.1 before A'1.2).
TEST_F(GraphCellIndexTest, AChildRowWithoutANumberOrdersAsMinusOne)
{
    // kNull stands for a stored row without a number.
    addPositionRow(1, 5104, 62, kNull<std::int32_t>, 5411, "10");
    prepare();
    std::vector<TChildrenAsTextRecord> list;
    Decimal sum;
    index.SumChildrenCells(key(5102, 62), &list, sum);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].RowOrder, -1);
    EXPECT_EQ(list[1].RowOrder, -1);
    // Both children order as -1, so the visit order stays: A.1.1 comes first, then A'1.2 with no
    // row and value 0.
    EXPECT_EQ(entry(key(5102, 62))->TextCodeRef, "'A.1.1' + 'A''1.2'");
    EXPECT_EQ(entry(key(5102, 62))->TextChildrenValue, "10   +   0");
}

TEST_F(GraphCellIndexTest, ACompleteTotalWithItsOwnValueContributesThatValue)
{
    addPositionRow(1, 5104, 62, 2, 5411, "10");
    addPositionRow(2, 5102, 62, 3, 5411, "100");
    addPositionRow(3, 5103, 62, 1, 5411, "0.5");
    prepare();
    Decimal sum;
    // A null list is accepted when only the sum is needed.
    index.SumChildrenCells(key(5101, 62), nullptr, sum);
    // A.1 has its own stored value of 100, so it counts as one child with that value, and A.1.1's
    // 10 is not used: 0.5 + 100 = 100.5.
    EXPECT_EQ(sum, Decimal::fromText("100.5"));
    EXPECT_EQ(entry(key(5101, 62))->TextCodeRef, "'A.2' + 'A.1'");
    // Because A.1 contributed its own value, no sum was computed for it.
    EXPECT_FALSE(entry(key(5102, 62))->ComputedSum);
}

TEST_F(GraphCellIndexTest, MissingPositionStopsPreparationOnlyWhenTheRowHasCells)
{
    // This row's position 5999 is missing from the reference, but the row has no cells.
    // Preparation skips it without an error and leaves the dictionary empty.
    ReportRow noCells = makeRow(1, kTable, kRow, 3);
    noCells.ID_REF = 5999;
    noCells.ID_REFLST = 5001;
    datasets.rows().append(noCells);
    prepare();
    EXPECT_EQ(index.FGraphCellDict()->Count(), 0u);

    // Unprepare clears the prepared state, so the next prepare rebuilds from the datasets.
    index.GraphCellDictUnPrepare();
    EXPECT_FALSE(index.GraphCellDictPrepared());
    addPositionRow(2, 5104, 62, 1, 5411, "1");
    addPositionRow(3, 5998, 62, 2, 5411, "1");
    // Row 3 has a cell and an unknown position 5998, so preparation throws PositionNotFoundError.
    try {
        prepare();
        ADD_FAILURE() << "prepared";
    } catch (const PositionNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Не найдена позиция справочника.");
    }
    // After the throw, the index still counts as prepared and keeps the entry for row 2, which was
    // added before the failure.
    EXPECT_TRUE(index.GraphCellDictPrepared());
    EXPECT_NE(entry(key(5104, 62)), nullptr);
}

TEST_F(GraphCellIndexTest, ValueByReportRowTakesTheFirstEntryOfAnyOrTheGivenUnit)
{
    ReportRow free = makeRow(7, 5301, 5503, 2);
    free.NUMBER_ROW = 1;
    datasets.rows().append(free);
    datasets.cells().SetValueGraphCell("", "4", 61, 5401, 7);
    datasets.cells().SetValueGraphCell("", "6", 62, 5401, 7);
    // Before prepare, the lookup answers zero rather than failing.
    EXPECT_TRUE(index.GetValueGraphCell(61, 5401, 7, 5503).isZero());  // no index yet
    prepare();
    EXPECT_EQ(index.GetValueGraphCell(61, 5401, 7, 5503), Decimal::fromInt(4));
    EXPECT_EQ(index.GetValueGraphCell(62, 5401, 7, 5503), Decimal::fromInt(6));
    // Unit -1 accepts any unit and returns the first matching entry, here the one for unit 61.
    EXPECT_EQ(index.GetValueGraphCell(-1, 5401, 7, 5503), Decimal::fromInt(4));
    // An unknown unit, or an unknown report row, gives zero.
    EXPECT_TRUE(index.GetValueGraphCell(63, 5401, 7, 5503).isZero());
    EXPECT_TRUE(index.GetValueGraphCell(61, 5401, 8, 5503).isZero());
}

TEST(GraphCellIndexHelpersTest, CellKindsAndSharedDecimals)
{
    // Pairs of row type and cell kind. Types 1, 2, 3 and 5 have their own kinds, while 4, 0 and -1
    // all map to 255.
    const std::pair<int, int> kinds[] = {{1, 1}, {2, 5}, {3, 6}, {5, 7}, {4, 255}, {0, 255}, {-1, 255}};
    for (const auto& [type, kind] : kinds) EXPECT_EQ(CellKindOfRowType(type), kind) << type;
    EXPECT_TRUE(ZeroBcd().isZero());
    EXPECT_EQ(OneBCD(), Decimal::fromInt(1));
    EXPECT_EQ(ZeroBCDAsString(), "0");
}

}  // namespace
}  // namespace ovidat::reports
