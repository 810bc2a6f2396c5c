#include "reports/csv/GraphCellKeySet.h"

#include <gtest/gtest.h>

namespace ovidat::reports {
namespace {

TEST(GraphCellKeySetTest, FindsRepeatedKeysAcrossGrowth)
{
    // Rows of one cell, of exactly the cells kept with the row, and of more than that.
    for (const int perRow : {1, 10, 25}) {
        SCOPED_TRACE(perRow);
        GraphCellList cells;
        cells.clear(100);
        GraphCellKeySet keys;
        std::size_t repeated = 0;
        // Keys repeat every 50,000 cells and differ by one part only from their neighbours.
        for (int i = 0; i < 120000; ++i) {
            const int k = i % 50000;
            cells.push(100 + k / perRow, k % perRow, k % 3 == 0 ? -1 : 7, "1");
            if (!keys.insert(cells, cells.size() - 1)) {
                cells.pop();
                ++repeated;
            }
        }
        EXPECT_EQ(repeated, 70000u);
        EXPECT_EQ(keys.size(), 50000u);
        EXPECT_EQ(cells.size(), 50000u);
    }
}

}  // namespace
}  // namespace ovidat::reports
