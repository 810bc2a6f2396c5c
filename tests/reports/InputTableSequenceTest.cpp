/*
 * Drives the input table with seeded random name, value and number edits, deletions and saves on
 * three sample tables. After every step it checks that records stay in grid order and that each
 * block's numbers are exactly 1..BlockCounter. It also checks that each block keeps an incomplete
 * row and that a reference row with a chosen reference has a row id. After 400 steps the table is
 * saved, rebuilt from the report and compared record by record with its state before the rebuild.
 */
#include <map>
#include <random>
#include <set>

#include "InputTableTestSupport.h"

namespace ovidat::reports::test {
namespace {

// Long random sequences of edits, deletions and saves keep every block well formed.
class Sequence : public InputTableFixture {
protected:
    // A fixed seed makes every run replay the same sequence, so a failure can be reproduced.
    std::mt19937 random{20241};

    // Returns a uniformly chosen index from 0 to count-1.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    // Numbers of each block run 1..counter, each block keeps an empty input row, records are in grid order.
    void checkInvariants(const std::string& step)
    {
        // A set per block collapses duplicate numbers. With counter 3, the numbers {1,2,3} pass,
        // while {1,3} or a duplicated {1,1,2,3} fail the size check against the counter.
        std::map<std::int64_t, std::set<std::int32_t>> numbers;
        std::map<std::int64_t, int> incomplete;  // the empty input row (renumbering may move it up)
        for (int i = 0; i < table.RecordCount(); ++i) {
            const TInputRecord& r = table.Record(i);
            if (i > 0) {
                const TInputRecord& p = table.Record(i - 1);
                // Grid order means ascending by template row, then by number within it.
                ASSERT_TRUE(p.NumberDRow < r.NumberDRow || (p.NumberDRow == r.NumberDRow && p.Number <= r.Number))
                    << step << " order at " << i;
            }
            // Only block rows carry block numbers; fixed rows are checked for order alone.
            if (!r.isBlockRow()) continue;
            numbers[r.IdDRow].insert(r.Number);
            if (!table.IsRecordComplete(i)) ++incomplete[r.IdDRow];
            // A row with a chosen reference must have been given a row id.
            if (r.isReferenceRow() && r.IdRef != -1) {
                ASSERT_NE(r.IdRow, -1) << step;
            }
        }
        for (const auto& [block, used] : numbers) {
            ASSERT_EQ(*used.begin(), 1) << step;
            ASSERT_EQ(static_cast<std::int32_t>(used.size()), table.BlockCounter(block)) << step;
            ASSERT_EQ(*used.rbegin(), table.BlockCounter(block)) << step;
            ASSERT_GT(incomplete[block], 0) << step << " block " << block;
        }
    }

    void randomStep(int step)
    {
        const int record = pick(table.RecordCount());
        const int column = pick(table.ColumnCount());
        const TInputRecord& r = table.Record(record);
        // Six kinds of step are chosen evenly. The default case clears a cell, and saves happen
        // with a random flag.
        switch (pick(6)) {
            case 0:
                // A reference row can only take one of its offered references. Other rows get a
                // fresh name, and one time in three an empty one.
                if (r.isReferenceRow()) {
                    const auto choices = table.ReferenceChoices(record, fldName);
                    if (!choices.empty())
                        table.SetCellReference(
                            record, choices[static_cast<std::size_t>(pick(static_cast<int>(choices.size())))].IdRef);
                } else {
                    table.SetCellText(record, fldName, pick(3) == 0 ? "" : "Вид " + std::to_string(step));
                }
                break;
            case 1:
                // Puts a small random integer into any column, including ones where the table
                // refuses it.
                table.SetCellText(record, column, std::to_string(pick(50)));
                break;
            case 2:
                // Renumbers to a value in 1..counter. The max keeps pick's count at least 1 when a
                // block's counter is zero.
                table.SetCellText(record, fldNumber,
                                  std::to_string(1 + pick(std::max(1, table.BlockCounter(r.IdDRow)))));
                break;
            case 3:
                table.DeleteRowFromTable(record, false);
                break;
            case 4:
                table.SaveCurrentTable(pick(2) == 0);
                break;
            default:
                table.SetCellText(record, column, "");
                break;
        }
    }
};

TEST_F(Sequence, BlocksStayWellFormedAndSavedRowsReadBack)
{
    for (const std::int64_t id : {kIndustryTable, kProductTable, kExportTable}) {
        table.BuildTable(id);
        for (int step = 0; step < 400; ++step) {
            randomStep(step);
            checkInvariants("table " + std::to_string(id) + " step " + std::to_string(step));
            // Stops after the first broken invariant rather than piling up failures from a
            // corrupted table.
            if (HasFatalFailure()) return;
        }
        // Saving and rebuilding must reproduce number, reference, name and values of every record
        // in the same order.
        table.Save(true);
        std::vector<TInputRecord> before = table.records();
        table.BuildTable(id);
        ASSERT_EQ(table.RecordCount(), static_cast<int>(before.size())) << id;
        for (int i = 0; i < table.RecordCount(); ++i) {
            EXPECT_EQ(table.Record(i).Number, before[static_cast<std::size_t>(i)].Number) << id << " " << i;
            EXPECT_EQ(table.Record(i).IdRef, before[static_cast<std::size_t>(i)].IdRef) << id << " " << i;
            EXPECT_EQ(table.Record(i).Name, before[static_cast<std::size_t>(i)].Name) << id << " " << i;
            EXPECT_EQ(table.Record(i).Values, before[static_cast<std::size_t>(i)].Values) << id << " " << i;
        }
    }
    // Messages accumulate across all three tables.
    EXPECT_FALSE(ui.messages().empty());  // some random texts were refused
}

}  // namespace
}  // namespace ovidat::reports::test
