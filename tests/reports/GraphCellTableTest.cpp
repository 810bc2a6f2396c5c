/*
 * Checks GraphCellTable, the in-memory store of graph cell values keyed by unit, graph and report
 * row. Writing the text "0" removes a record instead of storing it, and reading an absent cell
 * gives "0". A closed table ignores writes and reads as empty until it is opened again. Records
 * keep their insertion order, and an edit stays in place. A randomized run compares all of this
 * against a std::map model.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "reports/GraphCellTable.h"

namespace ovidat::reports {
namespace {

TEST(GraphCellTableTest, ZeroIsNeverStored)
{
    GraphCellTable cells;
    // The first argument ends up in NUMBER_DGP, as checked below. The last three are unit, graph
    // and report row.
    cells.SetValueGraphCell("1", "0", 5, 10, 100);
    EXPECT_TRUE(cells.empty());
    // An absent cell reads as "0", so a reader cannot tell a zero from a missing record.
    EXPECT_EQ(cells.GetValueGraphCellAsString(5, 10, 100), "0");

    cells.SetValueGraphCell("1", "12.5", 5, 10, 100);
    cells.SetValueGraphCell("2", "-3", 5, 11, 100);
    EXPECT_EQ(cells.GetValueGraphCellAsString(5, 10, 100), "12.5");
    cells.SetValueGraphCell("1", "7", 5, 10, 100);
    // FindGraphCell moves current() to the found record, which cell() then reads. Rewriting 12.5
    // with 7 replaced the value of the same record.
    ASSERT_TRUE(cells.FindGraphCell(5, 10, 100));
    EXPECT_EQ(cells.cell(cells.current()).VALUE_GCELL, "7");
    EXPECT_EQ(cells.cell(cells.current()).NUMBER_DGP, "1");

    cells.SetValueGraphCell("1", "0", 5, 10, 100);
    EXPECT_FALSE(cells.FindGraphCell(5, 10, 100));
    // Only the record for graph 11 remains.
    EXPECT_EQ(cells.size(), 1u);
    // The zero text is compared as text: only "0" means zero.
    cells.SetValueGraphCell("1", "0.00", 6, 10, 100);
    EXPECT_EQ(cells.GetValueGraphCellAsString(6, 10, 100), "0.00");
    // Deleting the same key twice is harmless, because the second call finds nothing.
    cells.DeleteGraphCell(6, 10, 100);
    cells.DeleteGraphCell(6, 10, 100);
    EXPECT_EQ(cells.size(), 1u);
}

TEST(GraphCellTableTest, ClosedTableReadsZeroAndIgnoresWrites)
{
    GraphCellTable cells;
    cells.SetValueGraphCell("", "4", 1, 2, 3);
    cells.close();
    EXPECT_FALSE(cells.FindGraphCell(1, 2, 3));
    EXPECT_EQ(cells.GetValueGraphCellAsString(1, 2, 3), "0");
    // Both the write and the delete made while closed are dropped. After open, the table holds
    // only the first record, still with value 4.
    cells.SetValueGraphCell("", "5", 1, 2, 4);
    cells.DeleteGraphCell(1, 2, 3);
    cells.open();
    EXPECT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells.GetValueGraphCellAsString(1, 2, 3), "4");
}

TEST(GraphCellTableTest, AppendRefusesASecondRecordOfOneKey)
{
    GraphCellTable cells;
    // append takes row, graph and unit in that order, the reverse of the getters' unit, graph,
    // row. It returns false for a key already present and keeps the first value. Unit 3 and unit
    // -1 are distinct keys.
    EXPECT_TRUE(cells.append(1, 2, -1, "5"));
    EXPECT_FALSE(cells.append(1, 2, -1, "6"));
    EXPECT_TRUE(cells.append(1, 2, 3, "6"));
    EXPECT_EQ(cells.GetValueGraphCellAsString(-1, 2, 1), "5");
}

// Many writes and deletions over a small key space, against a plain map: lookups,
// the table's order (where a new record goes last and an edit stays in place) and
// the clean-up of deleted records must agree.
TEST(GraphCellTableTest, AgreesWithASimpleModelOverManyChanges)
{
    using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
    struct Entry {
        std::string value;
        std::uint64_t sequence;
    };
    // The model maps each key to its value and to the sequence number of its first insertion. An
    // edit keeps the sequence, so sorting by it gives the order the table should show.
    std::map<Key, Entry> model;
    std::uint64_t sequence = 0;
    GraphCellTable cells;
    // A fixed seed makes every run follow the same steps.
    std::mt19937 random(42);
    for (int step = 0; step < 60000; ++step) {
        // Rows 0..59, graphs 0..7 and units -1..1 give 1440 keys, few enough that writes and
        // deletes hit the same keys often.
        const std::int64_t row = random() % 60;
        const std::int64_t graph = random() % 8;
        const std::int64_t unit = static_cast<std::int64_t>(random() % 3) - 1;
        const int action = static_cast<int>(random() % 10);
        const Key key{row, graph, unit};
        if (action < 6) {
            // Action 0 writes "0", which is a delete. Actions 1..5 write non-zero text that
            // differs at every step. Actions 6..9 delete explicitly. Overall that is 10% zero
            // writes, 50% values and 40% deletes.
            const std::string value = action == 0 ? "0" : std::to_string(step) + "." + std::to_string(action);
            cells.SetValueGraphCell(std::to_string(graph), value, unit, graph, row);
            if (value == "0") {
                model.erase(key);
            } else if (auto it = model.find(key); it != model.end()) {
                it->second.value = value;
            } else {
                model[key] = {value, sequence++};
            }
        } else {
            cells.DeleteGraphCell(unit, graph, row);
            model.erase(key);
        }
        // The full comparison runs every 5000 steps and after the last step, which keeps the run
        // fast.
        if (step % 5000 == 0 || step == 59999) {
            ASSERT_EQ(cells.size(), model.size());
            std::vector<std::pair<std::uint64_t, std::string>> expected;
            for (const auto& [k, e] : model) {
                ASSERT_EQ(cells.GetValueGraphCellAsString(std::get<2>(k), std::get<1>(k), std::get<0>(k)), e.value);
                expected.emplace_back(e.sequence, e.value);
            }
            std::sort(expected.begin(), expected.end());
            std::vector<std::string> order;
            cells.forEach([&](const GraphCell& c) { order.emplace_back(c.VALUE_GCELL); });
            ASSERT_EQ(order.size(), expected.size());
            for (std::size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], expected[i].second);
        }
    }
}

}  // namespace
}  // namespace ovidat::reports
